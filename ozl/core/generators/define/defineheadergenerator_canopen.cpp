// CANopen line settings of "gen_define.h": the CAN object count of a line
// and the per-line lists. The service defines that follow them in the same
// section are in defineheadergenerator_services.cpp.

#include "defineheadergenerator.h"

#include "canopenobjects.h"
#include "codewriter.h"
#include "edition.h"
#include "ctext.h"

#include <QCoreApplication>

#include <algorithm>
#include <functional>

namespace {

QString canopenCount(quint64 value)
{
    return QStringLiteral("%1u").arg(value);
}

// "3u, 0u": one value per line.
QString perLineList(const QList<quint64>& values)
{
    QStringList parts;
    for (const quint64 value : values)
        parts << canopenCount(value);
    return parts.join(QStringLiteral(", "));
}

bool isBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// The node-ids of the lines as an initialiser: an element left empty is 0,
// a setting of separators alone the single 0u.
QString nodeIdList(const QString& setting)
{
    const QString text = setting.trimmed();
    // Catches an empty setting and one of up to seven commas with nothing between them. Anything
    // else is split, so "5,,7" becomes "5,0,7"; filled elements stay as typed, without an added
    // suffix.
    if (text.isEmpty() || (text.size() <= 7 && text.count(QLatin1Char(',')) == text.size()))
        return QStringLiteral("0u");
    QStringList parts = text.split(QLatin1Char(','));
    for (QString& part : parts) {
        if (isBlank(part))
            part = QStringLiteral("0");
    }
    return parts.join(QLatin1Char(','));
}

} // namespace

quint16 DefineHeaderGenerator::getCanopenCobCount(quint8 line)
{
    if (line != 255)
        return quint16(canopenCobs(line) + additionalCobs(line));
    quint16 total = 0;
    for (const quint8 id : stackLines()) {
        // In the sum a line without object 0x1000 is passed over entirely, additional COBs
        // included.
        if (objects().exists(id, 0x1000))
            total = quint16(total + canopenCobs(id) + additionalCobs(id));
    }
    return total;
}

// Derives the COB count of a line from the objects in its dictionary and from the project options,
// service by service. With 0x1000, 0x1014, one 0x1A00 and one 0x1600 object, and no CAN FD or
// other service, it is 2 + 1 + 2 + 1 + 1 = 7; the second 2 is the default SDO server.
quint16 DefineHeaderGenerator::canopenCobs(quint8 line)
{
    const ProjectOptions& project = options();
    const ProjectOptions::Canopen& co = project.canopen;
    CanopenObjects& od = objects();
    quint16 n = 0;
    auto add = [&n](qint64 value) { n = quint16(n + value); };
    auto has = [&od, line](quint16 index) { return od.exists(line, index); };
    const quint8 nmtMaster = quint8(co.nmtMaster.at(line));

    if (mCanFdSupported) {
        add(2);
        if ((co.usdoClientCount.at(line) & 0xFFFF) != 0)
            add(2);
    }
    if (has(0x1000))
        add(2);
    if (has(0x1014))
        add(1);
    // One sub-index is taken off the count; qMax keeps an empty object from lowering the total.
    if (has(0x1028))
        add(qMax(0, od.subCount(line, 0x1028) - 1));
    // Each SDO server object takes two COBs. Without one, a line that has 0x1000 still needs two
    // for its default server.
    const int servers = od.count(line, 0x1200, 0x127F);
    if (servers > 0)
        add(2 * servers);
    else if (has(0x1000))
        add(2);
    if (has(0x1300))
        add(2);
    add(2 * od.count(line, 0x1280, 0x12FF));
    // PDOs are counted by their mapping objects, one COB each. CO_TXPDO_COUNTS and CO_RXPDO_COUNTS
    // use the communication objects from 0x1800 and 0x1400 instead.
    add(od.count(line, 0x1A00, 0x1BFF));
    add(od.count(line, 0x1600, 0x17FF));
    if (has(0x1005))
        add(1);
    // Sub-index 0 is part of this count, so only more than one means a consumer. Five sub-indices
    // give 4 COBs, or a single one if all heartbeats share a buffer.
    const quint8 consumers = quint8(od.subCount(line, 0x1016));
    if (consumers > 1)
        add(!project.can.onlyOneHeartbeatBuffer ? consumers - 1 : 1);
    if (has(0x1012))
        add(2);
    if (co.lssSupported) {
        add(2);
        if (mForm.lssFdMaster && mCanFdSupported && nmtMaster != 0)
            add(1);
    }
    if (co.idNegotiationSupported)
        add(2);
    if (has(0x1F81)) {
        // A configured maximum takes precedence over the entries of 0x1F81; 0 means not
        // configured.
        const quint16 configured = quint16(co.maxSlaveAssignment);
        add(configured != 0 ? configured : od.subCount(line, 0x1F81, 1));
    }
    // Mode 2 costs three COBs on any line; mode 1 costs 16 on an NMT master and two elsewhere.
    switch (co.sleepModeSelection) {
    case 2:
        add(3);
        break;
    case 1:
        add(nmtMaster != 0 ? 16 : 2);
        break;
    default:
        break;
    }
    if (has(0x1F10))
        add(1);
    add(2 * od.count(line, 0x1301, 0x137F));
    // Depending on the form, the flying master is read from bit 5 of 0x1F80 (0x21 has it set, 0x01
    // has not) or from the project option, which then also needs the object to exist.
    const bool flyingMaster = mForm.flyingMasterFromObject
            ? (cStyle(od.value(line, 0x1F80, 0)) & 0x20) != 0
            : co.flyingMasterSupported && has(0x1F80);
    if (flyingMaster)
        add(10);
    // A mixed project counts these per line with its COB definitions.
    if (!mMultiProtocol)
        add(isoTpUdsCobs(line, false));
    return n;
}

