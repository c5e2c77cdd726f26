// Check of a J1939 line: driver settings, the node's NAME fields and
// address, PGNs handled by the stack, and every PGN and SPN of the line.

#include "modelchecker.h"

#include "addressclaim.h"
#include "cohelper.h"
#include "j1939limits.h"
#include "lazytext.h"
#include "objectdatabase.h"
#include "projectsnapshot.h"
#include "storednumbers.h"

#include <QHash>
#include <QList>
#include <QPair>

namespace {

// The index of a direction is shared by the two-element PGN lists built from it: 0 is receive, 1
// is transmit. checkStackHandledPgns reads the transmit list directly as pgnsOf[1], so the order
// here must not change.
const quint8 kDirections[] = {ObjectDataBase::DirectionReceive, ObjectDataBase::DirectionTransmit};
// A PGN has 18 bits, an SPN 19.
constexpr quint32 kPgnMax = 0x3FFFF;
// Both limits are the largest allowed number: 262143 for a PGN and 524287 for an SPN.
constexpr quint32 kSpnMax = 0x7FFFF;

// "%1/0x%2" parts of a PGN: decimal and at least four lower-case hex digits.
QString pgnHex(quint32 pgn)
{
    // Zeros fill up short numbers only, longer ones keep all their digits: 256 gives "0100", 65226
    // gives "feca" and 262143 gives "3ffff".
    return QStringLiteral("%1").arg(pgn, 4, 16, QLatin1Char('0'));
}

} // namespace

// Runs the settings checks first, then two passes over the same PGN lists. The first pass finds
// out whether a PGN is longer than 64 bits, which the transport protocol check needs, and the
// second collects the variable names that are compared at the very end. Findings are reported and
// the run goes on, so one call can list many problems.
void ModelChecker::checkJ1939LineContent(quint8 lineCount, const QList<quint32>& stackPgns)
{
    Q_UNUSED(lineCount)
    ObjectDataBase* db = mDatabase.data();
    const quint8 line = mLine;
    const ProjectOptions& project = options();

    checkJ1939Driver();
    checkJ1939Identity();
    if (!project.line(line).isCANopen())
        checkObjectNameExpressions();
    // The rows are read into their records: a stored number their fields
    // cannot hold would be checked, and written, cut.
    for (const QString& misfit : StoredNumbers::misfits(db, line, ProjectSnapshot::J1939))
        reportError(QStringLiteral("<strong>Error: </strong>") + misfit);

    // The PGNs of both directions, read once for all passes.
    QList<quint32> pgnsOf[2];
    for (int d = 0; d < 2; ++d)
        pgnsOf[d] = db->getPGNs(line, kDirections[d], false);
    // A PGN reported here stays in the lists and still goes through both passes below.
    checkStackHandledPgns(pgnsOf, stackPgns);

    // The SPN cache and the group rows are set up for the two passes and released after them. A
    // return added in between would have to release both as well.
    db->cacheAllSPNs(line);
    ProjectSnapshot rows;
    useGroupRows(ProjectSnapshot::J1939, rows);

    // PGN pass: names, content, safety rules and total length.
    bool longPgn = false;
    for (int d = 0; d < 2; ++d) {
        const quint8 direction = kDirections[d];
        for (const quint32 pgn : std::as_const(pgnsOf[d])) {
            // The unit is identified by PGN, direction and pass number, so the same PGN in receive
            // and transmit is checked separately. When it counts as repeated, the check is skipped
            // and what the unit holds for this pass is used instead. Anything the code after the
            // check needs must therefore be stored in unit.pass(), not in a local variable.
            UnitScope unit(*this, ProjectSnapshot::groupKey(pgn, direction), 0);
            if (!unit.repeated())
                checkPgnContent(direction, pgn, stackPgns, unit);
            longPgn = longPgn || unit.pass().flag;
        }
    }

    // Transport protocols for long PGNs.
    const bool cmdtSupport = project.j1939.cmdtSupport;
    // One of the two protocols is enough, and a canFdSupported value of 1 lifts the demand
    // altogether. A single PGN of 65 bits in either direction is enough to trigger the error.
    if (project.canFdSupported != 1 && longPgn && !project.j1939.bamSupport && !cmdtSupport)
        reportError(tr("<strong>Error: </strong>Neither BAM nor TP.CMDT supported but PGNs with length > 64 bit defined."));
    // The count is tested after narrowing to eight bits, so 256 would be reported just like 0.
    if (cmdtSupport && quint8(project.j1939.cmdtPackets.number) == 0)
        reportError(tr("<strong>Error: </strong>CMDT packet count should not be 0 in J1939 configuration."));

    // Bit-layout pass: names, positions and overlaps within each PGN. The
    // application variables are kept for the variable-name pass, which
    // visits them in the same order.
    RepeatedNames variables = repeatedNames(1);
    for (int d = 0; d < 2; ++d) {
        const quint8 direction = kDirections[d];
        for (const quint32 pgn : std::as_const(pgnsOf[d])) {
            UnitScope unit(*this, ProjectSnapshot::groupKey(pgn, direction), 1);
            if (!unit.repeated())
                checkSpnLayout(direction, pgn, unit);
            // Stands outside the condition so that the variables of a repeated unit also take part
            // in the comparison across the line.
            variables.add(unit);
        }
    }

    // The report below works on the collected variables alone, so the SPN data can go first.
    // mGroupRows is reset because rows is local to this method and the member lives on.
    db->clearSPNCache();
    mGroupRows = nullptr;

    // Variable names used twice on the line (both directions share one map).
    variables.report([this](const CheckMemo::Variable& repeated, const CheckMemo::Variable& first) {
        // The variables are stored as PGN, SPN and name, so second is the SPN and first the PGN.
        // All texts go into one arg() call, which keeps a name containing something like "%4" from
        // being taken for a placeholder.
        reportMessage(tr("<strong>Warning: </strong>SPN %1 in PGN %2: variable name '%3' is already used by SPN %4 "
                         "in PGN %5.")
                          .arg(QString::number(repeated.second), QString::number(repeated.first), repeated.name,
                               QString::number(first.second), QString::number(first.first)));
    });
}

