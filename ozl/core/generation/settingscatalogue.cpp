/*
 * Describes the project settings and interprets their stored texts. Two static tables hold each
 * setting's key, table, type and default and, for some, the limits of its value; rows() joins them
 * once, and find() looks up the row for an item's name. isOn() and numberOf() read a text the way
 * the row's type demands, and fit() judges whether a text may be stored, with limitText() giving
 * the wording for what is allowed. The row list and the index are built on first use and hold
 * pointers into static data, so neither may change while the program runs.
 */
#include "settingscatalogue.h"

#include "ctext.h"
#include "perlinesettings.h"

#include <QHash>

#include <algorithm>
#include <limits>

namespace SettingsCatalogue {

namespace {

constexpr Table G = Table::General;
constexpr Table J = Table::J1939;
constexpr Table D = Table::Description;
constexpr Table E = Table::EnergyBus;
constexpr Table M = Table::Misc;

// A row as the table below writes it. Whether a General or J1939 setting
// holds one element per line the database's list says (perlinesettings.h);
// `ownItem` marks a setting with one item per line.
struct CatalogueEntry
{
    // The spelling links this row to its limits: limitOf() compares the whole key, wildcards
    // included. A key with "%1" or "*" describes a family of items, any other key exactly one
    // item.
    const char* key;
    Table table;
    Type type;
    // Read in place of a blank stored text, by the same type as a stored one. A blank
    // "receivebuffersize" thus reads as 10 and a blank "transmitbuffersize" as 5.
    const char* defaultText;
    // Takes precedence over the per-line list in catalogueRow(). Rows that leave it out get false.
    bool ownItem = false;
};

// Lets a table row say Own instead of a bare true. In the table below the order of plain keys does
// not matter to find(), but that of families does: the first match wins, so a broad family such as
// "*" has to stand after the narrower ones of its table.
constexpr bool Own = true;

// clang-format off
const CatalogueEntry kEntries[] = {
    // ---- GeneralSettings: stack and generated files ------------------------
    {"line%1type",                      G, Type::Number, "0", Own},
    {"use_core_headers",                G, Type::Text, ""},
    {"new_init_structure",              G, Type::Flag, "0"},
    {"init_static_variables",           G, Type::Flag, "0"},
    {"uds_bl_setting",                  G, Type::One, "0"},
    {"compact_array_description",       G, Type::Flag, "0"},
    {"static_srdo_data",                G, Type::Flag, "0"},
    {"uds_static_indication",           G, Type::Flag, "0"},
    {"gen_csharp_props",                G, Type::Flag, "0"},
    {"generate_cpp_output",             G, Type::Flag, "0"},
    {"generate_string_defaults",        G, Type::Decimal, "0"},
    {"generate_generation_counter",     G, Type::Flag, "0"},
    {"static_memory_specifier",         G, Type::Text, ""},
    {"applicationheader",               G, Type::Text, ""},
    // The user's own block of gen_define.h: free C text by design, written
    // as typed (as are "hw_defines" and the targets' "defines").
    {"user_defines",                    G, Type::Text, ""},
    {"special_virtual_objects",         G, Type::Decimal, "0"},
    {"ask_gen_srdo",                    G, Type::Decimal, "0"},

    // ---- CAN, ISO-TP and UDS -----------------------------------------------
    {"canfd_supported",                 G, Type::Decimal, "0"},
    {"receivebuffersize",               G, Type::Count, "10"},
    {"transmitbuffersize",              G, Type::Count, "5"},
    {"user_tx_cob",                     G, Type::Signed,  "0"},
    {"user_rx_cob",                     G, Type::Signed,  "0"},
    {"sorted_coblist",                  G, Type::Switch, "0"},
    {"only_one_hb_buffer",              G, Type::Switch, "0"},
    {"event_can",                       G, Type::Signed,  "0"},
    {"canindication_cnt",               G, Type::Decimal, "0"},
    {"additional_cob_count",            G, Type::Signed,  "0"},
    {"rxindication_cnt",                G, Type::Count, ""},
    {"txindication_cnt",                G, Type::Count, ""},
    {"changedindication_cnt",           G, Type::Count, ""},
    {"drv_group_filter",                G, Type::Flag, "0"},
    {"isotp_supported",                 G, Type::Flag, "0"},
    {"isotp_client_con",                G, Type::Count, ""},
    {"isotp_server_con",                G, Type::Count, ""},
    {"isotp_connection_cnt",            G, Type::Number, "0"},
    {"isotp_dyn_server_ind",            G, Type::Decimal, "0"},
    {"isotp_dyn_client_ind",            G, Type::Decimal, "0"},
    {"isotp_dyn_split_ind",             G, Type::Decimal, ""},
    {"isotp_dyn_client_txack_ind",      G, Type::Decimal, ""},
    {"udsserver_supported",             G, Type::Decimal, "0"},
    {"udsclient_supported",             G, Type::Decimal, "0"},
    {"udsserver_version",               G, Type::Number, "0"},
    {"uds_client_cnt",                  G, Type::Number, "0"},
    {"uds_server_active",               G, Type::Flag, "0"},
    {"uds_seedkey_length",              G, Type::Signed,  "0"},
    {"uds_session_timeout",             G, Type::Signed,  "0"},
    {"uds_only_appl_session_check",     G, Type::Flag, "0"},
    {"uds_only_appl_security_check",    G, Type::Flag, "0"},
    {"uds_client_partial_download",     G, Type::Flag, "0"},
    {"uds_physical_request_id",         G, Type::Number, "0"},
    {"uds_physical_response_id",        G, Type::Number, "0"},
    {"uds_functional_request_id",       G, Type::Number, "0"},
    {"uds_physical_request_ext_addr",   G, Type::Number, "0"},
    {"uds_physical_response_ext_addr",  G, Type::Number, "0"},
    {"uds_functional_request_ext_addr", G, Type::Number, "0"},
    {"uds_ext_addressing",              G, Type::Number, "0"},
    {"uds_rdbip_canid",                 G, Type::Number, "0x3FFFFFFF"},
    {"uds_fct_*",                       G, Type::Name, ""},

    // ---- hardware targets --------------------------------------------------
    {"targetsettings_cnt",              G, Type::Number, "0"},
    {"targetsettings_active",           G, Type::Signed, "0"},
    {"all_targets",                     G, Type::Switch, "0"},
    {"target_id",                       G, Type::Text, ""},
    {"targetsettings_0_name",           G, Type::Text, ""},
    {"co_timer_interval",               G, Type::Literal, ""},
    {"endian",                          G, Type::Flag, "0"},
    {"drv_filter",                      G, Type::Flag, "0"},
    {"hw_defines",                      G, Type::Text, ""},
    {"co_srdo_interval",                G, Type::Literal, ""},
    {"targetsettings_%1_name",          G, Type::Text, ""},
    {"targetsettings_%1_defines",       G, Type::Text, ""},
    {"targetsettings_%1_timer",         G, Type::Number, "0"},
    {"targetsettings_%1_endianess",     G, Type::ByteFlag, "0"},
    {"targetsettings_%1_fullcan",       G, Type::ByteFlag, "0"},
    {"targetsettings_%1_groupfilter",   G, Type::ByteFlag, "0"},
    {"targetsettings_%1_targetid",      G, Type::Text, ""},

    // ---- CANopen -----------------------------------------------------------
    {"nmtmaster",                       G, Type::Decimal, "0"},
    {"co_node_id",                      G, Type::Literal, ""},
    {"co_node_id_fct",                  G, Type::Text, ""},
    {"co_network_id",                   G, Type::Literal, ""},
    {"co_ml_ms",                        G, Type::Decimal, "0"},
    {"overwrite_predef",                G, Type::Byte, "0"},
    {"lss_supported",                   G, Type::Switch, "0"},
    {"lss_inquiry_supported",           G, Type::Switch, "0"},
    {"idnego_supported",                G, Type::Switch, "0"},
    {"flyma_supported",                 G, Type::Flag, "0"},
    {"max_slave_assignment",            G, Type::Decimal, "0"},
    {"sleep_mode_selection",            G, Type::Decimal, "0"},
    {"sleep_wait_time",                 G, Type::Signed,  "0"},
    {"dynod",                           G, Type::Switch, "0"},
    {"csdo_write_special",              G, Type::Switch, "0"},
    {"emcy_routing",                    G, Type::Switch, "0"},
    {"sdo_routing",                     G, Type::Switch, "0"},
    {"usdo_server_enabled",             G, Type::One, "0"},
    {"usdo_client_enabled",             G, Type::One, "0"},
    {"usdo_server_cnt",                 G, Type::Number, "0"},
    {"usdo_client_cnt",                 G, Type::Number, "0"},
    {"usdo_server_domain_write_ind_size", G, Type::Number, "0"},
    {"usdo_split_indication_supported", G, Type::Flag, "0"},
    {"ignore_srdo_data_validation",     G, Type::Flag, "0"},
    {"bitwise_mapping",                 G, Type::Decimal, "0"},
    {"bootup_manager",                  G, Type::Switch, "0"},
    {"config_manager",                  G, Type::Switch, "0"},
    {"1010autostore_by_application",    G, Type::Decimal, "0"},
    {"sdo_blocktransfer_supported",     G, Type::Flag, "0"},
    {"sdo_blocktransfer_block_size",    G, Type::Number, "0"},
    {"sdo_blocktransfer_min_data",      G, Type::Signed,  "0"},
    {"sdo_blocktransfer_crc_supported", G, Type::Flag, "0"},
    {"sdo_client_queue_supported",      G, Type::Flag, "0"},
    {"sdo_client_queue_size",           G, Type::Signed,  "0"},
    {"sdo_client_queue_internal_access_supported", G, Type::Flag, "0"},
    {"limit_check",                     G, Type::Signed, "0"},
    {"sdo_split",                       G, Type::Switch, "0"},
    {"enable_dynamic",                  G, Type::Decimal, ""},
    {"event_ssdo_domain_counter",       G, Type::Number, "0"},
    {"event_ssdo_domain_write",         G, Type::Number, "0"},
    {"event_ssdo_domain_read",          G, Type::Number, "0"},
    {"isotp_server_event",              G, Type::Number, "0"},
    {"isotp_client_event",              G, Type::Number, "0"},
    // Application functions and the counts of call-back functions.
    {"fct_*",                           G, Type::Name, ""},
    {"usdo_*_function",                 G, Type::Name, ""},
    {"event_*",                         G, Type::Signed,  "0"},
    {"usdo_*_cnt",                      G, Type::Signed,  "0"},
    {"object_changed_event",            G, Type::Decimal, "0"},

    // ---- J1939Settings -----------------------------------------------------
    {"safetysupport",                   J, Type::Decimal, "0"},
    {"dynsupport",                      J, Type::Decimal, "0"},
    {"cia510serversupport",             J, Type::Flag, "0"},
    {"cia510clientsupport",             J, Type::Flag, "0"},
    {"j1939adapter",                    J, Type::Flag, "0"},
    {"identitynumber",                  J, Type::Text, ""},
    {"manufacturercode",                J, Type::Text, ""},
    {"ecuinstance",                     J, Type::Text, ""},
    {"functioninstance",                J, Type::Text, ""},
    {"function",                        J, Type::Text, ""},
    {"vehiclesystem",                   J, Type::Text, ""},
    {"vehicleinstance",                 J, Type::Text, ""},
    {"industrygroup",                   J, Type::Text, ""},
    {"startaddress",                    J, Type::Literal, ""},
    {"addresscapable",                  J, Type::DecimalOn, "0"},
    {"bamsupport",                      J, Type::Switch, "0"},
    {"bamcycletime",                    J, Type::Number, "0"},
    {"cmdtsupport",                     J, Type::Switch, "0"},
    {"cmdtpackets",                     J, Type::Count, ""},
    {"nmea2000support",                 J, Type::Switch, "0"},
    {"requestsupport",                  J, Type::Switch, "0"},
    {"diagsupport",                     J, Type::Switch, "0"},
    {"diagtoolsupport",                 J, Type::Switch, "0"},
    {"diagsupport_dm%1",                J, Type::Decimal, "0"},
    {"diagsupport_dmtool%1",            J, Type::Decimal, "0"},
    {"dm_receivesize",                  J, Type::Literal, ""},
    {"dm_transmitsize",                 J, Type::Literal, ""},
    {"dmtool_receivesize",              J, Type::Literal, ""},
    {"dmtool_transmitsize",             J, Type::Literal, ""},
    {"j1939fd_11bitmultipg",            J, Type::Flag, "0"},
    {"j1939fd_multipgbuffer",           J, Type::Count, ""},
    {"sdm_timer_interval",              J, Type::Literal, ""},
    {"sdm_rec_addr_cnt",                J, Type::Number, "0"},
    {"sdm_loop_counter",                J, Type::Literal, ""},
    {"canindication_cnt",               J, Type::Count, ""},
    {"recalladdrclaims",                J, Type::Switch, "0"},
    {"spnchanged",                      J, Type::Switch, "0"},
    {"propsupport",                     J, Type::Switch, "0"},
    {"bitwisemapping",                  J, Type::Switch, "0"},
    {"*indication_cnt",                 J, Type::Count, ""},

    // ---- DescriptionSettings (one item per line) ---------------------------
    {"SelfStarting",                    D, Type::Flag, "0", Own},
    {"Granularity",                     D, Type::Number, "0", Own},

    // ---- EnergyBusSettings -------------------------------------------------
    {"modificationWithoutApply",        E, Type::One, "0"},
    {"ebc_max_dev_number",              E, Type::Number, ""},
    {"ebc_max_*_number",                E, Type::Decimal, ""},
    {"int_offset_*",                    E, Type::Count, ""},
    {"*",                               E, Type::Text, ""},

    // ---- MiscSettings ------------------------------------------------------
    {"generateML",                      M, Type::True, ""},
    {"disableDocu",                     M, Type::True, ""},
    {"costackpath",                     M, Type::Text, ""},
    {"PreviousToolVersion",             M, Type::Text, ""},
    {"CreateToolVersion",               M, Type::Text, ""},
    {"SaveToolVersion",                 M, Type::Text, ""},
    {"postGenEnabled",                  M, Type::Boolean, ""},
    {"postgencmd",                      M, Type::Text, ""},
    {"postgencmdargs",                  M, Type::Text, ""},
    {"postGenWait",                     M, Type::Boolean, ""},
};
// clang-format on

constexpr quint64 U8 = 0xFF;
constexpr quint64 U16 = 0xFFFF;
constexpr quint64 U32 = 0xFFFFFFFF;

// The limits of the settings whose values reach the generated C, by the
// key of their row: the stack's type of the value, or the protocol's
// field. Those written into the C as stored (Literal, Count) hold a number
// or, where a name is allowed, a symbol; those read as numbers hold what
// the generated number can stand for.
struct LimitEntry
{
    // Must repeat the key of a catalogue row, not name an item of a family. The limit of
    // "usdo_*_cnt" does not reach "usdo_server_cnt", which has a row of its own and therefore
    // needs its own limit.
    const char* key;
    // Part of the identity of a limit, since the same key can occur in two tables:
    // "canindication_cnt" is both a General and a J1939 setting.
    Table table;
    // The values stand in the order minimum, maximum, one further number allowed outside that
    // range (-1 for none) and whether a C name may replace the number. {0, 127, 255, true} accepts
    // 0 to 127, 255 and an identifier. fit() looks at the name mark only for Literal and Count
    // rows.
    Limit limit;
};

// clang-format off
const LimitEntry kLimits[] = {
    // ---- written as stored ---------------------------------------------------
    {"co_timer_interval",               G, {0, U32, -1, true}},
    {"co_srdo_interval",                G, {0, U32, -1, true}},
    {"co_node_id",                      G, {0, 127, 255, true}},   // 1-127, 255 for LSS; 0 for a line without CANopen
    {"co_network_id",                   G, {0, 127, -1, true}},
    {"receivebuffersize",               G, {0, U16}},
    {"transmitbuffersize",              G, {0, U16}},
    {"rxindication_cnt",                G, {0, U8}},
    {"txindication_cnt",                G, {0, U8}},
    {"changedindication_cnt",           G, {0, U8}},
    {"isotp_client_con",                G, {0, U8}},
    {"isotp_server_con",                G, {0, U8}},
    {"startaddress",                    J, {0, 253}},              // a J1939 source address
    {"dm_receivesize",                  J, {0, U16, -1, true}},
    {"dm_transmitsize",                 J, {0, U16, -1, true}},
    {"dmtool_receivesize",              J, {0, U16, -1, true}},
    {"dmtool_transmitsize",             J, {0, U16, -1, true}},
    {"sdm_timer_interval",              J, {0, U32, -1, true}},
    {"sdm_loop_counter",                J, {0, U16}},
    {"cmdtpackets",                     J, {0, U8}},
    {"j1939fd_multipgbuffer",           J, {0, U16}},
    {"canindication_cnt",               J, {0, U8}},
    {"*indication_cnt",                 J, {0, U8}},
    // ---- read as numbers -----------------------------------------------------
    {"additional_cob_count",            G, {0, U16}},
    {"user_tx_cob",                     G, {0, U16}},
    {"user_rx_cob",                     G, {0, U16}},
    {"event_can",                       G, {0, U16}},
    {"canindication_cnt",               G, {0, U8}},
    {"isotp_connection_cnt",            G, {0, U8}},
    {"isotp_dyn_server_ind",            G, {0, U8}},
    {"isotp_dyn_client_ind",            G, {0, U8}},
    {"isotp_dyn_split_ind",             G, {0, U8}},
    {"isotp_dyn_client_txack_ind",      G, {0, U8}},
    {"uds_client_cnt",                  G, {0, U8}},
    {"uds_seedkey_length",              G, {0, U8}},
    {"uds_session_timeout",             G, {0, U32}},
    {"uds_physical_request_id",         G, {0, U32}},
    {"uds_physical_response_id",        G, {0, U32}},
    {"uds_functional_request_id",       G, {0, U32}},
    {"uds_physical_request_ext_addr",   G, {0, U8}},
    {"uds_physical_response_ext_addr",  G, {0, U8}},
    {"uds_functional_request_ext_addr", G, {0, U8}},
    {"uds_rdbip_canid",                 G, {0, U32}},
    {"targetsettings_cnt",              G, {0, U8}},
    {"targetsettings_%1_timer",         G, {0, U32}},
    {"sdo_blocktransfer_min_data",      G, {0, U16}},
    {"sdo_client_queue_size",           G, {0, U16}},
    {"usdo_server_cnt",                 G, {0, U16}},
    {"usdo_client_cnt",                 G, {0, U16}},
    {"usdo_server_domain_write_ind_size", G, {0, U16}},
    {"usdo_*_cnt",                      G, {0, U16}},
    {"event_ssdo_domain_counter",       G, {0, U16}},
    {"event_ssdo_domain_write",         G, {0, U16}},
    {"event_ssdo_domain_read",          G, {0, U16}},
    {"event_*",                         G, {0, U16}},
    {"object_changed_event",            G, {0, U16}},
    {"max_slave_assignment",            G, {0, U16}},
    {"isotp_server_event",              G, {0, U8}},
    {"isotp_client_event",              G, {0, U8}},
    {"udsserver_version",               G, {0, U8}},
    {"bamcycletime",                    J, {0, U8}},
    {"sdm_rec_addr_cnt",                J, {0, U8}},
    // The fields of the J1939 NAME, by their widths in the address claim.
    {"identitynumber",                  J, {0, 0x1FFFFF}},
    {"manufacturercode",                J, {0, 0x7FF}},
    {"ecuinstance",                     J, {0, 0x7}},
    {"functioninstance",                J, {0, 0x1F}},
    {"function",                        J, {0, U8}},
    {"vehiclesystem",                   J, {0, 0x7F}},
    {"vehicleinstance",                 J, {0, 0xF}},
    {"industrygroup",                   J, {0, 0x7}},
    // The EnergyBus network's device counts and the sub-indices of the
    // device's own instances.
    {"ebc_max_dev_number",              E, {0, U8}},
    {"ebc_max_*_number",                E, {0, U8}},
    {"int_offset_*",                    E, {0, U8}},
};
// clang-format on

const Limit* limitOf(const CatalogueEntry& entry)
{
    // A linear search is enough, as rows() runs it once per catalogue row and keeps the result.
    // The pointer returned leads into the static table and so stays valid.
    for (const LimitEntry& limit : kLimits) {
        if (limit.table == entry.table && qstrcmp(limit.key, entry.key) == 0)
            return &limit.limit;
    }
    // Null means that no range applies. fit() then accepts everything but a non-decimal number in
    // a row that is read as decimal.
    return nullptr;
}

// Translates to the table type of the per-line list, which is consulted for General and J1939
// alone. For the other tables the empty result makes catalogueRow() skip that lookup, so they hold
// a setting per line only where the row is marked Own.
std::optional<PerLineSettings::Table> perLineTable(Table table)
{
    switch (table) {
    case Table::General: return PerLineSettings::Table::General;
    case Table::J1939: return PerLineSettings::Table::J1939;
    default: return std::nullopt;
    }
}

Row catalogueRow(const CatalogueEntry& entry)
{
    // Each row starts as a project-wide setting with no line rule, and the branches below change
    // both fields together. A line scope without its rule, or the reverse, would be a
    // contradictory row.
    Row row{entry.key, entry.table, Scope::Project, LineRule::None, entry.type, entry.defaultText, limitOf(entry)};
    const auto table = perLineTable(entry.table);
    if (entry.ownItem) {
        row.scope = Scope::Line;
        row.rule = LineRule::OwnItem;
    } else if (table && PerLineSettings::isPerLine(*table, QLatin1String(entry.key))) {
        // The list is asked with the key as the table writes it, so a family is looked up by its
        // pattern, such as "diagsupport_dm%1", and not by one of its items.
        row.scope = Scope::Line;
        row.rule = LineRule::LastElement;
    }
    return row;
}


// Whether `item` is one of the items a key with "%1" (a decimal number) or
// "*" (any text) stands for.
bool matches(const QString& key, const QString& item)
{
    // "*" is looked for first, and only the first wildcard of a key counts; whatever follows it is
    // compared literally as the tail.
    const int wildcard = int(key.indexOf(QLatin1Char('*')));
    if (wildcard >= 0) {
        const QStringView head = QStringView(key).left(wildcard);
        const QStringView tail = QStringView(key).mid(wildcard + 1);
        // The length test keeps head and tail from sharing characters. For "ebc_max_*_number" the
        // item "ebc_max_number" has the right start and end, but its 14 characters are fewer than
        // 8 + 7, so it does not match. The "*" itself may stand for nothing: "event_" belongs to
        // "event_*".
        return item.size() >= head.size() + tail.size() && item.startsWith(head) && item.endsWith(tail);
    }
    const int number = int(key.indexOf(QLatin1String("%1")));
    if (number < 0)
        return key == item;
    const QStringView head = QStringView(key).left(number);
    // Skips the two characters of "%1".
    const QStringView tail = QStringView(key).mid(number + 2);
    // Unlike "*", "%1" needs at least one character, hence the "<=". With "line%1type", "linetype"
    // has 8 characters for a head and tail of 4 each and is refused, while "line12type" leaves
    // "12" to be checked.
    if (item.size() <= head.size() + tail.size() || !item.startsWith(head) || !item.endsWith(tail))
        return false;
    const QStringView digits = QStringView(item).mid(head.size(), item.size() - head.size() - tail.size());
    // One character that is no digit is enough to refuse the item. This keeps
    // "diagsupport_dmtool1" out of the family "diagsupport_dm%1", because "tool1" would be left
    // for the number.
    for (const QChar c : digits) {
        if (!c.isDigit())
            return false;
    }
    return true;
}

// Decides whether find() compares a row by pattern or by hash lookup. It has to know the same
// wildcards as matches(); a new kind known only there would be filed as a plain key and never be
// tried as a pattern.
bool isFamily(const Row& row)
{
    const QLatin1String key(row.key);
    return key.contains(QLatin1Char('*')) || key.contains(QLatin1String("%1"));
}

} // namespace

// The list is made by the first call, which C++ guards against concurrent callers, and is never
// changed afterwards. find() hands out pointers to its elements, so appending to it later could
// leave them dangling.
const QList<Row>& rows()
{
    static const QList<Row> all = [] {
        QList<Row> list;
        for (const CatalogueEntry& entry : kEntries)
            list.append(catalogueRow(entry));
        return list;
    }();
    return all;
}

const Row* find(Table table, const QString& item)
{
    // Per table: the rows of plain keys (the last row of a key counts) and
    // the families in catalogue order.
    struct Index
    {
        // Inserting a key a second time replaces the first row, which is why the last one counts.
        QHash<QString, const Row*> plain;
        // A list and not a hash, because the order in which families are tried decides which one
        // an item gets.
        QList<std::pair<QString, const Row*>> families;
    };
    // Built once from rows(), whose static list outlives each call, so the row addresses stored
    // here remain valid.
    static const QHash<int, Index> indices = [] {
        QHash<int, Index> all;
        for (const Row& row : rows()) {
            // Creates the index of a table when its first row turns up.
            Index& index = all[int(row.table)];
            if (isFamily(row))
                index.families.append({QString::fromLatin1(row.key), &row});
            else
                index.plain.insert(QString::fromLatin1(row.key), &row);
        }
        return all;
    }();
    const auto index = indices.constFind(int(table));
    if (index == indices.cend())
        return nullptr;
    // A plain key wins over a family wherever the two stand in the table. "ebc_max_dev_number"
    // gets its own Number row, although the Decimal family "ebc_max_*_number" would match it too.
    if (const Row* row = index->plain.value(item))
        return row;
    // The first family that matches is taken. In the EnergyBus table "*" comes last and matches
    // any text, so a lookup there always finds a row; "ebc_max_x_number" still meets
    // "ebc_max_*_number" before it.
    for (const auto& [key, row] : index->families) {
        // A family by its own key ("line%1type") or by an item of it ("line0type").
        if (key == item || matches(key, item))
            return row;
    }
    // The overloads of isOn() and numberOf() that take an item replace this null by
    // uncataloguedRow().
    return nullptr;
}

// Base 10 is fixed, so "010" is 10 and a C prefix is not understood: "0x10" fails and gives 0.
// Blanks around the number are ignored. `ok` may be null, in which case a failure cannot be told
// from a stored 0.
qint64 decimal(QStringView text, bool* ok)
{
    bool converted = false;
    const qint64 value = text.trimmed().toLongLong(&converted, 10);
    if (ok)
        *ok = converted;
    return converted ? value : 0;
}

// The unsigned reading for Number and Literal rows, left to CText. The default "0x3FFFFFFF" of
// "uds_rdbip_canid" goes through here; decimal() would make 0 of it.
quint64 number(QStringView text, bool* ok)
{
    return CText::toUnsigned(text.toString(), ok);
}

// Accepts one unsigned suffix, as a count may be stored the way it is written into the C: "10u"
// and "10U" are read as "10". Exactly one character is cut, and the rest goes to number().
quint64 count(QStringView text, bool* ok)
{
    QStringView digits = text.trimmed();
    if (digits.endsWith(QLatin1Char('u'), Qt::CaseInsensitive))
        digits.chop(1);
    return number(digits, ok);
}

// The signed reading that flag(), switchedOn() and the Flag, Switch, ByteFlag and Signed rows
// share, so a change here reaches all of them.
qint64 signedNumber(QStringView text, bool* ok)
{
    return CText::toSigned(text.toString(), ok);
}

// On for exactly 1. A stored 2 is off here but on for switchedOn(), so the two cannot be
// exchanged.
bool flag(QStringView text)
{
    return signedNumber(text) == 1;
}

// On for 1 and anything above; 0 and negative numbers are off.
bool switchedOn(QStringView text)
{
    return signedNumber(text) >= 1;
}

// Tests for the texts that mean off and takes the rest as on. Blank, "0" and "false" in any case
// are off; "1" and "true" are on, but so are "no" and "00".
bool boolean(QStringView text)
{
    const QStringView t = text.trimmed();
    return !(t.isEmpty() || t == QLatin1String("0") || t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
}

namespace {

// The text a row reads: the stored one, the row's default when that is blank.
QString effectiveText(const Row& row, QStringView stored)
{
    // Only a text of nothing but white space gives way to the default. Any other text is returned
    // with its outer blanks, which matters to the types that compare the text exactly.
    return stored.trimmed().isEmpty() ? QString::fromLatin1(row.defaultText) : stored.toString();
}

// The row of an item the catalogue does not name.
Row uncataloguedRow(Table table)
{
    // Gives an unknown item the decimal reading, with a blank default: "12" is 12, and a blank
    // text is 0 without an error.
    return Row{"", table, Scope::Project, LineRule::None, Type::Decimal, ""};
}

} // namespace

// Answers whether a setting is on by the rule of its type. `ok`, which may be null, reports
// whether the text could be read; the types that only compare texts leave it true.
bool isOn(const Row& row, QStringView stored, bool* ok)
{
    const QString text = effectiveText(row, stored);
    // True only when the stored text and the row's default are both blank. That counts as off and
    // not as a reading error, hence "read || blank" in the cases below.
    const bool blank = text.trimmed().isEmpty();
    bool read = true;
    bool on = false;
    switch (row.type) {
    case Type::Flag:
    case Type::Switch: {
        const qint64 value = signedNumber(text, &read);
        // A stored 2 is off for a Flag and on for a Switch, the same rules as in flag() and
        // switchedOn(). They are repeated here because those two do not report a failed reading.
        on = row.type == Type::Flag ? value == 1 : value >= 1;
        read = read || blank;
        break;
    }
    case Type::ByteFlag:
        // Only the lowest byte counts: 1 and 257 are on, while 256 becomes 0 and is off.
        on = quint8(quint64(signedNumber(text, &read))) == 1;
        read = read || blank;
        break;
    case Type::True:
        // An exact comparison with no trimming, so "True", "1" and " true" are all off.
        on = text == QLatin1String("true");
        break;
    case Type::One:
        // Compares the text and not its value: "01" or "1 " is off, although a number reading
        // could give 1.
        on = text == QLatin1String("1");
        break;
    case Type::DecimalOn: {
        const qint64 value = decimal(text, &read);
        // On for any positive decimal number; "0x1" is off and reported as unreadable.
        on = read && value > 0;
        read = read || blank;
        break;
    }
    case Type::Boolean:
        on = boolean(text);
        break;
    default:
        // The remaining types are numbers, on when above 0. This switch and the one in numberOf()
        // call each other in their default branches and together cover all types. A new type has
        // to get a case in at least one of them, or the two would call each other without end.
        on = numberOf(row, text, &read) > 0;
        break;
    }
    if (ok)
        *ok = read;
    return on;
}

// The counterpart of isOn() for values: each type has one way of reading, and a text that cannot
// be read leaves *ok false. A blank text without a default gives 0 and counts as read.
qint64 numberOf(const Row& row, QStringView stored, bool* ok)
{
    const QString text = effectiveText(row, stored);
    bool read = false;
    qint64 value = 0;
    switch (row.type) {
    case Type::Text:
    case Type::Name:
    case Type::Decimal:
        // Text and Name rows can be asked for a number as well. A stored "3" gives 3, and a
        // function name gives 0 with *ok false.
        value = decimal(text, &read);
        break;
    case Type::Byte:
        // Wraps to a byte instead of refusing the value: "255" stays 255, "256" becomes 0 and
        // "257" becomes 1.
        value = quint8(decimal(text, &read));
        break;
    case Type::Signed:
        value = signedNumber(text, &read);
        break;
    case Type::Number:
    case Type::Literal:
        // The cast keeps the bits, so a number above the qint64 range comes out negative. fit()
        // refuses such a number for rows that have a limit.
        value = qint64(number(text, &read));
        break;
    case Type::Count:
        value = qint64(count(text, &read));
        break;
    default:
        // The on/off types yield 1 or 0. isOn() sets *ok itself, so this returns directly and does
        // not run into the assignment below, where `read` is still false.
        return isOn(row, text, ok) ? 1 : 0;
    }
    if (ok)
        *ok = read || text.trimmed().isEmpty();
    return value;
}

// Finds the row by the item's name first, so the caller need not know whether the item is plain,
// part of a family or unknown.
bool isOn(Table table, const QString& item, QStringView text, bool* ok)
{
    const Row* row = find(table, item);
    return isOn(row ? *row : uncataloguedRow(table), text, ok);
}

qint64 numberOf(Table table, const QString& item, QStringView text, bool* ok)
{
    const Row* row = find(table, item);
    return numberOf(row ? *row : uncataloguedRow(table), text, ok);
}

// The types that go through decimal(), for which a number in C notation would be lost. fit() and
// limitText() both depend on this list, so the check and its wording stay in agreement.
bool readsDecimal(Type type)
{
    return type == Type::Decimal || type == Type::Byte || type == Type::DecimalOn;
}

// Judges one element before it is used. The order of the tests decides the answer: control
// characters first, then blank, then whether it is a number or name, and the range last.
Fit fit(const Row& row, QStringView element)
{
    if (!row.limit) {
        // Without a limit, only the decimal types can still be refused.
        if (!readsDecimal(row.type))
            return Fit::Fits;
        bool isDecimal = false;
        bool isCNumber = false;
        (void)decimal(element, &isDecimal);
        (void)signedNumber(element, &isCNumber);
        // Refuses a text that signedNumber() understands and decimal() does not, as it would
        // silently be read as 0. A text that neither understands, such as a word, is let through
        // here.
        return isCNumber && !isDecimal ? Fit::NoNumber : Fit::Fits;
    }
    // Looks at the element before it is trimmed, since trimming would hide a line break at its
    // end: "10" followed by a newline is Control and not 10.
    for (const QChar c : element) {
        const char16_t u = c.unicode();
        // Covers the characters below the space, so tabs and line breaks too, those from 0x7F to
        // 0x9F, and the Unicode line and paragraph separators. The no-break space 0xA0 is not
        // among them.
        if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u == 0x2028 || u == 0x2029)
            return Fit::Control;
    }
    const QString text = element.trimmed().toString();
    // Blank fits whatever the range, because reading a blank text falls back on the row's default.
    if (text.isEmpty())
        return Fit::Fits;
    const Limit& limit = *row.limit;
    bool ok = false;
    // Signed, so that -1 can mark a number that is too large and a negative input can be told
    // apart in the range test.
    qint64 value = 0;
    switch (row.type) {
    case Type::Decimal:
        value = decimal(text, &ok);
        break;
    case Type::Signed:
        value = signedNumber(text, &ok);
        break;
    case Type::Literal:
    case Type::Count:
        // Written into the C as stored: a C constant (an unsigned suffix
        // allowed), or a symbol.
        if (CText::isUnsignedLiteral(text)) {
            const quint64 number = count(text, &ok);
            // A number beyond the qint64 range becomes -1 here, because a plain cast could turn it
            // into a different number. The next lines report it as OutOfRange and not as NoNumber,
            // since the text is a number.
            value = number > quint64(std::numeric_limits<qint64>::max()) ? -1 : qint64(number);
            ok = ok && value >= 0;
            if (!ok)
                return Fit::OutOfRange;
        } else if (limit.name && CText::isIdentifier(text)) {
            // The value behind a name is not known here, so its range is not tested. Where the
            // limit allows no name, `ok` stays false and the text ends as NoNumber.
            return Fit::Fits;
        }
        break;
    default: {
        // The namespace has to be written out, as the local variable `number` already hides the
        // function in its own initializer.
        const quint64 number = SettingsCatalogue::number(text, &ok);
        // Tested before the cast below, which would make a number of this size negative.
        if (ok && number > quint64(std::numeric_limits<qint64>::max()))
            return Fit::OutOfRange;
        value = qint64(number);
        break;
    }
    }
    if (!ok)
        return Fit::NoNumber;
    // The extra value is compared only when it is not negative, otherwise an input of -1 would
    // equal the -1 that means "none". For {0, 127, 255, true}, 127 fits by the range, 255 by the
    // extra value, and 128 is out of range. A negative value is sorted out before the cast to
    // unsigned, which would make it huge.
    if ((limit.also >= 0 && value == limit.also) || (value >= 0 && quint64(value) >= limit.minimum && quint64(value) <= limit.maximum))
        return Fit::Fits;
    return Fit::OutOfRange;
}

QString limitText(const Limit& limit)
{
    // The wording has to begin with "a number", because the overload for a row cuts exactly these
    // words off.
    QString text = QStringLiteral("a number from %1 to %2").arg(limit.minimum).arg(limit.maximum);
    if (limit.also >= 0)
        text += QStringLiteral(" or %1").arg(limit.also);
    // The comma appears only after an extra value. {0, 127, 255, true} gives "a number from 0 to
    // 127 or 255, or a C name", and {0, 65535, -1, true} gives "a number from 0 to 65535 or a C
    // name".
    if (limit.name)
        text += limit.also >= 0 ? QStringLiteral(", or a C name") : QStringLiteral(" or a C name");
    return text;
}

QString limitText(const Row& row)
{
    // A null string tells the caller that the row sets no limit to describe.
    if (!readsDecimal(row.type))
        return row.limit ? limitText(*row.limit) : QString();
    const QString decimalNumber = QStringLiteral("a decimal number");
    if (!row.limit)
        return decimalNumber;
    // Replaces the 8 characters of "a number" by the decimal wording. For "isotp_dyn_split_ind"
    // the remaining " from 0 to 255" makes "a decimal number from 0 to 255".
    return decimalNumber + limitText(*row.limit).mid(int(qstrlen("a number")));
}

// Lists the limits that no catalogue row picks up, for instance after a key was renamed in one
// table only. Such a limit has no effect and nothing else here reports it, so the result should be
// empty.
QStringList unusedLimits()
{
    QStringList unused;
    for (const LimitEntry& limit : kLimits) {
        // Uses the same comparison as limitOf(), table and exact key. A looser test would count a
        // limit as used that limitOf() does not find.
        const bool used = std::any_of(std::begin(kEntries), std::end(kEntries), [&limit](const CatalogueEntry& entry) {
            return entry.table == limit.table && qstrcmp(entry.key, limit.key) == 0;
        });
        // Reported as table and key, in the form "J1939Settings/cmdtpackets", since the key alone
        // can be ambiguous.
        if (!used)
            unused << tableName(limit.table) + QLatin1Char('/') + QLatin1String(limit.key);
    }
    return unused;
}

QString tableName(Table table)
{
    // There is no default, so a compiler can point out a table added without a name. The null
    // string after the switch serves only values outside the enum.
    switch (table) {
    case Table::General: return QStringLiteral("GeneralSettings");
    case Table::J1939: return QStringLiteral("J1939Settings");
    case Table::Description: return QStringLiteral("DescriptionSettings");
    case Table::EnergyBus: return QStringLiteral("EnergyBusSettings");
    case Table::Misc: return QStringLiteral("MiscSettings");
    }
    return QString();
}

// Names the types in words. Related types get different names, such as "flag", "byte flag", "true
// flag" and "exact flag", because they read the same text differently: "257" is on for a byte flag
// and off for the other three.
QString typeName(Type type)
{
    switch (type) {
    case Type::Text: return QStringLiteral("text");
    case Type::Name: return QStringLiteral("name");
    case Type::Decimal: return QStringLiteral("decimal number");
    case Type::Number: return QStringLiteral("number");
    case Type::Signed: return QStringLiteral("signed number");
    case Type::Flag: return QStringLiteral("flag");
    case Type::ByteFlag: return QStringLiteral("byte flag");
    case Type::Switch: return QStringLiteral("switch");
    case Type::True: return QStringLiteral("true flag");
    case Type::One: return QStringLiteral("exact flag");
    case Type::DecimalOn: return QStringLiteral("decimal switch");
    case Type::Byte: return QStringLiteral("byte");
    case Type::Boolean: return QStringLiteral("boolean");
    case Type::Literal: return QStringLiteral("C literal");
    case Type::Count: return QStringLiteral("count");
    }
    return QString();
}

} // namespace SettingsCatalogue
