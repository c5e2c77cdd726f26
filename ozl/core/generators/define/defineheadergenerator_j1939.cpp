// J1939 section of "gen_define.h": line and PGN counts, functional safety,
// protocol feature switches, COB budget and buffer counts.

#include "defineheadergenerator.h"

#include "codewriter.h"
#include "edition.h"
#include "helper.h"
#include "objectdatabase.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// Direction argument for the PGN queries. It also decides whether pgns() and pgnData() treat the
// address claim specially, which they do for transmit only.
constexpr quint8 kJ1939Transmit = 0x55;
constexpr quint8 kJ1939Receive = 0x77;
// PGN 60928, by which a J1939 node claims its address. It is handled apart from the other transmit
// PGNs throughout this section.
constexpr quint32 kJ1939AddressClaimPgn = 0xEE00;

// "1u,0u".
QString sdoList(const QList<quint16>& values)
{
    // An empty list gives an empty string, so the define would then have no value.
    QStringList counts;
    for (const quint16 value : values)
        counts.append(DefineHeaderGenerator::unsignedCount(value));
    return counts.join(QLatin1Char(','));
}

// Adds the per-line values to the total for a _CNT define: 3, 0 and 5 give 8. The cast is needed
// because the addition is done in int; the total is kept to 16 bits.
quint16 sum(const QList<quint16>& values)
{
    quint16 total = 0;
    for (const quint16 value : values)
        total = quint16(total + value);
    return total;
}

// Indication counts written as the project holds them, when at least 1.
enum class Needs { Always, ClassicOnly, Requests };
struct IndicationCount
{
    // Key for j1939Count(), whose stored text becomes the value of the define.
    const char* item;
    const char* define;
    // Condition checked before the count is read: ClassicOnly needs receiveCheckIndications in the
    // output form, Requests needs request support in the project.
    Needs needs;
};
const IndicationCount kIndicationCounts[] = {
    { "rxindication_cnt", "J1939_REC_PGN_INDICATION_CNT", Needs::Always },
    { "rxcheckindication_cnt", "J1939_REC_PGN_CHECK_INDICATION_CNT", Needs::ClassicOnly },
    { "txindication_cnt", "J1939_TR_PGN_INDICATION_CNT", Needs::Always },
    { "requestindication_cnt", "J1939_REQ_PGN_INDICATION_CNT", Needs::Requests },
    { "acknowledgeindication_cnt", "J1939_ACK_PGN_INDICATION_CNT", Needs::Always },
};
// Kept out of the table because it is written after the CAN event count, not together with the
// other indications.
const IndicationCount kNmeaGroupIndications = { "nmea2000groupindication_cnt", "J1939_NMEA_GROUP_INDICATION_CNT",
                                                Needs::Always };

} // namespace

// Returns true on both paths, so a project without a J1939 line is not a failure. The order of the
// calls matters: several defines are guarded by "already written" flags, and the first writer
// wins.
bool DefineHeaderGenerator::generateJ1939Defines()
{
    const ProjectOptions& project = options();
    const QList<quint8> nodes = projectLines();

    // A multi-protocol edition may hold projects with no J1939 line at all, and these get no J1939
    // text. Other editions skip the check and write the section regardless of the line types.
    if (EditionInfo::current().multiProtocol) {
        bool j1939Line = false;
        for (const quint8 line : nodes)
            j1939Line = j1939Line || project.line(line).isJ1939();
        if (!j1939Line)
            return true;
    }

    CodeWriter& w = *mWriter;
    w.line(QStringLiteral("/* J1939 Defines */"));

    const bool multiLine = multiLineMode();
    // An earlier section may have written the multi-line defines already. The flag keeps them from
    // appearing twice.
    if (multiLine && !mMultiLineDefined)
        writeMultiLineDefines(int(nodes.size()));
    w.define(QStringLiteral("J1939_SUPPORTED"), QStringLiteral("1u"));

    if (project.cia510Server || project.cia510Client)
        w.define(QStringLiteral("J1939_CAM11_CAM21_SUPPORTED"), QStringLiteral("1u"));

    // Handed on to the count writers, where it takes safe PGNs out of the normal counts and adds
    // separate ones for them.
    const bool safety = project.safetySupport >= 1;
    if (safety)
        writeJ1939SafetyDefines();
    if (!multiLine)
        writeJ1939SingleLineCounts(safety);
    else
        writeJ1939MultiLineCounts(nodes, safety);
    w.line();

    writeJ1939FeatureSwitches(multiLine);
    writeJ1939CobAndBuffers(multiLine);
    return true;
}

