// CAN driver, raw CAN and multi-protocol COB sections of "gen_define.h".

#include "defineheadergenerator.h"

#include "codewriter.h"
#include "helper.h"
#include "objectdatabase.h"

namespace {

// The id list and the record lookup of one direction have to be asked with the same one of these
// two values, as writeRawCanInhibit() does with kCanTransmit.
constexpr quint8 kCanTransmit = 0x55;
constexpr quint8 kCanReceive = 0x77;

} // namespace

// The suffix once: a size that already ends in "u" keeps it.
QString DefineHeaderGenerator::bufferCountText(QString text) const
{
    auto endsInU = [](const QString& part) {
        return part.endsWith(QLatin1Char('u')) || part.endsWith(QLatin1Char('U'));
    };
    if (mForm.bufferCountLists) {
        // Each element loses its own suffix before the helper adds one to the whole list, so
        // "10u,20" is handed over as "10,20" and no element can end up with two.
        QStringList parts = text.split(QLatin1Char(','));
        for (QString& part : parts) {
            if (endsInU(part))
                part.chop(1);
        }
        return Helper::addLowerCaseUtoNumberLists(parts.join(QLatin1Char(',')));
    }
    // A single value is tested only at its end: "16" becomes "16u", while "16U" is left as typed.
    if (!endsInU(text))
        text.append(QLatin1Char('u'));
    return text;
}

// Folds a setting with one value per line into one number for the whole device: "10u, 20u" becomes
// "10,20" and returns "30". A setting without a comma comes back as its own text. Neither result
// carries a suffix, so the callers append exactly one.
QString DefineHeaderGenerator::combineLineValues(QString text)
{
    text.remove(QLatin1Char('u'), Qt::CaseInsensitive);
    text.remove(QLatin1Char(' '));
    if (!text.contains(QLatin1Char(',')))
        return text;
    // The running sum is held in 16 bits and wraps above 65535.
    quint16 sum = 0;
    const QStringList parts = text.split(QLatin1Char(','));
    for (const QString& part : parts)
        sum = quint16(sum + quint16(cStyle(part)));
    return QString::number(sum);
}

bool DefineHeaderGenerator::generateCanDriverDefines()
{
    CodeWriter& w = *mWriter;
    const ProjectOptions::Can& can = options().can;

    // A count of zero or less leaves its define out, and one positive count is enough for the
    // extension switch. With 2 transmit and 0 receive COBs the header gets USER_TRANSMIT_MSG_CNT
    // 2u and the switch, but no USER_RECEIVE_MSG_CNT.
    const qint64 userTx = can.userTxCob;
    const qint64 userRx = can.userRxCob;
    if (userTx > 0)
        w.define(QStringLiteral("USER_TRANSMIT_MSG_CNT"), QStringLiteral("%1u").arg(userTx));
    if (userRx > 0)
        w.define(QStringLiteral("USER_RECEIVE_MSG_CNT"), QStringLiteral("%1u").arg(userRx));
    if (userTx > 0 || userRx > 0)
        w.define(stackName("USER_EXTENSION_SUPPORTED"), QStringLiteral("1u"));
    if (can.sortedCobList) {
        w.line(QStringLiteral("/* Use of sorted COB list*/"));
        w.define(stackName("COB_SORTED_LIST"), QStringLiteral("1u"));
        w.line();
    }
    if (can.onlyOneHeartbeatBuffer)
        w.define(QStringLiteral("CO_ONE_HB_CONSUMER_COB"), QStringLiteral("1u"));

    w.line(QStringLiteral("/* Definition of CAN queue sizes */"));
    // The queues get one size for all lines, so a per-line setting is summed here: "10u,20u" gives
    // 30u. REC_BUFFER_COUNTS and TR_BUFFER_COUNTS are made from the same two settings but go
    // through bufferCountText() instead.
    w.define(stackName("CONFIG_REC_BUFFER_CNT"), combineLineValues(receiveBufferSize()) + QLatin1Char('u'));
    w.define(stackName("CONFIG_TRANS_BUFFER_CNT"), combineLineValues(transmitBufferSize()) + QLatin1Char('u'));
    if (mCanFdSupported)
        w.define(stackName("CANFD_SUPPORTED"), QStringLiteral("1u"));
    w.line();
    return true;
}

