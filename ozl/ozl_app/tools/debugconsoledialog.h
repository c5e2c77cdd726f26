#pragma once

#include "consolestatement.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class ObjectDataBase;
class QCheckBox;
class QPlainTextEdit;
class QPushButton;

// Diagnostic window: runs one typed SQL statement on the project database
// and logs its result rows, within the bounds of ConsoleStatement (rows and
// characters shown, value size, running time, memory), saying when one
// ended it. Statements run read-only unless "Allow writes" is ticked; after
// a statement that may write every page reloads (a DatabaseReloaded notice).
// The log view survives from run to run in "pxadebug.txt" of the
// application's data folder: read at construction, written at destruction.
class DebugConsoleDialog : public QDialog
{
    Q_OBJECT

public:
    explicit DebugConsoleDialog(QWidget* parent = nullptr);
    ~DebugConsoleDialog() override;

    static QString logFilePath();

    void setDatabase(ObjectDataBase* database);
    // Inserts the text and a line feed at the log view's cursor.
    void appendLog(QString text);
    void setLimits(const ConsoleStatement::Limits& limits) { mLimits = limits; }

    QPlainTextEdit* logView() const { return plainTextEdit; }
    QPlainTextEdit* commandField() const { return plainTextEdit_2; }
    QCheckBox* allowWrites() const { return chkAllowWrites; }
    QPushButton* sqlButton() const { return pushButton; }
    QPushButton* scriptButton() const { return pushButton_2; }

public slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();

private:
    QPlainTextEdit* plainTextEdit = nullptr;
    QPlainTextEdit* plainTextEdit_2 = nullptr;
    QCheckBox* chkAllowWrites = nullptr;
    QPushButton* pushButton = nullptr;
    QPushButton* pushButton_2 = nullptr;
    QPointer<ObjectDataBase> mDatabase;
    ConsoleStatement::Limits mLimits;
};
