#include "import/importnotesview.h"

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QVBoxLayout>

ImportNotesView::ImportNotesView(QWidget* parent) : QGroupBox(parent)
{
    setObjectName(QStringLiteral("importNotes"));
    auto* layout = new QVBoxLayout(this);
    mText = new QPlainTextEdit(this);
    mText->setObjectName(QStringLiteral("edtImportNotes"));
    mText->setReadOnly(true);
    mText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // A few notes show at once; more scroll.
    mText->setMinimumHeight(mText->fontMetrics().lineSpacing() * 6);
    layout->addWidget(mText);
    setVisible(false);
}

void ImportNotesView::setNotes(const QStringList& notes)
{
    mNotes = notes;
    setTitle(notes.size() == 1 ? tr("Not kept or changed by the import: 1 note")
                               : tr("Not kept or changed by the import: %1 notes").arg(notes.size()));
    // A note of several lines stands out from the next by its bullet.
    mText->setPlainText(notes.isEmpty() ? QString() : QStringLiteral("\u2022 ") + notes.join(QStringLiteral("\n\u2022 ")));
    setVisible(!notes.isEmpty());
}