// Returns false, with nothing written, if no line carries raw CAN. The member flags tested here
// are shared with the other sections, so that a define needed by several of them appears once.
// writeCanopenLineBlock() writes the buffer counts without testing its flag, so where both
// sections are generated this one has to come second.
bool DefineHeaderGenerator::generateCanRawDefines()
{
    const ProjectOptions& project = options();
    const QList<quint8> nodes = projectLines();
    QList<quint8> rawLines;
    for (const quint8 node : nodes) {
        if (project.line(node).isRawCan())
            rawLines.append(node);
    }
    if (rawLines.isEmpty())
        return false;

    CodeWriter& w = *mWriter;
    const bool listForm = multiLineMode();
    // The number passed on is that of all project lines, not of the raw CAN lines alone.
    if (!nodes.isEmpty() && (nodes.size() > 1 || mGenerateML) && !mMultiLineDefined)
        writeMultiLineDefines(int(nodes.size()));

    // Device profile events need at least 4 dynamic events where the form asks for them: a setting
    // of 1 is raised to 4, one of 6 stays. Otherwise the project's value is used, and 0 writes no
    // define.
    qint64 eventCan = project.can.eventCan;
    if (mForm.deviceProfileEvents && mDeviceProfilePresent && eventCan < 4)
        eventCan = 4;
    if (eventCan >= 1 && !mDynamicCanEventDefined) {
        w.define(stackName("EVENT_DYNAMIC_CAN"), QStringLiteral("%1u").arg(eventCan));
        mDynamicCanEventDefined = true;
    }

    // The form decides whether the inhibit define stands before or after the raw CAN block. The
    // two tests are opposites, so exactly one of the calls runs.
    if (!mForm.inhibitAfterRawCan)
        writeRawCanInhibit(rawLines);

    w.print("\n/* CAN RAW Defines */\n");
    w.define(QStringLiteral("RAWCAN_SUPPORTED"), QStringLiteral("1u"));
    // All lines are passed, not just rawLines, because the lists need an element for each project
    // line.
    writeRawCanCounts(nodes, listForm);

    if (!mBufferCountsDefined) {
        w.define(stackName("REC_BUFFER_COUNTS"), bufferCountText(receiveBufferSize()));
        w.define(stackName("TR_BUFFER_COUNTS"), bufferCountText(transmitBufferSize()));
        mBufferCountsDefined = true;
    }

    const ProjectOptions::Can& can = project.can;
    // The parsed number only decides whether the define is written; the value itself is the
    // project's text with a suffix added.
    if (can.receiveIndicationCount.number >= 1)
        w.define(QStringLiteral("RAWCAN_REC_INDICATION_CNT"), can.receiveIndicationCount.text + QLatin1Char('u'));
    if (can.transmitIndicationCount.number >= 1)
        w.define(QStringLiteral("RAWCAN_TR_INDICATION_CNT"), can.transmitIndicationCount.text + QLatin1Char('u'));
    if (can.changedIndicationCount.number >= 1) {
        w.define(QStringLiteral("RAWCAN_CHANGED_INDICATION_CNT"), can.changedIndicationCount.text + QLatin1Char('u'));
        // Depends on the changed indication as well as on the form, hence the nesting.
        if (mForm.objectChanged)
            w.define(QStringLiteral("CORE_OBJECT_CHANGED"), QStringLiteral("1u"));
    }

    if (mForm.inhibitAfterRawCan)
        writeRawCanInhibit(rawLines);
    return true;
}

// One transmit id with an inhibit time is enough, so the search ends at the first hit. The flag
// keeps the define from being written again; if no id qualifies it stays unset.
void DefineHeaderGenerator::writeRawCanInhibit(const QList<quint8>& rawLines)
{
    if (mInhibitDefined)
        return;
    // Some transmit CAN-ID of a raw CAN line uses an inhibit time.
    for (const quint8 line : rawLines) {
        const QList<quint32> ids = mDatabase->getCANIDs(line, kCanTransmit);
        for (const quint32 id : ids) {
            ObjectDataBase::CANID record;
            // The record is read only after a successful lookup, so the order of the two
            // conditions matters.
            if (mDatabase->getCANIDData(line, id, kCanTransmit, record) && record.inhibittime_ms != 0) {
                mWriter->define(stackName("INHIBIT_SUPPORTED"), QStringLiteral("1u"));
                mInhibitDefined = true;
                return;
            }
        }
    }
}

