#include "rawcandbcimporter.h"

#include "dbclayout.h"
#include "importtransaction.h"
#include "j1939dbcimporter.h"
#include "objectdatabase.h"
#include "projectoptions.h"

#include <QDebug>


namespace {
constexpr quint8 RawLine = 255;
// Elements and the read-back in addCanId() use the same direction as the record, since the
// database looks a CAN-ID up by line, identifier and direction.
constexpr quint8 kRawCanTransmit = 0x55;
// The payload lengths of a CAN FD frame above the 8 bytes of a classic one.
constexpr int kFdFrameBytes[] = {12, 16, 20, 24, 32, 48, 64};

// The shortest frame of at least `bytes` bytes, at most `limit` (8, or 64
// with CAN FD).
int frameBytesFor(int bytes, int limit)
{
    // Up to 8 bytes every length exists, so 5 stays 5; with a limit of 8, a request for 13 is cut
    // to 8.
    if (bytes <= 8 || limit <= 8)
        return qMin(bytes, qMin(limit, 8));
    for (const int length : kFdFrameBytes) {
        // With a limit of 64, 13 bytes give 16, and 70 bytes stop at 64 because that length
        // reaches the limit.
        if (length >= bytes || length >= limit)
            return length;
    }
    return 64;
}
} // namespace

RawCanDBCImporter::RawCanDBCImporter() = default;

// Shares the naming rules of the J1939 import, so a signal name gives the same variable name in
// both.
QString RawCanDBCImporter::makeVariableName(const QString& name)
{
    return DBCImporter::makeVariableName(name);
}

// Keeps the low 29 bits and marks extended identifiers with bit 29. For example 0x98FEF100 becomes
// 0x38FEF100, plain 0x123 stays 0x123, and 0x80000123 becomes 0x20000123, so it cannot collide
// with the 11-bit 0x123. An identifier above 0x7FF counts as extended even without bit 31.
quint32 RawCanDBCImporter::storedCanId(quint32 identifier)
{
    const quint32 id = identifier & 0x1FFFFFFFu;
    if ((identifier & 0x80000000u) || id > 0x7FF)
        return id | 0x20000000u;
    return id;
}