bool DefineHeaderGenerator::generateLineSettings()
{
    const ProjectOptions& project = options();
    const QList<quint8> lines = stackLines();
    // In a multi-protocol edition the whole section is skipped if no line is CANopen, and this
    // still counts as success. Other editions do not make this test.
    if (EditionInfo::current().multiProtocol) {
        bool canopen = false;
        for (const quint8 line : lines)
            canopen = canopen || project.line(line).isCANopen();
        if (!canopen)
            return true;
    }
    // Without lines only the line block is left out; the two calls below still run, with an empty
    // list.
    if (!lines.isEmpty())
        writeCanopenLineBlock(lines);
    writeCanopenServices(lines);
    writeCanopenPdoAndErrorControl(lines);
    return true;
}

void DefineHeaderGenerator::writeNodeIdFunctions(const QList<quint8>& lines)
{
    CodeWriter& w = *mWriter;
    // Node-id functions: NULL for every line, or the configured names (a line
    // left empty, or whose name is no C identifier, gets NULL, so that the
    // list stays an initialiser; the model check reports the name).
    const QString functions = options().canopen.nodeIdFunction.textFor(lines);
    // Separators alone are one character fewer than the lines, so ",," for three lines ends here
    // and gives three NULLs.
    if (functions.trimmed().size() <= lines.size()) {
        const QStringList nulls(lines.size(), QStringLiteral("NULL"));
        w.define(QStringLiteral("CO_NODE_ID_FUNCTIONS"), nulls.join(QStringLiteral(", ")), QStringLiteral(" "));
    } else {
        QStringList names = functions.split(QLatin1Char(','));
        bool replaced = false;
        for (QString& name : names) {
            if (!CText::isIdentifier(name.trimmed())) {
                name = QStringLiteral("NULL");
                replaced = true;
            }
        }
        // The list is rebuilt only if a name was replaced: "a,,b" becomes "a,NULL,b", while a list
        // of valid names is written as stored.
        w.define(QStringLiteral("CO_NODE_ID_FUNCTIONS"), replaced ? names.join(QLatin1Char(',')) : functions);
        w.line();
    }
}

