/*
 * Runs an import job on a worker thread, reports its outcome, and turns data types, names and
 * string values into the forms the importers store. start() claims the running flag, clears the
 * previous result, moves the importer to its thread and queues doImport(). An implementation of
 * doImport() opens with beginJob() and has to close with endJob(), which quits the event loop
 * whose end wait() waits for. In between, failJob() and logNote() collect the outcome, and
 * finishTransaction() settles the database changes.
 */
#include "basedataimporter.h"

#include "cohelper.h"
#include "ctext.h"
#include "datatyperange.h"
#include "importtransaction.h"
#include "objdictstorage.h"
#include "objectdatabase.h"

#include <QDebug>
#include <QFileInfo>
#include <QMetaObject>

BaseDataImporter::BaseDataImporter()
    : QObject(nullptr)
{
}

BaseDataImporter::~BaseDataImporter()
{
    // The thread object is a child of this importer; it must not be
    // destroyed while it runs.
    if (mImportThread && mImportThread->isRunning()) {
        mImportThread->quit();
        mImportThread->wait();
    }
}

bool BaseDataImporter::setCurrentLine(quint8 line)
{
    mLine = line;
    return true;
}

bool BaseDataImporter::setDatabase(ObjectDataBase* database)
{
    if (!database)
        return false;
    mDatabase = database;
    return true;
}

bool BaseDataImporter::setIndexRange(quint32 first, quint32 last)
{
    mFirst = first;
    mLast = last;
    return true;
}

bool BaseDataImporter::setFile(QString path)
{
    const QFileInfo info(path);
    if (info.exists() && info.isFile() && info.isReadable()) {
        mFile = path;
        return true;
    }
    // Forgetting the earlier path keeps a job from reading the previous file after a refused one.
    mFile.clear();
    return false;
}

bool BaseDataImporter::start()
{
    // Test and set in one step, so that a second start() before the job has
    // begun cannot queue the job twice.
    bool expected = false;
    if (!mRunning.compare_exchange_strong(expected, true))
        return false;
    mFailed = false;
    mErrorString.clear();
    {
        QMutexLocker locker(&mLogMutex);
        mLog.clear();
    }

    if (!mImportThread) {
        auto* thread = new QThread(this);
        mImportThread = thread;
    }
    prepareJob();
    // After the move the queued call below is delivered by the worker's event loop; a direct call
    // would run doImport() on the caller's thread.
    moveToThread(mImportThread);
    mImportThread->start(QThread::InheritPriority);
    QMetaObject::invokeMethod(this, "doImport", Qt::QueuedConnection);
    return true;
}

void BaseDataImporter::wait()
{
    if (mImportThread)
        mImportThread->wait(QDeadlineTimer(QDeadlineTimer::Forever));
}

bool BaseDataImporter::isFinished() const
{
    if (mImportThread)
        return mImportThread->isFinished();
    // Without a thread the flag decides, which covers an importer not started yet and a doImport()
    // called directly.
    return !mRunning;
}

// Also true before the first job and during one that has not failed yet, so the answer counts
// after the job has ended.
bool BaseDataImporter::succeeded() const
{
    return !mFailed;
}

QString BaseDataImporter::errorString() const
{
    return mErrorString;
}

void BaseDataImporter::beginJob()
{
    mRunning = true;
    if (mDatabase)
        mDatabase->setBlocked(false);
}

void BaseDataImporter::endJob()
{
    mRunning = false;
    // A doImport() called directly runs on the caller's thread, whose event loop must go on.
    if (QThread* thread = QThread::currentThread(); thread == mImportThread)
        thread->quit();
    emit progress(100);
}

// Does not stop the job: the caller still has to leave its work and reach endJob(). After several
// calls errorString() holds the last message.
void BaseDataImporter::failJob(const QString& message)
{
    qDebug() << Q_FUNC_INFO << message;
    mFailed = true;
    mErrorString = message;
    emit importError(message);
}

void BaseDataImporter::logNote(const QString& note)
{
    {
        QMutexLocker locker(&mLogMutex);
        mLog << note;
    }
    // Emitted after the lock is released: a directly connected slot may call importLog(), which
    // takes the same mutex and would deadlock.
    emit importNote(note);
}

void BaseDataImporter::noteMisfits(quint16 index, quint8 sub, quint16 dataType, const QString& defaultValue,
                                   bool limits, const QString& lowLimit, const QString& highLimit)
{
    const QString misfits[] = {
        DataTypeRange::misfit(dataType, QStringLiteral("default value"), defaultValue),
        limits ? DataTypeRange::misfit(dataType, QStringLiteral("low limit"), lowLimit) : QString(),
        limits ? DataTypeRange::misfit(dataType, QStringLiteral("high limit"), highLimit) : QString()};
    for (const QString& misfit : misfits) {
        if (!misfit.isEmpty())
            logNote(tr("Object 0x%1-0x%2: %3.")
                        .arg(index, 4, 16, QLatin1Char('0'))
                        .arg(sub, 2, 16, QLatin1Char('0'))
                        .arg(misfit));
    }
}

QStringList BaseDataImporter::importLog() const
{
    QMutexLocker locker(&mLogMutex);
    return mLog;
}

bool BaseDataImporter::finishTransaction(ImportTransaction& transaction, QStringList errors, bool writeFailed,
                                         const QString& writeError)
{
    // The commit is tried only with no error and no failed write. A transaction that is not open
    // counts as success, and writeError is added only if the caller brought no error of its own.
    if (errors.isEmpty() && (writeFailed || (transaction.isOpen() && !transaction.commit())))
        errors << writeError;
    if (errors.isEmpty())
        return true;
    transaction.rollback();
    for (const QString& error : qAsConst(errors))
        failJob(error);
    return false;
}

