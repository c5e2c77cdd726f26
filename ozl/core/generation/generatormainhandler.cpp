// Generation handler services: project data, opening a project, messages of
// checks and generators, EDS variants, the safety generator and the start of
// the post-generation processing.

#include "generatormainhandler.h"

#include "abstractgenerator.h"
#include "heapretention.h"
#include "objectdatabase.h"
#include "projectsnapshot.h"
#include "outputhandlerbase.h"
#include "postgenprocessor.h"
#include "postgenprogresshandler.h"
#include "projectopener.h"
#include "runtrace.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

// A run allocates and frees some hundred megabytes, in the main thread and
// in short-lived worker threads. Left to the defaults, the heaps grow in
// small steps and give their memory back, so that every generator writes
// into fresh pages again, one page fault per 4 KB. Here the main heap is
// grown once by kGrownHeap, kept, and backed by huge pages where the system
// allows them; each worker gets a heap of its own (one shared heap makes the
// workers wait for each other's every allocation), kept as well and advised
// for huge pages at the start of each job (HeapRetention::adviseThreadHeap).
// The heaps of ended workers serve the workers started after them.
void keepGenerationHeap()
{
#if defined(__GLIBC__)
    // The heap belongs to the process, so it is prepared once, however many handlers are made.
    static std::once_flag once;
    std::call_once(once, []() {
        constexpr size_t kMiB = 1024 * 1024;
        constexpr size_t kGrownHeap = HeapRetention::kKeptFreedHeap / 2;
        // The integer division below rounds the number of blocks down: a kGrownHeap of 256 MiB
        // would give 8 blocks, 240 MiB. It must be at least one block, as the array cannot have
        // zero elements.
        constexpr size_t kBlock = 30 * kMiB;  // below the mmap threshold: taken from the heap
        // Has to come before the blocks: with glibc's default settings a request of 30 MiB is
        // mapped on its own and unmapped again when freed, which would leave the heap as small as
        // before.
        HeapRetention::keepFreedHeap();
        void* blocks[kGrownHeap / kBlock] = {};
        uintptr_t low = UINTPTR_MAX;
        uintptr_t high = 0;
        // The blocks are all held at the same time, so that the heap has to grow by their sum;
        // freeing each one at once would hand out the same 30 MiB again. When memory runs out the
        // loop ends early, and the null entries left over do no harm in free().
        for (void*& block : blocks) {
            block = std::malloc(kBlock);
            if (!block)
                break;
            low = std::min(low, uintptr_t(block));
            high = std::max(high, uintptr_t(block) + kBlock);
        }
        for (void* block : blocks)
            std::free(block);
        // The heap's end as it is now, beyond the blocks by the top pad.
        high = std::max(high, uintptr_t(sbrk(0)));
        constexpr uintptr_t kHuge = 2 * kMiB;
        // Only whole 2 MiB pages inside the range are advised: the start is rounded up and the end
        // down. A low of 0x500010 and a high of 0x950000 give 0x600000 to 0x800000.
        const uintptr_t first = (low + kHuge - 1) & ~(kHuge - 1);
        const uintptr_t last = high & ~(kHuge - 1);
        // When no block was obtained, low is still UINTPTR_MAX and the rounding above wraps first
        // to 0, so first < last alone would not stop the call; low < high does. The result of
        // madvise() is ignored because the heap works without huge pages too.
        if (low < high && first < last)
            madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    });
#endif
}

} // namespace

// The own database is created here but stays unfilled until makeOwnDatabase() is called for it.
// The metatype is registered so that a GeneratorResult can travel through queued connections.
GeneratorMainHandler::GeneratorMainHandler(OutputHandlerBase* outputHandler, PostGenProgressHandler* progressHandler, QObject* parent)
    : QObject(parent)
    , mOutputHandler(outputHandler)
    , mProgressHandler(progressHandler)
{
    qRegisterMetaType<GeneratorMainHandler::GeneratorResult>();
    keepGenerationHeap();
    mOwnDatabase = new ObjectDataBase(this);
    mDatabase = mOwnDatabase;
}

// Fills the own database with a new project and a default node 0 the first time it is needed. Does
// nothing while a database from setProjectData() is in use, or once the own one has been filled;
// openProject() sets the same flag when it replaces the content, so that an opened project is not
// overwritten here.
void GeneratorMainHandler::makeOwnDatabase() const
{
    if (mOwnDatabaseMade || !mOwnDatabase || mDatabase.data() != mOwnDatabase)
        return;
    mOwnDatabaseMade = true;
    mOwnDatabase->createNewDataBase();
    mOwnDatabase->addNode(0, ObjectDataBase::NODE_DATA_T());
}

GeneratorMainHandler::~GeneratorMainHandler() = default;

// One thread fewer than the machine offers, counting at most 8: 4 threads give 3, 16 give 7 and a
// single one gives 0.
int GeneratorMainHandler::defaultAheadLimit()
{
    // The main thread waits for the step at turn meanwhile.
    return std::max(0, std::min(QThread::idealThreadCount(), 8) - 1);
}

