// CANopen service defines of "gen_define.h", after the line settings: device
// profile, network management, SDO and USDO; PDO, SRDO, MPDO, error control,
// storage, SDO transfer options, data types, inhibit times and the COB total.

#include "defineheadergenerator.h"

#include "canopenobjects.h"
#include "codewriter.h"

#include <QHash>

#include <algorithm>
#include <functional>

namespace {

// A number in C notation that must fit into 32 bits; 0 otherwise.
qint32 signed32(const QString& text)
{
    bool ok = false;
    // Base 0 lets the prefix choose the base: "0x1F" reads as 31 and "010" as 8. Text above
    // 0x7FFFFFFF does not fit and becomes 0, so values that use the top bit must go through
    // unsigned32.
    const qint32 value = text.trimmed().toInt(&ok, 0);
    return ok ? value : 0;
}

// The same parsing for values that may use all 32 bits, such as mapping entries and the group
// masks of object 0x6000.
quint32 unsigned32(const QString& text)
{
    bool ok = false;
    const quint32 value = text.trimmed().toUInt(&ok, 0);
    return ok ? value : 0;
}

// A switch given by the name of an application function.
struct StaticSwitch
{
    const char* item;
    const char* define;
};

// writeUsdoDefines looks up each item as a function setting and writes the define only when a name
// is set. The order here is the order of the defines in the header.
const StaticSwitch kUsdoServerSwitches[] = {
    { "usdo_server_read_ind_function", "CO_EVENT_STATIC_USDO_SERVER_READ" },
    { "usdo_server_read_finished_ind_function", "CO_EVENT_STATIC_SUSDO_READ_FINISHED" },
    { "usdo_server_write_ind_function", "CO_EVENT_STATIC_USDO_SERVER_WRITE" },
    { "usdo_server_ind_check_write_function", "CO_EVENT_STATIC_USDO_CHECK_WRITE" },
    { "usdo_server_domain_write_ind_function", "CO_EVENT_STATIC_SUSDO_DOMAIN_WRITE" },
    { "usdo_server_domain_read_ind_function", "CO_EVENT_STATIC_SUSDO_DOMAIN_READ" },
};

const StaticSwitch kUsdoClientSwitches[] = {
    { "usdo_client_read_ind_function", "CO_EVENT_STATIC_CUSDO_CLIENT_READ" },
    { "usdo_client_write_ind_function", "CO_EVENT_STATIC_CUSDO_CLIENT_WRITE" },
    { "usdo_client_domain_write_ind_function", "CO_EVENT_STATIC_CUSDO_DOMAIN_WRITE" },
    { "usdo_client_domain_read_ind_function", "CO_EVENT_STATIC_CUSDO_DOMAIN_READ" },
};

// Data types of the SRDO entry counts, in the order of their defines.
struct SrdoEntryType
{
    quint16 type;
    const char* define;
};
// The order matters for output only. Mapped types that are not listed here are counted in
// writeSrdoDefines but get no define.
const SrdoEntryType kSrdoEntryTypes[] = {
    { 5, "SRDO_OD_ENTRY_U8_CNT" },  { 6, "SRDO_OD_ENTRY_U16_CNT" }, { 7, "SRDO_OD_ENTRY_U32_CNT" },
    { 27, "SRDO_OD_ENTRY_U64_CNT" }, { 2, "SRDO_OD_ENTRY_I8_CNT" },  { 3, "SRDO_OD_ENTRY_I16_CNT" },
    { 4, "SRDO_OD_ENTRY_I32_CNT" },  { 8, "SRDO_OD_ENTRY_R32_CNT" },
};

// One sub-object of such a type, at index 0x1000 or above, is enough for writeDataTypeDefines to
// write CO_EXTENDED_DATA_TYPES.
bool isExtendedType(quint16 type)
{
    return type == 12 || type == 22 || type == 24 || type == 25 || type == 27;
}

// Compared only for objects from 0x2000 on, see writeDataTypeDefines.
constexpr quint16 kUtf8String = 124;

// "#define <name>\t1u" (or with another separator).
void enableDefine(CodeWriter& w, const char* define, const QString& separator = QStringLiteral("\t"))
{
    w.define(QLatin1String(define), QStringLiteral("1u"), separator);
}

bool anyLineHasObject(CanopenObjects& od, const QList<quint8>& lines, quint16 index)
{
    return std::any_of(lines.cbegin(), lines.cend(), [&](quint8 line) { return od.exists(line, index); });
}

// Adds up one count per line. The sum is cut to 16 bits after each addition, so it wraps beyond
// 65535.
quint16 sumOverLines(const QList<quint8>& lines, const std::function<int(quint8)>& value)
{
    quint16 sum = 0;
    for (const quint8 line : lines)
        sum = quint16(sum + value(line));
    return sum;
}

// The sub-objects of an object but its count entry, summed over the lines
// where the object has entries.
quint16 entriesOverLines(CanopenObjects& od, const QList<quint8>& lines, quint16 index)
{
    return sumOverLines(lines, [&](quint8 line) {
        // An object with its count entry and four more sub-objects has five and adds 4. A count of
        // 0 or 1 adds nothing, which keeps the sum from being lowered by -1.
        const int subs = od.subCount(line, index);
        return subs > 1 ? subs - 1 : 0;
    });
}

// True when an object of the range on one of the lines has the sub-index.
bool anyObjectHasSub(CanopenObjects& od, const QList<quint8>& lines, quint16 first, quint16 last, quint8 subIndex)
{
    // Only the presence of the sub-index is tested, not its value, and the search ends at the
    // first hit.
    return std::any_of(lines.cbegin(), lines.cend(), [&](quint8 line) {
        const QList<const CanopenObjects::Object*> objects = od.objects(line, first, last);
        return std::any_of(objects.cbegin(), objects.cend(),
                           [&](const CanopenObjects::Object* object) { return CanopenObjects::sub(*object, subIndex); });
    });
}

} // namespace