void ModelChecker::checkJ1939Driver()
{
    const ProjectOptions& project = options();
    if (project.can.sortedCobList)
        reportError(tr("<strong>Error: </strong>Sorted COB list may not used with J1939 projects."));
    if (project.can.driverGroupFilter)
        reportMessage(tr("<strong>Warning: </strong>Group filter is only useful for CANopen or mixed projects."));
    // Only a missing entry is reported here, the value of the count is not examined.
    if (project.dynamicTables() && project.can.additionalCobCount.isEmpty())
        reportError(tr("<strong>Error: </strong>Additional COBs need to be specific with dynamic PGN support."));
}

void ModelChecker::checkJ1939Identity()
{
    const ProjectOptions& project = options();
    const quint8 line = mLine;
    const QString lineText = QString::number(line);
    // Takes each setting as a generic parameter, reports it if it is not set for this line and
    // returns its trimmed text either way. The message must contain %1 for the line number. Only
    // the manufacturer code makes use of the returned text.
    auto requireIdentity = [&](const auto& setting, const QString& message) {
        if (!setting.isSet(line))
            reportError(message.arg(lineText));
        return setting.textAt(line).trimmed();
    };
    requireIdentity(project.name.identityNumber,
                    tr("<strong>Error: </strong>Identity number not defined in J1939 configuration tab for line %1."));
    const QString manufacturer = requireIdentity(
        project.name.manufacturerCode,
        tr("<strong>Error: </strong>Manufacturer code not defined in J1939 configuration tab for line %1."));
    // toUInt() reads decimal digits and gives 0 for anything else, so an empty or unreadable code
    // is compared as 0. The comparison is made on the low 16 bits.
    if (quint16(manufacturer.toUInt()) == MakerJ1939ManufacturerCode)
        reportMessage(tr("<strong>Warning: The manufacturer code %1 (Brisal Systems) is reserved for the maker of "
                         "the tool and may not be used for production.</strong>")
                          .arg(MakerJ1939ManufacturerCode));
    requireIdentity(project.name.ecuInstance,
                    tr("<strong>Error: </strong>ECU instance not defined in J1939 configuration tab for line %1."));
    requireIdentity(project.name.functionInstance,
                    tr("<strong>Error: </strong>Function instance not defined in J1939 configuration tab for line %1"));
    requireIdentity(project.name.function,
                    tr("<strong>Error: </strong>Function not defined in J1939 configuration tab for line %1."));
    requireIdentity(project.name.vehicleSystem,
                    tr("<strong>Error: </strong>Vehicle system not defined in J1939 configuration tab for line %1."));
    requireIdentity(project.name.vehicleInstance,
                    tr("<strong>Error: </strong>Vehicle instance not defined in J1939 configuration tab for line %1."));
    requireIdentity(project.name.industryGroup,
                    tr("<strong>Error: </strong>Industry Group not defined in J1939 configuration tab for line %1."));
    requireIdentity(project.startAddress,
                    tr("<strong>Error: </strong>An address needs to defined in the J1939 configuration for line %1."));
}

