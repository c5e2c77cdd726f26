#include "j1939dbcimporter.h"

#include "ctext.h"
#include "dbclayout.h"
#include "heapretention.h"
#include "importnumbers.h"
#include "importtransaction.h"
#include "j1939limits.h"
#include "objectdatabase.h"

#include <QDebug>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

using namespace DbcGrammar;

namespace {
constexpr quint8 kDbcTransmit = 0x55;
constexpr quint32 FirstDummySpn = 516352;

QString hexId(quint32 id)
{
    return QString::number(id, 16).toUpper();
}

} // namespace

// Between the reader thread, which reads the file and builds its groups,
// and the import thread, which writes them; each field under `mutex`.
struct DbcGroupHandover
{
    // Groups of the file in file order, with the log notes of the messages
    // since the part before (the first part: also the file's problems).
    struct Part
    {
        QList<ObjectDataBase::PGNGroupRows> groups;
        QStringList notes;
    };

    std::mutex mutex;
    std::condition_variable changed;
    // From the import thread: the SPN numbers the line uses per transmit
    // PGN; `stopped` once it takes no more parts.
    std::optional<QHash<quint32, QList<quint32>>> usedOfLine;
    bool stopped = false;
    // From the reader thread: whether the file could be read (else why
    // not), the parts built and not yet taken, whether the last is among them.
    bool parsed = false;
    bool read = false;
    QString error;
    // About as many texts as the groups will have.
    qsizetype texts = 0;
    std::deque<Part> parts;
    bool built = false;
    // From the import thread: the parts it has written, for the reader
    // thread to free (their memory is of that thread's heap).
    std::deque<Part> spent;
    // Fresh heap of the reader thread that its parse will take, for the
    // import thread to fault in while it waits.
    HeapRetention::Pages readerHeap;
};

DBCImporter::DBCImporter() = default;

DBCImporter::~DBCImporter()
{
    // A running job ends first: it takes the reader's parts until the last.
    // A job that was started but never ran leaves its reader waiting for
    // the line's SPN numbers.
    if (mImportThread && mImportThread->isRunning()) {
        mImportThread->quit();
        mImportThread->wait();
    }
    finishReading();
}

void DBCImporter::takeBackSchema(ImportTransaction& transaction)
{
    if (transaction.undoUntouched())
        mDatabase->forgetJ1939Schema(mLine);
}

void DBCImporter::prepareJob()
{
    if (mDatabase && !readerOfThisJob())
        startReading();
}