// Returns true on every path: a message that is skipped is named in the log, and a failed write
// shows only in mWriteFailed, which the caller has to check.
bool RawCanDBCImporter::addCanId(quint32 identifier)
{
    if (!mParser || !mDatabase)
        return true;
    const DbcFile& dbc = mParser->file();
    const DbcFile::Message* message = dbc.message(identifier);
    if (!message)
        return true;
    const QString hexId = QString::number(identifier, 16).toUpper();
    // Tested before the identifier check, so that this entry gets a note naming its signals;
    // without signals it is passed over silently.
    if (identifier == DbcFile::IndependentSignalsId) {
        if (!message->signalList.isEmpty())
            logNote(tr("Message \"%1\" holds signals of no message; they are not imported: %2.")
                        .arg(message->name, DbcLayout::signalNames(*message)));
        return true;
    }
    if (!DbcGrammar::isCanId(identifier)) {
        logNote(tr("Message \"%1\" (0x%2): the identifier has more than 29 bits; %3.")
                    .arg(message->name, hexId, DbcLayout::messageNotImported(*message)));
        return true;
    }

    // Collects everything lost for this message, starting with what the parser already refused or
    // noted, so that the log gets one entry per message.
    DbcLayout::Losses losses;
    for (const QString& refused : message->refused)
        losses.refuse(refused);
    for (const QString& note : message->notes)
        losses.note(note);
    const quint32 value = storedCanId(identifier);
    if (!(identifier & 0x80000000u) && identifier > 0x7FF)
        losses.note(mLossTexts ? mLossTexts->plainExtended : DbcLayout::LossTexts().plainExtended);
    const quint32 cycle = mParser->getCycleTime(identifier);
    if (cycle > 0xFFFF)
        losses.note(tr("cycle time %1 ms not kept (at most 65535 ms)").arg(cycle));
    ObjectDataBase::CANID record;
    record.id = value;
    record.name = message->name;
    record.desc = message->comment;
    // A cycle time beyond 16 bits is stored as 0 rather than cut, which would turn 70000 ms into a
    // believable 4464 ms.
    record.cycletime_ms = cycle > 0xFFFF ? 0 : quint16(cycle);
    record.direction = kRawCanTransmit;
    if (!mDatabase->addCANID(RawLine, value, record))
        mWriteFailed = true;

    // number is the index of the next element, fillers included; position is the first bit not yet
    // covered by any element.
    quint32 number = 0;
    quint32 position = 0;
    const auto addElement = [&](const ObjectDataBase::DataElement& element) {
        if (!mDatabase->addDataElement(RawLine, value, kRawCanTransmit, number, element))
            mWriteFailed = true;
        ++number;
    };
    // Covers the bits from position up to end, so end must lie above position. With position 8 and
    // end 16 it adds an 8-bit element named dummy8 at bit 8. Fillers carry implementation 0,
    // signals 2.
    const auto addFiller = [&](quint32 end) {
        const quint32 gap = end - position;
        ObjectDataBase::DataElement filler;
        filler.pos = quint8(number);
        filler.name = tr("padding");
        filler.datatype = DbcLayout::fillerType(quint16(gap));
        filler.canid = value;
        filler.direction = kRawCanTransmit;
        filler.number = number;
        filler.implementation = 0;
        filler.varname = tr("dummy%1").arg(gap);
        filler.bitsize = quint16(gap);
        filler.bitpos = quint16(position);
        addElement(filler);
        position = end;
    };
    // A frame holds 8 bytes, 64 with CAN FD: signals beyond are not imported.
    const int limitBytes = mFrameBits / 8;
    for (const DbcLayout::PlacedSignal& entry : DbcLayout::placeSignals(message->signalList, losses, mFrameBits)) {
        const DBCSignal& signal = *entry.signal;
        const DbcLayout::Placement& placement = entry.placement;
        // Overlapping signals get no filler.
        if (placement.startBit > position)
            addFiller(placement.startBit);
        ObjectDataBase::DataElement element;
        element.pos = quint8(number);
        element.name = signal.name;
        element.desc = signal.comment;
        element.datatype = placement.dataType;
        element.canid = value;
        element.direction = kRawCanTransmit;
        element.number = number;
        element.implementation = 2;
        element.varname = makeVariableName(signal.name);
        element.bitsize = placement.bitLength;
        element.bitpos = placement.startBit;
        addElement(element);
        // Takes the maximum because an overlapping signal can end earlier than the one before:
        // after bits 0 to 15, a signal in bits 4 to 7 leaves position at 16.
        position = qMax<quint32>(position, quint32(placement.startBit) + placement.bitLength);
    }
    // The payload keeps the DLC of the file where a frame has that length
    // and holds the signals: the bytes after the last signal are padding.
    if (message->dlc == 0 && number == 0) {
        losses.note(tr("DLC 0 not kept (a CAN-ID without signals has 8 bytes)"));
    } else {
        // A negative DLC counts as 0 for the length, and the tests on message->dlc below keep it
        // from causing a note.
        const int dlc = qMax(message->dlc, 0);
        // Rounds up to whole bytes: signals ending at bit 13 need 2 bytes.
        const int signalBytes = int((position + 7) / 8);
        const int frameBytes = frameBytesFor(qMax(dlc, signalBytes), limitBytes);
        // With DLC 8 and signals ending at bit 24, the closing filler has 40 bits.
        if (quint32(frameBytes) * 8 > position)
            addFiller(quint32(frameBytes) * 8);
        // The order of the tests picks the reason given. With CAN FD, DLC 100 is above the limit;
        // DLC 4 with signals reaching byte 6 is too short for them; DLC 10 with 3 signal bytes is
        // no frame length and becomes 12.
        if (dlc > limitBytes)
            losses.note(limitBytes > 8 ? tr("DLC %1 not kept (a frame holds at most %2 bytes)").arg(dlc).arg(limitBytes)
                                       : tr("DLC %1 not kept (a frame holds at most %2 bytes without CAN FD)")
                                             .arg(dlc)
                                             .arg(limitBytes));
        else if (message->dlc >= 0 && frameBytes != dlc && signalBytes > dlc)
            losses.note(tr("DLC %1 not kept (the signals reach byte %2; the frame has %3 bytes)")
                            .arg(dlc)
                            .arg(signalBytes)
                            .arg(frameBytes));
        else if (message->dlc >= 0 && frameBytes != dlc)
            losses.note(tr("DLC %1 not kept (no CAN FD frame has that length; the frame has %2 bytes)")
                            .arg(dlc)
                            .arg(frameBytes));
    }
    if (!losses.isEmpty())
        logNote(mLossTexts ? losses.text(message->name, identifier, *mLossTexts) : losses.text(message->name, identifier));

    ObjectDataBase::CANID stored;
    if (!mDatabase->getCANIDData(RawLine, value, kRawCanTransmit, stored)) {
        mWriteFailed = true;
        return true;
    }
    // The element count is known only now, so the record is read back and written a second time
    // with it.
    stored.mappingcount = quint16(number);
    if (!mDatabase->addCANID(RawLine, value, stored))
        mWriteFailed = true;
    return true;
}

void RawCanDBCImporter::doImport()
{
    beginJob();
    qDebug() << "Importing " << mFile;
    mWriteFailed = false;
    if (!mDatabase) {
        failJob(tr("No project database to import into."));
    } else {
        auto* parser = new BASEDBCImporter;
        mParser = parser;
        parser->setCurrentLine(RawLine);
        parser->setDatabase(mDatabase);
        parser->setFile(mFile);
        if (parser->start()) {
            // The parsed file may be read only after the parser thread has ended.
            parser->wait();
            if (!parser->succeeded()) {
                failJob(parser->errorString());
            } else {
                for (const QString& note : parser->importLog())
                    logNote(note);
                ImportTransaction transaction(mDatabase);
                mLossTexts.emplace();
                // Has to be set before the first addCanId(), which places signals and picks frame
                // lengths by it.
                mFrameBits = quint32(ProjectOptions::readMaxPdoBits(mDatabase));
                const QList<quint32> ids = parser->getCanIds();
                for (const quint32 id : ids) {
                    // One failed write spoils the whole import, so the remaining messages are not
                    // tried.
                    if (mWriteFailed)
                        break;
                    addCanId(id);
                }
                if (const QString error = DbcGrammar::finish(transaction, mWriteFailed, mFile); !error.isEmpty())
                    failJob(error);
            }
        }
        // Deleted only after the transaction is finished, as addCanId() reads messages and cycle
        // times from it.
        delete parser;
        mParser = nullptr;
        mLossTexts.reset();
    }
    qDebug() << "Import completeted";
    endJob();
}
