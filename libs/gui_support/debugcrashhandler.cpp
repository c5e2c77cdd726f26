/*
 * Receives Qt messages from the crash reporter and sends each to the log file, to standard error
 * or to both, as the mode bits say. The reporter's callback reaches the handler through a
 * file-wide pointer, which the constructor sets and the destructor clears. A lock on the open log
 * file tells other running instances that it is in use, so that a start removes only abandoned
 * empty logs. At the end, finish() closes the log and then keeps or removes it according to the
 * mode at that moment.
 */
#include "debugcrashhandler.h"

#include "sentryhandler.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QTextStream>

#include <cstdio>

#include <sys/file.h>

namespace {

// The handler that gets the messages; null before the first is created and after the current one
// is destroyed, and messages are then dropped here.
DebugCrashHandler* currentHandler = nullptr;
QString startStamp;

// Removes the empty log files that no running program holds: a run without
// "--debug-log" removes its file when it ends, so those are of runs that
// were killed. Logs with content are kept.
void removeStaleLogfiles(const QString& folder)
{
    const QDir dir(folder);
    for (const QFileInfo& info : dir.entryInfoList({QStringLiteral("*_DebugLog.dbo")}, QDir::Files)) {
        if (info.size() != 0)
            continue;
        QFile file(info.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // The attempt does not wait. It fails while another instance has the file locked, and the
        // system releases that lock even when a process is killed, so success means that no owner
        // is left.
        const bool free = ::flock(file.handle(), LOCK_EX | LOCK_NB) == 0;
        if (free)
            file.remove();
        else
            file.close();
    }
}

} // namespace

DebugCrashHandler::DebugCrashHandler(QObject* parent)
    : QObject(parent)
{
    // The callback captures nothing and looks up currentHandler at each call, so it does not hold
    // on to a destroyed handler.
    mSentry = new SentryHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            if (currentHandler)
                currentHandler->handleDebugOut(type, context, message);
        },
        this);
    currentHandler = this;
    mMode = NoDebug;
    // Must be set before initDebugLogfile, which builds the file name from it.
    startStamp = QDateTime::currentDateTime().toString(QStringLiteral("yyMMdd_hhmmss"));
    initDebugLogfile();
}

DebugCrashHandler::~DebugCrashHandler()
{
    // The reporter goes first, while the log file still exists for messages sent during its
    // shutdown.
    if (mSentry)
        delete mSentry.data();
    if (currentHandler == this)
        currentHandler = nullptr;
    QMutexLocker lock(&mLogMutex);
    // The stream refers to the file, so it is deleted before it.
    delete mLogStream;
    mLogStream = nullptr;
    delete mLogFile;
    mLogFile = nullptr;
}

void DebugCrashHandler::initDebugLogfile()
{
    QMutexLocker lock(&mLogMutex);
    const QString name = QCoreApplication::applicationName().remove(QLatin1Char(' '));
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                           + QStringLiteral("/brisal/%1/").arg(name);
    QDir().mkpath(folder);
    removeStaleLogfiles(folder);
    // The ending must match the filter in removeStaleLogfiles, or abandoned files would pile up.
    mLogFile = new QFile(folder + QStringLiteral("%1_DebugLog.dbo").arg(startStamp));
    if (mLogFile->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        // Held while the program runs, so that another start leaves it.
        ::flock(mLogFile->handle(), LOCK_EX | LOCK_NB);
        mLogStream = new QTextStream(mLogFile);
    } else {
        // With a null file, logging to the file does nothing and the other outputs keep working.
        delete mLogFile;
        mLogFile = nullptr;
    }
}

void DebugCrashHandler::handleDebugOut(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Read once, so that a mode change from another thread cannot split the handling of one
    // message. The bits are tested independently: DebugLog with DebugDetailed (8 + 32 = 40) writes
    // to both the file and standard error.
    const quint32 mode = mMode;
    if (mode & DebugLog)
        logDebugOutput(type, message);
    if (mode & DebugStandard)
        printDebugOutput(type, context, message);
    if (mode & WithDebug)
        printDebugOutput(type, context, message);
    if (mode & DebugDetailed)
        printDebugOutputDetailed(type, context, message);
}

void DebugCrashHandler::setDebugHandlingType(DebugHandlingType type)
{
    mMode = type;
}

// NoDebug is not cleared and does not block the added bits: 2 with DebugLog becomes 10, and
// messages are logged.
void DebugCrashHandler::updateLogType(DebugHandlingType type)
{
    mMode |= type;
}

quint32 DebugCrashHandler::debugHandlingType() const
{
    return mMode;
}

QString DebugCrashHandler::logFilePath() const
{
    QMutexLocker lock(&mLogMutex);
    return mLogFile ? mLogFile->fileName() : QString();
}

// Set the mode before calling this, since the DebugLog bit decides whether the file survives.
void DebugCrashHandler::finish()
{
    closeDebugLogfile();
    if (!(mMode & DebugLog))
        removeDebugLogfile();
}

void DebugCrashHandler::logDebugOutput(QtMsgType, const QString& message)
{
    // The time is taken before waiting for the lock, so lines of different
    // threads can be slightly out of order.
    const QString time = QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd\thh:mm:ss:zzz"));
    QMutexLocker lock(&mLogMutex);
    // After finish() the file object still exists but is closed; later messages end here.
    if (!mLogFile || !mLogFile->isOpen())
        return;
    {
        // A stream of its own for each line: leaving the block destroys it, which pushes its
        // buffer into the file before the flush below.
        QTextStream line(mLogFile);
        line << time << "\t\t" << message << "\n";
    }
    // Flushed per message so that the last lines before a crash are not lost in a buffer.
    mLogFile->flush();
}

void DebugCrashHandler::printDebugOutput(QtMsgType, const QMessageLogContext&, const QString& message)
{
    const QByteArray time = QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")).toLatin1();
    std::fprintf(stderr, "Time: %s: ", time.constData());
    // The text is an argument and not the format, so a "%" in a message is printed as it is.
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
}

void DebugCrashHandler::printDebugOutputDetailed(QtMsgType, const QMessageLogContext& context,
                                                 const QString& message)
{
    const QByteArray time = QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")).toLatin1();
    std::fprintf(stderr, "Time: %s: ", time.constData());
    // Release builds of Qt give no file or function.
    std::fprintf(stderr, "QtDebugMsg: %s (%s:%u, %s)\n", message.toLocal8Bit().constData(),
                 context.file ? context.file : "", static_cast<unsigned>(context.line),
                 context.function ? context.function : "");
    std::fflush(stderr);
}

void DebugCrashHandler::closeDebugLogfile()
{
    QMutexLocker lock(&mLogMutex);
    if (mLogStream)
        mLogStream->flush();
    if (mLogFile)
        mLogFile->close();
}

// The file object is kept, so logFilePath() still returns the path after the file is gone.
void DebugCrashHandler::removeDebugLogfile()
{
    QMutexLocker lock(&mLogMutex);
    if (mLogFile)
        mLogFile->remove();
    delete mLogStream;
    mLogStream = nullptr;
}