QString DBCImporter::makeVariableName(QString name)
{
    // The ASCII capitals lower-cased with the digits that follow one.
    QString result(name.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(result.data());
    qsizetype length = 0;
    for (const QChar c : qAsConst(name)) {
        const char16_t u = c.unicode();
        if (u >= u'A' && u <= u'Z')
            out[length++] = char16_t(u + (u'a' - u'A'));
        else if (u >= u'0' && u <= u'9' && length > 0)
            out[length++] = u;
    }
    result.truncate(length);
    if (result.isEmpty()) {
        for (const QChar c : qAsConst(name)) {
            const ushort u = c.toLower().unicode();
            if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_')
                result += QChar(u);
        }
        if (result.isEmpty())
            result = QStringLiteral("v");
        else if (result.at(0).isDigit())
            result.prepend(QStringLiteral("v_"));
    }
    // A name generated C cannot give a variable (a keyword, a C library
    // name) gets a "_" appended.
    return CText::madeIdentifier(result);
}

namespace {

// The first number from `from` on that `used` does not hold.
quint32 firstFreeSpn(const QSet<quint32>& used, quint32 from)
{
    while (used.contains(from))
        ++from;
    return from;
}

// The groups of a parsed file and the log notes of its messages, from the
// SPN numbers the line used before the import.
class DbcGroupBuilder
{
public:
    DbcGroupBuilder(const DbcFile& dbc, const QHash<quint32, QList<quint32>>& usedOfLine);

    // Hands the groups over in file order, in parts of the sizes
    // DBCImporter gives; the last part, maybe without groups, is the one
    // handed with `last`. Stops when `hand` returns false.
    void build(const std::function<bool(DbcGroupHandover::Part&& part, bool last)>& hand);

private:
    // The SPNs of one message for the current PGN, appended to `spns`; a
    // message without any keeps its length as one filler.
    void addMessageSignals(const DbcFile::Message& message, const DbcLayout::LossTexts& texts,
                           DbcLayout::Losses& losses, QList<ObjectDataBase::SPN>& spns);
    // A filler of `bits` bits; its number is the first free one of `used`
    // (the numbers of the current PGN) from the first filler number on.
    void addDummySPN(quint16 bits, quint8 pos, quint16 bitPosition, QSet<quint32>& used,
                     QList<ObjectDataBase::SPN>& spns);

    const DbcFile& mDbc;
    quint32 mCurrentPGN = 0;
    // The SPN numbers in use per transmit PGN of the line: those there
    // before the import and those it gives.
    QHash<quint32, QSet<quint32>> mUsedSpns;
    // The SPN rows each transmit PGN of the line had before the import.
    QHash<quint32, qsizetype> mRowsBefore;
};

DbcGroupBuilder::DbcGroupBuilder(const DbcFile& dbc, const QHash<quint32, QList<quint32>>& usedOfLine)
    : mDbc(dbc)
{
    mUsedSpns.reserve(usedOfLine.size());
    mRowsBefore.reserve(usedOfLine.size());
    for (auto [pgn, numbers] : usedOfLine.asKeyValueRange()) {
        mUsedSpns.insert(pgn, QSet<quint32>(numbers.cbegin(), numbers.cend()));
        mRowsBefore.insert(pgn, numbers.size());
    }
}

void DbcGroupBuilder::addDummySPN(quint16 bits, quint8 pos, quint16 bitPosition, QSet<quint32>& used,
                                  QList<ObjectDataBase::SPN>& spns)
{
    const quint32 number = firstFreeSpn(used, FirstDummySpn);
    ObjectDataBase::SPN& spn = spns.emplaceBack();
    spn.pos = pos;
    spn.name = QStringLiteral("Dummy");
    spn.desc = QStringLiteral("Dummy Entry");
    spn.datatype = DbcLayout::fillerType(bits);
    spn.pgnnumber = mCurrentPGN;
    spn.direction = kDbcTransmit;
    spn.spnnumber = number;
    spn.implementation = 0;
    // The bit size keeps the filler's length where its data type does not.
    spn.bitsize = bits;
    spn.bitposition = bitPosition;
    used.insert(number);
}

void DbcGroupBuilder::addMessageSignals(const DbcFile::Message& message, const DbcLayout::LossTexts& texts,
                                        DbcLayout::Losses& losses, QList<ObjectDataBase::SPN>& spns)
{
    // The signals whose number is not the file's: "name as number".
    QStringList numbered;
    QStringList renumbered;
    QSet<quint32>& used = mUsedSpns[mCurrentPGN];
    quint32 position = 0;
    quint16 index = 0;
    // A signal the longest J1939 message cannot carry is left out.
    const QList<DbcLayout::PlacedSignal> placed = DbcLayout::placeSignals(
        message.signalList, losses, J1939Limits::MessageBits, texts.beyondMessage);
    spns.reserve(spns.size() + placed.size() + 1);
    for (const DbcLayout::PlacedSignal& entry : placed) {
        const DBCSignal& signal = *entry.signal;
        const DbcLayout::Placement& placement = entry.placement;
        // Overlapping signals get no filler.
        if (placement.startBit > position) {
            addDummySPN(quint16(placement.startBit - position), quint8(index), quint16(position), used, spns);
            ++index;
            position = placement.startBit;
        }
        // The attributes read, each the last value the file gives it; the
        // SPN number is the last "SPN" or "GenSigStartValue" that is not 0.
        quint32 spnNumber = 0;
        const QString* sigType = nullptr;
        const QString* bitSizeAttribute = nullptr;
        const QString* implementation = nullptr;
        const QString* variable = nullptr;
        for (const auto& attribute : signal.attributes) {
            const QString& name = attribute.first;
            if (name == QLatin1String("SPN") || name == QLatin1String("GenSigStartValue")) {
                const quint32 value = ImportNumbers::decimal(attribute.second);
                if (value != 0)
                    spnNumber = value;
            } else if (name == QLatin1String("SigType")) {
                sigType = &attribute.second;
            } else if (name == QLatin1String("brisal_bitsize")) {
                bitSizeAttribute = &attribute.second;
            } else if (name == QLatin1String("brisal_implementation_type")) {
                implementation = &attribute.second;
            } else if (name == QLatin1String("brisal_variable_name")) {
                variable = &attribute.second;
            }
        }
        quint16 dataType = placement.dataType;
        if (sigType && ImportNumbers::decimal(*sigType) == 8)
            dataType = 121;
        quint16 bitSize = placement.lengthInBitSize ? placement.bitLength : 0;
        if (bitSizeAttribute && !bitSizeAttribute->isEmpty())
            bitSize = quint16(ImportNumbers::decimal(*bitSizeAttribute));

        const quint32 number = firstFreeSpn(used, spnNumber);
        if (spnNumber == 0 || number != spnNumber)
            (spnNumber == 0 ? numbered : renumbered) << QStringLiteral("%1 as %2").arg(signal.name).arg(number);
        ObjectDataBase::SPN& spn = spns.emplaceBack();
        spn.pos = quint8(index);
        spn.name = signal.name;
        spn.desc = signal.comment;
        spn.datatype = dataType;
        spn.pgnnumber = mCurrentPGN;
        spn.direction = kDbcTransmit;
        spn.spnnumber = number;
        // "Managed" (0) or "Variable" (1) of the files this tool writes; a
        // value that does not begin with a digit other than 0 is managed.
        const QChar kind = !implementation || implementation->isEmpty() ? QLatin1Char('1') : implementation->at(0);
        spn.implementation = kind.isDigit() && kind != QLatin1Char('0') ? 2 : 0;
        spn.varname = variable ? *variable : DBCImporter::makeVariableName(signal.name);
        spn.bitsize = bitSize;
        spn.bitposition = placement.startBit;
        used.insert(number);
        position = qMax<quint32>(position, quint32(placement.startBit) + placement.bitLength);
        ++index;
    }
    // A group needs a parameter: one without any keeps the message's length
    // as a filler, at most that of the longest J1939 message.
    constexpr int longestBytes = int(J1939Limits::MessageBits / 8);
    if (index == 0 && message.dlc > 0) {
        addDummySPN(quint16(qMin(message.dlc, longestBytes) * 8), 0, 0, used, spns);
        if (message.dlc > longestBytes)
            losses.note(DBCImporter::tr("DLC %1 not kept (a J1939 message holds at most %2 bytes)")
                            .arg(message.dlc)
                            .arg(longestBytes));
    } else if (index == 0) {
        losses.note(DBCImporter::tr("no signals and no data bytes: the group holds no SPNs (add one before "
                                    "generating)"));
    }
    if (!numbered.isEmpty())
        losses.note(texts.numbered.arg(numbered.join(QStringLiteral(", "))));
    if (!renumbered.isEmpty())
        losses.note(texts.renumbered.arg(renumbered.join(QStringLiteral(", "))));
}

void DbcGroupBuilder::build(const std::function<bool(DbcGroupHandover::Part&& part, bool last)>& hand)
{
    DbcGroupHandover::Part part;
    part.notes = mDbc.problems();
    // The messages of one PGN make one group; like a later definition
    // of a name, the last of them gives it.
    const QList<DbcFile::Message>& messages = mDbc.messages();
    QHash<quint32, qsizetype> groups;
    // The first comment given to a message of each PGN.
    QHash<quint32, QString> firstComments;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const DbcFile::Message& message = messages.at(i);
        if (!isExtendedId(message.id))
            continue;
        const quint32 pgn = pgnOf(message.id);
        groups.insert(pgn, i);
        if (!message.comment.isEmpty() && !firstComments.contains(pgn))
            firstComments.insert(pgn, message.comment);
    }
    qsizetype partSize = DBCImporter::FirstPartGroups;
    qsizetype left = groups.size();
    part.groups.reserve(qMin(partSize, left));
    const DbcLayout::LossTexts lossTexts;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const DbcFile::Message& message = messages.at(i);
        if (message.id == DbcFile::IndependentSignalsId) {
            if (!message.signalList.isEmpty())
                part.notes << DBCImporter::tr("Message \"%1\" holds signals of no message; they are not imported: %2.")
                                  .arg(message.name, DbcLayout::signalNames(message));
            continue;
        }
        if (!isExtendedId(message.id)) {
            part.notes << DBCImporter::tr("Message \"%1\" (0x%2): the identifier is no J1939 identifier of 29 bits; "
                                          "%3.")
                              .arg(message.name, hexId(message.id), DbcLayout::messageNotImported(message));
            continue;
        }
        const quint32 pgn = pgnOf(message.id);
        const qsizetype group = groups.value(pgn);
        if (group != i) {
            const DbcFile::Message& last = messages.at(group);
            const QString lost = DbcLayout::signalNames(message);
            QString note = DBCImporter::tr("Message \"%1\" (0x%2) is merged into the group of message \"%3\" (0x%4), "
                                           "which has the same PGN %5 (0x%6) and gives the group its name and signals")
                               .arg(message.name, hexId(message.id), last.name, hexId(last.id))
                               .arg(pgn)
                               .arg(hexId(pgn));
            note += lost.isEmpty() ? QStringLiteral(".")
                                   : DBCImporter::tr("; its signals are not imported: %1.").arg(lost);
            part.notes << note;
            continue;
        }
        mCurrentPGN = pgn;

        DbcLayout::Losses losses;
        for (const QString& refused : message.refused)
            losses.refuse(refused);
        for (const QString& note : message.notes)
            losses.note(note);
        ObjectDataBase::PGNGroupRows& rows = part.groups.emplaceBack();
        rows.number = pgn;
        ObjectDataBase::PGN& record = rows.data;
        record.name = message.name;
        record.desc = message.comment;
        // A group whose message has no comment takes that of a merged one.
        if (record.desc.isEmpty()) {
            const auto comment = firstComments.constFind(pgn);
            if (comment != firstComments.constEnd())
                record.desc = *comment;
        }
        record.priority = priorityOf(message.id);
        const quint32 cycle = cNumber(mDbc.messageAttribute(message, QStringLiteral("GenMsgCycleTime")));
        if (cycle > 0xFFFF)
            losses.note(DBCImporter::tr("cycle time %1 ms not kept (at most 65535 ms)").arg(cycle));
        record.cycletime_ms = cycle > 0xFFFF ? 0 : quint16(cycle);
        record.direction = kDbcTransmit;
        if (!(message.id & 0x80000000u))
            losses.note(lossTexts.plainExtended);
        addMessageSignals(message, lossTexts, losses, rows.spns);
        // What the group counts once its SPNs are written: the rows there
        // before and the new ones.
        record.mappingcount = quint16(qMin<qsizetype>(mRowsBefore.value(pgn) + rows.spns.size(), 0xFFFF));
        if (!losses.isEmpty())
            part.notes << losses.text(message.name, message.id, lossTexts);
        if (part.groups.size() == partSize) {
            left -= partSize;
            if (!hand(std::move(part), false))
                return;
            part = DbcGroupHandover::Part();
            partSize *= DBCImporter::PartGrowth;
            part.groups.reserve(qMin(partSize, left));
        }
    }
    hand(std::move(part), true);
}