// Expects a loaded database, since the type switches ask it which safety types are in use. Type
// switches and address count appear only in output forms with safetyTypes.
void DefineHeaderGenerator::writeJ1939SafetyDefines()
{
    CodeWriter& w = *mWriter;
    const ProjectOptions::J1939Features& features = options().j1939;
    w.define(QStringLiteral("J1939_SDG_SUPPORTED"), QStringLiteral("1u"));
    if (mForm.safetyTypes) {
        if (mDatabase->isSafetyTypeUsed(1))
            w.define(QStringLiteral("J1939_SDG_TYPE_1_SUPPORTED"), QStringLiteral("1u"));
        if (mDatabase->isSafetyTypeUsed(2))
            w.define(QStringLiteral("J1939_SDG_TYPE_2_SUPPORTED"), QStringLiteral("1u"));
    }
    const CLiteral& interval = features.sdgTimerInterval;
    // The stored text is written, not the parsed number. Text "100" with number 100 becomes
    // "100u", text whose number is 0 gets no suffix, and an empty text leaves the define out.
    if (!interval.text.isEmpty())
        w.define(QStringLiteral("J1939_SDG_TIMER_INTERVAL"), interval.text + (interval.number != 0 ? QStringLiteral("u") : QString()));
    if (mForm.safetyTypes) {
        quint8 addresses = quint8(features.sdgReceiveAddressCount);
        // At least one receive address is reserved, so an unset count of 0 is written as 1.
        if (addresses == 0)
            addresses = 1;
        w.define(QStringLiteral("J1939_SDG_REC_ADDR_CNT"), unsignedCount(addresses));
    }
}

// Fills the cache of address claim records that pgns() and pgnData() rely on. It must run before
// them for the current database: pgns() strikes the claim from the transmit list and puts it back
// only from this cache. Without a database the cache is left empty.
void DefineHeaderGenerator::readAddressClaims()
{
    mAddressClaims.clear();
    if (!mDatabase)
        return;
    for (const quint8 line : mDatabase->getNodes()) {
        ObjectDataBase::PGN claim;
        // Only lines with a transmit record for the claim get an entry. A missing key therefore
        // means that the line has no claim.
        if (mDatabase->getPGNData(line, kJ1939AddressClaimPgn, kJ1939Transmit, claim))
            mAddressClaims.insert(line, claim);
    }
}

// Lists the PGNs of a line, with the address claim of the transmit list taken from the cache
// instead of the database list. Receive lists pass through unchanged. With nonSafetyOnly set, a
// claim marked as safe is left out like other safe PGNs.
QList<quint32> DefineHeaderGenerator::pgns(quint8 line, quint8 direction, bool nonSafetyOnly)
{
    QList<quint32> numbers = mDatabase->getPGNs(line, direction, nonSafetyOnly);
    if (direction != kJ1939Transmit)
        return numbers;
    // Removing first makes the result the same whether or not the database listed the claim, and
    // prevents a duplicate when it is inserted below.
    numbers.removeAll(kJ1939AddressClaimPgn);
    const auto claim = mAddressClaims.constFind(line);
    // The search for the position relies on ascending numbers. For example, 0xEA00 and 0xFEF1
    // become 0xEA00, 0xEE00, 0xFEF1.
    if (claim != mAddressClaims.cend() && !(nonSafetyOnly && claim->issafe))
        numbers.insert(std::lower_bound(numbers.begin(), numbers.end(), kJ1939AddressClaimPgn), kJ1939AddressClaimPgn);
    return numbers;
}

// Counterpart of pgns() for a single record: the transmit claim comes from the same cache, so a
// claim listed there can also be read here. When the line has no claim, it returns false and
// leaves the record untouched.
bool DefineHeaderGenerator::pgnData(quint8 line, quint32 pgn, quint8 direction, ObjectDataBase::PGN& record)
{
    if (pgn != kJ1939AddressClaimPgn || direction != kJ1939Transmit)
        return mDatabase->getPGNData(line, pgn, direction, record);
    const auto claim = mAddressClaims.constFind(line);
    if (claim == mAddressClaims.cend())
        return false;
    record = *claim;
    return true;
}