void DefineHeaderGenerator::writeCanopenServices(const QList<quint8>& lines)
{
    CodeWriter& w = *mWriter;
    const ProjectOptions::Canopen& co = options().canopen;
    auto enable = [&w](const QString& define) { w.define(define, QStringLiteral("1u")); };

    w.line(QStringLiteral("/* Definition of numbers of CANopen services */"));
    // Takes no lines because the profile is read from the generator's own line, mNode, while the
    // writers that follow combine all the lines passed in.
    writeDeviceProfileDefines();
    writeNetworkManagementDefines(lines);
    // One line with the object is enough, and the define is written once however many lines have
    // it.
    if (anyLineHasObject(objects(), lines, 0x1300))
        enable(QStringLiteral("CO_GFC_SUPPORTED"));
    if (co.dynamicObjectDictionary)
        enable(QStringLiteral("CO_DYNAMIC_OBJDIC"));
    if (co.csdoWriteSpecial)
        enable(QStringLiteral("CO_EVENT_CSDO_DOMAIN_WRITE"));
    if (co.emcyRouting)
        enable(QStringLiteral("CO_EMCY_NETWORKING"));
    if (co.sdoRouting)
        enable(QStringLiteral("CO_SDO_NETWORKING"));
    writeRoutingDefines(lines);
    writeSdoCountDefines(lines);
    // This is the only condition on the USDO part. writeUsdoDefines itself writes
    // CO_USDO_SUPPORTED without checking for CAN FD.
    if (mCanFdSupported)
        writeUsdoDefines(lines);
}

void DefineHeaderGenerator::writeDeviceProfileDefines()
{
    // Device profile of the generator's line: the device type of object
    // 0x1000 (sub-index 1 of a CAN FD array).
    CodeWriter& w = *mWriter;
    CanopenObjects& od = objects();
    const CanopenObjects::Object* deviceType = od.object(mNode, 0x1000);
    // A missing object counts as a variable, so the value is then asked for at sub-index 0 and not
    // at sub-index 1.
    const bool variable = !deviceType || deviceType->data->objecttype == CANopen::Variable;
    // The low 16 bits of the device type hold the profile number: 0x000F0191 is cut to 0x0191 and
    // gives CO_PROFILE_401. A profile of 0 writes nothing.
    const quint16 profile = quint16(signed32(od.value(mNode, 0x1000, variable ? 0 : 1)));
    if (profile != 0)
        w.define(QStringLiteral("CO_PROFILE_%1").arg(profile), QStringLiteral("1u"));
    if (profile == 454)
        w.define(QStringLiteral("CO_EVENT_PROFILE_STORE"), QStringLiteral("1u"));
    if (profile == 447) {
        // Sub-index 1 supplies groups 1 to 32 and sub-index 2 groups 33 to 64. The widening to 64
        // bits has to come before the shift, since shifting a 32-bit value by 32 is undefined.
        const quint64 groups = quint64(unsigned32(od.value(mNode, 0x6000, 1)))
                | (quint64(unsigned32(od.value(mNode, 0x6000, 2))) << 32);
        for (int i = 1; i <= 64; ++i) {
            // Bit i - 1 stands for group i: 0x5 in sub-index 1 defines groups 1 and 3, and 0x1 in
            // sub-index 2 defines group 33.
            if (groups & (quint64(1) << (i - 1)))
                w.define(QStringLiteral("CO_P447_VDFG_%1").arg(i), QStringLiteral("1u"), QStringLiteral(" \t"));
        }
    }
}

