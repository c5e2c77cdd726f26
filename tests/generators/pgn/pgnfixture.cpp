/*
 * Describes J1939 test projects as plain data, stores them in an ObjectDataBase, and works out the
 * text a stack configured from them should print. project() makes the description, build() writes
 * it to the database, and expectedStackDump() computes the text from the same description without
 * reading the database, so a value lost on the way shows up as a difference. The expected text
 * follows the printf formats of link_main.c character by character, so the two have to change
 * together.
 */
#include "pgnfixture.h"

#include <algorithm>

namespace PgnFixture {

namespace {

const QMap<QString, QString> kNameSettings {
    { QStringLiteral("identitynumber"), QStringLiteral("12,0x10") },
    { QStringLiteral("manufacturercode"), QStringLiteral("0x155") },
    { QStringLiteral("ecuinstance"), QStringLiteral("1,2") },
    { QStringLiteral("functioninstance"), QStringLiteral("3") },
    { QStringLiteral("function"), QStringLiteral("130,131") },
    { QStringLiteral("vehiclesystem"), QStringLiteral("5") },
    { QStringLiteral("vehicleinstance"), QStringLiteral("2") },
    { QStringLiteral("industrygroup"), QStringLiteral("0") },
    { QStringLiteral("addresscapable"), QStringLiteral("1") },
};

// A bitsize of 0 leaves the width to typeBits. The bit position stays at -1, so build() places the
// SPN right behind its predecessor.
Spn spn(quint32 number, quint16 type, quint8 implementation, const QString& var = QString(), quint16 bitsize = 0)
{
    Spn s;
    s.number = number;
    s.type = type;
    s.implementation = implementation;
    s.var = var;
    s.bitsize = bitsize;
    s.name = QStringLiteral("SPN %1").arg(number);
    return s;
}

// The order of spns becomes the mapping order in the database and in the expected text. Callers
// set the safe and multi-source marks on the returned value.
Pgn pgn(quint8 line, quint8 direction, quint32 number, QList<Spn> spns)
{
    Pgn p;
    p.line = line;
    p.direction = direction;
    p.number = number;
    p.name = QStringLiteral("PGN %1").arg(number);
    p.spns = spns;
    return p;
}

// Types for which the dump shows "s" in place of a value. typeBits returns 0 for all of them, so
// such an SPN needs an explicit bitsize, as vin has with 64.
bool isString(quint16 type)
{
    return type == 120 || type == 121 || type == 10 || type == 15;
}

// Width in bits of a data type code, or 0 when the code has no fixed width here.
int typeBits(quint16 type)
{
    switch (type) {
    case 1: return 1;
    case 2: case 5: return 8;
    case 3: case 6: return 16;
    case 4: case 7: return 32;
    case 22: return 24;
    case 24: case 25: case 27: return 64;
    case 117: return 19;
    case 118: return 18;
    case 119: return 21;
    case 129: return 29;
    default:
        // Codes 100 to 105 stand for 2 to 7 bits and 106 to 112 for 9 to 15 bits. The offset
        // changes between the ranges because 8 bits belongs to types 2 and 5: 105 gives 7, 106
        // gives 9.
        if (type >= 100 && type <= 105)
            return type - 98;
        if (type >= 106 && type <= 112)
            return type - 97;
        return 0;
    }
}

// Expected start value of one SPN's variable, in the form printValue prints it.
QString valueText(const Project& project, const Pgn& group, const Spn& s)
{
    if (isString(s.type))
        return QStringLiteral("s");
    // Only managed SPNs are preset, and only with init_static_variables at "1". Application
    // variables are expected to be 0 in every project.
    if (s.implementation != 0 || project.general.value(QStringLiteral("init_static_variables")) != QLatin1String("1"))
        return QStringLiteral("0");
    // Types 2, 3 and 4 are printed as signed numbers, where the pattern with all bits set reads as
    // -1.
    Q_UNUSED(group)
    if (s.type == 2 || s.type == 3 || s.type == 4)
        return QStringLiteral("-1");
    const int bits = typeBits(s.type);
    // Shifting a 64-bit value by 64 is undefined, so full width is handled apart. Type 101 has 3
    // bits and gives 7; type 129 has 29 bits and gives 536870911.
    const quint64 all = bits >= 64 ? ~quint64(0) : ((quint64(1) << bits) - 1);
    return QString::number(all);
}

QString nameValue(const Project& project, const QString& item, quint8 line)
{
    // This flag is read as one value for all lines and reduced to 0 or 1.
    if (item == QLatin1String("addresscapable"))
        return project.j1939.value(item).toUInt() != 0 ? QStringLiteral("1") : QStringLiteral("0");
    bool ok = false;
    // Base 0 lets the prefix choose the number base, so "0x155" becomes 341 and "130" stays 130.
    // Text that is not a number yields 0, since ok is not looked at.
    return QString::number(valueForLine(project.j1939.value(item), line).trimmed().toULongLong(&ok, 0));
}

} // namespace

QString valueForLine(const QString& value, quint8 line)
{
    const QStringList parts = value.split(QLatin1Char(','));
    return line < parts.size() ? parts.at(line) : parts.last();
}

// An unknown name returns only the common settings, with no lines and no PGNs.
Project project(const QString& name)
{
    Project p;
    p.j1939 = kNameSettings;
    p.general.insert(QStringLiteral("new_init_structure"), QStringLiteral("1"));
    p.general.insert(QStringLiteral("receivebuffersize"), QStringLiteral("20"));
    p.general.insert(QStringLiteral("transmitbuffersize"), QStringLiteral("10"));
    if (name == QLatin1String("single")) {
        p.lineTypes.insert(0, 2);
        p.general.insert(QStringLiteral("init_static_variables"), QStringLiteral("1"));
        p.j1939.insert(QStringLiteral("startaddress"), QStringLiteral("0x80"));

        Pgn dm = pgn(0, Rx, 65226, { spn(1213, 5, 0), spn(1214, 101, 0), spn(190, 6, 2, QStringLiteral("engineSpeed")),
                                     spn(237, 120, 2, QStringLiteral("vin"), 64) });
        // Copied as it is into a block comment of generated C code, this name would end the
        // comment early. The expected dump contains no names, so the effect is limited to whether
        // the generated files compile.
        dm.name = QStringLiteral("DM1 */ active \"codes\" /*");
        dm.spns[0].name = QStringLiteral("lamp */ status");
        p.pgns << dm;
        p.pgns << pgn(0, Rx, 61444, { spn(513, 2, 0), spn(512, 3, 2, QStringLiteral("torque")),
                                      spn(899, 104, 2, QStringLiteral("torqueMode")) });
        // No SPN here has an explicit position, so the widths 32, 1, 64, 12, 21 and 24 put them at
        // bits 0, 32, 33, 97, 109 and 130, mostly off byte boundaries.
        p.pgns << pgn(0, Tx, 65262, { spn(110, 7, 0), spn(175, 1, 2, QStringLiteral("oilWarning")), spn(100, 27, 0),
                                      spn(111, 109, 2, QStringLiteral("coolantLevel")), spn(3, 119, 0),
                                      spn(52, 22, 2, QStringLiteral("intakeTemp")) });
        // Without SPNs the expected line is "pgn 65280 maps 0".
        p.pgns << pgn(0, Tx, 65280, {});
        // Added last although its number is the lowest, so the expected tx table, sorted by
        // number, differs from the insertion order.
        p.pgns << pgn(0, Tx, 256, { spn(7000, 129, 0), spn(7001, 112, 0), spn(7002, 4, 2, QStringLiteral("offset")) });
    } else if (name == QLatin1String("multi")) {
        p.lineTypes.insert(0, 2);
        p.lineTypes.insert(1, 2);
        // With this at "0", managed SPNs are also expected to print 0.
        p.general.insert(QStringLiteral("init_static_variables"), QStringLiteral("0"));
        p.general.insert(QStringLiteral("canfd_supported"), QStringLiteral("1"));
        p.j1939.insert(QStringLiteral("dynsupport"), QStringLiteral("1"));
        p.j1939.insert(QStringLiteral("safetysupport"), QStringLiteral("1"));
        p.j1939.insert(QStringLiteral("startaddress"), QStringLiteral("0x10,0x20"));
        p.general.insert(QStringLiteral("udsserver_supported"), QStringLiteral("1"));
        p.general.insert(QStringLiteral("udsserver_version"), QStringLiteral("4"));
        p.general.insert(QStringLiteral("uds_server_active"), QStringLiteral("1,0"));
        p.general.insert(QStringLiteral("uds_physical_request_id"), QStringLiteral("0x7E0,0x7E1"));
        p.general.insert(QStringLiteral("uds_physical_response_id"), QStringLiteral("0x7E8,0x7E9"));
        p.general.insert(QStringLiteral("uds_functional_request_id"), QStringLiteral("0x7DF"));
        // The fields are line, hexadecimal service id, sessions and user levels. The first entry
        // ends in a colon, so its user levels are empty and it adds no security rows.
        p.udsServices = QStringList { QStringLiteral("0:10:1,3:"), QStringLiteral("0:11:1:1,2"), QStringLiteral("0:31:3:2") };

        p.pgns << pgn(0, Rx, 65226, { spn(1213, 5, 0), spn(190, 6, 2, QStringLiteral("engineSpeed")) });
        p.pgns << pgn(0, Tx, 65262, { spn(110, 7, 0), spn(175, 1, 2, QStringLiteral("oilWarning")) });
        Pgn safe = pgn(0, Tx, 65300, { spn(8000, 5, 2, QStringLiteral("safeValue")) });
        safe.safe = 1;
        p.pgns << safe;
        p.pgns << pgn(1, Rx, 65226, { spn(1213, 5, 0), spn(190, 6, 2, QStringLiteral("engineSpeedL1")) });
        Pgn multiSource = pgn(1, Rx, 65270, { spn(102, 6, 0), spn(105, 5, 2, QStringLiteral("boost")) });
        multiSource.multiSource = 3;
        p.pgns << multiSource;
        // The same managed SPNs appear in the receive and the transmit PGN of one line. As the
        // dump must end with "aliased 0", each direction needs variables of its own.
        p.pgns << pgn(1, Rx, 65280, { spn(1000, 5, 0), spn(1001, 106, 0) });
        p.pgns << pgn(1, Tx, 65280, { spn(1000, 5, 0), spn(1001, 106, 0) });
        p.pgns << pgn(1, Tx, 61443, { spn(91, 5, 2, QStringLiteral("pedal")), spn(92, 7, 0) });
    }
    return p;
}

// Writes the project into a fresh database and returns whether all checked calls succeeded. The
// call stands before "&& ok" throughout, so later records are still written after a failure.
bool build(ObjectDataBase& db, const Project& project)
{
    if (!db.createNewDataBase())
        return false;
    bool ok = true;
    for (auto it = project.lineTypes.constBegin(); it != project.lineTypes.constEnd(); ++it) {
        if (it.key() != 0)
            ok = db.addNode(it.key(), ObjectDataBase::NODE_DATA_T()) && ok;
        ok = db.setGeneralSetting(QStringLiteral("line%1type").arg(it.key()), QString::number(it.value())) && ok;
    }
    for (auto it = project.general.constBegin(); it != project.general.constEnd(); ++it)
        ok = db.setGeneralSetting(it.key(), it.value()) && ok;
    for (auto it = project.j1939.constBegin(); it != project.j1939.constEnd(); ++it)
        ok = db.setJ1939Setting(it.key(), it.value()) && ok;
    // Services already active are switched off on every line first, so that only the listed ones
    // remain. With an empty list the database keeps its own service state.
    if (!project.udsServices.isEmpty()) {
        for (auto it = project.lineTypes.constBegin(); it != project.lineTypes.constEnd(); ++it) {
            for (int sid = 0; sid <= 0xFE; ++sid) {
                if (db.isUDSServiceActive(it.key(), static_cast<UDS::SID>(sid)))
                    db.setUDSServiceActive(it.key(), static_cast<UDS::SID>(sid), false);
            }
        }
        for (const QString& service : project.udsServices) {
            const QStringList parts = service.split(QLatin1Char(':'));
            const quint8 line = quint8(parts.value(0).toUInt());
            const auto sid = static_cast<UDS::SID>(parts.value(1).toUInt(nullptr, 16));
            db.setUDSServiceActive(line, sid, true);
            db.setUDSServiceSessions(line, sid, parts.value(2));
            db.setUDSServiceUserLevels(line, sid, parts.value(3));
            // The results of the setters are not used; reading the state back is what detects a
            // service that could not be activated.
            ok = db.isUDSServiceActive(line, sid) && ok;
        }
    }
    for (const Pgn& p : project.pgns) {
        ObjectDataBase::PGN record;
        record.name = p.name;
        record.number = p.number;
        record.direction = p.direction;
        record.priority = p.priority;
        record.cycletime_ms = p.cycleTime;
        record.mappingcount = quint16(p.spns.size());
        record.multisourceaddress = p.multiSource;
        record.issafe = p.safe;
        ok = db.addPGN(p.line, p.number, record) && ok;
        // Next free bit, starting again at 0 for each PGN. In "single", PGN 65226 has widths 8, 3,
        // 16 and 64, which gives positions 0, 8, 11 and 27.
        quint16 bit = 0;
        for (int i = 0; i < p.spns.size(); ++i) {
            const Spn& s = p.spns.at(i);
            ObjectDataBase::SPN record;
            record.pos = quint8(i + 1);
            record.name = s.name;
            record.datatype = s.type;
            record.pgnnumber = p.number;
            record.direction = p.direction;
            record.spnnumber = s.number;
            record.implementation = s.implementation;
            record.varname = s.var;
            record.bitsize = s.bitsize;
            record.bitposition = s.bitPosition >= 0 ? quint16(s.bitPosition) : bit;
            record.defaultvalue = s.defaultValue;
            // Continues from the position actually stored, so an explicit bitPosition also moves
            // the SPNs after it. An explicit bitsize takes precedence over the width of the type.
            bit = quint16(record.bitposition + (s.bitsize ? s.bitsize : typeBits(s.type)));
            ok = db.addSPN(p.line, p.number, p.direction, s.number, record) && ok;
        }
    }
    return ok;
}

// Builds the text in the order main prints it: per line the tx and rx tables, the NAME and the
// address, then the aliased count and the UDS part. v4 changes the NAME fields and the session row
// count.
QString expectedStackDump(const Project& project, bool v4)
{
    const bool safety = project.j1939.value(QStringLiteral("safetysupport")).toInt() > 0;
    const bool multiLine = project.lineTypes.size() > 1;
    QString text;
    int position = -1;
    for (auto it = project.lineTypes.constBegin(); it != project.lineTypes.constEnd(); ++it) {
        // Index among the configured lines, used to pick the start address; the line number itself
        // is the map key and may differ if keys have gaps.
        ++position;
        const quint8 line = it.key();
        text += QStringLiteral("line %1\n").arg(line);
        for (const quint8 direction : { Tx, Rx }) {
            QList<Pgn> groups;
            for (const Pgn& p : project.pgns) {
                if (p.line == line && p.direction == direction && !(safety && p.safe))
                    groups << p;
            }
            // PGNs are expected in ascending order, while the SPNs inside each keep the project's
            // order. std::sort gives no fixed order to equal numbers, so a line should not repeat
            // a PGN in one direction.
            std::sort(groups.begin(), groups.end(), [](const Pgn& a, const Pgn& b) { return a.number < b.number; });
            text += QStringLiteral("%1 %2\n").arg(direction == Tx ? QStringLiteral("tx") : QStringLiteral("rx")).arg(groups.size());
            for (const Pgn& p : qAsConst(groups)) {
                text += QStringLiteral("pgn %1 maps %2").arg(p.number).arg(p.spns.size());
                for (const Spn& s : p.spns)
                    text += QStringLiteral(" %1:%2").arg(s.number).arg(valueText(project, p, s));
                text += QLatin1Char('\n');
            }
        }
        struct Field { quint32 spn; const char* item; };
        // The sequence is the row order of the address claim mapping and not numeric: 2840 comes
        // before 2839. The entry without an item is a row of the classic stack only, printed as "
        // 0:0" and left out for V4.
        static const Field classic[] = {
            { 2837, "identitynumber" }, { 2838, "manufacturercode" }, { 2840, "ecuinstance" },
            { 2839, "functioninstance" }, { 2841, "function" }, { 0, nullptr }, { 2842, "vehiclesystem" },
            { 2843, "vehicleinstance" }, { 2846, "industrygroup" }, { 2844, "addresscapable" } };
        text += QStringLiteral("name 60928");
        for (const Field& field : classic) {
            if (!field.item) {
                if (!v4)
                    text += QStringLiteral(" 0:0");
                continue;
            }
            text += QStringLiteral(" %1:%2").arg(field.spn).arg(nameValue(project, QString::fromLatin1(field.item), line));
        }
        const QString address = project.j1939.value(QStringLiteral("startaddress"));
        // With several lines each takes its own element, so "0x10,0x20" gives 16 and 32; a single
        // line uses the whole text.
        const QString entry = multiLine ? address.split(QLatin1Char(',')).value(position) : address;
        text += QStringLiteral("\naddress %1\n").arg(entry.toUInt(nullptr, 0));
    }
    text += QStringLiteral("aliased 0\n");
    if (usesUds(project)) {
        // What the UDS part of the stack was handed: per line the CAN-IDs
        // and the rows of the session and security-level tables.
        text += QStringLiteral("uds common 1\n");
        int position = 0;
        for (auto it = project.lineTypes.constBegin(); it != project.lineTypes.constEnd(); ++it, ++position) {
            // A missing per-line value falls back to the first one, unlike valueForLine, which
            // takes the last. The one functional id 0x7DF is therefore expected as 2015 on both
            // lines.
            auto id = [&](const char* item) {
                const QStringList values = project.general.value(QLatin1String(item)).split(QLatin1Char(','));
                return values.value(position, values.first()).toUInt(nullptr, 0);
            };
            int sessionRows = 0;
            int securityRows = 0;
            for (const QString& service : project.udsServices) {
                const QStringList parts = service.split(QLatin1Char(':'));
                if (parts.value(0).toUInt() != it.key())
                    continue;
                const uint sid = parts.value(1).toUInt(nullptr, 16);
                // ECU Reset has five session rows on the V4 stack.
                const int rows = sid == 0x11 || sid == 0x31 ? 3 : 1;
                sessionRows += sid == 0x11 && v4 ? 5 : rows;
                if (!parts.value(3).isEmpty())
                    securityRows += rows;
            }
            text += QStringLiteral("uds line %1 ids %2 %3 %4 sessions %5 security %6\n")
                        .arg(it.key())
                        .arg(id("uds_physical_request_id"))
                        .arg(id("uds_physical_response_id"))
                        .arg(id("uds_functional_request_id"))
                        .arg(sessionRows)
                        .arg(securityRows);
        }
    }
    return text;
}

// Either the server or the client setting is enough, and only the exact text "1" counts.
// expectedStackDump adds the UDS part on this result.
bool usesUds(const Project& project)
{
    return project.general.value(QStringLiteral("udsserver_supported")) == QLatin1String("1")
        || project.general.value(QStringLiteral("udsclient_supported")) == QLatin1String("1");
}

} // namespace PgnFixture
