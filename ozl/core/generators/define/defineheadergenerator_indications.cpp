// Indication switches of "gen_define.h": the services that call an
// application function fixed at build time, the sleep mode, and the number
// of call-back functions the application can register for each service.

#include "defineheadergenerator.h"

#include "codewriter.h"

#include <algorithm>

namespace {

// One switch, on when any of its function-name items is set.
struct DefineStaticIndication
{
    // Names are alternatives: one non-empty entry is enough. "fct_pdo", "fct_pdo_receive" and
    // "fct_pdo_sync" share one define, which is written once even when all three are set.
    QList<const char*> items;
    const char* define;         // "<prefix>" stands for the stack's own prefix
    // Drops the entry unless the output form has staticPdoUpdate set, whatever function name the
    // project holds.
    bool v4Only = false;
};

// The table is a local static because its entries own QLists: it is built on the first call and
// the same object is handed out afterwards. Its order is the order of the defines in the header.
const QList<DefineStaticIndication>& staticIndications()
{
    static const QList<DefineStaticIndication> table {
        { { "fct_sdo_server_read" }, "CO_EVENT_STATIC_SDO_SERVER_READ" },
        { { "fct_sdo_server_write" }, "CO_EVENT_STATIC_SDO_SERVER_WRITE" },
        { { "fct_sdo_server_check_write" }, "CO_EVENT_STATIC_SDO_SERVER_CHECK_WRITE" },
        { { "fct_pdo", "fct_pdo_receive", "fct_pdo_sync" }, "CO_EVENT_STATIC_PDO" },
        { { "fct_pdo_update" }, "CO_EVENT_STATIC_PDO_UPDATE", true },
        { { "fct_nmt" }, "CO_EVENT_STATIC_NMT" },
        { { "fct_errctrl" }, "CO_EVENT_STATIC_ERRCTRL" },
        { { "fct_sync" }, "CO_EVENT_STATIC_SYNC" },
        { { "fct_finished" }, "CO_EVENT_STATIC_FINISHED" },
        { { "fct_led_green", "fct_led_red" }, "CO_EVENT_STATIC_LED" },
        { { "fct_can" }, "<prefix>_EVENT_STATIC_CAN" },
        { { "fct_cfgman" }, "CO_EVENT_STATIC_CFG_MAN" },
        { { "fct_sdo_client_read" }, "CO_EVENT_STATIC_SDO_CLIENT_READ" },
        { { "fct_sdo_client_write" }, "CO_EVENT_STATIC_SDO_CLIENT_WRITE" },
        { { "fct_emcy" }, "CO_EVENT_STATIC_EMCY" },
        { { "fct_emcy_consumer" }, "CO_EVENT_STATIC_EMCY_CONSUMER" },
        { { "fct_time" }, "CO_EVENT_STATIC_TIME" },
        { { "fct_store" }, "CO_EVENT_STATIC_STORE_LOAD" },
        { { "fct_store_clear" }, "CO_EVENT_STATIC_STORE_CLEAR" },
        { { "fct_store_save" }, "CO_EVENT_STATIC_STORE_SAVE" },
        { { "fct_srd" }, "CO_EVENT_STATIC_SRD" },
        { { "fct_sync_finished" }, "CO_EVENT_STATIC_SYNC_FINISHED" },
        { { "fct_lss", "fct_lss_master" }, "CO_EVENT_STATIC_LSS" },
        { { "fct_flyma" }, "CO_EVENT_STATIC_FLYMA" },
        { { "fct_manager" }, "CO_EVENT_STATIC_MANAGER" },
        { { "fct_mpdo" }, "CO_EVENT_STATIC_MPDO" },
    };
    return table;
}

// A count of call-back functions, written when greater than 0.
enum class Count { Plain, CheckWrite, Can, ObjectChanged };
struct DynamicIndication
{
    // Key handed to callbackCount(). The define is written with the count found there.
    const char* item;
    const char* define;
    // Selects the extra rule in writeCounts: CheckWrite depends on the output form, Can may be
    // raised to 4 and is written once per header, and ObjectChanged can bring a second define with
    // it.
    Count kind = Count::Plain;
};

// Written only for projects with CAN FD, and ahead of the service counts.
const DynamicIndication kUsdoCounts[] = {
    { "usdo_server_ind_read_cnt", "CO_EVENT_DYNAMIC_USDO_SERVER_READ" },
    { "usdo_server_ind_read_finished_cnt", "CO_EVENT_DYNAMIC_SUSDO_READ_FINISHED" },
    { "usdo_server_ind_write_cnt", "CO_EVENT_DYNAMIC_USDO_SERVER_WRITE" },
    { "usdo_server_ind_check_write_cnt", "CO_EVENT_DYNAMIC_USDO_SERVER_CHECK_WRITE", Count::CheckWrite },
    { "usdo_server_ind_domain_write_cnt", "CO_EVENT_DYNAMIC_SUSDO_DOMAIN_WRITE" },
    { "usdo_server_ind_domain_read_cnt", "CO_EVENT_DYNAMIC_SUSDO_DOMAIN_READ" },
    { "usdo_client_ind_read_cnt", "CO_EVENT_DYNAMIC_USDO_CLIENT_READ" },
    { "usdo_client_ind_write_cnt", "CO_EVENT_DYNAMIC_USDO_CLIENT_WRITE" },
    { "usdo_client_ind_domain_read_cnt", "CO_EVENT_DYNAMIC_CUSDO_DOMAIN_READ" },
    { "usdo_client_ind_domain_write_cnt", "CO_EVENT_DYNAMIC_CUSDO_DOMAIN_WRITE" },
};

// "EVENT_DYNAMIC_CAN" carries no prefix here because the Can branch passes it through stackName().
// The other names go out exactly as they stand.
const DynamicIndication kServiceCounts[] = {
    { "event_sdo_server_read", "CO_EVENT_DYNAMIC_SDO_SERVER_READ" },
    { "event_sdo_server_write", "CO_EVENT_DYNAMIC_SDO_SERVER_WRITE" },
    { "event_sdo_server_check_write", "CO_EVENT_DYNAMIC_SDO_SERVER_CHECK_WRITE", Count::CheckWrite },
    { "event_pdo", "CO_EVENT_DYNAMIC_PDO" },
    { "event_pdo_update", "CO_EVENT_DYNAMIC_PDO_UPDATE" },
    { "event_nmt", "CO_EVENT_DYNAMIC_NMT" },
    { "event_errctrl", "CO_EVENT_DYNAMIC_ERRCTRL" },
    { "event_sync", "CO_EVENT_DYNAMIC_SYNC" },
    { "event_sync_finished", "CO_EVENT_DYNAMIC_SYNC_FINISHED" },
    { "event_finished", "CO_EVENT_DYNAMIC_FINISHED" },
    { "event_led", "CO_EVENT_DYNAMIC_LED" },
    { "event_cfg", "CO_EVENT_DYNAMIC_CFG_MAN" },
    { "event_flyma", "CO_EVENT_DYNAMIC_FLYMA" },
    { "event_sdorouter", "CO_EVENT_DYNAMIC_NETWORK_SDOCLIENT_USER" },
    { "event_can", "EVENT_DYNAMIC_CAN", Count::Can },
    { "event_sdo_client_read", "CO_EVENT_DYNAMIC_SDO_CLIENT_READ" },
    { "event_sdo_client_write", "CO_EVENT_DYNAMIC_SDO_CLIENT_WRITE" },
    { "event_emcy", "CO_EVENT_DYNAMIC_EMCY" },
    { "event_emcy_consumer", "CO_EVENT_DYNAMIC_EMCY_CONSUMER" },
    { "event_time", "CO_EVENT_DYNAMIC_TIME" },
    { "event_store", "CO_EVENT_DYNAMIC_STORE" },
    { "event_srd", "CO_EVENT_DYNAMIC_SRD" },
    { "event_lss", "CO_EVENT_DYNAMIC_LSS" },
    { "event_idnego", "CO_EVENT_DYNAMIC_IDNEGO" },
    { "event_manager", "CO_EVENT_DYNAMIC_MANAGER" },
    { "event_mpdo", "CO_EVENT_DYNAMIC_MPDO" },
    { "event_gfc", "CO_EVENT_DYNAMIC_GFC" },
    { "object_changed_event", "CO_EVENT_DYNAMIC_OBJECT_CHANGED", Count::ObjectChanged },
};

} // namespace

