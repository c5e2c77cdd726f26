// EnergyBus section of "gen_define.h": the virtual devices of the device and
// how many of each kind it implements, their sub-index offsets, and the
// network limits of an EnergyBus controller.

#include "defineheadergenerator.h"

#include "codewriter.h"
#include "helper.h"

#include <QHash>

namespace {

struct Kind
{
    // Compared as a whole with the result of kindText(), so a device whose text differs by a
    // single character is not counted.
    const char* text;           // as the device configurator stores it
    // Links the tables of this section: the local and network tables repeat these keys, and the
    // item names are built from them.
    const char* key;            // counter and middle part of the item names
};

const Kind kKinds[] = {
    { "EnergyBus Controller", "ebc" },
    { "Battery", "bat" },
    { "Display", "hmi" },
    { "Voltage Converter", "vc" },
    { "Motor Controller Unit", "mcu" },
    { "Load Monitoring Device", "lmd" },
    { "Manufacturer specific device (passive)", "manup" },
    { "Manufacturer specific device (active)", "manua" },
    { "Security Device/Extension", "sec" },
};

// Devices of the device itself: count define, offset define.
struct LocalKind
{
    const char* key;
    const char* count;
    // Null for a kind that has no offset define.
    const char* offset;
};
// The defines come out in the order of this table, not in that of the stored devices.
const LocalKind kLocalKinds[] = {
    { "ebc", "EB_EBC_CNT", nullptr },
    { "lmd", "EB_LMD_CNT", "EB_LOCAL_LMD_SUBIDX_OFFS" },
    { "sec", "EB_SECURITY_CNT", "EB_LOCAL_SECURITY_SUBIDX_OFFS" },
    { "bat", "EB_BATTERY_CNT", "EB_LOCAL_BATTERY_SUBIDX_OFFS" },
    { "hmi", "EB_HMI_CNT", "EB_LOCAL_HMI_SUBIDX_OFFS" },
    { "manup", "EB_MANU_P_CNT", "EB_LOCAL_MANU_P_SUBIDX_OFFS" },
    { "manua", "EB_MANU_A_CNT", "EB_LOCAL_MANU_A_SUBIDX_OFFS" },
    { "mcu", "EB_MCU_CNT", "EB_LOCAL_MCU_SUBIDX_OFFS" },
    { "vc", "EB_VOLT_CONV_CNT", "EB_LOCAL_VOLT_CONV_SUBIDX_OFFS" },
};

// Limits of the controller's network, by kind.
struct NetworkKind
{
    // Inserted into "ebc_max_%1_number" for both tables, and into "ext_start_pos_%1" for the
    // offsets.
    const char* key;
    const char* define;
};
const NetworkKind kNetworkLimits[] = {
    { "bat", "EB_NETWORK_BATTERY_CNT" },
    { "mcu", "EB_NETWORK_MCU_CNT" },
    { "hmi", "EB_NETWORK_HMI_CNT" },
    { "manup", "EB_NETWORK_MANU_P_CNT" },
    { "manua", "EB_NETWORK_MANU_A_CNT" },
    { "sec", "EB_NETWORK_SECURITY_CNT" },
    { "vc", "EB_NETWORK_VOLT_CONV_CNT" },
    { "lmd", "EB_NETWORK_LOAD_MONITORING_CNT" },
};
const NetworkKind kNetworkOffsets[] = {
    { "bat", "EB_NETWORK_BATTERY_SUBIDX_OFFS" },
    { "sec", "EB_NETWORK_SECURITY_SUBIDX_OFFS" },
    { "vc", "EB_NETWORK_VOLT_CONV_SUBIDX_OFFS" },
    { "hmi", "EB_NETWORK_HMI_SUBIDX_OFFS" },
    { "manup", "EB_NETWORK_MANU_P_SUBIDX_OFFS" },
    { "manua", "EB_NETWORK_MANU_A_SUBIDX_OFFS" },
    { "lmd", "EB_NETWORK_LMD_SUBIDX_OFFS" },
    { "mcu", "EB_NETWORK_MCU_SUBIDX_OFFS" },
};

// The kind text of a stored device: what follows its position ("3 Battery").
QString kindText(const QString& device)
{
    // Only the first blank separates, so "3 Voltage Converter" keeps its two-word kind. A text
    // without a blank gives an empty string, which matches no kind.
    const int blank = device.indexOf(QLatin1Char(' '));
    return blank < 0 ? QString() : device.mid(blank + 1);
}

} // namespace