// The _CNT totals are left out when they are zero, while the _COUNTS defines are written in every
// case, even with zeros.
void DefineHeaderGenerator::writeRawCanCounts(const QList<quint8>& nodes, bool listForm)
{
    CodeWriter& w = *mWriter;
    if (!listForm) {
        const quint16 rx = quint16(mDatabase->getCANIDs(0, kCanReceive).size());
        const quint16 tx = quint16(mDatabase->getCANIDs(0, kCanTransmit).size());
        if (rx != 0)
            w.define(QStringLiteral("RAWCAN_RECEIVE_CNT"), unsignedCount(rx));
        w.define(QStringLiteral("RAWCAN_RECEIVE_COUNTS"), unsignedCount(rx));
        if (tx != 0)
            w.define(QStringLiteral("RAWCAN_TRANSMIT_CNT"), unsignedCount(tx));
        w.define(QStringLiteral("RAWCAN_TRANSMIT_COUNTS"), unsignedCount(tx));
        return;
    }
    quint16 rxTotal = 0;
    quint16 txTotal = 0;
    QList<quint16> rxCounts;
    QList<quint16> txCounts;
    for (const quint8 node : nodes) {
        const quint16 rx = quint16(mDatabase->getCANIDs(node, kCanReceive).size());
        const quint16 tx = quint16(mDatabase->getCANIDs(node, kCanTransmit).size());
        rxTotal = quint16(rxTotal + rx);
        txTotal = quint16(txTotal + tx);
        // A line without ids still adds its 0, which keeps the position in the list equal to that
        // of the line. Receive counts of 3 and 0 give a total of 3 and a list of both values.
        rxCounts.append(rx);
        txCounts.append(tx);
    }
    if (rxTotal != 0)
        w.define(QStringLiteral("RAWCAN_RECEIVE_CNT"), unsignedCount(rxTotal));
    w.define(QStringLiteral("RAWCAN_RECEIVE_COUNTS"), spacedCountList(rxCounts));
    if (txTotal != 0)
        w.define(QStringLiteral("RAWCAN_TRANSMIT_CNT"), unsignedCount(txTotal));
    w.define(QStringLiteral("RAWCAN_TRANSMIT_COUNTS"), spacedCountList(txCounts));
}

// Zero and negative settings count as none. With several values only the low byte is used, so 300
// counts as 44; a single value of 300 stays 300.
quint16 DefineHeaderGenerator::additionalCobs(quint8 line) const
{
    // A count for each line is taken as a byte, one count for all as it is.
    const PerLine<qint64>& setting = options().can.additionalCobCount;
    const qint64 value = setting.at(line);
    if (value <= 0)
        return 0;
    return setting.size() > 1 ? quint16(value & 0xFF) : quint16(value);
}

// ISO-TP connections and UDS server and clients of a line. The UDS server
// counts on every line, or (`perLineServer`) on the lines where it is active.
quint16 DefineHeaderGenerator::isoTpUdsCobs(quint8 line, bool perLineServer) const
{
    // Each ISO-TP connection takes two COBs, a UDS server six and each UDS client three. Two
    // client connections, one server connection, a UDS server and one UDS client make 6 + 6 + 3 =
    // 15.
    const ProjectOptions& project = options();
    quint8 cobs = 0;
    if (project.isoTp.supported) {
        const quint64 clients = project.isoTp.clientConnections.at(line).number;
        const quint64 servers = project.isoTp.serverConnections.at(line).number;
        cobs = quint8(2 * clients + 2 * servers);
    }
    quint8 uds = 0;
    // serverActive is consulted only in the per-line mode; in the other mode a UDS server in the
    // project counts on whichever line is asked for.
    if (project.udsServer() && (!perLineServer || project.udsTexts.serverActive.at(line)))
        uds = 6;
    if (project.udsClient())
        uds = quint8(uds + 3 * project.udsTexts.clientCount.at(line));
    // The per-line mode keeps the sum in a byte, the other mode in 16 bits.
    return quint16(perLineServer ? quint8(cobs + uds) : quint16(cobs + uds));
}

// Writes the COB counts of a mixed project. canopenCobs() leaves ISO-TP and UDS out in such a
// project, so adding isoTpUdsCobs() here counts them once.
bool DefineHeaderGenerator::generateMultiProtocolCobDefines()
{
    CodeWriter& w = *mWriter;
    const ProjectOptions& project = options();
    w.line(QStringLiteral("/* COB Definitions */"));

    // Each line's additional COBs count once, whatever protocols it carries.
    QStringList counts;
    quint16 total = 0;
    for (const quint8 id : projectLines()) {
        const ProjectOptions::Line line = project.line(id);
        // A line of another type takes no COB, but keeps its place in the list.
        quint16 value = 0;
        if (line.type != ProjectOptions::LineType::None) {
            // The protocol tests do not exclude each other: a line that answers to more than one
            // adds the COBs of each.
            if (line.isCANopen())
                value = quint16(value + canopenCobs(id));
            if (line.isJ1939())
                value = quint16(value + j1939Cobs(id));
            if (line.isRawCan())
                value = quint16(value + mDatabase->getCANIDs(id, kCanTransmit).size()
                                + mDatabase->getCANIDs(id, kCanReceive).size());
            value = quint16(value + isoTpUdsCobs(id, true) + additionalCobs(id));
            total = quint16(total + value);
        }
        counts << QString::number(value);
    }
    // List and total carry no suffix. Lines with 12, 0 and 5 COBs give "12, 0, 5" and a total of
    // 17.
    w.line(QStringLiteral("#define ") + stackName("COB_COUNTS") + QLatin1Char(' ') + counts.join(QStringLiteral(", ")));
    w.define(stackName("COB_CNT"), QString::number(total), QStringLiteral(" \t"));
    return true;
}
