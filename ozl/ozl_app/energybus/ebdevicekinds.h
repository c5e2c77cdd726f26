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

// A count of the controller's network ("Max. number of ... in network"):
// its item, the label of its row and the largest value it takes.
struct EBNetworkLimit
{
    const char* item;
    const char* label;
    int maximum;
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

// The nine counts, in the rows of the controller's attribute table.
const QList<EBNetworkLimit>& networkLimits();

// A device entry "<number> <kind name>": the number in front of the first
// blank (0 when there is none), and the text behind it.
int entryNumber(const QString& entry);
QString entryKind(const QString& entry);
QString entry(int number, const QString& kind);

// The most devices a list may hold.
constexpr int kMaxDevices = 16;

} // namespace EBDeviceKinds