// Every list written here has one element per entry of lines, in the same order, so that one index
// selects the same line in all of them.
void DefineHeaderGenerator::writeCanopenLineBlock(const QList<quint8>& lines)
{
    CodeWriter& w = *mWriter;
    const ProjectOptions& project = options();
    const ProjectOptions::Canopen& co = project.canopen;
    CanopenObjects& od = objects();

    // Calls value once per line and writes the results as one define; the lambdas handed in below
    // differ only in what they count.
    auto list = [&](const QString& name, const std::function<quint64(quint8)>& value) {
        QList<quint64> values;
        for (const quint8 line : lines)
            values << value(line);
        w.define(name, perLineList(values));
    };
    auto objectsIn = [&od](quint16 first, quint16 last) {
        return [&od, first, last](quint8 line) { return quint64(od.count(line, first, last)); };
    };
    auto subsOf = [&od](quint16 index) {
        return [&od, index](quint8 line) { return quint64(od.subCount(line, index, 1)); };
    };

    w.line(QStringLiteral("/* Line Settings */"));
    if ((lines.size() > 1 || mGenerateML) && !mMultiLineDefined)
        writeMultiLineDefines(int(lines.size()));
    w.define(QStringLiteral("CANOPEN_SUPPORTED"), QStringLiteral("1u"));
    w.line(QStringLiteral("/* Number of receive/transmit buffer entries per line */"));
    w.define(stackName("REC_BUFFER_COUNTS"), bufferCountText(receiveBufferSize()));
    w.define(stackName("TR_BUFFER_COUNTS"), bufferCountText(transmitBufferSize()));
    // Tells generateCanRawDefines() that both buffer defines exist already.
    mBufferCountsDefined = true;

    w.line(QStringLiteral("/* Number of objects per line */"));
    for (const quint8 line : lines)
        w.define(QStringLiteral("CO_OBJECTS_LINE_%1_CNT").arg(line), canopenCount(quint64(od.count(line, 0x1000, 0xFFFF))));
    list(QStringLiteral("CO_OBJECT_COUNTS"), objectsIn(0x1000, 0xFFFF));
    // A mixed project gets COB_COUNTS from generateMultiProtocolCobDefines(), and writing it here
    // too would define it twice.
    if (!mMultiProtocol)
        list(stackName("COB_COUNTS"), [this](quint8 line) { return quint64(getCanopenCobCount(line)); });
    list(QStringLiteral("CO_TXPDO_COUNTS"), objectsIn(0x1800, 0x19FF));
    list(QStringLiteral("CO_RXPDO_COUNTS"), objectsIn(0x1400, 0x15FF));

    // A line without SDO objects keeps its default server (not with CAN FD,
    // which has USDO), and a J1939 line the servers of the CiA 510 bridge.
    auto bridgeLine = [&](quint8 line) {
        const ProjectOptions::LineType type = project.lineType(line);
        return type == ProjectOptions::LineType::J1939
                || (mForm.combinedRawCanBridge && type == ProjectOptions::LineType::J1939RawCan);
    };
    // The line's own server objects come first, then the default server of a CANopen line, and
    // last the single server of a bridge line if the project has one.
    list(QStringLiteral("CO_SSDO_COUNTS"), [&](quint8 line) -> quint64 {
        const quint8 servers = quint8(od.count(line, 0x1200, 0x127F));
        if (servers > 0)
            return servers;
        if (project.lineType(line) == ProjectOptions::LineType::CANopen)
            return mCanFdSupported ? 0 : 1;
        return bridgeLine(line) && project.cia510Server ? 1 : 0;
    });
    // Clients have no default: without client objects only a bridge line with the CiA 510 client
    // gets one.
    list(QStringLiteral("CO_CSDO_COUNTS"), [&](quint8 line) -> quint64 {
        const quint8 clients = quint8(od.count(line, 0x1280, 0x12FF));
        if (clients > 0)
            return clients;
        return bridgeLine(line) && project.cia510Client ? 1 : 0;
    });

    list(QStringLiteral("CO_ASSIGN_COUNTS"), subsOf(0x1F81));
    const quint16 configured = quint16(co.maxSlaveAssignment);
    // The configured maximum applies to each line alike: 8 on two lines gives "8u, 8u".
    if (configured != 0)
        list(QStringLiteral("CO_MAX_ASSIGN_COUNTS"), [configured](quint8) { return quint64(configured); });
    else
        list(QStringLiteral("CO_MAX_ASSIGN_COUNTS"), subsOf(0x1F81));
    // Defined as the other macro's name, so the guarding counts follow whichever of the two forms
    // was written above.
    w.define(QStringLiteral("CO_GUARDING_COUNTS"), QStringLiteral("CO_MAX_ASSIGN_COUNTS"));
    list(QStringLiteral("CO_ERR_CTRL_COUNTS"), subsOf(0x1016));

    // One maximum over all lines rather than a list: 2 and 4 entries give 4u, and none at all
    // leaves the define out.
    int storeMax = 0;
    for (const quint8 line : lines)
        storeMax = qMax(storeMax, od.subCount(line, 0x1010, 1));
    if (storeMax > 0)
        w.define(QStringLiteral("CO_STORE_CNT_MAX"), canopenCount(quint64(storeMax)));
    list(QStringLiteral("CO_ERR_HIST_COUNTS"), subsOf(0x1003));
    list(QStringLiteral("CO_ACT_ERR_HIST_COUNTS"), subsOf(0x1032));
    list(QStringLiteral("CO_EMCY_CONS_COUNTS"), subsOf(0x1028));

    w.define(QStringLiteral("CO_NODE_IDS"), nodeIdList(co.nodeId.textFor(lines)));

    writeNodeIdFunctions(lines);
    if (!co.networkId.text.isEmpty())
        w.define(QStringLiteral("CO_NETWORK_ID"), co.networkId.text);
    w.line();
}
