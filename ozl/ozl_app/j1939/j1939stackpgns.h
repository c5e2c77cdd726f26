#pragma once

#include <QList>
#include <QString>

class ObjectDataBase;

// The parameter groups that the J1939 stack and its extensions handle on
// their own, as the J1939 pages list them, and the diagnostic messages
// DM1 to DM57 of the diagnostic extension.
namespace J1939StackPgns {

constexpr int kDmCount = 57;

// The nine groups the stack always serves, whatever the settings:
// 0xEA00, 0xEE00, 0xEC00, 0xEB00, 0xE800, 0x0E00, 0xFED8, 0x2500, 0x4300.
const QList<quint32>& fixedPgns();

struct Item
{
    quint32 pgn = 0;
    QString name;
    bool safety = false;  // drawn like a safety group
};

// The entries of the stack branch whose settings hold, in their order:
// address claiming and acknowledgement always, the others by the J1939
// settings of the project (CAN FD by the general setting).
QList<Item> stackItems(ObjectDataBase* db);

// The supported diagnostic messages: DMn whose device item
// ("diagsupport_dm%1") is set while device support ("diagsupport") is on,
// or whose tool item ("diagsupport_dmtool%1") is set while tool support
// ("diagtoolsupport") is on. DMs without a group number are left out.
QList<Item> diagnosticItems(ObjectDataBase* db);
// Whether the diagnostic branch is shown ("diagsupport" or
// "diagtoolsupport" not 0).
bool diagnosticsOn(ObjectDataBase* db);

// The group of DMn (1 to 57); 0 for DM9 and DM35 and up, which have none.
quint32 dmPgn(int dm);
// The name of DMn as the settings tables show it; empty outside 1 to 57.
QString dmName(int dm);

// "PGN %1 (0x%2) - %3": decimal, lower-case hexadecimal without leading
// zeros (padded to `hexDigits`), name.
QString itemText(quint32 pgn, const QString& name, int hexDigits = 0);

} // namespace J1939StackPgns