// Returns false only when the dynamic indications are explicitly disabled. The static switches and
// the sleep defines are already written by then, while the call-back counts, the domain and ISO-TP
// counts and the closing blank line are not. The caller therefore must not take false to mean that
// nothing was written.
bool DefineHeaderGenerator::generateIndicationDefines()
{
    CodeWriter& w = *mWriter;
    const ProjectOptions& project = options();
    const ProjectOptions::Canopen& co = project.canopen;

    for (const DefineStaticIndication& entry : staticIndications()) {
        if (entry.v4Only && !mForm.staticPdoUpdate)
            continue;
        // The search stops at the first name that is not empty. An entry without names would never
        // be on.
        const bool set = std::any_of(entry.items.cbegin(), entry.items.cend(),
                                     [&](const char* key) { return !project.functionName(QLatin1String(key)).isEmpty(); });
        if (!set)
            continue;
        // Works on a copy, so the shared table keeps its placeholder for the next run. Names
        // without the placeholder pass through unchanged.
        QString define = QLatin1String(entry.define);
        define.replace(QLatin1String("<prefix>"), QLatin1String(mForm.prefix));
        w.define(define, QStringLiteral("1u"));
    }

    const qint64 sleepMode = co.sleepModeSelection;
    // Each positive mode yields the general sleep switch and the wait time. Only modes 1 and 2 add
    // a switch of their own, so a mode of 3 would get just the common defines.
    if (sleepMode > 0) {
        w.define(QStringLiteral("CO_EVENT_DYNAMIC_SLEEP"), QStringLiteral("1u"));
        if (sleepMode == 1)
            w.define(QStringLiteral("CO_SLEEP_447"), QStringLiteral("1u"));
        else if (sleepMode == 2)
            w.define(QStringLiteral("CO_SLEEP_454"), QStringLiteral("1u"));
        if (mForm.sleepSupported)
            w.define(QStringLiteral("CORE_SLEEP_SUPPORTED"), QStringLiteral("1u"));
        w.define(QStringLiteral("CO_SLEEP_WAITTIME"), QStringLiteral("%1u").arg(co.sleepWaitTime));
    }

    // Only an explicit 0 switches the dynamic indications off.
    if (co.enableDynamic && *co.enableDynamic == 0)
        return false;

    w.line(QStringLiteral("/* Definition of number of call-back functions for each service*/"));
    // The parameter is generic because the two tables are arrays of different length. Taking it by
    // reference keeps the array type, which the range loop needs to find the end.
    auto writeCounts = [&](const auto& table) {
        for (const DynamicIndication& entry : table) {
            qint64 n = project.callbackCount(QLatin1String(entry.item));
            if (entry.kind == Count::CheckWrite && !mForm.checkWriteEvents)
                continue;
            if (entry.kind == Count::Can) {
                // A device profile needs at least four CAN call-backs: a count of 0 or 2 becomes
                // 4, while 6 stays 6. The raise has to come before the test for less than 1, or a
                // project without own call-backs would get no define.
                if (mForm.deviceProfileEvents && mDeviceProfilePresent && n < 4)
                    n = 4;
                // The flag is shared with the J1939 section, which can write the same define from
                // its own settings. Whichever comes first sets the value, and the later ones stay
                // silent.
                if (n < 1 || mDynamicCanEventDefined)
                    continue;
                w.define(stackName(entry.define), QStringLiteral("%1u").arg(n));
                mDynamicCanEventDefined = true;
                // Skips the general write below, which would add a second define under the name
                // without stackName().
                continue;
            }
            if (n <= 0)
                continue;
            w.define(QLatin1String(entry.define), QStringLiteral("%1u").arg(n));
            // Reached only with a count above 0, so the core switch never appears without the
            // matching number of call-backs.
            if (entry.kind == Count::ObjectChanged && mForm.objectChanged)
                w.define(QStringLiteral("CORE_OBJECT_CHANGED"), QStringLiteral("1u"));
        }
    };
    if (mCanFdSupported)
        writeCounts(kUsdoCounts);
    writeCounts(kServiceCounts);

    // The SSDO domain counts.
    const struct { quint64 value; const char* define; } domains[] = {
        { co.ssdoDomainWriteEvents, "CO_EVENT_DYNAMIC_SSDO_DOMAIN_WRITE" },
        { co.ssdoDomainReadEvents, "CO_EVENT_DYNAMIC_SSDO_DOMAIN_READ" },
    };
    for (const auto& domain : domains) {
        if (domain.value > 0)
            w.define(QLatin1String(domain.define), QStringLiteral("%1u").arg(quint16(domain.value)));
    }
    // Narrowed before the test, so the value compared with 0 is the very value that is written.
    // The client count below follows the same pattern.
    const quint8 serverEvents = quint8(co.isoTpServerEvents);
    if (serverEvents != 0)
        w.define(QStringLiteral("ISOTP_EVENT_DYNAMIC_SERVER"), QStringLiteral("%1u").arg(serverEvents));
    const quint8 clientEvents = quint8(co.isoTpClientEvents);
    if (clientEvents != 0)
        w.define(QStringLiteral("ISOTP_EVENT_DYNAMIC_CLIENT"), QStringLiteral("%1u").arg(clientEvents));
    w.line();
    return true;
}