// Gives the counts that the single-line and multi-line writers share. The safety flag is passed on
// as nonSafetyOnly, and safePgnCount() supplies the PGNs omitted by it.
DefineHeaderGenerator::J1939LineCounts DefineHeaderGenerator::j1939LineCounts(quint8 line, bool safety)
{
    // With functional safety on, safe PGNs are left out here.
    J1939LineCounts counts;
    const QList<quint32> tx = pgns(line, kJ1939Transmit, safety);
    counts.tx = quint16(tx.size());
    // The stack claims its address itself.
    if (tx.contains(kJ1939AddressClaimPgn))
        counts.tx = quint16(counts.tx - 1);
    const QList<quint32> rx = mDatabase->getPGNs(line, kJ1939Receive, safety);
    counts.rx = quint16(rx.size());
    // Without receive configuration rows a receive row is a PGN.
    counts.sourceSlots = counts.rx;
    if (!mForm.receiveConfigCounts)
        return counts;
    // Now counted per source address instead of per row: a PGN with several sources takes that
    // many slots, the others take one. Three PGNs with 0, 1 and 4 sources give rx = 3 and
    // sourceSlots = 1 + 1 + 4 = 6.
    counts.sourceSlots = 0;
    for (const quint32 pgn : rx) {
        ObjectDataBase::PGN record;
        // Starting at 0 makes a PGN whose record cannot be read still take one slot.
        quint8 sources = 0;
        if (mDatabase->getPGNData(line, pgn, kJ1939Receive, record))
            sources = record.multisourceaddress;
        if (sources > 1) {
            counts.sourceSlots = quint16(counts.sourceSlots + sources);
            counts.multiSource = true;
        } else {
            counts.sourceSlots = quint16(counts.sourceSlots + 1);
        }
    }
    return counts;
}

// Asks for the full list and filters by the record, since the query can only leave safe PGNs out,
// not select them. A safe address claim is counted here, although the normal transmit count never
// includes the claim.
quint16 DefineHeaderGenerator::safePgnCount(quint8 line, quint8 direction)
{
    quint16 safe = 0;
    for (const quint32 pgn : pgns(line, direction, false)) {
        ObjectDataBase::PGN record;
        if (pgnData(line, pgn, direction, record) && record.issafe)
            ++safe;
    }
    return safe;
}

void DefineHeaderGenerator::writeJ1939SingleLineCounts(bool safety)
{
    CodeWriter& w = *mWriter;
    const ProjectOptions& project = options();
    const J1939LineCounts counts = j1939LineCounts(0, safety);
    // The configuration count is the number of receive PGNs, while the plain receive count below
    // is the number of source slots. They differ as soon as one PGN has several sources.
    if (mForm.receiveConfigCounts)
        w.define(QStringLiteral("J1939_RECEIVE_PGN_CFG_CNT"), unsignedCount(counts.rx));
    w.define(QStringLiteral("J1939_RECEIVE_PGN_CNT"), unsignedCount(counts.sourceSlots));
    w.define(QStringLiteral("J1939_TRANSMIT_PGN_CNT"), unsignedCount(counts.tx));
    if (mForm.receiveConfigCounts)
        w.define(QStringLiteral("J1939_RECEIVE_PGN_CFG_COUNTS"), unsignedCount(counts.rx));
    w.define(QStringLiteral("J1939_RECEIVE_PGN_COUNTS"), unsignedCount(counts.sourceSlots));
    w.define(QStringLiteral("J1939_TRANSMIT_PGN_COUNTS"), unsignedCount(counts.tx));
    if (counts.multiSource)
        w.define(QStringLiteral("J1939_MULTI_SRC_ADDR"), QStringLiteral("1u"));

    if (safety) {
        const quint16 txSafe = safePgnCount(0, kJ1939Transmit);
        const quint16 rxSafe = safePgnCount(0, kJ1939Receive);
        // A total of 0 is left out, but the _COUNTS define is written even then. The multi-line
        // writer does the same.
        if (txSafe != 0)
            w.define(QStringLiteral("J1939_SDG_TRANS_CNT"), unsignedCount(txSafe));
        w.define(QStringLiteral("J1939_SDG_TRANS_COUNTS"), unsignedCount(txSafe));
        if (rxSafe != 0)
            w.define(QStringLiteral("J1939_SDG_REC_CNT"), unsignedCount(rxSafe));
        w.define(QStringLiteral("J1939_SDG_REC_COUNTS"), unsignedCount(rxSafe));
    }

    const bool cia510Server = project.cia510Server;
    const bool cia510Client = project.cia510Client;
    w.define(QStringLiteral("J1939_SSDO_COUNTS"), unsignedCount(cia510Server ? 1 : 0));
    // The CANopen name is written only if its flag says it is not defined yet; a second define
    // with another value would clash in the C compiler. The client count is guarded in the same
    // way.
    if (cia510Server && !mSdoServerCountDefined)
        w.define(QStringLiteral("CO_SDO_SERVER_CNT"), unsignedCount(1));
    w.define(QStringLiteral("J1939_CSDO_COUNTS"), unsignedCount(cia510Client ? 1 : 0));
    if (cia510Client && !mSdoClientCountDefined)
        w.define(QStringLiteral("CO_SDO_CLIENT_CNT"), unsignedCount(1));
}

