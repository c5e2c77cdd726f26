#pragma once

#include "projectsettings/settingstable.h"

// The rows of the tables of the CANopen stack settings page.
namespace CANopenStackRows {

const QList<SettingsTable::Row>& canopenLine();
const QList<SettingsTable::Row>& canopen();
const QList<SettingsTable::Row>& optional();

// A row of tblIndications: the count of dynamic indication functions and
// the static function name of one stack event; nullptr: the cell holds
// no setting and is disabled.
struct Indication
{
    const char* label;
    const char* countItem;
    const char* functionItem;
    const char* countTooltip = nullptr;
    const char* functionTooltip = nullptr;
    const char* labelTooltip = nullptr;
};
const QList<Indication>& indications();
const QList<Indication>& usdoIndications();

// Rows the page treats on its own.
enum OptionalRow {
    LssRow = 0,
    SleepModeRow = 2,
    BlockTransferRow = 4,
    BlockSizeRow = 5,
    BlockMinDataRow = 6,
    BlockCrcRow = 7,
    ClientQueueRow = 8,
    ClientQueueSizeRow = 9,
    QueueInternalAccessRow = 10,
    LimitCheckRow = 11,
    IsoTpCountRow = 26
};
// The LED rows share the count item of the first.
enum IndicationRow { LedRedRow = 26, LedGreenRow = 27 };

} // namespace CANopenStackRows
