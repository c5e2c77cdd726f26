#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>

class EdsCheckerWrapper;
class ObjectDataBase;
class OutputHandlerBase;
class PostGenProgressHandler;
class QTimer;

// Everything after the generators of a run: the post-generation command,
// the EDS checker over the generated EDS files, the line endings of the
// generated files and the closing message. Driven by its own phase machine
// (0 idle or waiting, 1 command done, 2 EDS check done, 3 line endings done).
class PostGenProcessor : public QObject
{
    Q_OBJECT

public:
    PostGenProcessor(OutputHandlerBase* outputHandler, PostGenProgressHandler* progressHandler, QObject* parent = nullptr);
    ~PostGenProcessor() override;

    void setProjectData(QPointer<ObjectDataBase> database, QString outputDirectory, QString baseName);
    void setSkipEdsCheck(bool skip);
    void setHideProgress(bool hide);
    // The project's own command comes with the project file; it runs only
    // where the program allows it (off by default).
    // refusal: what the log says when the project's command is not run.
    void setAllowProjectPostGenCommand(bool allow, const QString& refusal = QString());
    bool allowProjectPostGenCommand() const;
    // The closing message of the next run tells that the generation did not
    // write every file.
    void setGenerationIncomplete(bool incomplete);

    // Bounds of the child processes in milliseconds (0 or less: no bound).
    void setStartTimeout(int milliseconds);
    void setCommandTimeout(int milliseconds);
    void setCheckerTimeout(int milliseconds);

    void startPostGenProcess();
    void convertLineEndings();

    int phase() const;
    int exitCode() const;
    bool isIdle() const;
    // The command process runs, awaited or not.
    bool isCommandRunning() const;
    // Something the last run was asked to do did not succeed: the command
    // did not start, or an awaited one ended with a code other than 0, was
    // stopped or crashed; an EDS checker did not start, was stopped, crashed
    // or ended with a code other than 0; the line endings of a file could not
    // be converted.
    bool failed() const;
    // Processes events until the run has ended (isIdle()) and, with
    // `command`, until a command that is not awaited has ended too; such a
    // command is stopped after the command timeout.
    void waitUntilDone(bool command);

    // Placeholders "%P" (project file path), "%D" (output folder) and "%N"
    // (project file name) replaced in each argument of the split text.
    static QStringList commandArguments(const QString& argumentText, const QString& outputDirectory, const QString& baseName);
    // The generated files whose line endings are converted.
    static QStringList lineEndingFiles();
    // The line ending of a "line_ending_index" value (empty: no change).
    static QString lineEndingForIndex(int index);

signals:
    void proceedGeneration();
    // The closing message has been written; `exitCode` of an awaited command.
    void postGenFinished(int exitCode);

public slots:
    void edsCheckFinished();
    void proceedGenerationSlot();
    void startEdsCheck();
    void postGenProcessFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void postGenProcessReadyReadStandardError();
    void postGenProcessReadyReadStandardOutput();
    void cancelPostGenProcess();

private slots:
    void commandTimedOut();

private:
    void log(const QString& message);
    void logRaw(const QString& text);
    void stopCommand();
    void setPhaseAndProceed(int phase);

    QPointer<ObjectDataBase> mDatabase;
    QString mOutputDirectory;
    QString mBaseName;
    QPointer<QProcess> mProcess;
    bool mWaitForCommand = false;
    int mExitCode = 0;
    bool mErrorHeaderShown = false;
    bool mOutputHeaderShown = false;
    bool mSkipEdsCheck = false;
    bool mHideProgress = false;
    QList<EdsCheckerWrapper*> mRunningCheckers;
    OutputHandlerBase* mOutputHandler = nullptr;
    QPointer<PostGenProgressHandler> mProgressHandler;
    int mPhase = 0;

    bool mAllowProjectCommand = false;
    QString mProjectCommandRefusal;
    bool mGenerationIncomplete = false;
    bool mCommandTimedOut = false;
    bool mFailed = false;
    int mStartTimeout = 30000;
    int mCommandTimeout = 10 * 60 * 1000;
    int mCheckerTimeout = 5 * 60 * 1000;
    QTimer* mCommandTimer = nullptr;
};
