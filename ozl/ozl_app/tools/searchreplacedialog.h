#pragma once

#include "tools/textreplacer.h"

#include <QDialog>
#include <QPointer>

#include <atomic>

class ObjectDataBase;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Search and replace in the names and descriptions of one CAN line
// (TextReplacer). Preview lists what would change; Replace, enabled only by
// a preview made with the same inputs, searches again and writes every
// change as one change of the database. The texts are matched on a thread
// of their own while the dialog goes on answering: Stop (or closing the
// dialog) ends a search after the field it is in, and nothing is changed.
class SearchReplaceDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SearchReplaceDialog(QWidget* parent = nullptr);

    bool setDatabase(ObjectDataBase* database);
    // Lists the project's lines (below 240) and selects `line`.
    void setCurrentLine(quint8 line);

    // The form, for the tests and the screenshot.
    QComboBox* cbLine = nullptr;
    QLineEdit* leSearch = nullptr;
    QLineEdit* leReplace = nullptr;
    QCheckBox* chkNames = nullptr;
    QCheckBox* chkDescriptions = nullptr;
    QCheckBox* chkMatchCase = nullptr;
    QCheckBox* chkWholeWords = nullptr;
    QCheckBox* chkRegex = nullptr;
    QLineEdit* leIndexFrom = nullptr;
    QLineEdit* leIndexTo = nullptr;
    QLineEdit* lePgnFrom = nullptr;
    QLineEdit* lePgnTo = nullptr;
    QLineEdit* leCanIdFrom = nullptr;
    QLineEdit* leCanIdTo = nullptr;
    QPlainTextEdit* txtOutput = nullptr;
    QPushButton* btnPreview = nullptr;
    QPushButton* btnReplace = nullptr;
    QPushButton* btnStop = nullptr;
    QPushButton* btnClose = nullptr;

    bool isSearching() const { return mStop != nullptr; }

public slots:
    void on_btnPreview_clicked();
    void on_btnReplace_clicked();
    void on_cbLine_currentIndexChanged(int index);
    void invalidatePreview();
    void reject() override;

private:
    void buildForm();
    void executeSearch(bool apply);
    // Runs TextReplacer::match on a worker thread and waits for it with
    // the events flowing; false when the search was stopped.
    bool matchAside(TextReplacer& replacer);
    LineType selectedLineType() const;

    QPointer<ObjectDataBase> mDatabase;
    QList<QWidget*> mIndexRow;
    QList<QWidget*> mPgnRow;
    QList<QWidget*> mCanIdRow;
    std::atomic_bool* mStop = nullptr;
};