// Reads the file at `path` and hands its groups over in parts.
void readAndBuildGroups(const QString& path, DbcGroupHandover& handover)
{
    // The reader's memory grown ahead, about seven bytes per byte of the
    // file (its text twice, what the parse builds), for the import thread
    // to fault in beside the read.
    {
        const HeapRetention::Pages pages = HeapRetention::growThreadHeap(7ul * quint64(QFileInfo(path).size()));
        const std::lock_guard<std::mutex> lock(handover.mutex);
        handover.readerHeap = pages;
    }
    // The file lives on this thread: the groups share its texts, and it
    // is freed here beside the writes.
    std::optional<DbcFile> file(std::in_place);
    DbcFile& dbc = *file;
    const bool read = dbc.read(path);
    // Name and description of each message and signal, and of a filler per
    // message.
    qsizetype texts = 0;
    for (const DbcFile::Message& message : dbc.messages())
        texts += 4 + 2 * message.signalList.size();
    QHash<quint32, QList<quint32>> usedOfLine;
    {
        std::unique_lock<std::mutex> lock(handover.mutex);
        handover.parsed = true;
        handover.read = read;
        if (!read)
            handover.error = dbc.errorString();
        handover.texts = texts;
        handover.changed.notify_all();
        if (!read)
            return;
        handover.changed.wait(lock, [&] { return handover.usedOfLine || handover.stopped; });
        if (handover.stopped)
            return;
        usedOfLine = std::move(*handover.usedOfLine);
        handover.usedOfLine.reset();
    }
    DbcGroupBuilder(dbc, usedOfLine).build([&](DbcGroupHandover::Part&& part, bool last) {
        {
            const std::lock_guard<std::mutex> lock(handover.mutex);
            if (handover.stopped)
                return false;
            handover.parts.push_back(std::move(part));
            handover.built = last;
        }
        handover.changed.notify_all();
        return true;
    });
    file.reset();
    // The parts written come back to be freed here, beside the writes of
    // the next ones, until the import thread takes no more.
    std::unique_lock<std::mutex> lock(handover.mutex);
    for (;;) {
        handover.changed.wait(lock, [&] { return !handover.spent.empty() || handover.stopped; });
        std::deque<DbcGroupHandover::Part> spent;
        spent.swap(handover.spent);
        const bool stopped = handover.stopped;
        lock.unlock();
        spent.clear();
        if (stopped)
            return;
        lock.lock();
    }
}

} // namespace

