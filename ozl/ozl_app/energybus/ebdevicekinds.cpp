/*
 * Keeps the fixed tables of EnergyBus device kinds and network limits, with the helpers that read
 * them. A kind is identified by its untranslated name, which find() and icon() look up, while
 * limitMessage() translates it for display. The entry functions join and split texts made of a
 * number, a blank and a kind.
 */
#include "energybus/ebdevicekinds.h"

#include <QCoreApplication>

namespace EBDeviceKinds {

// The list is built on the first call and then lives until the program ends, so references to it
// and the pointers returned by find() stay valid. The number in each row is the limit that
// limitMessage() reads.
const QList<EBDeviceKind>& offered()
{
    static const QList<EBDeviceKind> kinds = {
        {QT_TRANSLATE_NOOP("EBDeviceSelectionDialog", "Battery"), "bat", ":/icon/icon/battery32.png", 2,
         "bat_%1_req_lim_support"},
        {QT_TRANSLATE_NOOP("EBDeviceSelectionDialog", "Display"), "hmi", ":/icon/icon/display32.png", 2, nullptr},
        {QT_TRANSLATE_NOOP("EBDeviceSelectionDialog", "Voltage Converter"), "vc", ":/icon/icon/charger32.png", 1,
         nullptr},
        {QT_TRANSLATE_NOOP("EBDeviceSelectionDialog", "Motor Controller Unit"), "mcu", ":/icon/icon/motor32.png", 2,
         "mcu_%1_lim_support"},
        {QT_TRANSLATE_NOOP("EBDeviceSelectionDialog", "EnergyBus Controller"), "ebc", ":/icon/icon/ebc32.png", 1,
         nullptr},
        {QT_TRANSLATE_NOOP("EBDeviceSelectionDialog", "Load Monitoring Device"), "lmd", ":/icon/icon/lmd_32.png", 2,
         nullptr},
        {QT_TRANSLATE_NOOP("EBDeviceSelectionDialog", "Security Device/Extension"), "sec", ":/icon/icon/lock_32.png",
         1, "sec_%1_kind"},
        {QT_TRANSLATE_NOOP("EBDeviceSelectionDialog", "Manufacturer specific device (passive)"), "manup", nullptr, 1,
         nullptr},
        {QT_TRANSLATE_NOOP("EBDeviceSelectionDialog", "Manufacturer specific device (active)"), "manua", nullptr, 1,
         nullptr},
    };
    return kinds;
}

// Expects the exact untranslated name, including upper and lower case, and returns null for
// others. A translated name finds nothing.
const EBDeviceKind* find(const QString& name)
{
    for (const EBDeviceKind& kind : offered()) {
        if (name == QLatin1String(kind.name))
            return &kind;
    }
    return nullptr;
}

QIcon icon(const QString& name)
{
    // This name is not in the offered list, so it is handled before the lookup; it shares its
    // picture with the voltage converter.
    if (name == QLatin1String("Charger"))
        return QIcon(QStringLiteral(":/icon/icon/charger32.png"));
    const EBDeviceKind* kind = find(name);
    // An unknown name and a kind without a picture, such as the manufacturer specific ones, both
    // give an empty icon.
    return kind && kind->icon ? QIcon(QString::fromLatin1(kind->icon)) : QIcon();
}

// The last text has the number 2 written into it, so a kind with a limit above 2 would need a text
// of its own.
QString limitMessage(const EBDeviceKind& kind)
{
    const QString name = QCoreApplication::translate("EBDeviceSelectionDialog", kind.name);
    // Has to stand before the general test for 1, which would otherwise catch the keys "manup" and
    // "manua" too and give them the other wording.
    if (kind.limit == 1 && QLatin1String(kind.key).startsWith(QLatin1String("manu")))
        return QCoreApplication::translate("EBQuorrel",
                                           "Only up to 1 instances of %1 are supported. A 2nd one cannot be added.")
            .arg(name);
    if (kind.limit == 1)
        return QCoreApplication::translate("EBQuorrel", "Only one instance of %1 is supported. A 2nd one cannot be added.")
            .arg(name);
    return QCoreApplication::translate("EBQuorrel",
                                       "Only up to 2 instances of %1 are supported. A 3rd one cannot be added.")
        .arg(name);
}

// Each row holds a variable name, a label still to be translated and a number. Like the device
// kinds, the list is built once and returned by reference.
const QList<EBNetworkLimit>& networkLimits()
{
    // A network holds at most 126 devices beside the controller's node.
    static const QList<EBNetworkLimit> limits = {
        {"ebc_max_dev_number", QT_TRANSLATE_NOOP("EBQuorrel", "Max. number of devices in network"), 126},
        {"ebc_max_bat_number", QT_TRANSLATE_NOOP("EBQuorrel", "Max. number of batteries in network"), 255},
        {"ebc_max_mcu_number", QT_TRANSLATE_NOOP("EBQuorrel", "Max. number of motor controllers in network"), 255},
        {"ebc_max_hmi_number", QT_TRANSLATE_NOOP("EBQuorrel", "Max. number of displays in network"), 255},
        {"ebc_max_lmd_number", QT_TRANSLATE_NOOP("EBQuorrel", "Max. number of load monitoring devices in network"),
         255},
        {"ebc_max_sec_number", QT_TRANSLATE_NOOP("EBQuorrel", "Max. number of security devices in network"), 255},
        {"ebc_max_vc_number", QT_TRANSLATE_NOOP("EBQuorrel", "Max. number of voltage converters in network"), 255},
        {"ebc_max_manup_number",
         QT_TRANSLATE_NOOP("EBQuorrel", "Max. number of manufacturer specific devices (passive) in network"), 255},
        {"ebc_max_manua_number",
         QT_TRANSLATE_NOOP("EBQuorrel", "Max. number of manufacturer specific devices (active) in network"), 255},
    };
    return limits;
}

// "2 Battery" gives 2. Without a blank, left(-1) returns the whole text, so "12" would parse; the
// test on blank turns it into 0, the value for unusable entries.
int entryNumber(const QString& entry)
{
    const int blank = entry.indexOf(QLatin1Char(' '));
    bool ok = false;
    const int number = entry.left(blank).toInt(&ok, 10);
    return blank > 0 && ok ? number : 0;
}

// Splits at the first blank only, so "1 Motor Controller Unit" keeps its full kind, "Motor
// Controller Unit".
QString entryKind(const QString& entry)
{
    const int blank = entry.indexOf(QLatin1Char(' '));
    return blank < 0 ? QString() : entry.mid(blank + 1);
}

// Counterpart of the two functions above: 2 and "Display" give "2 Display". Both values go into
// one arg() call, so a "%1" inside the kind would not be replaced.
QString entry(int number, const QString& kind)
{
    return QStringLiteral("%1 %2").arg(QString::number(number), kind);
}

} // namespace EBDeviceKinds