// Works on a hash of text items, where a missing key reads as empty text. The hash has no fixed
// order; that does not matter, because its loops only search and count, and the tables set the
// order of the output.
bool DefineHeaderGenerator::generateEnergyBusDefines()
{
    CodeWriter& w = *mWriter;
    const QHash<QString, QString>& items = options().energyBusItems;
    auto text = [&items](const QString& key) { return items.value(key); };
    auto number = [&text](const QString& key) { return decimal(text(key)); };

    w.line(QStringLiteral("/* EnergyBus Defines */"));

    // A security function of kind 0 extends the controller: no device of
    // its own.
    bool securityExtension = false;
    for (auto it = items.cbegin(); it != items.cend() && !securityExtension; ++it) {
        if (it.key().startsWith(QLatin1String("sec_")) && it.key().endsWith(QLatin1String("_kind")))
            securityExtension = decimal(it.value()) == 0;
    }
    // An extension is included in the stored number and is taken off again: 4 devices become 3u.
    // The clamp comes before the narrowing to a byte, which would turn -1 into 255.
    const qint64 devices = number(QStringLiteral("device_cnt")) - (securityExtension ? 1 : 0);
    w.define(QStringLiteral("EB_VIRTUAL_DEV_CNT"), QStringLiteral("%1u").arg(quint8(qMax<qint64>(0, devices))));

    QHash<QString, quint8> counts;
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        // "device_cnt" passes this test too, but a plain number has no blank and therefore no
        // kind, so it is not counted as a device.
        if (!it.key().startsWith(QLatin1String("device_")))
            continue;
        const QString kind = kindText(it.value());
        for (const Kind& entry : kKinds) {
            if (kind != QLatin1String(entry.text))
                continue;
            const QString key = QLatin1String(entry.key);
            // With a security extension no security device is counted, which also keeps the
            // EB_SECURITY_CNT define out.
            if (key != QLatin1String("sec") || !securityExtension)
                counts[key] = quint8(counts.value(key) + 1);
        }
    }

    for (const LocalKind& kind : kLocalKinds) {
        const quint8 n = counts.value(QLatin1String(kind.key));
        if (n == 0)
            continue;
        w.define(QLatin1String(kind.count), QStringLiteral("%1u").arg(n));
        if (!kind.offset)
            continue;
        const QString offset = text(QStringLiteral("int_offset_%1").arg(QLatin1String(kind.key)));
        // A kind without a stored offset still gets its count define.
        if (!offset.isEmpty())
            w.define(QLatin1String(kind.offset), Helper::addLowerCaseUtoNumberLists(offset));
    }

    // Remembers whether the limits below already wrote EB_NETWORK_SECURITY_CNT, which the fallback
    // after them would otherwise define again.
    bool networkSecurity = false;
    const quint8 networkDevices = quint8(cStyle(text(QStringLiteral("ebc_max_dev_number"))));
    // The network limits and the PC tool count are written only if the total is not 0. Within
    // them, a kind whose limit is below 1 is left out.
    if (networkDevices != 0) {
        w.define(QStringLiteral("EB_NETWORK_VIRTUAL_DEV_CNT"), QStringLiteral("%1u").arg(networkDevices));
        for (const NetworkKind& kind : kNetworkLimits) {
            const QString key = QStringLiteral("ebc_max_%1_number").arg(QLatin1String(kind.key));
            if (number(key) < 1)
                continue;
            w.define(QLatin1String(kind.define), Helper::addLowerCaseUtoNumberLists(text(key)));
            if (QLatin1String(kind.key) == QLatin1String("sec"))
                networkSecurity = true;
        }
        if (number(QStringLiteral("ebc_tool_supported")) > 0)
            w.define(QStringLiteral("EB_NETWORK_PC_TOOL_CNT"), QStringLiteral("1u"));
    }
    // The device's own security function needs room in the network even where no limit was set for
    // it, so a count of one is written. This does not depend on the network total above.
    if ((securityExtension || counts.value(QStringLiteral("sec")) > 0) && !networkSecurity)
        w.define(QStringLiteral("EB_NETWORK_SECURITY_CNT"), QStringLiteral("1u"));

    // Offsets need a controller in the device itself and a limit of at least 1 for the kind. With
    // ebc_max_bat_number 2 and ext_start_pos_bat 5, EB_NETWORK_BATTERY_SUBIDX_OFFS is 5u.
    if (counts.value(QStringLiteral("ebc")) > 0) {
        for (const NetworkKind& kind : kNetworkOffsets) {
            const QString key = QLatin1String(kind.key);
            if (number(QStringLiteral("ebc_max_%1_number").arg(key)) < 1)
                continue;
            const quint8 start = quint8(number(QStringLiteral("ext_start_pos_%1").arg(key)));
            w.define(QLatin1String(kind.define), QStringLiteral("%1u").arg(start));
        }
    }
    w.line();
    return true;
}