void DefineHeaderGenerator::writeNetworkManagementDefines(const QList<quint8>& lines)
{
    // NMT roles of the lines: 1 master, 2 master and slave, else slave.
    CodeWriter& w = *mWriter;
    const ProjectOptions::Canopen& co = options().canopen;
    CanopenObjects& od = objects();
    auto enable = [&w](const QString& define) { w.define(define, QStringLiteral("1u")); };
    bool master = false;
    bool slave = false;
    // The roles come from all project lines, whereas the flying master test below looks at the
    // lines passed in.
    for (const quint8 line : projectLines()) {
        const qint8 role = qint8(co.nmtMaster.at(line));
        master = master || role == 1 || role == 2;
        // Role 2 sets both flags. Roles 1 and 0 on two lines also give a device that is master and
        // slave at once.
        slave = slave || role != 1;
    }
    if (master) {
        enable(QStringLiteral("CO_NMT_MASTER"));
        // Bit 0x20 of object 0x1F80 has to be set on at least one line. It is looked at only when
        // some line has a master role.
        const bool flyingMaster = std::any_of(lines.cbegin(), lines.cend(), [&](quint8 line) {
            return (cStyle(od.value(line, 0x1F80, 0)) & 0x20) != 0;
        });
        // The bit alone suffices if the form takes the feature from the object; otherwise the
        // project option must be on as well.
        if (flyingMaster && (mForm.flyingMasterFromObject || co.flyingMasterSupported))
            enable(QStringLiteral("CO_FLYING_MASTER_SUPPORTED"));
    }
    const bool lss = co.lssSupported;
    if (lss && master)
        enable(QStringLiteral("CO_LSS_MASTER_SUPPORTED"));
    // Without a master role LSS always means the slave side. With one, the slave side is added
    // only for two or more lines of which some line is not a pure master, so a single line with
    // role 2 gets the master define alone.
    if (lss && (!master || (lines.size() >= 2 && slave)))
        enable(QStringLiteral("CO_LSS_SUPPORTED"));
    if (lss && co.lssInquirySupported)
        enable(QStringLiteral("CO_LSS_INQUIRY_SERVICES"));
    if (co.idNegotiationSupported)
        enable(QStringLiteral("CO_IDNEGO_SUPPORTED"));
}

void DefineHeaderGenerator::writeRoutingDefines(const QList<quint8>& lines)
{
    CodeWriter& w = *mWriter;
    CanopenObjects& od = objects();
    QStringList routing;
    quint16 routes = 0;
    // Lines without routes keep their place in the list with a 0, so positions match the order of
    // the lines. Counts of 2, 0 and 1 give that list and a total of 3.
    for (const quint8 line : lines) {
        const int n = od.subCount(line, 0x1F2C, 1);
        routes = quint16(routes + n);
        routing << unsignedCount(quint64(n));
    }
    // If no line has a route, both defines are left out together, and no list of zeros is written.
    if (routes > 0) {
        w.define(QStringLiteral("CO_NETWORK_ROUTING_COUNTS"), routing.join(QStringLiteral(", ")));
        w.define(QStringLiteral("CO_NETWORK_ROUTING_CNT"), unsignedCount(routes));
    }
}

