/*
 * Holds the table of settings that store one element per CAN line and answers lookups in it. Both
 * lookups walk the same constant array, so a new row is enough to make them recognise a setting.
 * Other code can walk the rows through begin() and end(), which span the whole array.
 */
#include "perlinesettings.h"

#include <iterator>

namespace PerLineSettings {

namespace {

constexpr Table G = Table::General;
constexpr Table J = Table::J1939;

// Row order matters: the General rows with a true third field come first, in the order addNode
// extends them. Only additional_cob_count sets the fourth field, which marks its list as edited as
// a whole.
constexpr Item kPerLineItems[] = {
    {G, "nmtmaster", true},
    {G, "co_node_id", true},
    {G, "co_node_id_fct", true},
    {G, "overwrite_predef", true},
    {G, "receivebuffersize", true},
    {G, "transmitbuffersize", true},
    {G, "isotp_client_con", true},
    {G, "isotp_server_con", true},
    {G, "uds_physical_request_id", true},
    {G, "uds_physical_response_id", true},
    {G, "uds_functional_request_id", true},
    {G, "uds_physical_request_ext_addr", false},
    {G, "uds_physical_response_ext_addr", false},
    {G, "uds_functional_request_ext_addr", false},
    {G, "uds_ext_addressing", false},
    {G, "uds_rdbip_canid", false},
    {G, "uds_client_cnt", false},
    {G, "uds_server_active", false},
    {G, "usdo_server_enabled", false},
    {G, "usdo_server_cnt", false},
    {G, "usdo_client_enabled", false},
    {G, "usdo_client_cnt", false},
    {G, "additional_cob_count", false, true},
    {G, "co_ml_ms", false},
    {J, "identitynumber", false},
    {J, "manufacturercode", false},
    {J, "ecuinstance", false},
    {J, "functioninstance", false},
    {J, "function", false},
    {J, "vehiclesystem", false},
    {J, "vehicleinstance", false},
    {J, "industrygroup", false},
    {J, "startaddress", false},
    {J, "j1939fd_multipgbuffer", false},
};

} // namespace

const Item* begin()
{
    return std::begin(kPerLineItems);
}

const Item* end()
{
    return std::end(kPerLineItems);
}

bool isPerLine(Table table, const QString& item)
{
    for (const Item& entry : kPerLineItems) {
        if (entry.table == table && item == QLatin1String(entry.key))
            return true;
    }
    return false;
}

} // namespace PerLineSettings

bool isPerLineGeneralSetting(const QString& item)
{
    for (auto it = PerLineSettings::begin(); it != PerLineSettings::end(); ++it) {
        // The flag is inverted, so additional_cob_count gives false here although isPerLine gives
        // true for it.
        if (it->table == PerLineSettings::Table::General && item == QLatin1String(it->key))
            return !it->editedAsWhole;
    }
    return false;
}