// Collects one value per line and writes sums as _CNT and lists as _COUNTS. The lists are filled
// in one pass over the nodes, so the same position in each list belongs to the same line. Source
// slots of 6 and 2 give a total of 8 and a list of both.
void DefineHeaderGenerator::writeJ1939MultiLineCounts(const QList<quint8>& nodes, bool safety)
{
    CodeWriter& w = *mWriter;
    const ProjectOptions& project = options();
    const bool cia510Server = project.cia510Server;
    const bool cia510Client = project.cia510Client;
    QList<quint16> tx, rx, sourceSlots, ssdo, csdo;
    bool multiSource = false;
    quint16 bridgeLines = 0;
    for (const quint8 id : nodes) {
        const J1939LineCounts counts = j1939LineCounts(id, safety);
        tx.append(counts.tx);
        rx.append(counts.rx);
        sourceSlots.append(counts.sourceSlots);
        multiSource = multiSource || counts.multiSource;

        const ProjectOptions::LineType type = project.lineType(id);
        // On these lines the SDO channels come from the CiA 510 options, at most one server and
        // one client per line. A line that combines J1939 with raw CAN belongs here only if the
        // output form says so.
        const bool bridge = type == ProjectOptions::LineType::J1939
                || (mForm.combinedRawCanBridge && type == ProjectOptions::LineType::J1939RawCan);
        if (bridge) {
            ++bridgeLines;
            ssdo.append(cia510Server ? 1 : 0);
            csdo.append(cia510Client ? 1 : 0);
        } else {
            // Other lines take their SDO counts from the object dictionary: CANopen places server
            // parameters at 0x1200 to 0x127F and client parameters at 0x1280 to 0x12FF, one index
            // per channel.
            ssdo.append(quint16(mDatabase->getIndices(id, 0x1200, 0x127F).size()));
            csdo.append(quint16(mDatabase->getIndices(id, 0x1280, 0x12FF).size()));
        }
    }
    if (mForm.receiveConfigCounts)
        w.define(QStringLiteral("J1939_RECEIVE_PGN_CFG_CNT"), unsignedCount(sum(rx)));
    w.define(QStringLiteral("J1939_RECEIVE_PGN_CNT"), unsignedCount(sum(sourceSlots)));
    w.define(QStringLiteral("J1939_TRANSMIT_PGN_CNT"), unsignedCount(sum(tx)));
    if (mForm.receiveConfigCounts)
        w.define(QStringLiteral("J1939_RECEIVE_PGN_CFG_COUNTS"), spacedCountList(rx));
    w.define(QStringLiteral("J1939_RECEIVE_PGN_COUNTS"), spacedCountList(sourceSlots));
    w.define(QStringLiteral("J1939_TRANSMIT_PGN_COUNTS"), spacedCountList(tx));
    w.define(QStringLiteral("J1939_SSDO_COUNTS"), sdoList(ssdo));
    w.define(QStringLiteral("J1939_CSDO_COUNTS"), sdoList(csdo));
    if (multiSource)
        w.define(QStringLiteral("J1939_PGN_BUFFER_USAGE"), QStringLiteral("1u"));
    // One server for each bridge line counted above. This is a fallback for headers where the
    // count has not been written yet.
    if (cia510Server && !mSdoServerCountDefined)
        w.define(QStringLiteral("CO_SDO_SERVER_CNT"), unsignedCount(bridgeLines));
    if (cia510Client && !mSdoClientCountDefined)
        w.define(QStringLiteral("CO_SDO_CLIENT_CNT"), unsignedCount(bridgeLines));

    if (safety) {
        QList<quint16> txSafe, rxSafe;
        // Runs over the nodes in the same order as the first loop, so the safety lists line up
        // with the other per-line lists.
        for (const quint8 id : nodes) {
            txSafe.append(safePgnCount(id, kJ1939Transmit));
            rxSafe.append(safePgnCount(id, kJ1939Receive));
        }
        if (sum(txSafe) != 0)
            w.define(QStringLiteral("J1939_SDG_TRANS_CNT"), unsignedCount(sum(txSafe)));
        w.define(QStringLiteral("J1939_SDG_TRANS_COUNTS"), spacedCountList(txSafe));
        if (sum(rxSafe) != 0)
            w.define(QStringLiteral("J1939_SDG_REC_CNT"), unsignedCount(sum(rxSafe)));
        w.define(QStringLiteral("J1939_SDG_REC_COUNTS"), spacedCountList(rxSafe));
    }
}