bool DBCImporter::readerOfThisJob() const
{
    return mReader.joinable() && !mReaderReleased;
}

void DBCImporter::startReading()
{
    // The reader of the job before, still freeing its parts.
    finishReading();
    mHandover = std::make_unique<DbcGroupHandover>();
    mReader = std::thread([path = mFile, handover = mHandover.get()] { readAndBuildGroups(path, *handover); });
}

void DBCImporter::releaseReading()
{
    if (!mReader.joinable() || mReaderReleased)
        return;
    {
        const std::lock_guard<std::mutex> lock(mHandover->mutex);
        mHandover->stopped = true;
    }
    mHandover->changed.notify_all();
    mReaderReleased = true;
}

void DBCImporter::finishReading()
{
    if (!mReader.joinable())
        return;
    releaseReading();
    mReader.join();
    mReaderReleased = false;
}

void DBCImporter::doImport()
{
    beginJob();
    qDebug() << "Importing " << mFile;
    bool read = false;
    // Whether prepareJ1939Writes() changed the line's tables.
    bool schemaChanged = false;
    QString readError;
    qsizetype texts = 0;
    std::optional<ImportTransaction> opened;
    if (mDatabase) {
        // The file is read (from start() on) beside the opening of the
        // import's transaction and the read of the SPN numbers the line
        // uses, its groups built beside their writes.
        if (!readerOfThisJob())
            startReading();
        opened.emplace(mDatabase);
        QHash<quint32, QList<quint32>> usedOfLine = mDatabase->getSPNsOfLine(mLine, kDbcTransmit);
        {
            const std::lock_guard<std::mutex> lock(mHandover->mutex);
            mHandover->usedOfLine = std::move(usedOfLine);
        }
        mHandover->changed.notify_all();
        // The line's tables and statements made ready for the writes.
        schemaChanged = opened->isOpen() && mDatabase->prepareJ1939Writes(mLine);
        // While the file is read, this thread faults in the fresh memory the
        // parse and then the writes take (the writes about three bytes per
        // byte of the file): the first import of a process would pay those
        // page faults on its way.
        const auto parsed = [](void* handover) {
            auto* h = static_cast<DbcGroupHandover*>(handover);
            const std::lock_guard<std::mutex> lock(h->mutex);
            return h->parsed;
        };
        HeapRetention::Pages readerHeap;
        {
            const std::lock_guard<std::mutex> lock(mHandover->mutex);
            readerHeap = mHandover->readerHeap;
        }
        HeapRetention::populate(readerHeap, parsed, mHandover.get());
        HeapRetention::warmThreadHeap(3ul * quint64(QFileInfo(mFile).size()), parsed, mHandover.get());
        {
            std::unique_lock<std::mutex> lock(mHandover->mutex);
            mHandover->changed.wait(lock, [this] { return mHandover->parsed; });
            read = mHandover->read;
            readError = mHandover->error;
            texts = mHandover->texts;
        }
        // Nothing is kept when the file cannot be read: the transaction
        // ends as it began.
        if (!read) {
            if (schemaChanged)
                takeBackSchema(*opened);
            opened->commit();
        } else {
            // The project's counts are mended and the string caches grown
            // while the first part is built; the groups written bring their
            // counts.
            mDatabase->updatePGNMappingCounts();
            mDatabase->reserveStrings(texts);
        }
    }
    if (!mDatabase)
        failJob(tr("No project database to import into."));
    else if (!read)
        failJob(readError);
    else
        writeGroups(*opened, schemaChanged);
    // Also a reader started for a database that has gone since. It frees
    // the last parts on its own; the next job or the destructor joins it.
    releaseReading();
    opened.reset();
    qDebug() << "Import completeted";
    endJob();
}

