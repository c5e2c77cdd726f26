#pragma once

#include "projectsettings/settingstable.h"

// The rows of the tables of the Common Settings page.
namespace GeneralSettingsRows {

const QList<SettingsTable::Row>& commonLine();
const QList<SettingsTable::Row>& common();
const QList<SettingsTable::Row>& generation();
const QList<SettingsTable::Row>& hardware();
const QList<SettingsTable::Row>& isoTpLine();
const QList<SettingsTable::Row>& isoTp();
const QList<SettingsTable::Row>& udsLine();
const QList<SettingsTable::Row>& uds();
const QList<SettingsTable::Row>& udsClientLine();
const QList<SettingsTable::Row>& udsClient();

// Rows of tblGeneration and tblUDSline the page treats on its own.
enum GenerationRow { InitDefaultValueRow = 1, GenerateCppRow = 7, CoreHeadersRow = 8 };
enum UdsLineRow { ServerActiveRow = 0, AddressFormatRow = 4 };
enum UdsRow { ServerVersionRow = 4 };

} // namespace GeneralSettingsRows