// Tells whether inhibit support is needed at all, so it stops at the first transmit PGN with a
// time above 0. Safe PGNs and the address claim are included in the search.
bool DefineHeaderGenerator::j1939InhibitTimeUsed()
{
    for (const quint8 line : projectLines()) {
        for (const quint32 pgn : pgns(line, kJ1939Transmit, false)) {
            ObjectDataBase::PGN record;
            if (pgnData(line, pgn, kJ1939Transmit, record) && record.inhibittime_ms > 0)
                return true;
        }
    }
    return false;
}

// Calls the feature writers in the order of the header text. The indication counts must stay ahead
// of the service switches, because both may write the CAN event count and the first one fixes its
// value.
void DefineHeaderGenerator::writeJ1939FeatureSwitches(bool multiLine)
{
    CodeWriter& w = *mWriter;
    const ProjectOptions& project = options();
    const bool inhibitUse = j1939InhibitTimeUsed();

    const bool canFd = project.canFdSupported >= 1;
    if (canFd && project.j1939.fd11BitMultiPg)
        w.define(QStringLiteral("J1939_MULTI_PG_11BIT"), QStringLiteral("1u"));
    if (canFd)
        writeJ1939DestinationBuffers(multiLine);

    // PGNs set up at run time can need an inhibit time even if no configured PGN has one, so
    // dynamic support alone is enough in output forms that allow for it.
    const bool inhibitWanted = inhibitUse || (mForm.dynamicPgnInhibit && project.dynamicSupport >= 1);
    // The switch is shared through stackName() and may have been written for another protocol. The
    // flag prevents a repeat.
    if (inhibitWanted && !mInhibitDefined) {
        w.define(stackName("INHIBIT_SUPPORTED"), QStringLiteral("1u"));
        mInhibitDefined = true;
    }

    writeJ1939IndicationCounts();
    writeJ1939ServiceSwitches();
    writeJ1939DiagnosticDefines();
    writeJ1939ProtocolSwitches();
}

void DefineHeaderGenerator::writeJ1939DestinationBuffers(bool multiLine)
{
    // The counts as stored, one buffer per line when nothing is configured.
    CodeWriter& w = *mWriter;
    const QList<quint8> nodes = projectLines();
    const PerLine<CLiteral>& setting = options().j1939.fdMultiPgBuffers;
    // Text and parsed values describe the same setting: the text is written to the header, the
    // values serve for counting and adding. Both must be replaced together when the default is
    // used.
    QString buffers = setting.textFor(nodes);
    QList<CLiteral> counts = setting.valuesFor(nodes);
    if (buffers.isEmpty()) {
        // Three lines without a setting give "1,1,1" and three values of 1. The lower limit of 1
        // avoids an empty list when there are no nodes.
        const int lines = multiLine ? qMax(1, int(nodes.size())) : 1;
        buffers = QStringList(lines, QStringLiteral("1")).join(QLatin1Char(','));
        counts = QList<CLiteral>(lines, CLiteral{QStringLiteral("1"), true, 1});
    }
    // A single value can stand for all lines. In forms with destBuffersPerNode it is repeated for
    // each node of a multi-line project: "2" with three nodes gives a total of 6 and a list built
    // from "2,2,2". Otherwise the one value serves as total and list alike.
    if (counts.size() == 1) {
        if (mForm.destBuffersPerNode && multiLine) {
            const quint64 perNode = counts.first().number;
            const QString list =
                Helper::addLowerCaseUtoNumberLists(QStringList(mNodeCount, buffers).join(QLatin1Char(',')));
            w.define(QStringLiteral("J1939_DEST_BUFFER_CNT"), unsignedCount(quint64(mNodeCount) * perNode));
            w.define(QStringLiteral("J1939_DEST_BUFFER_COUNTS"), list);
        } else {
            w.define(QStringLiteral("J1939_DEST_BUFFER_CNT"), Helper::addLowerCaseUtoNumberLists(buffers));
            w.define(QStringLiteral("J1939_DEST_BUFFER_COUNTS"), Helper::addLowerCaseUtoNumberLists(buffers));
        }
    } else {
        // Several values are already one per line, so only the total has to be worked out: 2 and 4
        // give 6.
        quint16 total = 0;
        for (const CLiteral& n : std::as_const(counts))
            total = quint16(total + quint16(n.number));
        w.define(QStringLiteral("J1939_DEST_BUFFER_CNT"), unsignedCount(total));
        w.define(QStringLiteral("J1939_DEST_BUFFER_COUNTS"), Helper::addLowerCaseUtoNumberLists(buffers));
    }
}

