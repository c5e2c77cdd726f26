#pragma once

// Keys of the project settings that more than the options reader uses: the
// reader (ProjectOptions::read), the accessors that read or write one
// setting on its own and the database's own repairs take their spelling
// from here. Settings only the reader uses are spelled in projectoptions.cpp;
// keys a repair renames keep their old spelling where the repair is.
namespace SettingKeys {

// GeneralSettings
inline constexpr char lineType[] = "line%1type";  // %1: the line
inline constexpr char useCoreHeaders[] = "use_core_headers";
inline constexpr char newInitStructure[] = "new_init_structure";
inline constexpr char canFdSupported[] = "canfd_supported";
inline constexpr char nodeId[] = "co_node_id";
inline constexpr char networkId[] = "co_network_id";
inline constexpr char specialVirtualObjects[] = "special_virtual_objects";
inline constexpr char askGenerateSrdo[] = "ask_gen_srdo";
inline constexpr char driverGroupFilter[] = "drv_group_filter";
inline constexpr char hardwareDefines[] = "hw_defines";
inline constexpr char udsServerVersion[] = "udsserver_version";
inline constexpr char nmtMaster[] = "nmtmaster";
inline constexpr char usdoServerEnabled[] = "usdo_server_enabled";
inline constexpr char usdoClientEnabled[] = "usdo_client_enabled";
inline constexpr char usdoServerCount[] = "usdo_server_cnt";
inline constexpr char usdoClientCount[] = "usdo_client_cnt";

// J1939Settings
inline constexpr char cia510ServerSupport[] = "cia510serversupport";

// MiscSettings
inline constexpr char stackPath[] = "costackpath";
inline constexpr char createToolVersion[] = "CreateToolVersion";
inline constexpr char saveToolVersion[] = "SaveToolVersion";
inline constexpr char previousToolVersion[] = "PreviousToolVersion";

// EnergyBusSettings
inline constexpr char modificationWithoutApply[] = "modificationWithoutApply";

} // namespace SettingKeys