void DefineHeaderGenerator::writeSdoCountDefines(const QList<quint8>& lines)
{
    // SDO servers and clients; the CiA 510 bridge adds one to each J1939 line.
    CodeWriter& w = *mWriter;
    const ProjectOptions& project = options();
    CanopenObjects& od = objects();
    // Combined J1939 and raw CAN lines count as bridge lines only if the form allows it; pure
    // J1939 lines always do.
    auto bridgeLines = [&]() {
        quint16 bridges = 0;
        for (const quint8 line : lines) {
            const ProjectOptions::LineType type = project.lineType(line);
            if (type == ProjectOptions::LineType::J1939
                || (mForm.combinedRawCanBridge && type == ProjectOptions::LineType::J1939RawCan))
                ++bridges;
        }
        return bridges;
    };
    quint16 servers = 0;
    quint16 clients = 0;
    for (const quint8 line : lines) {
        // The range holds at most 128 objects, so the count fits into 8 bits.
        const quint8 lineServers = quint8(od.count(line, 0x1200, 0x127F));
        servers = quint16(servers + lineServers);
        // A CANopen line without server objects still counts as one server unless CAN FD is
        // supported. Without CAN FD, one line with two server objects and one with none give 3.
        // Clients have no such default.
        if (lineServers == 0 && project.line(line).isCANopen() && !mCanFdSupported)
            ++servers;
        clients = quint16(clients + od.count(line, 0x1280, 0x12FF));
    }
    // The bridge raises a count that is already above 0. On its own it creates neither the server
    // define nor, below, the client define.
    if (servers > 0) {
        if (project.cia510Server)
            servers = quint16(servers + bridgeLines());
        w.define(QStringLiteral("CO_SDO_SERVER_CNT"), unsignedCount(servers));
        // Set only together with the define, so the flag tells whether CO_SDO_SERVER_CNT was
        // written. The client flag below follows the same rule.
        mSdoServerCountDefined = true;
    }
    if (clients > 0) {
        if (project.cia510Client)
            clients = quint16(clients + bridgeLines());
        w.define(QStringLiteral("CO_SDO_CLIENT_CNT"), unsignedCount(clients));
        mSdoClientCountDefined = true;
    }
}

void DefineHeaderGenerator::writeUsdoDefines(const QList<quint8>& lines)
{
    CodeWriter& w = *mWriter;
    const ProjectOptions& project = options();
    const ProjectOptions::Canopen& co = project.canopen;
    // Generic so that the tables are taken by reference as arrays: they differ in length, and the
    // loop needs the array bounds.
    auto switches = [&](const auto& table) {
        for (const StaticSwitch& entry : table) {
            if (!project.functionName(QLatin1String(entry.item)).isEmpty())
                w.define(QLatin1String(entry.define), QStringLiteral("1u"), QStringLiteral(" "));
        }
    };
    // Shared by both forms of the section. The size is one value for the whole project, and 0
    // leaves the define out.
    auto domainCount = [&]() {
        const quint64 size = co.usdoServerDomainWriteSize;
        if (size != 0)
            w.define(QStringLiteral("CO_SUSDO_DOMAIN_CNT"), unsignedCount(size));
    };

    w.define(QStringLiteral("CO_USDO_SUPPORTED"), QStringLiteral("1u"));
    // The form decides between one connection count for the device, taken from element 0, and
    // totals with a list per line. Each form has its own define names, so the two must not be
    // mixed.
    if (!mForm.usdoPerLine) {
        if (co.usdoServerEnabled.anyOf(lines, [](bool on) { return on; })) {
            w.define(QStringLiteral("CO_USDO_SERVER_MAX_CON"), unsignedCount(quint16(co.usdoServerCount.at(0))));
            domainCount();
            switches(kUsdoServerSwitches);
        }
        if (co.usdoClientEnabled.anyOf(lines, [](bool on) { return on; })) {
            w.define(QStringLiteral("CO_USDO_CLIENT_SUPPORTED"), QStringLiteral("1u"));
            w.define(QStringLiteral("CO_USDO_CLIENT_MAX_CON"), unsignedCount(quint16(co.usdoClientCount.at(0))));
            switches(kUsdoClientSwitches);
        }
        return;
    }

    // The on flags are kept apart from the totals: an enabled line with 0 connections still gets
    // the defines of its side.
    bool serverOn = false;
    bool clientOn = false;
    quint16 serverTotal = 0;
    quint16 clientTotal = 0;
    QStringList serverList;
    QStringList clientList;
    for (const quint8 line : lines) {
        quint16 serverCount = quint16(co.usdoServerCount.at(line));
        quint16 clientCount = quint16(co.usdoClientCount.at(line));
        if (co.usdoClientEnabled.at(line)) {
            clientOn = true;
            clientTotal = quint16(clientTotal + clientCount);
        } else {
            // A disabled line must appear as 0 in the list without being left out, or later counts
            // would move to the wrong line. Server counts 4, 2 and 3 with the second line off give
            // the list 4, 0, 3 and the total 7.
            clientCount = 0;
        }
        if (co.usdoServerEnabled.at(line)) {
            serverOn = true;
            serverTotal = quint16(serverTotal + serverCount);
        } else {
            serverCount = 0;
        }
        serverList << unsignedCount(serverCount);
        clientList << unsignedCount(clientCount);
    }
    if (serverOn) {
        w.define(QStringLiteral("CO_USDO_SERVER_MAX_CONN_CNT"), unsignedCount(serverTotal));
        if (!serverList.isEmpty())
            w.define(QStringLiteral("CO_USDO_SERVER_MAX_CONN_COUNTS"), serverList.join(QLatin1Char(',')));
        domainCount();
        if (co.usdoSplitIndication)
            w.define(QStringLiteral("CO_USDO_SPLIT_INDICATION"), QStringLiteral("1u"));
        switches(kUsdoServerSwitches);
    }
    if (clientOn) {
        w.define(QStringLiteral("CO_USDO_CLIENT_SUPPORTED"), QStringLiteral("1u"));
        w.define(QStringLiteral("CO_USDO_CLIENT_MAX_CONN_CNT"), unsignedCount(clientTotal));
        if (!clientList.isEmpty())
            w.define(QStringLiteral("CO_USDO_CLIENT_MAX_CONN_COUNTS"), clientList.join(QLatin1Char(',')));
        switches(kUsdoClientSwitches);
    }
}