void DBCImporter::writeGroups(ImportTransaction& transaction, bool schemaChanged)
{
    bool written = true;
    bool anyGroups = false;
    // The change notices of the parts, sent once all are written.
    QList<ObjectDataBase::ChangeSet> notices;
    for (bool last = false; !last;) {
        DbcGroupHandover::Part part;
        {
            std::unique_lock<std::mutex> lock(mHandover->mutex);
            mHandover->changed.wait(lock, [this] { return !mHandover->parts.empty(); });
            part = std::move(mHandover->parts.front());
            mHandover->parts.pop_front();
            last = mHandover->built && mHandover->parts.empty();
        }
        for (const QString& note : qAsConst(part.notes))
            logNote(note);
        anyGroups = anyGroups || !part.groups.isEmpty();
        // After a failed write the parts left are only logged.
        if (written)
            written = mDatabase->addPGNGroups(mLine, part.groups, &notices);
        {
            const std::lock_guard<std::mutex> lock(mHandover->mutex);
            mHandover->spent.push_back(std::move(part));
        }
        mHandover->changed.notify_all();
    }
    // A file without groups leaves the line's tables as they were; taking
    // them back also takes back the mended counts.
    if (!anyGroups && schemaChanged) {
        takeBackSchema(transaction);
        mDatabase->updatePGNMappingCounts();
    }
    if (written) {
        for (const ObjectDataBase::ChangeSet& notice : qAsConst(notices))
            emit mDatabase->updateNotify(notice);
    }
    if (const QString error = finish(transaction, !written, mFile); !error.isEmpty())
        failJob(error);
}
