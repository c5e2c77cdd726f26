/*
 * Describes the rows of the settings tables as constant data, one list for each table.
 * SettingsTable::create() turns list position r into table row r, translates the label and
 * tooltips, and puts the initial text into the value cell of text rows. Check and combo rows get a
 * blank cell there, which needs an editor placed on it afterwards. Positions therefore matter: the
 * row enums in the header point into generation(), udsLine() and uds() and must follow when rows
 * are inserted, removed or reordered above them.
 */
#include "projectsettings/generalsettingsrows.h"

#include <QtGlobal>

using SettingsTable::Editor;
using SettingsTable::Row;

// Only marks the literal for the translation tools and yields it unchanged; create() looks the
// translation up later. The context passed to create() has to be this same name, or the texts stay
// untranslated. Because the lists hold source texts, building them once does not tie them to a
// language.
#define T(text) QT_TRANSLATE_NOOP("GeneralSettingsForm3", text)

namespace GeneralSettingsRows {

// As in the functions below, the list is built on the first call and lives until the program ends,
// so callers may keep the reference. The "5" is the text a new table shows before a project is
// loaded.
const QList<Row>& commonLine()
{
    static const QList<Row> rows = {
        {T("CAN receive buffer size"), "receivebuffersize", Editor::Text, "5",
         T("<html>Depth of the receive buffer of CAN (FD) messages for this CAN line.<br/>"
           "Sets CO_REC_BUFFER_COUNTS.</html>")},
        {T("CAN transmit buffer size"), "transmitbuffersize", Editor::Text, "5",
         T("<html>Depth of the transmit buffer of CAN (FD) messages for this CAN line.<br/>"
           "Sets CO_TR_BUFFER_COUNTS.</html>")},
    };
    return rows;
}

// The first number has to cover the two below it: with 2 transmit and 3 receive messages it must
// be at least 5. The rows only tell the user so; nothing here checks it.
const QList<Row>& common()
{
    // The nullptr in the CAN FD row holds the place of the label tooltip, so that the text after
    // it lands on the value cell. create() turns a null text into an empty one.
    static const QList<Row> rows = {
        {T("Additional COB objects"), "additional_cob_count", Editor::Text, "0",
         T("<html>Number of additional COB objects, used only for debugging, for non-CANopen messages or to "
           "support can_printf.<br/><b>The additional user messages below must be included in this "
           "number.</b></html>")},
        {T("Additional user transmit messages"), "user_tx_cob", Editor::Text, "0",
         T("Number of user transmit messages. (see co_user.c)"), T("<html>Sets USER_TRANSMIT_MSG_CNT.</html>")},
        {T("Additional user receive messages"), "user_rx_cob", Editor::Text, "0",
         T("Number of user receive messages. (see co_user.c)"), T("<html>Sets USER_RECEIVE_MSG_CNT.</html>")},
        {T("CAN FD supported"), "canfd_supported", Editor::Check, "", nullptr,
         T("Enable CAN FD for CANopen FD or J1939 FD")},
    };
    return rows;
}

// InitDefaultValueRow (1), GenerateCppRow (7) and CoreHeadersRow (8) name positions in this list.
// A row inserted before the C++ output row, for example, moves the last two to 8 and 9, and the
// enum has to change with it. Rows appended at the end disturb nothing.
const QList<Row>& generation()
{
    // The "%1" in the compact array tooltip is filled with the edition name by create(). That
    // happens for the label tooltip only; in a value tooltip it would be shown as it stands.
    static const QList<Row> rows = {
        {T("Initialization of managed variables"), "init_static_variables", Editor::Check},
        {T("Initizalization value for managed variables"), "init_default_value", Editor::Text, "0x00"},
        {T("Use compact array definitions if applicable"), "compact_array_description", Editor::Check, "",
         T("Only for %1: Compact array definition for sub indices with the same structure"),
         T("Enable compact array description. This may save FLASH memory, but generation time is much longer.")},
        {T("Generate generation counter in gen_define.h"), "generate_generation_counter", Editor::Check},
        {T("Memory specifier after static variables in gen_*.c"), "static_memory_specifier", Editor::Text},
        {T("Generate default values for variable strings"), "generate_string_defaults", Editor::Check},
        {T("Special virtual object definition"), "special_virtual_objects", Editor::Text, "0"},
        {T("Generate cpp output file"), "generate_cpp_output", Editor::Check, "",
         T("Generate .cpp output files (e.g. to use C++ namespaces in variable names)")},
        {T("Generation Format (internally)"), "use_core_headers", Editor::Text},
        {T("Application header file(s)"), "applicationheader", Editor::Text, "",
         T("Name of header files containing external declarations of application variables, space-separated")},
        {T("Generate MSBuild property files for the C# wrapper"), "gen_csharp_props", Editor::Check, "",
         T("Generate gen_define.props and Directory.Build.props beside gen_define.h, so that the #if directives "
           "of the C# wrapper match the compiled stack_wrapper DLL")},
    };
    return rows;
}

// Holds the same kinds of settings that further targets store under their "targetsettings_" names:
// timer, endianness, the two filters and the target ID. The label with the µ sign relies on this
// source being saved as UTF-8, which is how translate() reads it.
const QList<Row>& hardware()
{
    // The endianness row has no entries here; they are given to placeComboBox() when the combo box
    // is set into the cell.
    static const QList<Row> rows = {
        {T("Interval of CPU timer in µs"), "co_timer_interval", Editor::Text, "10000",
         T("CO_TIMER_INTERVAL - This define specifies the timer interval of the CPU timer for the CANopen "
           "stack.")},
        {T("Endianess (Byte-Order)"), "endian", Editor::Combo, "", T("Little or Big Endian")},
        {T("Enable CAN Filter (FullCAN)"), "drv_filter", Editor::Check, "",
         T("<html><b>CO_DRV_FILTER</b><br/>Activates the filter functionality. It needs many filters to be "
           "effective (for a slave NMT, SDO request and the RPDOs, optionally heartbeat and EMCY as consumer). "
           "A FullCAN controller has its own hardware message object for each filtered frame identifier, or is "
           "a receiver with hardware FIFO and acceptance filtering.</html>"),
         T("<html>Activates the filter functionality. It needs many filters to be effective (for a slave NMT, "
           "SDO request and the RPDOs, optionally heartbeat and EMCY as consumer). A FullCAN controller has its "
           "own hardware message object for each filtered frame identifier, or is a receiver with hardware FIFO "
           "and acceptance filtering.</html>")},
        {T("Enable CAN Group Filter  (deprecated)"), "drv_group_filter", Editor::Check, "",
         T("<html>CO_DRV_GROUP_FILTER</html>")},
        {T("Target define  (only if multiple targets are used)"), "target_id", Editor::Text, "", nullptr,
         T("<html>Unique ID of the target, without white space. It identifies a target out of several, for "
           "example <tt>XMC_FREERTOS</tt> or <tt>DSPIC_DEBUG</tt>.</html>")},
    };
    return rows;
}

// Both rows start with an empty text. The values are free text, so a list such as 2,0,1 can be
// typed, and its form is not checked here.
const QList<Row>& isoTpLine()
{
    static const QList<Row> rows = {
        {T("No of ISO-TP Client Connections"), "isotp_client_con", Editor::Text, "", nullptr,
         T("Number of ISO-TP clients (per CAN line). Use comma-separated values like 2,0,1 for multiple CAN "
           "lines.")},
        {T("No of ISO-TP Server Connections"), "isotp_server_con", Editor::Text, "", nullptr,
         T("Number of ISO-TP server (per CAN line). Use comma-separated values like 2,0,1 for multiple CAN "
           "lines.")},
    };
    return rows;
}

// Rows that give just a label and an item name leave the editor, the initial text and both
// tooltips to the defaults of Row.
const QList<Row>& isoTp()
{
    static const QList<Row> rows = {
        {T("No of Dynamic Server Indications"), "isotp_dyn_server_ind"},
        {T("No of Dynamic Client Indications"), "isotp_dyn_client_ind"},
        {T("No of Dynamic Client TX Ack Indications"), "isotp_dyn_client_txack_ind"},
        {T("No of Dynamic Split Indications"), "isotp_dyn_split_ind"},
    };
    return rows;
}

// ServerActiveRow (0) and AddressFormatRow (4) name positions in this list, so the server switch
// has to stay first and exactly three rows have to stand between it and the address format.
const QList<Row>& udsLine()
{
    static const QList<Row> rows = {
        {T("Server active"), "uds_server_active", Editor::Check},
        {T("Physical address request CAN-ID"), "uds_physical_request_id", Editor::Text, "0x7e0", nullptr,
         T("Specify the CAN-ID for physical address requests to the device (for each CAN line). Use "
           "comma-separated values (e.g. 0x7e0, 0x7e0) for multiple CAN lines")},
        {T("Physical address response CAN-ID"), "uds_physical_response_id", Editor::Text, "0x7e8", nullptr,
         T("Specify the CAN-ID for physical address responses from the device (for each CAN line). Use "
           "comma-separated values (e.g. 0x7e8,, 0x7e8) for multiple CAN lines")},
        {T("Functional address request CAN-ID"), "uds_functional_request_id", Editor::Text, "0x7df", nullptr,
         T("Specify the CAN-ID for functional address requests to the device (for each CAN line). Use "
           "comma-separated values (e.g. 0x7df,, 0x7df) for multiple CAN lines")},
        {T("ISO-TP address format"), "uds_ext_addressing", Editor::Combo},
        {T("Physical address request: device address"), "uds_physical_request_ext_addr"},
        {T("Physical address response: tool address"), "uds_physical_response_ext_addr"},
        {T("Functional address request: device address"), "uds_functional_request_ext_addr"},
        {T("Read Data by Periodic Identifier CAN-ID"), "uds_rdbip_canid"},
    };
    return rows;
}

// ServerVersionRow (4) names the position of the API version row. The bootloader row gives its
// warning twice so that it appears over the label as well as over the value.
const QList<Row>& uds()
{
    static const QList<Row> rows = {
        {T("Security Seed/Key Length"), "uds_seedkey_length", Editor::Text, "5"},
        {T("Session Timeout (ms)"), "uds_session_timeout", Editor::Text, "5200"},
        {T("Application Session Check only"), "uds_only_appl_session_check", Editor::Check},
        {T("Application Security Level Check only"), "uds_only_appl_security_check", Editor::Check},
        {T("UDS Server API Version"), "udsserver_version", Editor::Text},
        {T("UDS Bootloader Config"), "uds_bl_setting", Editor::Text, "",
         T("This is only relevant for the UDS bootloader and shall not be used otherwise."),
         T("This is only relevant for the UDS bootloader and shall not be used otherwise.")},
    };
    return rows;
}

// A list of its own even for one row, because create() makes one table from one list and the
// client settings use two tables.
const QList<Row>& udsClientLine()
{
    static const QList<Row> rows = {
        {T("No of UDS Clients"), "uds_client_cnt"},
    };
    return rows;
}

// As a check row it gets a blank cell that cannot be edited; the state is visible only once a
// check box covers it.
const QList<Row>& udsClient()
{
    static const QList<Row> rows = {
        {T("partial Download Callback"), "uds_client_partial_download", Editor::Check},
    };
    return rows;
}

} // namespace GeneralSettingsRows

#undef T