void DefineHeaderGenerator::writeCanopenPdoAndErrorControl(const QList<quint8>& lines)
{
    writePdoDefines(lines);
    writeSrdoDefines(lines);
    // The result has to be carried on to writeDataTypeDefines, because source address MPDOs need
    // the extended data types even if no object uses one.
    const bool sourceAddressMpdos = writeMpdoDefines(lines);
    writeErrorControlDefines(lines);
    writeSdoTransferDefines(lines);
    writeDataTypeDefines(sourceAddressMpdos);

    CodeWriter& w = *mWriter;
    CanopenObjects& od = objects();
    // It is enough that an object or sub-index 3 of a transmit PDO exists. Its value is not read,
    // so an inhibit time of 0 also switches the support on.
    const bool inhibit = anyLineHasObject(od, lines, 0x1015) || anyLineHasObject(od, lines, 0x102A)
            || anyObjectHasSub(od, lines, 0x1800, 0x19FF, 3);
    if (inhibit) {
        w.define(stackName("INHIBIT_SUPPORTED"), QStringLiteral("1u"));
        mInhibitDefined = true;
    }

    // For multi-protocol projects the COB total is not written here.
    if (!mMultiProtocol) {
        w.line(QStringLiteral("/* number of used COB objects */"));
        w.define(stackName("COB_CNT"), unsignedCount(getCanopenCobCount(255)));
    }
    w.line();
    w.line();
}

void DefineHeaderGenerator::writePdoDefines(const QList<quint8>& lines)
{
    CodeWriter& w = *mWriter;
    CanopenObjects& od = objects();
    // PDOs are counted by their mapping objects, not by their communication objects at 0x1800 and
    // 0x1400.
    const quint16 transmitPdos = sumOverLines(lines, [&](quint8 line) { return od.count(line, 0x1A00, 0x1BFF); });
    const quint16 receivePdos = sumOverLines(lines, [&](quint8 line) { return od.count(line, 0x1600, 0x17FF); });
    if (transmitPdos > 0)
        w.define(QStringLiteral("CO_PDO_TRANSMIT_CNT"), unsignedCount(transmitPdos));
    if (receivePdos > 0) {
        w.define(QStringLiteral("CO_PDO_RECEIVE_CNT"), unsignedCount(receivePdos));
        // The timer define depends on sub-index 5 in a communication object and is considered only
        // once at least one receive mapping exists.
        if (anyObjectHasSub(od, lines, 0x1400, 0x15FF, 5))
            enableDefine(w, "CO_PDO_REC_TIMER_SUPPORTED");
    }
}

