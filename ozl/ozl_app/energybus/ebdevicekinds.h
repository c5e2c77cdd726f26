#pragma once

#include <QIcon>
#include <QList>
#include <QString>

// One kind of EnergyBus virtual device: the name the device list shows, the
// short key of counts, limits and template classes, its tree icon, how many
// a device list may hold, and the item its number-bound attribute is stored
// under ("%1" the device number; null when the kind has none).
struct EBDeviceKind
{
    const char* name;
    const char* key;
    const char* icon;
    int limit;
    const char* numberedItem;
};

namespace EBDeviceKinds {

// The nine kinds of the device selection, in its order.
const QList<EBDeviceKind>& offered();
// The kind of a name (compared exactly); null for any other text.
const EBDeviceKind* find(const QString& name);
// The tree icon of a kind name; also "Charger"; empty for other texts.
QIcon icon(const QString& name);
// The warning shown when a list already holds `kind`'s limit of devices.
QString limitMessage(const EBDeviceKind& kind);

// A device entry "<number> <kind name>": the number in front of the first
// blank (0 when there is none), and the text behind it.
int entryNumber(const QString& entry);
QString entryKind(const QString& entry);
QString entry(int number, const QString& kind);

// The most devices a list may hold.
constexpr int kMaxDevices = 16;

} // namespace EBDeviceKinds