void DefineHeaderGenerator::writeJ1939IndicationCounts()
{
    CodeWriter& w = *mWriter;
    const ProjectOptions& project = options();
    const ProjectOptions::J1939Features& features = project.j1939;
    // Tests the number but writes the text, so the header shows the count in the notation stored
    // in the project. A count below 1 produces no define.
    auto storedCount = [&](const IndicationCount& entry) {
        const CLiteral value = project.j1939Count(QLatin1String(entry.item));
        if (value.number >= 1)
            w.define(QLatin1String(entry.define), value.text + QLatin1Char('u'));
    };
    for (const IndicationCount& entry : kIndicationCounts) {
        if ((entry.needs == Needs::ClassicOnly && !mForm.receiveCheckIndications)
            || (entry.needs == Needs::Requests && !features.requestSupport))
            continue;
        storedCount(entry);
    }

    // The output form decides which setting supplies the CAN event count: the general CAN option
    // or the J1939 one. The minimum of 4 for a device profile, which turns 0 or 2 into 4, applies
    // to the general option only.
    if (mForm.generalCanIndications) {
        qint64 events = project.can.canIndicationCount;
        if (mDeviceProfilePresent && events < 4)
            events = 4;
        // An earlier section may have set the define already. Its value then stands, even if this
        // count is higher.
        if (events >= 1 && !mDynamicCanEventDefined) {
            w.define(stackName("EVENT_DYNAMIC_CAN"), unsignedCount(quint64(events)));
            mDynamicCanEventDefined = true;
        }
    } else {
        const CLiteral& events = features.canIndicationCount;
        if (events.number >= 1 && !mDynamicCanEventDefined) {
            w.define(stackName("EVENT_DYNAMIC_CAN"), events.text + QLatin1Char('u'));
            mDynamicCanEventDefined = true;
        }
    }
    storedCount(kNmeaGroupIndications);
    w.line();
}

void DefineHeaderGenerator::writeJ1939ServiceSwitches()
{
    CodeWriter& w = *mWriter;
    const ProjectOptions& project = options();
    const ProjectOptions::J1939Features& features = project.j1939;
    auto enable = [&w](const char* define) { w.define(QLatin1String(define), QStringLiteral("1u")); };
    if (features.recallAddressClaims)
        enable("J1939_REC_ALL_CLAIM_SUPPORT");
    w.line();

    if (features.spnChanged) {
        enable("J1939_EVENT_SPN_CHANGED");
        // The core switch goes with the SPN event, but only in output forms that know it.
        if (mForm.objectChanged)
            enable("CORE_OBJECT_CHANGED");
    }
    if (features.bamSupport) {
        enable("J1939_BAM_SUPPORTED");
        // A cycle time of 0 leaves the define out, while BAM support itself stays on.
        const quint8 cycle = quint8(features.bamCycleTime);
        if (cycle != 0)
            w.define(QStringLiteral("J1939_BAM_CYLE_TIME"), unsignedCount(cycle));
    }
    if (features.nmea2000Support)
        enable("J1939_NMEA2000_SUPPORTED");
    if (features.cmdtSupport) {
        enable("J1939_CMDT_SUPPORTED");
        w.define(QStringLiteral("J1939_CMDT_MAX_PACKETS"), Helper::addLowerCaseUtoNumberLists(features.cmdtPackets.text));
    }
    // Last source in this section for the CAN event count. It takes effect only if neither an
    // earlier section nor the indication counts have written the define.
    const qint64 eventCan = project.can.eventCan;
    if (eventCan >= 1 && !mDynamicCanEventDefined) {
        w.define(stackName("EVENT_DYNAMIC_CAN"), unsignedCount(quint64(eventCan)));
        mDynamicCanEventDefined = true;
    }
}

void DefineHeaderGenerator::writeJ1939DiagnosticDefines()
{
    CodeWriter& w = *mWriter;
    const ProjectOptions& project = options();
    const ProjectOptions::J1939Features& features = project.j1939;
    // A buffer size: a number gets the suffix, a symbol stays as it is.
    auto bufferSize = [](const CLiteral& setting) {
        return setting.isNumber ? setting.text + QLatin1Char('u') : setting.text;
    };
    if (features.diagnosticSupport) {
        w.define(QStringLiteral("J1939_DIAGNOSTIC_SUPPORTED"), QStringLiteral("1u"));
        w.define(QStringLiteral("J1939_DIAG_REC_BUF_SIZE"), bufferSize(features.diagnosticReceiveSize));
        w.define(QStringLiteral("J1939_DIAG_TR_BUF_SIZE"), bufferSize(features.diagnosticTransmitSize));
        // The highest DM number depends on the output form and is included in the loop. A project
        // setting for a DM above it has no effect on the header. DM 11, for example, gives
        // J1939_DIAGNOSTIC_DM11_SUPPORTED.
        for (int dm = 1; dm <= mForm.lastDm; ++dm) {
            if (project.diagnosticDm(dm) != 0)
                w.define(QStringLiteral("J1939_DIAGNOSTIC_DM%1_SUPPORTED").arg(dm), QStringLiteral("1u"));
        }
    }
    // Independent of the diagnostic support above: a project can have either part or both, each
    // with its own buffer sizes and DM selection.
    if (features.diagnosticToolSupport) {
        w.define(QStringLiteral("J1939_DIAGNOSTIC_TOOL_SUPPORTED"), QStringLiteral("1u"));
        w.define(QStringLiteral("J1939_DIAGTOOL_REC_BUF_SIZE"), bufferSize(features.diagnosticToolReceiveSize));
        w.define(QStringLiteral("J1939_DIAGTOOL_TR_BUF_SIZE"), bufferSize(features.diagnosticToolTransmitSize));
        for (int dm = 1; dm <= mForm.lastDm; ++dm) {
            if (project.diagnosticToolDm(dm) != 0)
                w.define(QStringLiteral("J1939_DIAGNOSTIC_TOOL_DM%1_SUPPORTED").arg(dm), QStringLiteral("1u"));
        }
    }
}

