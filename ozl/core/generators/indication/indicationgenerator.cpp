/*
 * Supplies the classic stack's data for the generator of the indication header; the logic that
 * reads it sits in the base class. The one table, form, lists for each application function the
 * setting that names it, the condition for declaring it, and the C text around the name. The
 * constructor hands this table to the base, which decides per row whether a prototype is due and
 * puts its parts together. A change to a classic callback's signature is therefore a change to a
 * row here, and the row must match what the stack expects of the function.
 */
#include "indicationgenerator.h"

namespace {

using Condition = IndicationGeneratorBase::Condition;
constexpr Condition Always = Condition::Always;
constexpr Condition Server = Condition::UsdoServer;
constexpr Condition Client = Condition::UsdoClient;

} // namespace

// The fields follow the order of CodeForm, so a value moved or left out shifts the meaning of the
// rest. In a row, the return type ends with a blank and the parameters end with ");" and a line
// break, as they close the prototype. The line parameter ends with a comma and a blank, so it can
// only stand before a row with at least one parameter of its own. With fct_pdo set to myPdo, the
// parts join in multi-line code to "void myPdo(UNSIGNED8 CO_LINE, UNSIGNED16 pdoNr);". The empty
// list means no UDS section, and false selects the classic rules for lines and USDO switches.
const IndicationGeneratorBase::CodeForm IndicationGenerator::form = {
    "",
    "UNSIGNED8 CO_LINE, ",
    {
        { "fct_sdo_server_read", Always, "RET_T ", "BOOL_T execute, UNSIGNED8 sdoNr, UNSIGNED16 index, UNSIGNED8 subIndex);\n" },
        { "fct_sdo_server_write", Always, "RET_T ", "BOOL_T execute, UNSIGNED8 sdoNr, UNSIGNED16 index, UNSIGNED8 subIndex);\n" },
        { "fct_sdo_server_check_write", Always, "RET_T ",
          "BOOL_T execute, UNSIGNED8 sdoNr, UNSIGNED16 index, UNSIGNED8 subIndex, const UNSIGNED8 *pData);\n" },
        { "fct_pdo", Always, "void ", "UNSIGNED16 pdoNr);\n" },
        { "fct_pdo_receive", Always, "void ", "UNSIGNED16 pdoNr);\n" },
        { "fct_pdo_sync", Always, "void ", "UNSIGNED16 pdoNr);\n" },
        { "fct_nmt", Always, "RET_T ", "BOOL_T execute, CO_NMT_STATE_T nmtState);\n" },
        { "fct_errctrl", Always, "void ", "UNSIGNED8 nodeId, CO_ERRCTRL_T errCtrlState, CO_NMT_STATE_T nmtState);\n" },
        { "fct_sync", Always, "void ", "UNSIGNED8 syncCounter);\n" },
        { "fct_sync_finished", Always, "void ", "UNSIGNED8 syncCounter);\n" },
        { "fct_led_green", Always, "void ", "BOOL_T ledState);\n" },
        { "fct_led_red", Always, "void ", "BOOL_T ledState);\n" },
        { "fct_can", Always, "void ", "CO_CAN_STATE_T canState);\n" },
        { "fct_cfgman", Always, "void ",
          "CO_CFG_TRANSFER_T type, UNSIGNED8 sdoNr, UNSIGNED16 index, UNSIGNED8 sub, UNSIGNED32 reason);\n" },
        { "fct_flyma", Always, "RET_T ", "CO_FLYMA_STATE_T state, UNSIGNED8 node, UNSIGNED8 priority);\n" },
        { "fct_sdo_client_read", Always, "void ",
          "UNSIGNED8 sdoNr, UNSIGNED16 index, UNSIGNED8 subIndex, UNSIGNED32 size, UNSIGNED32 result);\n" },
        { "fct_sdo_client_write", Always, "void ", "UNSIGNED8 sdoNr, UNSIGNED16 index, UNSIGNED8 subIndex, UNSIGNED32 result);\n" },
        { "fct_emcy", Always, "RET_T ", "UNSIGNED16 errCode, UNSIGNED8 *addErrorCode);\n" },
        { "fct_emcy_consumer", Always, "void ",
          "UNSIGNED8 node, UNSIGNED16 errCode, UNSIGNED8 errorRegister, UNSIGNED8 const *addErrorCode);\n" },
        { "fct_time", Always, "void ", "CO_TIME_T *pTime);\n" },
        { "fct_store", Always, "RET_T ", "UNSIGNED8 subIndex);\n" },
        { "fct_store_clear", Always, "RET_T ", "UNSIGNED8 subIndex);\n" },
        { "fct_store_save", Always, "RET_T ", "UNSIGNED8 subIndex);\n" },
        { "fct_lss", Always, "void ", "CO_LSS_SERVICE_T service, UNSIGNED16 bitrate, UNSIGNED8 *pErrCode, UNSIGNED8 *pErrSpec);\n" },
        { "fct_lss_master", Always, "void ",
          "CO_LSS_MASTER_SERVICE_T, UNSIGNED16 errorCode, UNSIGNED8 errorSpec, UNSIGNED32 *pIdentity);\n" },
        { "fct_comm", Always, "void ", "CO_COMM_STATE_EVENT_T commEvent);\n" },
        { "fct_manager", Always, "void ", "UNSIGNED8 node, CO_MANAGER_EVENT_T event);\n" },
        { "fct_mpdo", Always, "void ", "UNSIGNED16 pdoNr, UNSIGNED16 index, UNSIGNED8 subIndex);\n" },
        { "usdo_server_read_ind_function", Server, "RET_T ",
          "BOOL_T execute, UNSIGNED8 nodeId, UNSIGNED16 index, UNSIGNED8 subIndex);\n" },
        { "usdo_server_read_finished_ind_function", Server, "void ", "UNSIGNED8 nodeId, UNSIGNED16 index, UNSIGNED8 subIndex);\n" },
        { "usdo_server_write_ind_function", Server, "RET_T ",
          "BOOL_T execute, UNSIGNED8 nodeId, UNSIGNED16 index, UNSIGNED8 subIndex);\n" },
        { "usdo_server_ind_check_write_function", Server, "RET_T ",
          "UNSIGNED8 nodeId, UNSIGNED16 index, UNSIGNED8 subIndex, CO_CONST UNSIGNED8* pData);\n" },
        { "usdo_server_domain_write_ind_function", Server, "RET_T ",
          "UNSIGNED16 index, UNSIGNED8 subIndex, UNSIGNED32 domainBufSize, UNSIGNED32 transferSize);\n" },
        { "usdo_server_domain_read_ind_function", Server, "RET_T ",
          "UNSIGNED16 index, UNSIGNED8 subIndex, UNSIGNED32 domainBufSize, UNSIGNED32 transferSize);\n" },
        { "usdo_client_read_ind_function", Client, "void ", "UNSIGNED8 nodeId, UNSIGNED16 index, UNSIGNED8 subIndex, RET_T result);\n" },
        { "usdo_client_write_ind_function", Client, "void ", "UNSIGNED8 nodeId, UNSIGNED16 index, UNSIGNED8 subIndex, RET_T result);\n" },
        { "usdo_client_domain_write_ind_function", Client, "RET_T ",
          "UNSIGNED8 nodeId, UNSIGNED16 index, UNSIGNED8 subIndex, UNSIGNED32 domainBufSize, UNSIGNED32 transferSize);\n" },
        { "usdo_client_domain_read_ind_function", Client, "RET_T ",
          "UNSIGNED8 nodeId, UNSIGNED16 index, UNSIGNED8 subIndex, UNSIGNED32 domainBufSize, UNSIGNED32 transferSize);\n" },
    },
    {},
    false,
};

// The base keeps a reference to the table, not a copy. That holds because form is a static member
// and outlives a generator made during the run; a temporary passed here would leave the reference
// dangling.
IndicationGenerator::IndicationGenerator()
    : IndicationGeneratorBase(form)
{
}

IndicationGenerator::~IndicationGenerator() = default;