// The reference to an array of exactly two lists keeps the size in the type, so the indexes 0 and
// 1 are valid for any caller. A PGN defined in both directions is reported once for each.
void ModelChecker::checkStackHandledPgns(const QList<quint32> (&pgnsOf)[2], const QList<quint32>& stackPgns)
{
    // The address claim that a generation wrote stays in the project until
    // the next one replaces it.
    const bool generatedClaim = pgnsOf[1].contains(AddressClaim::Pgn) && AddressClaim::isGenerated(mDatabase, mLine);
    for (int d = 0; d < 2; ++d) {
        for (const quint32 pgn : stackPgns) {
            // The exemption covers the transmit direction only. An address claim entered as a
            // received PGN is still reported when the stack handles it.
            if (pgn == AddressClaim::Pgn && kDirections[d] == ObjectDataBase::DirectionTransmit && generatedClaim)
                continue;
            if (pgnsOf[d].contains(pgn))
                reportError(tr("<strong>Error: </strong>Special PGN %1/0x%2 is handled by the J1939 stack directly and "
                               "may not be included in the signal definitions.\n")
                                .arg(QString::number(pgn), pgnHex(pgn)));
        }
    }
}

// Runs once per PGN and direction unless the unit is repeated. Apart from its messages, its only
// result is the flag in unit.pass() that marks a PGN above 64 bits.
void ModelChecker::checkPgnContent(quint8 direction, quint32 pgn, const QList<quint32>& stackPgns, UnitScope& unit)
{
    ObjectDataBase* db = mDatabase.data();
    const quint8 line = mLine;
    const ProjectOptions& project = options();
    const QString pgnText = QString::number(pgn);
    // The hex text is needed only in messages, so it is built when one asks for it.
    LazyText hexText([pgn] { return pgnHex(pgn); });
    if (pgn > kPgnMax)
        reportError(tr("<strong>Error: </strong>PG (%1/0x%2): a PGN has 18 bits, its number may not exceed "
                       "%3 (0x%4).")
                        .arg(pgnText, hexText(), QString::number(kPgnMax), pgnHex(kPgnMax)));
    // A priority above 7 is named with the stored numbers.
    ObjectDataBase::PGN record;
    // The name, the safety mark and the safety type used below all come from this record.
    db->getPGNData(line, pgn, direction, record);
    // Only an expression in the name can fail.
    if (mayHoldExpression(record.name))
        substitutedText(record.name, quint16(pgn & 0xFFFF), 0, line, QStringLiteral("PGN %1").arg(pgnText));
    if (record.name.isEmpty())
        reportMessage(tr("<strong>Warning: </strong>The PGN %1 des not have a name.").arg(pgnText));

    const QList<quint32> spns = groupSpns(pgn, direction);
    // PGNs handled by the stack may be without SPNs, as their content does not come from the
    // signal definitions.
    if (!stackPgns.contains(pgn) && spns.isEmpty())
        reportError(tr("<strong>Error: </strong>PG (%1/0x%2) does not contain any SPNs.").arg(pgnText, hexText()));

    const bool safe = record.issafe == 1;
    if (safe) {
        if (record.safetytype == 0)
            reportError(tr("<strong>Error: </strong>PG (%1/0x%2) A safety type needs to be assigned to this PGN.")
                            .arg(pgnText, hexText()));
        // Safety types from 3 upwards are accepted only with a canFdSupported value of 1. Type 0
        // means that none is assigned and is reported above.
        if (project.canFdSupported != 1 && record.safetytype >= 3)
            reportError(tr("<strong>Error: </strong>PG (%1/0x%2) This safety type is not supported with "
                           "classical CAN.")
                            .arg(pgnText, hexText()));
    }

    const quint32 bits = checkPgnSpns(direction, pgn, spns, safe);
    if (bits > J1939Limits::MessageBits)
        reportError(tr("<strong>Error: </strong>PG (%1/0x%2) needs %3 bits, more than the %4 bits (1785 "
                       "bytes) of the longest J1939 message.")
                        .arg(pgnText, hexText(), QString::number(bits), QString::number(J1939Limits::MessageBits)));
    // Exactly 64 bits still count as short, 65 bits set the flag. The flag is set for every such
    // PGN, safe or not, because the caller uses it to demand a transport protocol.
    if (bits > 64) {
        unit.pass().flag = true;
        if (project.safetySupport > 0 && safe)
            reportError(tr("<strong>Error: </strong>PG (%1/0x%2) transmitted as SDM may not exceed 64 bit.")
                            .arg(pgnText, hexText()));
    }
}

