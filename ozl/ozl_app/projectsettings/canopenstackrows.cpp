/*
 * Holds the setting tables of the CANopen stack page as plain data: a row joins a label with the
 * names of the settings it edits, the kind of editor where one applies, and tooltips. The page
 * builds its tables from these lists and walks them again to load and to save, so a row's place in
 * the list is also its row in the table. Some rows are addressed by number, through the enums in
 * the header or as literals in the page, and those numbers have to follow when rows are inserted,
 * moved or removed.
 */
#include "projectsettings/canopenstackrows.h"

#include <QtGlobal>

using SettingsTable::Editor;
using SettingsTable::Row;

// Marks a text for extraction into the translation files but leaves it a plain literal, so the
// static lists do not depend on the language in use when they are built. The lookup happens when
// the page makes its tables, under the same context name; with a different name here it would
// miss, and the source text would be shown.
#define T(text) QT_TRANSLATE_NOOP("CANopenStackSettingsFormV4", text)

namespace CANopenStackRows {

// The page reaches these rows by number: 0 holds the combo box, 1 and 2 are read and written as
// text, 3 holds the check box. Rows 1 and 2 take their setting names from this list, while load
// and save spell out nmtmaster and overwrite_predef for rows 0 and 3. Renaming one of those two
// means changing both places.
const QList<Row>& canopenLine()
{
    // Built on the first call and kept until the program ends, so a reference to the list or to
    // one of its rows stays valid after the call; the other lists here work the same way. The node
    // ID is edited as text because one entry can hold several values separated by commas.
    static const QList<Row> rows = {
        {T("CANopen NMT functionality"), "nmtmaster", Editor::Combo, "",
         T("<html>Configures whether the device is an <b>NMT slave</b> or an <b>NMT master</b>; the "
           "corresponding code is linked and initialized depending on it.</html>")},
        {T("CANopen Default Node-ID"), "co_node_id", Editor::Text, "",
         T("<html>NodeId of CANopen device; set by CO_NODE_IDS;  1-127 or 255.</html>"),
         T("<html><p>1-127 or 255.</p><p></p><p>Use comma separated values for multi line or multi-protocol "
           "devices.</p><p>E.g. 10,4 or 111,0 if the 2nd lines e.g. uses J1939.</p></html>")},
        {T("CANopen Node-ID function"), "co_node_id_fct", Editor::Text, "",
         T("<html>Specify a function name without parantheses or a valid function pointer. Sets "
           "CO_NODE_ID_FUNCTIONS. </html>"),
         T("Specify a function name without parantheses or a valid function pointer.")},
        {T("Overwrite pre-defined connection set"), "overwrite_predef", Editor::Check, "",
         T("Generates a function that can be called in the load-indication function to overwrite the "
           "pre-defined connection set by user-defined COB-Ids as defined in the tool.")},
    };
    return rows;
}

// Load and save walk the whole list and pass over a row in which they find no check box. The boxes
// themselves are placed by the page for rows 0 and 1 by number, so a third row here needs its box
// placed there too.
const QList<Row>& canopen()
{
    static const QList<Row> rows = {
        {T("Sorted COB List"), "sorted_coblist", Editor::Check, "",
         T("CORE_SORTED_COB_LIST - A sorted COB list improves execution speed if a larger number of COB-IDs are "
           "used, but it increases RAM usage.")},
        {T("Only one COB for HB Consumer"), "only_one_hb_buffer", Editor::Check, "",
         T("CO_ONE_HB_CONSUMER_COB - Use only 1 COB to handle all Heartbeat consumers.")},
    };
    return rows;
}

// The editor kind of a row steers the page: a loop gives each Check row its box, and load and save
// use it to choose between cell text, combo box and check box. A Text or Check row added at the
// end therefore needs no change in the page, while a Combo row also needs its choices placed
// there, as the sleep mode has. A row added further up shifts those behind it, and OptionalRow in
// the header has to follow.
const QList<Row>& optional()
{
    // Counted from 0, the block transfer switch is row 4 and governs rows 5 to 7; the client queue
    // switch is row 8 and governs row 9. While a switch is off, its rows are disabled and left out
    // of the save. Row 26, the ISO-TP count, names no setting, so load and save pass over it and
    // the page hides it. It still holds its place: without it, idnego_supported would move from 27
    // to 26 and be hidden instead.
    static const QList<Row> rows = {
        {T("LSS (Layer Setting Services) supported"), "lss_supported", Editor::Check, "",
         T("The LSS service allows to configure node-id and bitrate via CANopen."),
         T("<html>The LSS service allows to configure node-id and bitrate via CANopen.<br/>Sets "
           "CO_LSS_SUPPORTED.</html>")},
        {T("LSS (Layer Setting Services) Inquiry services supported"), "lss_inquiry_supported", Editor::Check, "",
         nullptr, T("<html>Enables additional LSS Inquiry services. <br/>Sets CO_LSS_INQUIRY_SERVICES.</html>")},
        {T("Sleep Mode Support"), "sleep_mode_selection", Editor::Combo},
        {T("Sleep Mode Waiting Time (ms)"), "sleep_wait_time", Editor::Text, "", nullptr,
         T("<html>Sets the sleep waiting time in ms. Sets CO_SLEEP_WAITTIME.</html>")},
        {T("SDO Block Transfer supported"), "sdo_blocktransfer_supported", Editor::Check, "",
         T("SDO Block transfer is an optional service which enables a faster transfer of large data. "),
         T("<html>Enables a more efficient SDO protocol for faster transfer of larger data by SDO. Sets "
           "CO_SDO_BLOCK.</html>")},
        {T("SDO Block Transfer Block Size"), "sdo_blocktransfer_block_size", Editor::Text, "",
         T("Number of CAN messages for a block (1..127)"),
         T("<html>Number of CAN messages for a block (1..127).<br/>Sets CO_SDO_BLOCK_SIZE.</html>")},
        {T("SDO Block Transfer use for data  of [n] bytes or larger"), "sdo_blocktransfer_min_data", Editor::Text,
         "", T("Use block transfer for data larger than the given number of bytes."),
         T("<html>Threshold in byte to choose SDO block transfer.<br/>Sets CO_SDO_BLOCK_MIN_SIZE.</html>")},
        {T("SDO Block Transfer CRC Support"), "sdo_blocktransfer_crc_supported", Editor::Check, "",
         T("Use CRC check for transfered data"),
         T("<html>Use CRC check for transfered data<br/>Sets CO_SDO_BLOCK_CRC.</html>")},
        {T("SDO Client Queue Support"), "sdo_client_queue_supported", Editor::Check, "", T("CO_SDO_QUEUE"),
         T("<html>Enable SDO Client queue feature to request multipe SDO client accesses from application at "
           "same time.<br/>Sets CO_SDO_QUEUE.</html>")},
        {T("SDO Client Queue Length"), "sdo_client_queue_size", Editor::Text, "", T("CO_SDO_QUEUE_LEN"),
         T("<html>Length of SDO Client queue (number of requests)<br/>Sets CO_SDO_QUEUE_LEN.</html>")},
        {T("SDO Client Queue internal access supported"), "sdo_client_queue_internal_access_supported",
         Editor::Check, "", nullptr, T("<html>Sets CO_SDOQUEUE_INTERNAL_ACCESS.</html>")},
        {T("SDO Limit Check (at SDO Server write access)"), "limit_check", Editor::Check, "",
         T("CO_CONFIG_CHECK_LIMITS"),
         T("<html>Enable limit check at SDO write access to local object dictionary.Sets "
           "CO_CONFIG_LIMIT_CHECK.</html>")},
        {T("SDO Domain Indication Size (at SDO server read/write access)"), "event_ssdo_domain_counter",
         Editor::Text, "", nullptr,
         T("<html>Number of <b>messages</b> after which a part of an SDO read or write transfer is indicated on "
           "the server side; the size in bytes is 7 times this number. Sets CO_SSDO_DOMAIN_CNT.</html>")},
        {T("SDO Client Domain Write with special callback for partial data provision"), "csdo_write_special",
         Editor::Check, "", T("CO_EVENT_CSDO_DOMAIN_WRITE")},
        {T("Routing for Emergency supported (CiA 302-7)"), "emcy_routing", Editor::Check, "", nullptr,
         T("<html>Sets CO_EMCY_NETWORKING.</html>")},
        {T("Routing for SDO supported (CiA 302-7)"), "sdo_routing", Editor::Check, "", nullptr,
         T("<html>Sets CO_SDO_NETWORKING.</html>")},
        {T("NMT Bootup Manager supported (CiA 302-2)"), "bootup_manager", Editor::Check, "", nullptr,
         T("<html>Sets CO_BOOTUP_MANAGER.</html>")},
        {T("Configuration Manager supported (CiA 302-2)"), "config_manager", Editor::Check, "", nullptr,
         T("<html>Sets CO_CFG_MANAGER.</html>")},
        {T("SDO Split Indication supported"), "sdo_split", Editor::Check, "", nullptr,
         T("<html>Sets CO_SDO_SPLIT_INDICATION.</html>")},
        {T("SRDO Loop Counter"), "srdo_loop_counter", Editor::Text, "", T("SRDO for CANopen, SDG for J1939"),
         T("The SRDO_LOOP_COUNTER defines, how many srdo timer interrupts are allowed  until main loop has to be "
           "called.\n")},
        {T("SRDO  Timer Interval in µs"), "co_srdo_interval", Editor::Text, "", T("SRDO for CANopen, SDG for J1939"),
         T("CO_SRDO_TIMER_INTERVAL (interval of separate SRDO time in µs)")},
        {T("static declaration for objects mapped in SRDO"), "static_srdo_data", Editor::Check, "", nullptr,
         T("If this option is enabled, the object which are mapped into SRDOs are generated static in the "
           "gen_srdo.c file and will only be accessible via functions.")},
        {T("ignore SRDO rx data validation"), "ignore_srdo_data_validation", Editor::Check, "", nullptr,
         T("If this option is checked, the receive validation of the SRDO data (mapped objects) is disabled.")},
        {T("ask before each gen_srdo.c generation"), "ask_gen_srdo", Editor::Check, "", nullptr,
         T("If this option is enabled, the tool asks before each gen_srdo.c generation.")},
        {T("Dynamic Object Dictionary supported"), "dynod", Editor::Check, "",
         T("A dynamic object dictionary requires malloc() on the target system."),
         T("<html>Sets CO_DYNAMIC_OBJDIC.</html>")},
        {T("Bitwise PDO Mapping"), "bitwise_mapping", Editor::Check, "", nullptr, T("CO_PDO_BIT_MAPPING")},
        {T("ISO-TP Connection Count"), nullptr, Editor::Text, "",
         T("ISO-TP is a transport protocol defined in ISO 15765-2. It may be used optionally."),
         T("<html>Number of ISO-TP connections. 0 (or empty) to disable ISO-TP functionality. Sets "
           "ISOTP_CONNECTION_CNT.</html>")},
        {T("ID Negotiation supported"), "idnego_supported", Editor::Check, "", nullptr,
         T("<html>Sets CO_IDNEGO_SUPPORTED.</html>")},
        {T("0x1010 auto-store handled by application"), "1010autostore_by_application", Editor::Check, "", nullptr,
         T("<html><p>Sets the define CO_AUTO_STORE_HANDLED_BY_APPLICATION.</p><p>The auto-store feature of object "
           "0x1010 can be used, but it is handled by the application.</p><p>The values of 0x1010 may be set to "
           "auto-store while the application itself implements the function.</p></html>")},
        {T("Max. Slave Assignment Count"), "max_slave_assignment", Editor::Text, "", nullptr,
         T("<html>Maximum slave assignment count, when it is smaller than the number of sub-indices of object "
           "0x1F81. For the NMT Bootup Manager only, when only a reduced number of slave assignments is "
           "used.</html>")},
        {T("Flying Master supported"), "flyma_supported", Editor::Check},
    };
    return rows;
}

// Because either setting name may be nullptr, one count can stand over several function names:
// event_store is the count for the load, clear and save rows below it, which only name functions.
// The tooltips come in the order count, function, label, so the two domain rows pass nullptr for
// the function tooltip to reach the one of the label.
const QList<Indication>& indications()
{
    // The page uses these positions: 26 and 27 are the red and green LED, 36 and 37 the ISO-TP
    // rows hidden at construction, and 4 and 12 to 14 are hidden on each load. Row 4 still names
    // two settings, so its values are loaded and written back although nobody sees them. Both LED
    // rows name event_led: the load fills both cells, and the save skips row 27 so that the shared
    // count is written once. A row inserted before any of these moves them all.
    static const QList<Indication> rows = {
        {T("CAN Event"), "event_can", "fct_can", T("<html>CO_EVENT_DYNAMIC_CAN</html>")},
        {T("Communication Event"), nullptr, "fct_comm", T("(same values as above)")},
        {T("SDO Server Read"), "event_sdo_server_read", "fct_sdo_server_read", T("CO_EVENT_DYNAMIC_SDO_SERVER_READ")},
        {T("SDO Server Write "), "event_sdo_server_write", "fct_sdo_server_write",
         T("CO_EVENT_DYNAMIC_SDO_SERVER_WRITE")},
        {T("SDO Server Check Write"), "event_sdo_server_check_write", "fct_sdo_server_check_write",
         T("CO_EVENT_DYNAMIC_SDO_SERVER_CHECK_WRITE")},
        {T("SDO Server Domain Write"), "event_ssdo_domain_write", nullptr, T("CO_EVENT_DYNAMIC_SSDO_DOMAIN_WRITE"),
         nullptr, T("Enable indication function(s)/callback(s) that are called after a part of a domain is transferred.")},
        {T("SDO Server Domain Read"), "event_ssdo_domain_read", nullptr, T("CO_EVENT_DYNAMIC_SSDO_DOMAIN_READ"),
         nullptr, T("Enable indication function(s)/callback(s) that are called after a part of a domain is transferred.")},
        {T("SDO Client Read "), "event_sdo_client_read", "fct_sdo_client_read", T("CO_EVENT_DYNAMIC_SDO_CLIENT_READ")},
        {T("SDO Client Write"), "event_sdo_client_write", "fct_sdo_client_write",
         T("CO_EVENT_DYNAMIC_SDO_CLIENT_WRITE")},
        {T("SDO Network Client Event"), "event_sdorouter", nullptr, T("CO_EVENT_DYNAMIC_NETWORK_SDOCLIENT_USER")},
        {T("SDO Requesting Device (SRD) event"), "event_srd", "fct_srd", T("CO_EVENT_DYNAMIC_SRD")},
        {T("PDO Event"), "event_pdo", "fct_pdo", T("This setting here is valid for the 3 settings below. CO_EVENT_DYNAMIC_PDO")},
        {T("PDO Event (asynchronous)"), nullptr, nullptr, nullptr,
         T("Function to be called with reception of asynchronous PDOs.")},
        {T("PDO Event (synchronous)"), nullptr, nullptr, nullptr,
         T("Function to be called with reception of synchronous PDOs.")},
        {T("PDO RPDO Timeout Event"), nullptr, nullptr, nullptr, T("Function to be called if RPDO monitoring expires.")},
        {T("PDO Update Event"), "event_pdo_update", "fct_pdo_update", T("CO_EVENT_DYNAMIC_PDO_UPDATE")},
        {T("MPDO Event"), "event_mpdo", "fct_mpdo", T("CO_EVENT_DYNAMIC_MPDO")},
        {T("NMT Event"), "event_nmt", "fct_nmt", T("CO_EVENT_DYNAMIC_NMT")},
        {T("NMT Error Control Event"), "event_errctrl", "fct_errctrl", T("CO_EVENT_DYNAMIC_ERRCTRL")},
        {T("Store/Restore/LOAD Event"), "event_store", nullptr, T("CO_EVENT_DYNAMIC_STORE (value for all 3 events below)")},
        {T("Load Event"), nullptr, "fct_store"},
        {T("Clear Event"), nullptr, "fct_store_clear"},
        {T("Save Event"), nullptr, "fct_store_save"},
        {T("GFC Event"), "event_gfc", nullptr, T("CO_EVENT_DYNAMIC_GFC")},
        {T("SYNC Event"), "event_sync", "fct_sync", T("CO_EVENT_DYNAMIC_SYNC")},
        {T("SYNC Event finished"), "event_sync_finished", "fct_sync_finished", T("CO_EVENT_DYNAMIC_SYNC_FINISHED")},
        {T("LED Red Event"), "event_led", "fct_led_red", T("CO_EVENT_DYNAMIC_LED")},
        {T("LED Green Event"), "event_led", "fct_led_green"},
        {T("Emergency Producer Event"), "event_emcy", "fct_emcy", T("CO_EVENT_DYNAMIC_EMCY")},
        {T("Emergency Consumer Event"), "event_emcy_consumer", "fct_emcy_consumer", T("CO_EVENT_DYNAMIC_EMCY_CONSUMER")},
        {T("Time Stamp Consumer Event"), "event_time", "fct_time", T("CO_EVENT_DYNAMIC_TIME")},
        {T("LSS Event"), "event_lss", "fct_lss", T("CO_EVENT_DYNAMIC_LSS")},
        {T("NMT Bootup Manager Event"), "event_manager", "fct_manager", T("CO_EVENT_DYNAMIC_MANAGER")},
        {T("Configuration Manager Event"), "event_cfg", "fct_cfgman", T("CO_EVENT_DYNAMIC_CFG_MAN")},
        {T("Flying Master Event"), "event_flyma", "fct_flyma", T("CO_EVENT_DYNAMIC_FLYMA")},
        {T("Object Changed Event"), "object_changed_event", nullptr, T("CO_EVENT_DYNAMIC_OBJECT_CHANGED")},
        {T("ISO-TP Server Event"), nullptr, nullptr,
         T("Number of registered ISO-TP Server indication (callback) functions. ISOTP_EVENT_DYNAMIC_SERVER")},
        {T("ISO-TP Client Event"), nullptr, nullptr,
         T("Number of registered ISO-TP Client indication (callback) functions. Sets ISOTP_EVENT_DYNAMIC_CLIENT.")},
        {T("ID Negotiation Event"), "event_idnego", nullptr, T("CO_EVENT_DYNAMIC_IDNEGO")},
    };
    return rows;
}

// The page uses no row numbers for this table and loads and saves it by walking the list, so rows
// can be added or moved without a change there. Every row names both a count and a function, so no
// cell of this table is disabled.
const QList<Indication>& usdoIndications()
{
    // The tooltip members left out here default to nullptr, which the page turns into empty
    // tooltips.
    static const QList<Indication> rows = {
        {T("USDO Server Read"), "usdo_server_ind_read_cnt", "usdo_server_read_ind_function"},
        {T("USDO Server Write"), "usdo_server_ind_write_cnt", "usdo_server_write_ind_function"},
        {T("USDO Server Domain Read"), "usdo_server_ind_domain_read_cnt", "usdo_server_domain_read_ind_function"},
        {T("USDO Server Domain Write"), "usdo_server_ind_domain_write_cnt", "usdo_server_domain_write_ind_function"},
        {T("USDO Client Read"), "usdo_client_ind_read_cnt", "usdo_client_read_ind_function"},
        {T("USDO Client Write"), "usdo_client_ind_write_cnt", "usdo_client_write_ind_function"},
        {T("USDO Client Domain Read"), "usdo_client_ind_domain_read_cnt", "usdo_client_domain_read_ind_function"},
        {T("USDO Client Domain Write"), "usdo_client_ind_domain_write_cnt", "usdo_client_domain_write_ind_function"},
    };
    return rows;
}

} // namespace CANopenStackRows

#undef T
