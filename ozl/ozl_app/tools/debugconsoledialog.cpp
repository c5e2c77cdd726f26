/*
 * Runs typed SQL against the project database and keeps a text log of what came back. A click on
 * the SQL button sends the statement from the lower field through ConsoleStatement::run; the
 * echoed statement, its result lines and a stop message then go through appendLog into the upper
 * field. Without a database from setDatabase the click logs a notice and ends. The log lives in
 * the widget alone until the destructor saves it to logFilePath, where the next construction looks
 * for it.
 */
#include "tools/debugconsoledialog.h"

#include "changebatch.h"
#include "objectdatabase.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextCursor>
#include <QTextStream>
#include <QVBoxLayout>

DebugConsoleDialog::DebugConsoleDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Debug Window"));
    resize(842, 555);
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    // Placeholders of the form that do nothing: disabled, never a silent click.
    for (const char* name : {"A", "B"}) {
        auto* button = new QPushButton(QLatin1String(name), this);
        button->setObjectName(QStringLiteral("btn") + QLatin1String(name));
        button->setEnabled(false);
        top->addWidget(button);
    }
    top->addStretch();
    layout->addLayout(top);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    plainTextEdit = new QPlainTextEdit(this);
    plainTextEdit->setObjectName(QStringLiteral("plainTextEdit"));
    // Otherwise Tab would be typed into the text and the keyboard could not leave the field.
    plainTextEdit->setTabChangesFocus(true);
    layout->addWidget(plainTextEdit, 3);

    auto* bottom = new QHBoxLayout;
    plainTextEdit_2 = new QPlainTextEdit(this);
    plainTextEdit_2->setObjectName(QStringLiteral("plainTextEdit_2"));
    plainTextEdit_2->setTabChangesFocus(true);
    bottom->addWidget(plainTextEdit_2, 1);
    auto* column = new QVBoxLayout;
    pushButton = new QPushButton(tr("SQL command"), this);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    chkAllowWrites = new QCheckBox(tr("Allow writes"), this);
    chkAllowWrites->setObjectName(QStringLiteral("chkAllowWrites"));
    chkAllowWrites->setToolTip(tr("Without it, statements that change the project are refused."));
    pushButton_2 = new QPushButton(tr("Script cmd"), this);
    pushButton_2->setObjectName(QStringLiteral("pushButton_2"));
    column->addWidget(pushButton);
    column->addWidget(chkAllowWrites);
    column->addStretch();
    column->addWidget(pushButton_2);
    bottom->addLayout(column);
    layout->addLayout(bottom, 1);

    // The slot names fit Qt's on_object_signal pattern but are wired by hand; adding
    // connectSlotsByName would run each slot twice per click.
    connect(pushButton, &QPushButton::clicked, this, &DebugConsoleDialog::on_pushButton_clicked);
    connect(pushButton_2, &QPushButton::clicked, this, &DebugConsoleDialog::on_pushButton_2_clicked);

    // If the log cannot be opened, as before the first save, the view stays empty. Loading leaves
    // the cursor at the start, so new entries land above the old text until the cursor is moved.
    QFile file(logFilePath());
    if (file.open(QIODevice::ReadOnly))
        plainTextEdit->setPlainText(QString::fromUtf8(file.readAll()));
}

DebugConsoleDialog::~DebugConsoleDialog()
{
    const QString path = logFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile replaces the old log only at commit, so a failed save keeps the previous one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    QTextStream out(&file);
    out << plainTextEdit->toPlainText();
    // The stream buffers its text; what is not flushed would miss the commit.
    out.flush();
    file.commit();
}

QString DebugConsoleDialog::logFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/pxadebug.txt");
}

void DebugConsoleDialog::setDatabase(ObjectDataBase* database)
{
    mDatabase = database;
    appendLog(QStringLiteral("new DB set"));
}

void DebugConsoleDialog::appendLog(QString text)
{
    QTextCursor cursor = plainTextEdit->textCursor();
    cursor.insertText(text + QLatin1Char('\n'));
    plainTextEdit->setTextCursor(cursor);
}

void DebugConsoleDialog::on_pushButton_clicked()
{
    if (!mDatabase) {
        appendLog(tr("No project database."));
        return;
    }
    // The statement is the user's own and runs as typed; only the
    // read-only mode guards the project.
    const QString statement = plainTextEdit_2->toPlainText();
    const ConsoleStatement::Result result =
        ConsoleStatement::run(mDatabase, statement, chkAllowWrites->isChecked(), mLimits);
    // The trailing digit is the outcome: "SELECT 1" is logged as "SELECT 1 1" when it succeeds and
    // as "SELECT 1 0" when it fails.
    appendLog(statement + QLatin1Char(' ') + QString::number(result.ok ? 1 : 0));
    for (const QString& line : result.lines)
        appendLog(line);
    if (!result.stop.isEmpty())
        appendLog(result.stop);
    // Tested apart from ok, so a failed statement that reports a write still reloads the pages.
    if (result.wrote)
        ChangeBatch::reloadAfterForeignWrites(mDatabase);
}

void DebugConsoleDialog::on_pushButton_2_clicked()
{
    appendLog(QStringLiteral("execute scriptCmd5: - remove limit"));
}