void DefineHeaderGenerator::writeSrdoDefines(const QList<quint8>& lines)
{
    CodeWriter& w = *mWriter;
    const ProjectOptions& project = options();
    CanopenObjects& od = objects();
    const quint16 srdos = sumOverLines(lines, [&](quint8 line) { return od.count(line, 0x1301, 0x137F); });
    // Everything below, including the option to ignore the data state, has no effect without an
    // SRDO.
    if (srdos == 0)
        return;
    enableDefine(w, "CO_SRDO_SUPPORTED");
    QStringList perLine;
    // The list has one entry for each line, 0 included, and its sum is CO_SRDO_CNT.
    for (const quint8 line : lines)
        perLine << unsignedCount(quint64(od.count(line, 0x1301, 0x137F)));
    w.define(QStringLiteral("CO_SRDO_COUNTS"), perLine.join(QStringLiteral(", ")));
    w.define(QStringLiteral("CO_SRDO_CNT"), unsignedCount(srdos));
    if (project.canopen.ignoreSrdoDataValidation)
        enableDefine(w, "CO_SRDO_IGNORE_DATA_STATE");
    if (!project.staticSrdoData)
        return;
    // Each mapping entry names the mapped sub-object in its high bits.
    QHash<quint16, quint16> typeCounts;
    for (const quint8 line : lines) {
        for (const CanopenObjects::Object* mapping : od.objects(line, 0x1381, 0x13C0)) {
            const int entries = CanopenObjects::subCount(*mapping, 1);
            for (int j = 1; j <= entries; ++j) {
                const quint32 entry = unsigned32(od.value(line, mapping->index, quint8(j)));
                // An entry of 0x20000108 names object 0x2000, sub-index 1; the cast to 8 bits
                // drops the index, and the low byte is not used here. The mapped object is looked
                // up on the same line as the mapping.
                const CanopenObjects::Sub* mapped = od.sub(line, quint16(entry >> 16), quint8(entry >> 8));
                // An entry whose target does not exist counts under the default data type of a
                // sub-object, so it can raise a count if that type is in the table.
                const quint16 type = mapped ? mapped->datatype : ObjectDataBase::SUBINDEX_DATA_T().datatype;
                typeCounts[type] = quint16(typeCounts.value(type) + 1);
            }
        }
    }
    // Walking the table and not the hash keeps the order of the defines fixed, as QHash has no
    // stable order.
    for (const SrdoEntryType& entry : kSrdoEntryTypes) {
        const quint16 n = typeCounts.value(entry.type);
        if (n != 0)
            w.define(QLatin1String(entry.define), unsignedCount(n));
    }
}

bool DefineHeaderGenerator::writeMpdoDefines(const QList<quint8>& lines)
{
    // MPDOs (sub-index 0 of a mapping object: 254 source, 255 destination
    // address mode) and the mapping entries of the PDOs.
    CodeWriter& w = *mWriter;
    CanopenObjects& od = objects();
    int samMpdos = 0;
    bool damMpdo = false;
    quint16 maxEntries = 0;
    // Called once per direction. The count of source address MPDOs, the destination flag and the
    // largest mapping collect over both calls, while the return value and dynamicMappings belong
    // to the scanned range alone.
    auto scanMappings = [&](quint16 first, quint16 last, quint16& dynamicMappings) {
        bool mpdo = false;
        for (const quint8 line : lines) {
            for (const CanopenObjects::Object* mapping : od.objects(line, first, last)) {
                // Sub-index 0 normally holds the number of mapped entries, such as 8. Only 254 and
                // 255 turn the object into an MPDO.
                const quint8 mode = quint8(cStyle(od.value(line, mapping->index, 0)));
                if (mode == 254 || mode == 255)
                    mpdo = true;
                if (mode == 254)
                    ++samMpdos;
                if (mode == 255)
                    damMpdo = true;
                const int subs = CanopenObjects::subCount(*mapping);
                // The count entry is taken off, so nine sub-objects give 8 entries. The lower
                // bound of 0 is needed because -1 would become 65535 in 16 bits and win every
                // comparison. The largest mapping is kept, not the sum.
                maxEntries = qMax(maxEntries, quint16(qMax(0, subs - 1)));
                const CanopenObjects::Sub* entries = CanopenObjects::sub(*mapping, 0);
                // A writable sub-index 0 marks a mapping that can change at run time. Each such
                // object counts once, whatever its number of entries.
                if (entries && entries->accesstype == QLatin1String("rw"))
                    ++dynamicMappings;
            }
        }
        return mpdo;
    };
    quint16 transmitDynamic = 0;
    quint16 receiveDynamic = 0;
    if (scanMappings(0x1A00, 0x1BFF, transmitDynamic))
        enableDefine(w, "CO_MPDO_PRODUCER");
    if (scanMappings(0x1600, 0x17FF, receiveDynamic))
        enableDefine(w, "CO_MPDO_CONSUMER");
    // Both scans have to be finished here, since either direction can contribute to these values.
    if (samMpdos > 0)
        enableDefine(w, "CO_MPDO_SAM");
    if (damMpdo)
        enableDefine(w, "CO_MPDO_DAM");
    if (maxEntries > 0)
        w.define(QStringLiteral("CO_MAX_MAP_ENTRIES"), unsignedCount(maxEntries));
    if (transmitDynamic > 0)
        w.define(QStringLiteral("CO_TR_PDO_DYN_MAP_ENTRIES"), unsignedCount(transmitDynamic));
    if (receiveDynamic > 0)
        w.define(QStringLiteral("CO_REC_PDO_DYN_MAP_ENTRIES"), unsignedCount(receiveDynamic));
    // Only the low byte of the setting is compared, and bit mapping is left out if no mapping has
    // any entries.
    if ((options().canopen.bitwiseMapping & 0xFF) == 1 && maxEntries > 0)
        enableDefine(w, "CO_PDO_BIT_MAPPING");
    return samMpdos > 0;
}

