#pragma once

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>

class QTimer;

// Runs the external EDS checker program on one EDS file as a child process
// and reports its end. One wrapper serves one file.
class EdsCheckerWrapper : public QObject
{
    Q_OBJECT

public:
    explicit EdsCheckerWrapper(QObject* parent = nullptr);
    ~EdsCheckerWrapper() override;

    // False (storing nothing) when no file exists at path.
    bool setCheckerPath(QString path);
    // False when the EDS file does not exist; otherwise starts the checker
    // and returns at once. A checker that cannot be started still reports
    // its end through finished() (with an empty output and startFailed()).
    bool start(QString edsFile);
    // Standard output not read so far, Latin-1 decoded.
    QString output();

    // Bound for one checker run; a checker still running then is killed
    // and reports its end with timedOut() set. 0 or less: no bound.
    void setTimeout(int milliseconds);
    int timeout() const;

    bool startFailed() const;
    bool timedOut() const;
    // How the checker ended: its exit code, and whether it did not end
    // normally (a signal; a stopped checker too).
    int exitCode() const;
    bool crashed() const;
    QString errorString() const;
    QString checkerPath() const;
    QString edsFile() const;

signals:
    void finished();

public slots:
    void processFinished(int exitcode);

private slots:
    void processError(QProcess::ProcessError error);
    void runTimedOut();

private:
    void reportEnd();

    QPointer<QProcess> mProcess;
    QString mCheckerPath;
    QString mEdsFile;
    QPointer<QTimer> mTimer;
    int mTimeout = 5 * 60 * 1000;
    bool mStartFailed = false;
    bool mTimedOut = false;
    bool mEndReported = false;
    int mExitCode = 0;
    bool mCrashed = false;
    QString mErrorString;
};