void DefineHeaderGenerator::writeJ1939ProtocolSwitches()
{
    CodeWriter& w = *mWriter;
    const ProjectOptions& project = options();
    const ProjectOptions::J1939Features& features = project.j1939;
    auto enable = [&w](const char* define) { w.define(QLatin1String(define), QStringLiteral("1u")); };
    if (features.requestSupport)
        enable("J1939_REQUEST_SUPPORTED");
    if (features.proprietarySupport)
        enable("J1939_PROPRIETARY_SUPPORTED");
    if (project.dynamicSupport >= 1)
        enable("J1939_DYNAMIC_PGN");
    if (features.bitwiseMapping)
        enable("BITWISE_MAPPING");
    const quint8 isoTpConnections = quint8(project.isoTp.connectionCount);
    // The connection count doubles as the switch: 0 leaves out both the support define and the
    // count.
    if (isoTpConnections != 0) {
        enable("ISOTP_SUPPORTED");
        w.define(QStringLiteral("ISOTP_CONNECTION_CNT"), unsignedCount(isoTpConnections));
    }
    // The CiA 510 bridge receives its SDO events through call-backs, so each enabled side gets
    // room for one read and one write function.
    if (project.cia510Server) {
        enable("CO_EVENT_DYNAMIC_SDO_SERVER_READ");
        enable("CO_EVENT_DYNAMIC_SDO_SERVER_WRITE");
    }
    if (project.cia510Client) {
        enable("CO_EVENT_DYNAMIC_SDO_CLIENT_READ");
        enable("CO_EVENT_DYNAMIC_SDO_CLIENT_WRITE");
    }
}

quint16 DefineHeaderGenerator::getJ1939CobCount(quint8 line)
{
    return quint16(j1939Cobs(line) + additionalCobs(line));
}

// Adds up the COBs that one line needs. Classic CAN without options, five transmit PGNs including
// the address claim and three receive PGNs give 3 + 5 + 4 = 12. A new protocol feature that needs
// its own COB must be added here, or the generated COB table becomes too small for it.
quint16 DefineHeaderGenerator::j1939Cobs(quint8 line)
{
    const ProjectOptions& project = options();
    const ProjectOptions::J1939Features& features = project.j1939;
    const bool canFd = project.canFdSupported == 1;

    quint16 n = (mForm.fdCob && canFd) ? 4 : 3;

    const bool diagTool = features.diagnosticToolSupport;
    if (features.diagnosticSupport) {
        // One COB for the diagnostics as such, then one for each enabled DM that the output form
        // lists as needing its own. Other enabled DMs add nothing. The tool part below counts the
        // same way with its own list.
        n = quint16(n + 1);
        for (const int dm : mForm.cobDms) {
            if (project.diagnosticDm(dm) > 0)
                n = quint16(n + 1);
        }
    }
    if (diagTool) {
        n = quint16(n + 1);
        for (const int dm : mForm.cobToolDms) {
            if (project.diagnosticToolDm(dm) > 0)
                n = quint16(n + 1);
        }
    }

    const QList<quint32> transmit = pgns(line, kJ1939Transmit, false);
    // One extra COB is added as soon as there is a transmit PGN, and the address claim is taken
    // off again. Five PGNs with the claim give 5 + 1 - 1 = 5; a line with nothing but the claim
    // gives 1. The subtraction cannot go below 0, because a list holding the claim is not empty.
    quint16 tx = quint16(transmit.size());
    if (tx > 0)
        ++tx;
    if (transmit.contains(kJ1939AddressClaimPgn))
        --tx;
    n = quint16(n + tx);
    // Receive PGNs get the same extra COB, but have no claim to take off. Safe PGNs are part of
    // both counts.
    quint16 rx = quint16(mDatabase->getPGNs(line, kJ1939Receive, false).size());
    if (rx > 0)
        ++rx;
    n = quint16(n + rx);

    if (diagTool)
        n = quint16(n + 2);
    // With CAN FD the PGN part is filled up to at least 3. One ordinary transmit PGN and no
    // receive PGN give tx = 2 and rx = 0, so 1 is added; without PGNs it is 3.
    if (tx + rx < 3 && canFd)
        n = quint16(n + 3 - tx - rx);
    if (features.requestSupport)
        n = quint16(n + 1);
    if (features.acknowledgeIndicationCount.number >= 1)
        n = quint16(n + 1);
    // Both transport protocols share these six COBs, so enabling the second one adds nothing.
    if (features.bamSupport || features.cmdtSupport)
        n = quint16(n + 6);
    if (features.nmea2000Support)
        n = quint16(n + 2);
    if (project.safetySupport >= 1)
        n = quint16(n + 2);
    if (project.dynamicSupport >= 1)
        n = quint16(n + 1);
    if (project.cia510Server)
        n = quint16(n + 2);
    if (project.cia510Client)
        n = quint16(n + 2);
    if (features.fd11BitMultiPg)
        n = quint16(n + 1);
    return n;
}