void DefineHeaderGenerator::writeErrorControlDefines(const QList<quint8>& lines)
{
    CodeWriter& w = *mWriter;
    const ProjectOptions::Canopen& co = options().canopen;
    CanopenObjects& od = objects();
    auto anyLineHas = [&](quint16 index) { return anyLineHasObject(od, lines, index); };

    const quint16 heartbeatConsumers = entriesOverLines(od, lines, 0x1016);
    if (heartbeatConsumers > 0)
        w.define(QStringLiteral("CO_HB_CONSUMER_CNT"), unsignedCount(heartbeatConsumers), QStringLiteral(" "));
    if (anyLineHas(0x1005))
        enableDefine(w, "CO_SYNC_SUPPORTED");
    if (co.bootupManager) {
        enableDefine(w, "CO_BOOTUP_MANAGER");
        const quint16 assignments = sumOverLines(lines, [&](quint8 line) { return od.subCount(line, 0x1F81, 1); });
        const quint16 perLine = quint16(co.maxSlaveAssignment);
        // Each line that has the object adds the same configured maximum: 10 with two such lines
        // gives 20. A result of 0 falls back to the number of assignments found in the objects.
        const quint16 configured =
            sumOverLines(lines, [&](quint8 line) { return od.exists(line, 0x1F81) ? int(perLine) : 0; });
        const quint16 maximum = configured != 0 ? configured : assignments;
        w.define(QStringLiteral("CO_SLAVE_ASSIGNMENT_CNT"), unsignedCount(assignments));
        w.define(QStringLiteral("CO_MAX_SLAVE_ASSIGNMENT_CNT"), unsignedCount(maximum));
        // The guarding count refers to the other define by name, so it follows that value and must
        // come with it.
        if (maximum != 0)
            w.define(QStringLiteral("CO_GUARDING_CNT"), QStringLiteral("CO_MAX_SLAVE_ASSIGNMENT_CNT"), QStringLiteral(" "));
    }
    if (co.configManager)
        enableDefine(w, "CO_CFG_MANAGER");
    if (anyLineHas(0x1014))
        enableDefine(w, "CO_EMCY_PRODUCER");
    if (anyLineHas(0x1F10))
        enableDefine(w, "CO_SRD_SUPPORTED");
    if (anyLineHas(0x100C))
        enableDefine(w, "CO_GUARDING_SLAVE");
    if (co.autoStoreByApplication == 1)
        enableDefine(w, "CO_AUTO_STORE_HANDLED_BY_APPLICATION");
    // Either the store or the restore object enables the feature, and the text of getNVSDefine is
    // added once for both.
    if (anyLineHas(0x1010) || anyLineHas(0x1011)) {
        enableDefine(w, "CO_STORE_SUPPORTED");
        w.raw(getNVSDefine());
    }
    const quint16 emergencyConsumers = entriesOverLines(od, lines, 0x1028);
    if (emergencyConsumers > 0)
        w.define(QStringLiteral("CO_EMCY_CONSUMER_CNT"), unsignedCount(emergencyConsumers), QStringLiteral(" "));
    const quint16 errorHistory = entriesOverLines(od, lines, 0x1003);
    if (errorHistory > 0)
        w.define(QStringLiteral("CO_EMCY_ERROR_HISTORY"), unsignedCount(errorHistory), QStringLiteral(" "));
    const quint16 activeErrors = sumOverLines(lines, [&](quint8 line) { return od.subCount(line, 0x1032, 1); });
    // The list of active errors is written for CAN FD only, even if the object exists in a classic
    // project.
    if (mCanFdSupported && activeErrors > 0)
        w.define(QStringLiteral("CO_EMCY_ACTIVE_ERROR_LIST"), unsignedCount(activeErrors));
    if (anyLineHas(0x1012))
        enableDefine(w, "CO_TIME_SUPPORTED");
}