CAN::CANopenDataType BaseDataImporter::bitLengthToDataType(quint16 bits, quint8 isSigned)
{
    const bool s = isSigned == 1;
    switch (bits) {
    case 0: return CAN::TYPE_VIS_STRING_ASTERIKS;
    case 1: return CAN::TYPE_BOOLEAN;
    case 2: return CAN::TYPE_UNSIGNED2;
    case 3: return CAN::TYPE_UNSIGNED3;
    case 4: return CAN::TYPE_UNSIGNED4;
    case 5: return CAN::TYPE_UNSIGNED5;
    case 6: return CAN::TYPE_UNSIGNED6;
    case 7: return CAN::TYPE_UNSIGNED7;
    case 8: return s ? CAN::TYPE_INTEGER8 : CAN::TYPE_UNSIGNED8;
    case 10: return CAN::TYPE_UNSIGNED10;
    case 11: return CAN::TYPE_UNSIGNED11;
    case 12: return CAN::TYPE_UNSIGNED12;
    case 13: return CAN::TYPE_UNSIGNED13;
    case 14: return CAN::TYPE_UNSIGNED14;
    case 16: return s ? CAN::TYPE_INTEGER16 : CAN::TYPE_UNSIGNED16;
    case 18: return CAN::TYPE_UNSIGNED18;
    case 19: return CAN::TYPE_UNSIGNED19;
    case 21: return CAN::TYPE_UNSIGNED21;
    case 24: return CAN::TYPE_UNSIGNED24;
    case 29: return CAN::TYPE_UNSIGNED29;
    case 32: return s ? CAN::TYPE_INTEGER32 : CAN::TYPE_UNSIGNED32;
    case 40: return CAN::TYPE_UNSIGNED40;
    case 48: return CAN::TYPE_UNSIGNED48;
    case 64: return CAN::TYPE_UNSIGNED64;
    default:
        return bits > 64 ? CAN::TYPE_OCTET_STRING : CAN::TYPE_NONE;
    }
}

// Steps down to the nearest length that has a data type and leaves in bits what is still
// uncovered: 20 gives TYPE_UNSIGNED19 and 1 bit, 50 gives TYPE_UNSIGNED48 and 2 bits. From 0x8000
// up the result is TYPE_NONE and bits stays as it was.
CAN::CANopenDataType BaseDataImporter::bitLengthToFittingDataType(quint16& bits, quint8 isSigned)
{
    quint16 candidate = bits;
    CAN::CANopenDataType type = CAN::TYPE_NONE;
    while (true) {
        if (qint16(candidate) < 0)
            return CAN::TYPE_NONE;
        type = bitLengthToDataType(candidate, isSigned);
        if (type != CAN::TYPE_NONE)
            break;
        --candidate;
    }
    bits = quint16(bits - candidate);
    return type;
}

QString BaseDataImporter::makeUniqueVariableName(quint32 number, QString text)
{
    static const QString dropped = QStringLiteral(" -#().,/");
    QString name;
    name.reserve(text.size());
    for (const QChar c : qAsConst(text)) {
        if (!dropped.contains(c))
            name.append(c.toLower());
    }
    // What is left of other characters ("%", "[") must not reach the C.
    name = CText::madeIdentifier(name);
    // Compared after the clean-up, because different texts can end as the same name: "Node ID" and
    // "node-id" both give nodeid, and the second, with number 0x2001, becomes nodeid_2001. start()
    // does not clear the set, so names stay taken in later jobs.
    if (mVariableNames.contains(name))
        name += QLatin1Char('_') + QString::number(number, 16);
    mVariableNames.insert(name);
    return name;
}

QString BaseDataImporter::applicationVariableName(quint16 index, quint8 sub)
{
    return QStringLiteral("v_%1%2").arg(index).arg(sub);
}

bool BaseDataImporter::servedImplementation(quint16 dataType, const QString& access, quint16 index, quint8 sub,
                                            quint8& implementation, QString& varname)
{
    if (needsVirtualObject(dataType)) {
        implementation = 3;
        return true;
    }
    const bool string = isTableString(dataType);
    // Writing is recognised by a "w" in the access type, as in "rw" or "wo"; "ro" and "const" have
    // none. varname is left alone here.
    if (string && !access.contains(QLatin1Char('w'))) {
        implementation = 1;
        return true;
    }
    if (string || dataType == CAN::TYPE_DOMAIN) {
        implementation = 2;
        varname = applicationVariableName(index, sub);
        return true;
    }
    return false;
}

bool BaseDataImporter::needsVirtualObject(quint16 dataType)
{
    // An unknown data type code gives false, so it is not turned into a virtual object.
    return COHelper::isKnownDataType(dataType) && !ObjDictStorage::hasStorage(dataType);
}

bool BaseDataImporter::isTableString(quint16 dataType)
{
    return dataType == CAN::TYPE_VISIBLE_STRING || dataType == CAN::TYPE_OCTET_STRING
           || dataType == CAN::TYPE_UTF8_STRING;
}

quint32 BaseDataImporter::stringValueLength(const QString& value)
{
    // The size less the two characters of the prefix, halved and rounded up: "|x0102" has 6
    // characters and gives 2 bytes, "|x" alone gives 0.
    if (value.startsWith(QLatin1String("|x")))
        return quint32((value.size() - 1) / 2);
    return quint32(value.toUtf8().size());
}
