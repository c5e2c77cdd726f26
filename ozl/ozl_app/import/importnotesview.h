#pragma once

#include <QGroupBox>
#include <QStringList>

class QPlainTextEdit;

// The notes of an import's log in an import dialog: what the import did not
// keep of the file or changed, one a bulleted line, for the user to read
// before the rows are copied. Hidden while there are none.
class ImportNotesView : public QGroupBox
{
    Q_OBJECT

public:
    explicit ImportNotesView(QWidget* parent = nullptr);

    void setNotes(const QStringList& notes);
    void clear() { setNotes({}); }
    QStringList notes() const { return mNotes; }
    QPlainTextEdit* text() const { return mText; }

private:
    QPlainTextEdit* mText = nullptr;
    QStringList mNotes;
};
