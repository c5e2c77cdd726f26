/*
 * Launches the checker executable on one EDS file and turns a normal end, a crash, a launch
 * failure or a timeout into one finished() signal. start() clears the results of an earlier run,
 * arms the timer and then launches; setCheckerPath() has to come before it, as the program and the
 * database path both derive from the stored path. processFinished(), processError() and
 * runTimedOut() record how the run went, and reportEnd() sends the signal last, so a receiver can
 * read the final results from the getters.
 */
#include "edscheckerwrapper.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

EdsCheckerWrapper::EdsCheckerWrapper(QObject* parent)
    : QObject(parent)
{
}

EdsCheckerWrapper::~EdsCheckerWrapper()
{
    // A checker that still runs when the wrapper goes is stopped first, so
    // that no orphaned child process is left behind.
    if (mProcess && mProcess->state() != QProcess::NotRunning) {
        // Cut the signals first: the kill and the wait below would otherwise call
        // processFinished() on a wrapper that is already being destroyed.
        mProcess->disconnect(this);
        mProcess->kill();
        mProcess->waitForFinished(1000);
    }
}

bool EdsCheckerWrapper::setCheckerPath(QString path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    mCheckerPath = path;
    return true;
}

bool EdsCheckerWrapper::start(QString edsFile)
{
    if (edsFile.isEmpty() || !QFileInfo::exists(edsFile))
        return false;

    mEdsFile = edsFile;
    mStartFailed = false;
    mTimedOut = false;
    mEndReported = false;
    mExitCode = 0;
    mCrashed = false;
    mErrorString.clear();

    mProcess = new QProcess(this);
    connect(mProcess.data(), &QProcess::finished, this, &EdsCheckerWrapper::processFinished);
    connect(mProcess.data(), &QProcess::errorOccurred, this, &EdsCheckerWrapper::processError);

    // The database is taken from the checker's own directory: "/opt/eds/checker" gives
    // "/opt/eds/v301.codb".
    const QString codb = QFileInfo(mCheckerPath).absoluteDir().absolutePath() + QStringLiteral("/v301.codb");
    const QStringList arguments { QStringLiteral("-e"), mEdsFile, QStringLiteral("-d"), codb };

    if (mTimeout > 0) {
        if (!mTimer) {
            mTimer = new QTimer(this);
            mTimer->setSingleShot(true);
            connect(mTimer.data(), &QTimer::timeout, this, &EdsCheckerWrapper::runTimedOut);
        }
        mTimer->start(mTimeout);
    }

    qDebug() << "start " << mCheckerPath << arguments;
    mProcess->start(mCheckerPath, arguments, QIODevice::ReadWrite);
    return true;
}

QString EdsCheckerWrapper::output()
{
    if (!mProcess)
        return QString();
    return QString::fromLatin1(mProcess->readAllStandardOutput());
}

void EdsCheckerWrapper::setTimeout(int milliseconds)
{
    mTimeout = milliseconds;
}

int EdsCheckerWrapper::timeout() const
{
    return mTimeout;
}

bool EdsCheckerWrapper::startFailed() const
{
    return mStartFailed;
}

bool EdsCheckerWrapper::timedOut() const
{
    return mTimedOut;
}

int EdsCheckerWrapper::exitCode() const
{
    return mExitCode;
}

bool EdsCheckerWrapper::crashed() const
{
    return mCrashed;
}

QString EdsCheckerWrapper::errorString() const
{
    return mErrorString;
}

QString EdsCheckerWrapper::checkerPath() const
{
    return mCheckerPath;
}

QString EdsCheckerWrapper::edsFile() const
{
    return mEdsFile;
}

void EdsCheckerWrapper::processFinished(int exitcode)
{
    qDebug() << exitcode << "= exitcode";
    mExitCode = exitcode;
    mCrashed = mProcess && mProcess->exitStatus() == QProcess::CrashExit;
    reportEnd();
}

void EdsCheckerWrapper::processError(QProcess::ProcessError error)
{
    // The other errors need nothing here: after a crash, for example, QProcess also raises
    // finished(), and processFinished() records it.
    if (error != QProcess::FailedToStart)
        return;
    mStartFailed = true;
    if (mProcess)
        mErrorString = mProcess->errorString();
    // The failure can be raised inside QProcess::start(); report it from the
    // event loop so that the caller has finished its own bookkeeping first.
    QMetaObject::invokeMethod(this, &EdsCheckerWrapper::reportEnd, Qt::QueuedConnection);
}

void EdsCheckerWrapper::runTimedOut()
{
    if (!mProcess || mProcess->state() == QProcess::NotRunning)
        return;
    mTimedOut = true;
    mErrorString = tr("The EDS checker did not finish within %1 s.").arg(mTimeout / 1000.0);
    // The end is not reported here but when QProcess raises finished() for the killed process, so
    // mTimedOut and the error text are already set by then.
    mProcess->kill();
}

void EdsCheckerWrapper::reportEnd()
{
    // Keeps it to one finished() for a run, whichever of the ways leads here first.
    if (mEndReported)
        return;
    mEndReported = true;
    if (mTimer)
        mTimer->stop();
    emit finished();
}