// Goes through the SPN rows for two purposes: the length in bits that checkPgnContent compares
// with its limits, and the demands on the SPNs of a safe PGN. Those demands apply only when
// safetySupport is above 0.
quint32 ModelChecker::checkPgnSpns(quint8 direction, quint32 pgn, const QList<quint32>& spns, bool safe)
{
    LazyText pgnText([pgn] { return QString::number(pgn); });
    LazyText hexText([pgn] { return pgnHex(pgn); });
    const int safetySupport = options().safetySupport;
    quint32 bits = 0;
    for (const quint32 spn : spns) {
        ObjectDataBase::SPN storage;
        // An SPN without a record is skipped and adds no bits. The returned pointer may refer to
        // storage, so it must not be used beyond this round of the loop.
        const ObjectDataBase::SPN* record = spnRecord(pgn, direction, spn, storage);
        if (!record)
            continue;
        const ObjectDataBase::SPN& data = *record;
        const quint8 typeBits = COHelper::getDataLengthBits(data.datatype);
        // A length given by the data type comes first, bitsize counts only where the type gives 0.
        // With a bitsize of 12, a 16-bit type adds 16, a type without a length adds 12.
        bits += typeBits != 0 ? typeBits : data.bitsize;
        if (safetySupport <= 0) {
            if (safe) {
                reportMessage(tr("<strong>Warning: </strong>PG (%1/0x%2) shall be transmitted as SDM but SHM "
                                 "support is not activated.")
                                  .arg(pgnText(), hexText()));
                break;
            }
            continue;
        }
        if (safe) {
            if (data.implementation == 0)
                reportError(tr("<strong>Error: </strong>PG (%1/0x%2) transmitted as SDM may not contain managed "
                               "variables.")
                                .arg(pgnText(), hexText()));
            const quint16 type = data.datatype;
            if (type == 0 || type == 9 || type == 15 || type == 120 || type == 121)
                reportError(tr("<strong>Error: </strong>PG (%1/0x%2) contains unsuppported data types.")
                                .arg(pgnText(), hexText()));
        }
    }
    return bits;
}