void GeneratorMainHandler::setProjectData(QPointer<ObjectDataBase> database, QString outputDirectory, QString baseName)
{
    // Held as a QPointer: when its owner deletes the database this becomes null, and the next
    // openProject() goes back to the own database.
    mDatabase = database;
    mOutputDirectory = outputDirectory;
    mBaseName = baseName;
}

void GeneratorMainHandler::setSkipEdsCheck(bool skip)
{
    mSkipEdsCheck = skip;
}

void GeneratorMainHandler::setHideProgress(bool hide)
{
    mHideProgress = hide;
}

void GeneratorMainHandler::setSpecialVirtualObjects(bool special)
{
    mSpecialVirtualObjects = special;
}

void GeneratorMainHandler::setGenerateSrdo(bool generate)
{
    mGenerateSrdo = generate;
}

void GeneratorMainHandler::setAllowProjectPostGenCommand(bool allow, const QString& refusal)
{
    mAllowProjectPostGenCommand = allow;
    mProjectPostGenRefusal = refusal;
    // An existing processor is told at once; one made later gets the stored values in
    // postGenProcessor().
    if (mPostGenProcessor)
        mPostGenProcessor->setAllowProjectPostGenCommand(allow, refusal);
}

ObjectDataBase* GeneratorMainHandler::database() const
{
    makeOwnDatabase();
    return mDatabase.data();
}

QString GeneratorMainHandler::outputDirectory() const
{
    return mOutputDirectory;
}

QString GeneratorMainHandler::baseName() const
{
    return mBaseName;
}

QString GeneratorMainHandler::projectFilePath() const
{
    return mProjectFilePath;
}

PostGenProcessor* GeneratorMainHandler::postGenProcessor()
{
    // Made on first use as a child of this handler, and made again should the QPointer have become
    // null.
    if (!mPostGenProcessor) {
        mPostGenProcessor = new PostGenProcessor(mOutputHandler, mProgressHandler.data(), this);
        mPostGenProcessor->setAllowProjectPostGenCommand(mAllowProjectPostGenCommand, mProjectPostGenRefusal);
    }
    return mPostGenProcessor.data();
}

GeneratorMainHandler::GeneratorResult GeneratorMainHandler::lastResult() const
{
    return mLastResult;
}

QStringList GeneratorMainHandler::missingOutputs() const
{
    return mMissingOutputs;
}

QString GeneratorMainHandler::errorLogPath(const QString& outputDirectory)
{
    return outputDirectory + QStringLiteral("/__pxaerrorlog.txt");
}

void GeneratorMainHandler::log(const QString& message)
{
    if (mOutputHandler)
        mOutputHandler->appendLogging(QVariant(message));
}

void GeneratorMainHandler::logRaw(const QVariant& text)
{
    if (mOutputHandler)
        mOutputHandler->appendLoggingRaw(text);
}

bool GeneratorMainHandler::openProject(QString filePath)
{
    qDebug() << Q_FUNC_INFO << filePath;
    RunTrace::mark("open");
    if (!mDatabase)
        mDatabase = mOwnDatabase;

    ProjectOpener::Options options;
    options.anyName = true;
    mLastOpen = ProjectOpener::open(mDatabase.data(), filePath, options);
    // The open replaces whatever the own database held.
    if (mLastOpen.replaced && mDatabase.data() == mOwnDatabase)
        mOwnDatabaseMade = true;
    // A failed open leaves the directory, base name and file path as they were; the reason can be
    // read through lastOpen().
    if (!mLastOpen.opened())
        return false;

    const QFileInfo info(mLastOpen.path);
    mOutputDirectory = info.absolutePath();
    // Only the last suffix is dropped: "/work/node.v2.xml" gives the directory "/work" and the
    // base name "node.v2".
    mBaseName = info.completeBaseName();
    mProjectFilePath = mLastOpen.path;

    ProjectOptions::writeV4Stack(mDatabase);
    RunTrace::mark("open done");
    return true;
}

const ProjectOpener::Result& GeneratorMainHandler::lastOpen() const
{
    // A reference to the member, so the next openProject() changes what the caller sees through
    // it.
    return mLastOpen;
}

void GeneratorMainHandler::handleCheckError(QString errorString)
{
    log(errorString);
}

// Slot for progress signals, of which only 100, the end, matters. It finds the generator through
// sender(); a source that is no AbstractGenerator just gets the completion message, under its
// object name or as "output" when there is no sender.
void GeneratorMainHandler::generatorProgress(quint8 progress)
{
    if (progress != 100)
        return;
    QObject* source = sender();
    auto* generator = qobject_cast<AbstractGenerator*>(source);
    if (generator) {
        noteGeneratorEnd(generator);
        return;
    }
    const QString name = source ? source->objectName() : QStringLiteral("output");
    log(tr("Generation of %1 completed. %2").arg(name, QString()));
}

