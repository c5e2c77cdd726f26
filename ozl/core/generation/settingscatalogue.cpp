#include "settingscatalogue.h"

#include <QHash>

namespace SettingsCatalogue {

namespace {

constexpr Table G = Table::General;
constexpr Table J = Table::J1939;
constexpr Table D = Table::Description;
constexpr Table E = Table::EnergyBus;
constexpr Table M = Table::Misc;

constexpr Scope P = Scope::Project;
constexpr Scope L = Scope::Line;

constexpr LineRule None = LineRule::None;
constexpr LineRule List = LineRule::LastElement;
constexpr LineRule Own = LineRule::OwnItem;

// clang-format off
const QList<Row> kRows = {
    // ---- GeneralSettings: stack and generated files ------------------------
    {"line%1type",                      G, L, Own,  Type::Number,  "0"},
    {"use_core_headers",                G, P, None, Type::Text,    ""},
    {"new_init_structure",              G, P, None, Type::Flag,    "0"},
    {"init_static_variables",           G, P, None, Type::Flag,    "0"},
    {"uds_bl_setting",                  G, P, None, Type::One,     "0"},
    {"compact_array_description",       G, P, None, Type::Flag,    "0"},
    {"static_srdo_data",                G, P, None, Type::Flag,    "0"},
    {"uds_static_indication",           G, P, None, Type::Flag,    "0"},
    {"gen_csharp_props",                G, P, None, Type::Flag,    "0"},
    {"generate_cpp_output",             G, P, None, Type::Flag,    "0"},
    {"generate_string_defaults",        G, P, None, Type::Decimal, "0"},
    {"generate_generation_counter",     G, P, None, Type::Flag,    "0"},
    {"static_memory_specifier",         G, P, None, Type::Text,    ""},
    {"applicationheader",               G, P, None, Type::Text,    ""},
    {"user_defines",                    G, P, None, Type::Text,    ""},
    {"special_virtual_objects",         G, P, None, Type::Decimal, "0"},
    {"ask_gen_srdo",                    G, P, None, Type::Decimal, "0"},

    // ---- CAN, ISO-TP and UDS -----------------------------------------------
    {"canfd_supported",                 G, P, None, Type::Decimal, "0"},
    {"receivebuffersize",               G, L, List, Type::Count,   "10"},
    {"transmitbuffersize",              G, L, List, Type::Count,   "5"},
    {"user_tx_cob",                     G, P, None, Type::Decimal, "0"},
    {"user_rx_cob",                     G, P, None, Type::Decimal, "0"},
    {"sorted_coblist",                  G, P, None, Type::Switch,  "0"},
    {"only_one_hb_buffer",              G, P, None, Type::Switch,  "0"},
    {"event_can",                       G, P, None, Type::Decimal, "0"},
    {"canindication_cnt",               G, P, None, Type::Decimal, "0"},
    {"additional_cob_count",            G, L, List, Type::Decimal, "0"},
    {"rxindication_cnt",                G, P, None, Type::Count,   ""},
    {"txindication_cnt",                G, P, None, Type::Count,   ""},
    {"changedindication_cnt",           G, P, None, Type::Count,   ""},
    {"drv_group_filter",                G, P, None, Type::Flag,    "0"},
    {"isotp_supported",                 G, P, None, Type::Flag,    "0"},
    {"isotp_client_con",                G, L, List, Type::Count,   ""},
    {"isotp_server_con",                G, L, List, Type::Count,   ""},
    {"isotp_connection_cnt",            G, P, None, Type::Number,  "0"},
    {"isotp_dyn_server_ind",            G, P, None, Type::Decimal, "0"},
    {"isotp_dyn_client_ind",            G, P, None, Type::Decimal, "0"},
    {"isotp_dyn_split_ind",             G, P, None, Type::Decimal, ""},
    {"isotp_dyn_client_txack_ind",      G, P, None, Type::Decimal, ""},
    {"udsserver_supported",             G, P, None, Type::Decimal, "0"},
    {"udsclient_supported",             G, P, None, Type::Decimal, "0"},
    {"udsserver_version",               G, P, None, Type::Number,  "0"},
    {"uds_client_cnt",                  G, L, List, Type::Number,  "0"},
    {"uds_server_active",               G, L, List, Type::Flag,    "0"},
    {"uds_seedkey_length",              G, P, None, Type::Decimal, "0"},
    {"uds_session_timeout",             G, P, None, Type::Decimal, "0"},
    {"uds_only_appl_session_check",     G, P, None, Type::Flag,    "0"},
    {"uds_only_appl_security_check",    G, P, None, Type::Flag,    "0"},
    {"uds_client_partial_download",     G, P, None, Type::Flag,    "0"},
    {"uds_physical_request_id",         G, L, List, Type::Number,  "0"},
    {"uds_physical_response_id",        G, L, List, Type::Number,  "0"},
    {"uds_functional_request_id",       G, L, List, Type::Number,  "0"},
    {"uds_physical_request_ext_addr",   G, L, List, Type::Number,  "0"},
    {"uds_physical_response_ext_addr",  G, L, List, Type::Number,  "0"},
    {"uds_functional_request_ext_addr", G, L, List, Type::Number,  "0"},
    {"uds_ext_addressing",              G, L, List, Type::Number,  "0"},
    {"uds_rdbip_canid",                 G, L, List, Type::Number,  "0x3FFFFFFF"},
    {"uds_fct_*",                       G, P, None, Type::Name,    ""},

    // ---- hardware targets --------------------------------------------------
    {"targetsettings_cnt",              G, P, None, Type::Number,  "0"},
    {"targetsettings_active",           G, P, None, Type::Signed,  "0"},
    {"all_targets",                     G, P, None, Type::Switch,  "0"},
    {"target_id",                       G, P, None, Type::Text,    ""},
    {"targetsettings_0_name",           G, P, None, Type::Text,    ""},
    {"co_timer_interval",               G, P, None, Type::Literal, ""},
    {"endian",                          G, P, None, Type::Flag,    "0"},
    {"drv_filter",                      G, P, None, Type::Flag,    "0"},
    {"hw_defines",                      G, P, None, Type::Text,    ""},
    {"co_srdo_interval",                G, P, None, Type::Literal, ""},
    {"targetsettings_%1_name",          G, P, None, Type::Text,    ""},
    {"targetsettings_%1_defines",       G, P, None, Type::Text,    ""},
    {"targetsettings_%1_timer",         G, P, None, Type::Number,  "0"},
    {"targetsettings_%1_endianess",     G, P, None, Type::ByteFlag,"0"},
    {"targetsettings_%1_fullcan",       G, P, None, Type::ByteFlag,"0"},
    {"targetsettings_%1_groupfilter",   G, P, None, Type::ByteFlag,"0"},
    {"targetsettings_%1_targetid",      G, P, None, Type::Text,    ""},

    // ---- CANopen -----------------------------------------------------------
    {"nmtmaster",                       G, L, List, Type::Decimal, "0"},
    {"co_node_id",                      G, L, List, Type::Literal, ""},
    {"co_node_id_fct",                  G, L, List, Type::Text,    ""},
    {"co_network_id",                   G, P, None, Type::Literal, ""},
    {"co_ml_ms",                        G, L, List, Type::Decimal, "0"},
    {"overwrite_predef",                G, L, List, Type::Byte, "0"},
    {"lss_supported",                   G, P, None, Type::Switch,  "0"},
    {"lss_inquiry_supported",           G, P, None, Type::Switch,  "0"},
    {"idnego_supported",                G, P, None, Type::Switch,  "0"},
    {"flyma_supported",                 G, P, None, Type::Flag,    "0"},
    {"max_slave_assignment",            G, P, None, Type::Decimal, "0"},
    {"sleep_mode_selection",            G, P, None, Type::Decimal, "0"},
    {"sleep_wait_time",                 G, P, None, Type::Decimal, "0"},
    {"dynod",                           G, P, None, Type::Switch,  "0"},
    {"csdo_write_special",              G, P, None, Type::Switch,  "0"},
    {"emcy_routing",                    G, P, None, Type::Switch,  "0"},
    {"sdo_routing",                     G, P, None, Type::Switch,  "0"},
    {"usdo_server_enabled",             G, L, List, Type::One,    "0"},
    {"usdo_client_enabled",             G, L, List, Type::One,    "0"},
    {"usdo_server_cnt",                 G, L, List, Type::Number,  "0"},
    {"usdo_client_cnt",                 G, L, List, Type::Number,  "0"},
    {"usdo_server_domain_write_ind_size", G, P, None, Type::Number, "0"},
    {"usdo_split_indication_supported", G, P, None, Type::Flag,    "0"},
    {"ignore_srdo_data_validation",     G, P, None, Type::Flag,    "0"},
    {"bitwise_mapping",                 G, P, None, Type::Decimal, "0"},
    {"bootup_manager",                  G, P, None, Type::Switch,  "0"},
    {"config_manager",                  G, P, None, Type::Switch,  "0"},
    {"1010autostore_by_application",    G, P, None, Type::Decimal, "0"},
    {"sdo_blocktransfer_supported",     G, P, None, Type::Flag,    "0"},
    {"sdo_blocktransfer_block_size",    G, P, None, Type::Number,  "0"},
    {"sdo_blocktransfer_min_data",      G, P, None, Type::Decimal, "0"},
    {"sdo_blocktransfer_crc_supported", G, P, None, Type::Flag,    "0"},
    {"sdo_client_queue_supported",      G, P, None, Type::Flag,    "0"},
    {"sdo_client_queue_size",           G, P, None, Type::Decimal, "0"},
    {"sdo_client_queue_internal_access_supported", G, P, None, Type::Flag, "0"},
    {"limit_check",                     G, P, None, Type::Signed,  "0"},
    {"sdo_split",                       G, P, None, Type::Switch,  "0"},
    {"enable_dynamic",                  G, P, None, Type::Decimal, ""},
    {"event_ssdo_domain_counter",       G, P, None, Type::Number,  "0"},
    {"event_ssdo_domain_write",         G, P, None, Type::Tested,  "0"},
    {"event_ssdo_domain_read",          G, P, None, Type::Tested,  "0"},
    {"isotp_server_event",              G, P, None, Type::Number,  "0"},
    {"isotp_client_event",              G, P, None, Type::Number,  "0"},
    // Application functions and the counts of call-back functions.
    {"fct_*",                           G, P, None, Type::Name,    ""},
    {"usdo_*_function",                 G, P, None, Type::Name,    ""},
    {"event_*",                         G, P, None, Type::Decimal, "0"},
    {"usdo_*_cnt",                      G, P, None, Type::Decimal, "0"},
    {"object_changed_event",            G, P, None, Type::Decimal, "0"},

    // ---- J1939Settings -----------------------------------------------------
    {"safetysupport",                   J, P, None, Type::Decimal, "0"},
    {"dynsupport",                      J, P, None, Type::Decimal, "0"},
    {"cia510serversupport",             J, P, None, Type::Flag,    "0"},
    {"cia510clientsupport",             J, P, None, Type::Flag,    "0"},
    {"j1939adapter",                    J, P, None, Type::Flag,    "0"},
    {"identitynumber",                  J, L, List, Type::Text,    ""},
    {"manufacturercode",                J, L, List, Type::Text,    ""},
    {"ecuinstance",                     J, L, List, Type::Text,    ""},
    {"functioninstance",                J, L, List, Type::Text,    ""},
    {"function",                        J, L, List, Type::Text,    ""},
    {"vehiclesystem",                   J, L, List, Type::Text,    ""},
    {"vehicleinstance",                 J, L, List, Type::Text,    ""},
    {"industrygroup",                   J, L, List, Type::Text,    ""},
    {"startaddress",                    J, L, List, Type::Literal, ""},
    {"addresscapable",                  J, P, None, Type::DecimalOn,  "0"},
    {"bamsupport",                      J, P, None, Type::Switch,  "0"},
    {"bamcycletime",                    J, P, None, Type::Number,  "0"},
    {"cmdtsupport",                     J, P, None, Type::Switch,  "0"},
    {"cmdtpackets",                     J, P, None, Type::Count,   ""},
    {"nmea2000support",                 J, P, None, Type::Switch,  "0"},
    {"requestsupport",                  J, P, None, Type::Switch,  "0"},
    {"diagsupport",                     J, P, None, Type::Switch,  "0"},
    {"diagtoolsupport",                 J, P, None, Type::Switch,  "0"},
    {"diagsupport_dm%1",                J, P, None, Type::Decimal, "0"},
    {"diagsupport_dmtool%1",            J, P, None, Type::Decimal, "0"},
    {"dm_receivesize",                  J, P, None, Type::Literal, ""},
    {"dm_transmitsize",                 J, P, None, Type::Literal, ""},
    {"dmtool_receivesize",              J, P, None, Type::Literal, ""},
    {"dmtool_transmitsize",             J, P, None, Type::Literal, ""},
    {"j1939fd_11bitmultipg",            J, P, None, Type::Flag,    "0"},
    {"j1939fd_multipgbuffer",           J, L, List, Type::Count,   ""},
    {"sdm_timer_interval",              J, P, None, Type::Literal, ""},
    {"sdm_rec_addr_cnt",                J, P, None, Type::Number,  "0"},
    {"sdm_loop_counter",                J, P, None, Type::Literal, ""},
    {"canindication_cnt",               J, P, None, Type::Count,   ""},
    {"recalladdrclaims",                J, P, None, Type::Switch,  "0"},
    {"spnchanged",                      J, P, None, Type::Switch,  "0"},
    {"propsupport",                     J, P, None, Type::Switch,  "0"},
    {"bitwisemapping",                  J, P, None, Type::Switch,  "0"},
    {"*indication_cnt",                 J, P, None, Type::Count,   ""},

    // ---- DescriptionSettings (one item per line) ---------------------------
    {"SelfStarting",                    D, L, Own,  Type::Flag,    "0"},
    {"Granularity",                     D, L, Own,  Type::Number,  "0"},

    // ---- EnergyBusSettings -------------------------------------------------
    {"modificationWithoutApply",        E, P, None, Type::One,    "0"},
    {"*",                               E, P, None, Type::Text,    ""},

    // ---- MiscSettings ------------------------------------------------------
    {"generateML",                      M, P, None, Type::True,    ""},
    {"disableDocu",                     M, P, None, Type::True,    ""},
    {"costackpath",                     M, P, None, Type::Text,    ""},
    {"PreviousToolVersion",             M, P, None, Type::Text,    ""},
    {"CreateToolVersion",               M, P, None, Type::Text,    ""},
    {"SaveToolVersion",                 M, P, None, Type::Text,    ""},
    {"postGenEnabled",                  M, P, None, Type::Boolean, ""},
    {"postgencmd",                      M, P, None, Type::Text,    ""},
    {"postgencmdargs",                  M, P, None, Type::Text,    ""},
    {"postGenWait",                     M, P, None, Type::Boolean, ""},
};
// clang-format on

// Whether `item` is one of the items a key with "%1" (a decimal number) or
// "*" (any text) stands for.
bool matches(const QString& key, const QString& item)
{
    const int wildcard = int(key.indexOf(QLatin1Char('*')));
    if (wildcard >= 0) {
        const QStringView head = QStringView(key).left(wildcard);
        const QStringView tail = QStringView(key).mid(wildcard + 1);
        return item.size() >= head.size() + tail.size() && item.startsWith(head) && item.endsWith(tail);
    }
    const int number = int(key.indexOf(QLatin1String("%1")));
    if (number < 0)
        return key == item;
    const QStringView head = QStringView(key).left(number);
    const QStringView tail = QStringView(key).mid(number + 2);
    if (item.size() <= head.size() + tail.size() || !item.startsWith(head) || !item.endsWith(tail))
        return false;
    const QStringView digits = QStringView(item).mid(head.size(), item.size() - head.size() - tail.size());
    for (const QChar c : digits) {
        if (!c.isDigit())
            return false;
    }
    return true;
}

bool isFamily(const Row& row)
{
    const QLatin1String key(row.key);
    return key.contains(QLatin1Char('*')) || key.contains(QLatin1String("%1"));
}

} // namespace

const QList<Row>& rows()
{
    return kRows;
}

const Row* find(Table table, const QString& item)
{
    static const QHash<QString, const Row*> plain = [] {
        QHash<QString, const Row*> index;
        for (const Row& row : kRows) {
            if (!isFamily(row))
                index.insert(tableName(row.table) + QLatin1Char('/') + QLatin1String(row.key), &row);
        }
        return index;
    }();
    if (const Row* row = plain.value(tableName(table) + QLatin1Char('/') + item))
        return row;
    for (const Row& row : kRows) {
        // A family by its own key ("line%1type") or by an item of it ("line0type").
        const QString key = QString::fromLatin1(row.key);
        if (row.table == table && isFamily(row) && (key == item || matches(key, item)))
            return &row;
    }
    return nullptr;
}

qint64 decimal(QStringView text, bool* ok)
{
    bool converted = false;
    const qint64 value = text.trimmed().toLongLong(&converted, 10);
    if (ok)
        *ok = converted;
    return converted ? value : 0;
}

quint64 number(QStringView text, bool* ok)
{
    bool converted = false;
    const quint64 value = text.trimmed().toULongLong(&converted, 0);
    if (ok)
        *ok = converted;
    return converted ? value : 0;
}

quint64 count(QStringView text, bool* ok)
{
    QStringView digits = text.trimmed();
    if (digits.endsWith(QLatin1Char('u'), Qt::CaseInsensitive))
        digits.chop(1);
    return number(digits, ok);
}

qint64 signedNumber(QStringView text, bool* ok)
{
    bool converted = false;
    const qint64 value = text.trimmed().toLongLong(&converted, 0);
    if (ok)
        *ok = converted;
    return converted ? value : 0;
}

bool flag(QStringView text)
{
    return signedNumber(text) == 1;
}

bool switchedOn(QStringView text)
{
    return signedNumber(text) >= 1;
}

bool boolean(QStringView text)
{
    const QStringView t = text.trimmed();
    return !(t.isEmpty() || t == QLatin1String("0") || t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
}

QString tableName(Table table)
{
    switch (table) {
    case Table::General: return QStringLiteral("GeneralSettings");
    case Table::J1939: return QStringLiteral("J1939Settings");
    case Table::Description: return QStringLiteral("DescriptionSettings");
    case Table::EnergyBus: return QStringLiteral("EnergyBusSettings");
    case Table::Misc: return QStringLiteral("MiscSettings");
    }
    return QString();
}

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
    case Type::Tested: return QStringLiteral("tested number");
    case Type::Boolean: return QStringLiteral("boolean");
    case Type::Literal: return QStringLiteral("C literal");
    case Type::Count: return QStringLiteral("count");
    }
    return QString();
}

} // namespace SettingsCatalogue
