#pragma once

// Keys of the project settings that more than the options reader uses: the
// reader (ProjectOptions::read) and the accessors that read or write one
// setting on its own take their spelling from here. Settings only the
// reader uses are spelled in projectoptions.cpp.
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