// Logs the end of a generator and announces it with generatorEnded(), for a failed one as well. A
// generator already in mCompleted is passed over, so a repeated report of 100 gives no second
// message.
void GeneratorMainHandler::noteGeneratorEnd(AbstractGenerator* generator)
{
    if (mCompleted.contains(generator))
        return;
    // Entered before the logging and the signal, so that a call arriving from one of their
    // receivers finds the generator already noted.
    mCompleted.insert(generator);
    const QString name = generator->objectName();

    if (generator->hasGeneratorError()) {
        log(tr("<b>ERROR - Generation of %1 failed.").arg(name) + QLatin1Char(' ') + generator->generatorErrorText() + QStringLiteral("</b>"));
        noteMissing(name);
    } else {
        QString extra;
        if (name.startsWith(QLatin1String("gen_sdg.c")))
            extra = QStringLiteral("(%1)").arg(generator->completionInfo());
        log(tr("Generation of %1 completed. %2").arg(name, extra));
    }
    emit generatorEnded(name);
}

// Lists the EDS variants of a line: first the empty one, which stands for no define, then each
// different "eds_define" value in the order met. Values "A", "B" and "A" give "", "A", "B"; an
// empty value equals the first entry and adds nothing.
QStringList GeneratorMainHandler::collectEdsDefines(quint8 line)
{
    QStringList variants { QString() };
    makeOwnDatabase();
    if (!mDatabase)
        return variants;
    static const QString key = QStringLiteral("eds_define");
    const auto note = [&](const QMap<QString, QString>& metadata) {
        const auto it = metadata.constFind(key);
        if (it != metadata.cend() && !variants.contains(*it))
            variants << *it;
    };
    ProjectSnapshot rows;
    // Without rows the list still holds the empty variant, so edsSteps() makes a step from it.
    if (!mDatabase->getLineRows(line, ProjectSnapshot::Objects, rows))
        return variants;
    const ProjectSnapshot::Line& records = rows.line(line);
    // Goes by ascending index from 0x1000, leaving out the objects below; an object's own define
    // is noted before those of its subs.
    for (auto object = records.objects.lowerBound(0x1000); object != records.objects.cend(); ++object) {
        note(object->data.metadata);
        for (const auto sub : records.subsOf(object.key()))
            note(sub->metadata);
    }
    return variants;
}

// Makes one step for each variant, followed directly by a classical one when CAN FD is supported:
// two variants give four steps then, otherwise two.
QList<GeneratorMainHandler::Step> GeneratorMainHandler::edsSteps(bool multiLine, quint8 line, const QStringList& variants) const
{
    QList<Step> steps;
    for (const QString& variant : variants) {
        Step step;
        step.request.kind = GeneratorKind::Eds;
        step.request.edsVariant = variant;
        step.request.canFd = mOptions.canFdSupported >= 1;
        step.request.classical = false;
        step.setMultiLine = true;
        step.multiLine = multiLine;
        step.request.v4 = mOptions.isV4();
        step.line = line;
        // arg() with two texts fills both markers in one pass, so a "%2" within the directory name
        // is not taken for a marker.
        step.startedMessage = tr("Generation of %2 EDS file in %1 started").arg(mOutputDirectory, variant);
        step.notWritableMessage = tr("The EDS file %2.eds in %1 is not writable").arg(mOutputDirectory, mBaseName);
        step.eventsBeforeWait = true;
        steps << step;

        if (mOptions.canFdSupported >= 1) {
            // Copied once the first step is complete, so line, multi-line setting, variant and V4
            // flag are the same; just the CAN FD flags and the messages differ.
            Step classical = step;
            classical.request.canFd = false;
            classical.request.classical = true;
            classical.startedMessage = tr("Generation of %2 classical EDS file in %1 started").arg(mOutputDirectory, variant);
            classical.notWritableMessage = tr("The EDS file %2_classical.eds in %1 is not writable").arg(mOutputDirectory, mBaseName);
            steps << classical;
        }
    }
    return steps;
}

GeneratorMainHandler::Step GeneratorMainHandler::sdmStep() const
{
    Step step;
    step.request.kind = GeneratorKind::Sdm;
    step.request.v4 = mOptions.isV4();
    step.line = 0;
    step.startedMessage = tr("Generation of file in %1 started").arg(mOutputDirectory);
    step.notWritableMessage = tr("The file in %1 is not writable").arg(mOutputDirectory);
    return step;
}

void GeneratorMainHandler::runPostGenProcess()
{
    // mDatabase is passed on directly below and not through database(), so the own database has to
    // be filled here first.
    makeOwnDatabase();
    PostGenProcessor* processor = postGenProcessor();
    processor->setProjectData(mDatabase, mOutputDirectory, mBaseName);
    processor->setSkipEdsCheck(mSkipEdsCheck);
    processor->setHideProgress(mHideProgress);
    processor->setAllowProjectPostGenCommand(mAllowProjectPostGenCommand, mProjectPostGenRefusal);
    // Reads the missing outputs as they stand now, so the ends of the generators have to be noted
    // before this call.
    processor->setGenerationIncomplete(!mMissingOutputs.isEmpty());
    qDebug() << QDateTime::currentDateTime().toString(Qt::ISODateWithMs) << "post generation start";
    processor->startPostGenProcess();
    qDebug() << QDateTime::currentDateTime().toString(Qt::ISODateWithMs) << "post generation started";
}
