#pragma once

#include "tools/textreplacer.h"

#include <QDialog>
#include <QPointer>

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
// change as one change of the database.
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
    QPushButton* btnClose = nullptr;

public slots:
    void on_btnPreview_clicked();
    void on_btnReplace_clicked();
    void on_cbLine_currentIndexChanged(int index);
    void invalidatePreview();

private:
    void buildForm();
    void executeSearch(bool apply);
    LineType selectedLineType() const;

    QPointer<ObjectDataBase> mDatabase;
    QList<QWidget*> mIndexRow;
    QList<QWidget*> mPgnRow;
    QList<QWidget*> mCanIdRow;
};
