/*
 * Runs a generation job in a worker thread and gives derived generators a common start, end and
 * error handling. The parameters are stored first; startJob() then moves the object into a new
 * thread and queues doJob(), whose work belongs between beginJob() and finishJob(), while the
 * database is blocked and read in one scope. mRunning and mAbort are atomic because the caller's
 * thread and the worker share them. finishJob() quits the thread, and that ends the loop in
 * waitForFinished().
 */
#include "abstractgenerator.h"

#include "heapretention.h"
#include "objectdatabase.h"
#include "storednumbers.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QThread>

#include "runtrace.h"

AbstractGenerator::AbstractGenerator()
    : QObject(nullptr)
    , mAppVersion(QCoreApplication::applicationVersion())
{
}

AbstractGenerator::~AbstractGenerator()
{
    // The worker thread is a child of the generator; it must have ended
    // before it is destroyed with it.
    if (mThread && mThread->isRunning()) {
        mAbort = true;
        mThread->quit();
        // quit() takes effect once a running doJob() has returned to the thread's event loop, so
        // this wait lasts as long as the job goes on after mAbort is set.
        mThread->wait();
    }
}

int AbstractGenerator::setDatabase(ObjectDataBase* db)
{
    if (mRunning)
        return 5;
    if (!db)
        return 3;
    // Options belong to one database. Changing it drops them, so setOptions() has to come after
    // setDatabase(), or options() reads them afresh from the new database.
    if (db != mDatabase.data())
        mOptionsSet = false;
    mDatabase = db;
    return db->getNodes().isEmpty() ? 3 : 0;
}

int AbstractGenerator::setNode(quint8 line)
{
    if (mRunning)
        return 5;
    mNode = line;
    // Without a database the number cannot be checked and counts as valid; setting the database
    // first makes the check effective.
    if (!mDatabase)
        return 0;
    return mDatabase->existsNode(line) ? 0 : 4;
}

int AbstractGenerator::setOutputDirectory(QString dir)
{
    if (mRunning)
        return 5;
    mOutputDirectory = dir;
    const QFileInfo info(dir);
    if (dir.isEmpty() || !info.exists() || !info.isDir())
        return 1;
    if (!info.isReadable())
        return 2;
    return 0;
}

int AbstractGenerator::setBaseName(QString name)
{
    if (mRunning)
        return 5;
    mBaseName = name;
    return 0;
}

void AbstractGenerator::setFileNameSuffix(QString suffix)
{
    mFileNameSuffix = suffix;
}

void AbstractGenerator::setOptions(const ProjectOptions& options)
{
    mOptions = options;
    mOptionsSet = true;
}

void AbstractGenerator::setRunShare(std::shared_ptr<RunShare> share)
{
    mRunShare = std::move(share);
}

const ProjectOptions& AbstractGenerator::options() const
{
    // Read once and kept: later changes in the database stay unseen until setOptions() or a change
    // of database.
    if (!mOptionsSet) {
        mOptions = ProjectOptions::read(mDatabase.data());
        mOptionsSet = true;
    }
    return mOptions;
}

bool AbstractGenerator::hasGeneratorError() const
{
    return mError;
}

QString AbstractGenerator::generatorErrorText() const
{
    return mErrorText;
}

void AbstractGenerator::waitForFinished()
{
    if (!mThread)
        return;
    // Events keep flowing while the job runs; the loop ends with the worker
    // thread. A context object of this call's own receives the thread's end,
    // so a late notice cannot reach a loop that is gone.
    QEventLoop loop;
    QObject context;
    connect(mThread.data(), &QThread::finished, &context, [&loop]() { loop.quit(); }, Qt::QueuedConnection);
    // Tested after connecting, so an end before this point skips the loop and a later one arrives
    // as a queued event that quits it. The thread may still be winding down when mRunning is
    // already false; the destructor waits for that.
    if (mThread && mThread->isRunning() && mRunning)
        loop.exec();
}

bool AbstractGenerator::deferStartWrites()
{
    return false;
}

void AbstractGenerator::makeDeferredStartWrites()
{
}

bool AbstractGenerator::isRunning() const
{
    return mRunning;
}

quint8 AbstractGenerator::node() const
{
    return mNode;
}

QString AbstractGenerator::baseName() const
{
    return mBaseName;
}

QString AbstractGenerator::outputDirectory() const
{
    return mOutputDirectory;
}

QString AbstractGenerator::fileNameSuffix() const
{
    return mFileNameSuffix;
}

ObjectDataBase* AbstractGenerator::database() const
{
    return mDatabase.data();
}

int AbstractGenerator::abort()
{
    if (!mRunning)
        return 6;
    // Just a request: the job goes on until its own code looks at the flag.
    mAbort = true;
    return 0;
}

QString AbstractGenerator::completionInfo()
{
    return QString();
}

void AbstractGenerator::readGenerateML()
{
    mGenerateML = options().generateMultiLine;
}