// The position and overlap checks compare each SPN with those before it, so they depend on the
// order in which groupSpns returns the SPNs. The variables found are left in unit.pass() for the
// comparison across the line.
void ModelChecker::checkSpnLayout(quint8 direction, quint32 pgn, UnitScope& unit)
{
    const QString pgnText = QString::number(pgn);
    quint16 previousPosition = 0;
    // Each entry holds the first bit and the bit after the last one, so 8 bits at position 0 are
    // stored as 0 and 8.
    QList<QPair<quint32, quint32>> occupied;
    const QList<quint32> spns = groupSpns(pgn, direction);
    for (const quint32 spn : spns) {
        ObjectDataBase::SPN storage;
        const ObjectDataBase::SPN* record = spnRecord(pgn, direction, spn, storage);
        if (!record)
            continue;
        const ObjectDataBase::SPN& data = *record;
        LazyText spnText([spn] { return QString::number(spn); });
        if (spn > kSpnMax)
            reportError(tr("<strong>Error: </strong>The SPN %1 in PGN %2: an SPN has 19 bits, its number may "
                           "not exceed %3 (0x%4).")
                            .arg(spnText(), pgnText, QString::number(kSpnMax), QString::number(kSpnMax, 16)));
        if (!COHelper::isKnownDataType(data.datatype))
            reportError(tr("<strong>Error: </strong>The SPN %1 in PGN %2 has the unknown data type code %3.")
                            .arg(spnText(), pgnText, QString::number(data.datatype)));
        // Only SPNs with implementation 2 must have a variable name and take part in the search
        // for duplicates. A blank name is reported but not collected, otherwise several blank ones
        // would count as the same variable.
        if (data.implementation == 2) {
            if (data.varname.trimmed().isEmpty())
                reportError(tr("<strong>Error: </strong>The SPN %1 in PGN %2 needs a variable name.")
                                .arg(spnText(), pgnText));
            else
                unit.pass().variables.append(CheckMemo::Variable{pgn, spn, data.varname.trimmed()});
        }
        // This also covers implementations other than 2, as long as they are not 0. The full check
        // runs only for a name that fails the first test.
        if (data.implementation != 0 && !variableNameFits(data.varname))
            checkVariableName(data.varname, QStringLiteral("SPN %1 in PGN %2").arg(spnText(), pgnText));
        const QString name = data.name.trimmed();
        // The empty case must come first, because at(0) needs at least one character.
        if (name.isEmpty())
            reportMessage(tr("<strong>Warning: </strong>The SPN %1 in PGN %2 needs a name.").arg(spnText(), pgnText));
        else if (name.at(0).isDigit())
            reportMessage(tr("<strong>Warning: </strong>The name of SPN %1 in PGN %2 should not start with a "
                             "number.")
                              .arg(spnText(), pgnText));

        const quint16 position = data.bitposition;
        // Equal positions pass here and are left to the overlap check. The previous position is
        // updated even after an error, so with 0, 16, 8, 12 only the 8 is reported.
        if (position < previousPosition)
            reportError(tr("<strong>Error: </strong>The SPN %1 in PGN %2: position not in ascending order.")
                            .arg(spnText(), pgnText));
        previousPosition = position;

        // Here bitsize comes first and the length of the data type is the fallback, the reverse of
        // the order in checkPgnSpns.
        const quint16 size = data.bitsize != 0 ? data.bitsize : COHelper::getDataLengthBits(data.datatype);
        // Counted beyond 16 bits: a layout past the end must not wrap to the start.
        const quint32 end = quint32(position) + size;
        // The end is exclusive, so an SPN may end exactly at the limit of 14280 bits. With 16 bits
        // at position 14272 the end is 14288, and the message names bits 14272 to 14287. For size
        // 0 the end itself is shown, since one less would lie before the position.
        if (end > J1939Limits::MessageBits)
            reportError(tr("<strong>Error: </strong>The SPN %1 in PGN %2 occupies the bits %3 to %4, beyond "
                           "the %5 bits (1785 bytes) of the longest J1939 message.")
                            .arg(spnText(), pgnText, QString::number(position), QString::number(size != 0 ? end - 1 : end),
                                 QString::number(J1939Limits::MessageBits)));
        for (const auto& range : std::as_const(occupied)) {
            // Two ranges overlap if each begins before the other ends. After an SPN at 0 to 8, one
            // at 8 to 16 only touches it, while one at 4 to 12 overlaps. The first hit ends the
            // search, so an SPN is warned about once however many others it meets.
            if (range.first < end && range.second > position) {
                reportMessage(tr("<strong>Warning: </strong>SPN %1 in PGN %2 overlaps in bit position with "
                                 "another SPN in the same PGN.")
                                  .arg(spnText(), pgnText));
                break;
            }
        }
        // Added even after an error or overlap, so that later SPNs are compared with this one too.
        occupied.append(qMakePair(quint32(position), end));
    }
}