// Closes the section. The COB budget is left out for multi-protocol projects, but the buffer
// counts are written in either case unless an earlier section has done so.
void DefineHeaderGenerator::writeJ1939CobAndBuffers(bool multiLine)
{
    CodeWriter& w = *mWriter;
    const ProjectOptions& project = options();
    if (!mMultiProtocol) {
        w.line();
        const bool isoTp = project.isoTp.supported;
        // COBs of one line over all protocols: ISO-TP, UDS and J1939.
        auto cobsOf = [&](quint8 line) {
            quint8 iso = 0;
            if (isoTp) {
                const quint8 clients = quint8(project.isoTp.clientConnections.at(line).number);
                const quint8 servers = quint8(project.isoTp.serverConnections.at(line).number);
                // Two COBs for each connection, on the client and the server side alike: one
                // client and two servers give 6.
                iso = quint8(2 * clients + 2 * servers);
            }
            quint8 uds = 0;
            // The output form selects the UDS rule. The simple one adds a flat 6 to each line when
            // there is a UDS server. The other looks at the line itself: 7 for an active server
            // and 3 per client, so a server with two clients gives 13.
            if (!mForm.udsLineCobs) {
                uds = project.udsServer() ? 6 : 0;
            } else {
                if (project.udsTexts.serverActive.at(line))
                    uds = 7;
                if (project.udsClient())
                    uds = quint8(uds + 3 * project.udsTexts.clientCount.at(line));
            }
            return quint16(iso + uds + getJ1939CobCount(line));
        };

        w.line(QStringLiteral("/* COB definitions */"));
        if (multiLine) {
            quint16 total = 0;
            QStringList perLine;
            for (const quint8 line : projectLines()) {
                // Computed once per line and used for both defines, so the total matches the list:
                // 12 and 9 give 21 and "12, 9".
                const quint16 cobs = cobsOf(line);
                total = quint16(total + cobs);
                perLine.append(QString::number(cobs));
            }
            w.define(stackName("COB_CNT"), unsignedCount(total), QStringLiteral(" \t"));
            w.define(stackName("COB_COUNTS"), perLine.join(QStringLiteral(", ")));
            w.line();
        } else {
            w.define(stackName("COB_CNT"), unsignedCount(cobsOf(0)), QStringLiteral(" \t"));
            // Refers to the total by name instead of repeating the number, so the two cannot drift
            // apart on a single line.
            w.define(stackName("COB_COUNTS"), stackName("COB_CNT"));
        }
    }

    // These defines are common to the protocols, so the flag lets only the first section write
    // them. Each text is made once and used under both names, which keeps _CNT and _COUNTS equal.
    if (!mBufferCountsDefined) {
        const QString rec = bufferCountText(receiveBufferSize());
        const QString tr = bufferCountText(transmitBufferSize());
        w.line();
        w.line(QStringLiteral("/* Number of receive/transmit buffer entries per line */"));
        w.define(stackName("REC_BUFFER_CNT"), rec);
        w.define(stackName("TR_BUFFER_CNT"), tr);
        w.define(stackName("REC_BUFFER_COUNTS"), rec);
        w.define(stackName("TR_BUFFER_COUNTS"), tr);
        mBufferCountsDefined = true;
    }
}