// Writes the low bytes of the value, highest first, as macro arguments. Type 22 with 0x012345
// gives U24_SET(0x01,0x23,0x45); a type not listed gives "0".
QString AbstractGenerator::formatValueMacro(int dataType, quint64 value, qint64 signedValue)
{
    QString macro;
    int bytes = 0;
    quint64 bits = value;
    switch (dataType) {
    case 12: // TIME_OF_DAY
    case 25: // UNSIGNED48
        macro = QStringLiteral("U48_SET");
        bytes = 6;
        break;
    case 16: // INTEGER24
        macro = QStringLiteral("I24_SET");
        bytes = 3;
        // The signed type takes its bits from signedValue and ignores value. The cast keeps two's
        // complement, so -2 becomes I24_SET(0xff,0xff,0xfe).
        bits = static_cast<quint64>(signedValue);
        break;
    case 22: // UNSIGNED24
        macro = QStringLiteral("U24_SET");
        bytes = 3;
        break;
    case 24: // UNSIGNED40
        macro = QStringLiteral("U40_SET");
        bytes = 5;
        break;
    case 27: // UNSIGNED64
        macro = QStringLiteral("U64_SET");
        bytes = 8;
        break;
    default:
        return QStringLiteral("0");
    }

    QStringList parts;
    for (int i = bytes - 1; i >= 0; --i)
        parts << QStringLiteral("0x%1").arg((bits >> (8 * i)) & 0xffu, 2, 16, QLatin1Char('0'));
    return macro + QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
}

qsizetype AbstractGenerator::projectRowCount() const
{
    qsizetype rows = 0;
    if (mDatabase) {
        for (const quint8 line : mDatabase->getNodes())
            rows += mDatabase->snapshotRowCount(line);
    }
    return rows;
}

ProjectSnapshot AbstractGenerator::lineRows(quint8 line, ProjectSnapshot::Part part) const
{
    ProjectSnapshot rows;
    // A failed read may have filled part of the rows, so they are replaced by an empty snapshot.
    if (!mDatabase || !mDatabase->getLineRows(line, part, rows))
        rows = ProjectSnapshot();
    return rows;
}

bool AbstractGenerator::isFileWritable(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return true;
    // isFile() refuses an existing directory of that name.
    return info.isFile() && info.isWritable();
}

int AbstractGenerator::startJob(const QString& outputName)
{
    setObjectName(outputName);
    if (mRunning)
        return 5;
    mThread = new QThread(this);
    moveToThread(mThread);
    // Running before the job is queued: a short job may end before this
    // thread gets on, and its end must not be overwritten.
    mRunning = true;
    mThread->start(QThread::InheritPriority);
    // Queued, so doJob() runs from the event loop of the thread the object now lives in, not in
    // the caller's.
    QMetaObject::invokeMethod(this, "doJob", Qt::QueuedConnection);
    return 0;
}

bool AbstractGenerator::beginJob()
{
    RunTrace::mark("job", objectName());
    HeapRetention::adviseThreadHeap();
    mRunning = true;
    // Failing here leaves mBlockedDatabase false, so finishJob() does not lift a block this job
    // never set.
    if (!mDatabase) {
        setGeneratorError(tr("No project database."));
        return false;
    }
    mDatabase->setBlocked(true);
    mBlockedDatabase = true;
    // The job's reads share one transaction of the worker's connection.
    mDatabase->beginReadScope();
    return true;
}

void AbstractGenerator::finishJob()
{
    // The read scope ends before the block is lifted, and the connection goes last. This runs in
    // the worker thread, whose connection it is.
    if (mDatabase) {
        if (mBlockedDatabase) {
            mDatabase->endReadScope();
            mDatabase->setBlocked(false);
        }
        mDatabase->releaseThreadConnection();
    }
    mBlockedDatabase = false;
    mRunShare.reset();
    HeapRetention::releaseFreedHeap();
    RunTrace::mark("job done", objectName());
    // Cleared after the database is free again, so whoever sees isRunning() turn false finds this
    // job's block lifted; receivers of progress(100) see it false too.
    mRunning = false;
    if (QThread* thread = mThread.data())
        thread->quit();
    emit progress(100);
}

void AbstractGenerator::setGeneratorError(const QString& text)
{
    // The text is stored before the flag is raised, so a thread that sees the flag finds the first
    // text complete.
    if (!mError)
        mErrorText = text;
    mError = true;
}

bool AbstractGenerator::storedNumbersFit(const QList<quint8>& lines, int parts)
{
    QStringList misfits;
    for (const quint8 line : lines) {
        const ProjectOptions::Line entry = options().line(line);
        // Keeps the requested parts that suit the line's protocol: with both parts asked for, a
        // line that is only J1939 is checked for J1939 rows alone.
        const int own = (entry.isJ1939() ? parts & ProjectSnapshot::J1939 : 0)
                        | (entry.isRawCan() ? parts & ProjectSnapshot::RawCan : 0);
        if (own != 0)
            misfits += StoredNumbers::misfits(mDatabase.data(), line, own);
    }
    if (misfits.isEmpty())
        return true;
    // Raised after all lines are checked, so one error names the misfits of every line.
    setGeneratorError(misfits.join(QLatin1Char(' ')));
    return false;
}

void AbstractGenerator::noteLeftOut(const QString& what)
{
    if (!mLeftOut.contains(what))
        mLeftOut.append(what);
}

QStringList AbstractGenerator::leftOut() const
{
    return mLeftOut;
}

void AbstractGenerator::noteWarning(const QString& text)
{
    if (!mWarnings.contains(text))
        mWarnings.append(text);
}

QStringList AbstractGenerator::warnings() const
{
    return mWarnings;
}

void AbstractGenerator::yieldNowAndThen()
{
    constexpr qint64 kYieldIntervalMs = 20;
    // The first call finds the timer invalid and yields at once. With objects of 1 ms each, about
    // every twentieth call yields after that.
    if (mYieldTimer.isValid() && mYieldTimer.elapsed() < kYieldIntervalMs)
        return;
    mYieldTimer.start();
    QThread::yieldCurrentThread();
}
