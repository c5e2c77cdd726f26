/*
 * Builds a dialog of three dependent combo boxes that picks a destination sub-index. Choosing a
 * line lists its suitable objects, and choosing an object lists its occupied sub-indices along
 * with free slots. The choice lives only in the text of the boxes: the getters parse the number at
 * the start of the current entry, so entry format and parsing must change together. The dialog
 * only reads the database; the caller fetches the result through the getters.
 */
#include "objectdictionary/subselectdialog.h"

#include "objectdatabase.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// Base 0 lets the prefix decide the radix: "0x2000 Name" gives 8192 and "5 free sub" gives 5.
// Empty or non-numeric text gives 0.
uint firstWord(const QString& text)
{
    return text.section(QLatin1Char(' '), 0, 0).toUInt(nullptr, 0);
}
}  // namespace

SubSelectDialog::SubSelectDialog(ObjectDataBase* database, quint16 dataType, QWidget* parent)
    : QDialog(parent), mDatabase(database), mDataType(dataType)
{
    setObjectName(QStringLiteral("SubSelectDialog"));
    resize(399, 145);
    setWindowTitle(tr("Move SubIndex to .."));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Specify destination sub index:"), this));
    auto* grid = new QGridLayout;
    cbLine = new QComboBox(this);
    cbIndex = new QComboBox(this);
    cbSub = new QComboBox(this);
    grid->addWidget(new QLabel(tr("Line:"), this), 0, 0);
    grid->addWidget(cbLine, 0, 1);
    grid->addWidget(new QLabel(tr("Index:"), this), 1, 0);
    grid->addWidget(cbIndex, 1, 1);
    grid->addWidget(new QLabel(tr("Sub:"), this), 2, 0);
    grid->addWidget(cbSub, 2, 1);
    layout->addLayout(grid);
    lblHint = new QLabel(this);
    layout->addWidget(lblHint);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected before the lines are added: the first addItem() on the empty box moves the current
    // index from -1 to 0, and that signal fills cbIndex.
    connect(cbLine, &QComboBox::currentIndexChanged, this, &SubSelectDialog::on_cbLine_currentIndexChanged);
    // activated fires only on a user's choice, not when code fills the box, hence the direct
    // fillSubIndices() call at the end of the constructor.
    connect(cbIndex, &QComboBox::activated, this, &SubSelectDialog::on_cbIndex_activated);
    connect(cbSub, &QComboBox::activated, this, &SubSelectDialog::on_cbSub_activated);
    if (mDatabase) {
        for (quint8 line : mDatabase->getNodes()) {
            if (line < 128)
                cbLine->addItem(QString::number(line));
        }
    }
    cbLine->setEditable(false);
    fillSubIndices(getLine(), getIndex());
    lblHint->setText(tr("SubIndex will be overwritten"));
}

quint8 SubSelectDialog::getLine() const
{
    return quint8(cbLine->currentText().toUInt(nullptr, 0));
}

quint16 SubSelectDialog::getIndex() const
{
    return quint16(firstWord(cbIndex->currentText()));
}

quint8 SubSelectDialog::getSubIndex() const
{
    return quint8(firstWord(cbSub->currentText()));
}

void SubSelectDialog::on_cbLine_currentIndexChanged(int)
{
    // Cleared ahead of the database check, so without a database the list is empty and getIndex()
    // returns 0.
    cbIndex->clear();
    if (!mDatabase)
        return;
    const quint8 line = getLine();
    for (quint16 index : mDatabase->getIndices(line, 0x2000, 0xBFFF)) {
        ObjectDataBase::INDEX_DATA_T object;
        if (!mDatabase->getIndexData(line, index, object))
            continue;
        // An array has one data type for all its elements, so it must match, whereas a record's
        // entries each have their own.
        if (object.objecttype == CANopen::Record
            || (object.objecttype == CANopen::Array && object.datatype == mDataType))
            cbIndex->addItem(QStringLiteral("0x%1 %2").arg(index, 4, 16, QLatin1Char('0')).arg(object.name));
    }
}

void SubSelectDialog::fillSubIndices(quint8 line, quint16 index)
{
    cbSub->clear();
    if (!mDatabase)
        return;
    // With sub-indices 0, 1, 2 and 5 present, the list reads 1, 2, 3 free, 5, 6 free, 128 free:
    // only the first slot of each gap is offered.
    for (quint8 sub : mDatabase->getSubIndices(line, index, 0)) {
        if (sub == 0)
            continue;
        cbSub->addItem(QStringLiteral("%1 %2").arg(sub).arg(mDatabase->getSubIndexName(line, index, sub, true)));
        // The check against 255 comes first because quint8(255 + 1) would wrap to 0. Translations
        // must keep the number as the first word, since getSubIndex() reads it from there.
        if (sub < 255 && !mDatabase->existsSubIndex(line, index, quint8(sub + 1)))
            cbSub->addItem(tr("%1 free sub").arg(sub + 1));
    }
    if (!mDatabase->existsSubIndex(line, index, 128))
        cbSub->addItem(tr("128 free sub"));
}

void SubSelectDialog::on_cbIndex_activated(int)
{
    fillSubIndices(getLine(), getIndex());
    lblHint->setText(tr("SubIndex will be overwritten"));
}

void SubSelectDialog::on_cbSub_activated(int)
{
    // Looks the chosen number up again instead of judging by the entry's text, so the warning does
    // not depend on the translated "free sub" wording.
    if (mDatabase && mDatabase->existsSubIndex(getLine(), getIndex(), getSubIndex()))
        lblHint->setText(tr("SubIndex will be overwritten"));
    else
        lblHint->clear();
}