void DefineHeaderGenerator::writeSdoTransferDefines(const QList<quint8>& lines)
{
    CodeWriter& w = *mWriter;
    const ProjectOptions::Canopen& co = options().canopen;
    CanopenObjects& od = objects();
    const QString wide = QStringLiteral("\t\t");
    if (co.sdoBlockTransfer) {
        enableDefine(w, "CO_SDO_BLOCK", wide);
        const quint8 size = quint8(co.sdoBlockSize);
        // A block size of 0 counts as not set and becomes 32; likewise the minimum data size below
        // becomes 64.
        w.define(QStringLiteral("CO_SDO_BLOCK_SIZE"), unsignedCount(size != 0 ? size : 32));
        const quint16 minimum = quint16(co.sdoBlockMinData);
        w.define(QStringLiteral("CO_SDO_BLOCK_MIN_SIZE"), unsignedCount(minimum != 0 ? minimum : 64));
        if (co.sdoBlockCrc)
            enableDefine(w, "CO_SDO_BLOCK_CRC");
    }
    if (co.sdoClientQueue) {
        enableDefine(w, "CO_SDO_QUEUE", wide);
        // The queue length is written as it is, with no default for 0.
        w.define(QStringLiteral("CO_SDO_QUEUE_LEN"), QStringLiteral("%1u").arg(co.sdoClientQueueSize));
        if (co.sdoClientQueueInternalAccess)
            enableDefine(w, "CO_SDOQUEUE_INTERNAL_ACCESS", wide);
    }
    if (co.limitCheck > 0)
        enableDefine(w, "CO_CONFIG_LIMIT_CHECK", wide);
    const quint16 domains = quint16(co.ssdoDomainCounter);
    if (domains != 0)
        w.define(QStringLiteral("CO_SSDO_DOMAIN_CNT"), unsignedCount(domains));
    if (co.sdoSplit)
        enableDefine(w, "CO_SDO_SPLIT_INDICATION", wide);
    // writeErrorControlDefines can already have written this define for the configuration manager
    // option. C accepts a repeated define only if it is identical, so value and separator must
    // stay the same in both places.
    if (anyLineHasObject(od, lines, 0x1F20) || anyLineHasObject(od, lines, 0x1F22))
        enableDefine(w, "CO_CFG_MANAGER");
    if (co.selfStarting)
        enableDefine(w, "CO_SELF_STARTING_DEVICE");
}

void DefineHeaderGenerator::writeDataTypeDefines(bool sourceAddressMpdos)
{
    // Data types over every line of the project.
    CodeWriter& w = *mWriter;
    CanopenObjects& od = objects();
    // Starts from the result of writeMpdoDefines; the loop can only switch it on, never off.
    bool extendedTypes = sourceAddressMpdos;
    bool utf8 = false;
    for (const quint8 line : projectLines()) {
        for (const CanopenObjects::Object& object : od.objects(line)) {
            // Entries below 0x1000 are skipped, so a data type there does not enable support for
            // it.
            if (object.index < 0x1000)
                continue;
            for (const auto& sub : object.subs) {
                extendedTypes = extendedTypes || isExtendedType(sub.second->datatype);
                // UTF-8 counts from 0x2000 on only: a type 124 sub-object at 0x1008 leaves the
                // define out, one at 0x2000 writes it.
                utf8 = utf8 || (object.index >= 0x2000 && sub.second->datatype == kUtf8String);
            }
        }
    }
    if (extendedTypes)
        enableDefine(w, "CO_EXTENDED_DATA_TYPES", QStringLiteral("\t\t"));
    if (utf8)
        enableDefine(w, "CO_UTF8_DATA_TYPE", QStringLiteral("\t\t"));
}
