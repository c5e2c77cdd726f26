/*
 * Supplies the texts that adapt the indication code generator to the V4 stack. Nothing is computed
 * here: the table `form` holds the " (V4)" text, the line parameter, the CANopen rows, the UDS
 * rows and a flag, and the constructor hands it to IndicationGeneratorBase. A generated V4
 * signature is therefore changed by editing its row. The rows are C source held in strings, so a
 * misspelt type or a missing bracket passes the compiler here and shows up only when the generated
 * code is compiled.
 */
#include "indicationgeneratorv4.h"

// The initialiser is positional: its five parts, and the strings within a row, must keep the order
// CodeForm declares. The two lists are punctuated differently. In the first, the return type ends
// in a blank and the parameter text closes the declaration, as in "UNSIGNED8 syncCounter);" plus a
// line break; UDS rows hold bare text, as in "RET_T" and "UDS_DTC_INFO_PARA_T *pPara". In the
// first list the usdo_server rows carry Server, the usdo_client rows Client and the others Always.
// UDS rows spell out their macro because it can't always be derived: uds_fct_generic goes with
// UDS_EVENT_STATIC_GENERIC_FCT.
const IndicationGeneratorBase::CodeForm IndicationGeneratorV4::form = {
    " (V4)",
    "CAN_LINE_TYPE CAN_LINE, ",
    {
        { "fct_sdo_server_read", Always, "RET_T ",
          "CORE_CONST CO_EVENT_SDO_SERVER_SERVICE_T service, CORE_CONST CO_EVENT_SDO_SERVER_PARA_T *pPara);\n" },
        { "fct_sdo_server_write", Always, "RET_T ",
          "CORE_CONST CO_EVENT_SDO_SERVER_SERVICE_T service, CORE_CONST CO_EVENT_SDO_SERVER_PARA_T *pPara);\n" },
        { "fct_pdo", Always, "void ", "CO_EVENT_PDO_SERVICE_T service, CORE_CONST CO_EVENT_PDO_PARA_T *pData);\n" },
        { "fct_pdo_update", Always, "void ", "UNSIGNED16 index, UNSIGNED8 subIndex);\n" },
        { "fct_nmt", Always, "RET_T ", "CO_EVENT_NMT_SERVICE_T service, CO_NMT_STATE_T newState);\n" },
        { "fct_errctrl", Always, "void ", "CORE_CONST CO_EVENT_ERRCTRL_PARA_T *pPara);\n" },
        { "fct_sync", Always, "void ", "UNSIGNED8 syncCounter);\n" },
        { "fct_sync_finished", Always, "void ", "UNSIGNED8 syncCounter);\n" },
        { "fct_led_green", Always, "void ", "BOOL_T ledState);\n" },
        { "fct_led_red", Always, "void ", "BOOL_T ledState);\n" },
        { "fct_can", Always, "void ", "CORE_CAN_STATE_T canState);\n" },
        { "fct_comm", Always, "void ", "CORE_COMM_STATE_EVENT_T commEvent);\n" },
        { "fct_cfgman", Always, "void ", "CO_CFG_TRANSFER_T type, CO_EVENT_CFG_PARA_T* pPara);\n" },
        { "fct_flyma", Always, "RET_T ", "CORE_CONST CO_EVENT_FLYING_MASTER_PARA_T *pPara);\n" },
        { "fct_sdo_client_read", Always, "void ", "CORE_CONST CO_EVENT_SDO_CLIENT_PARA_T *pPara);\n" },
        { "fct_sdo_client_write", Always, "void ", "CORE_CONST CO_EVENT_SDO_CLIENT_PARA_T *pPara);\n" },
        { "fct_emcy", Always, "RET_T ", "CO_EVENT_EMCY_PRODUCER_PARA_T *pPara);\n" },
        { "fct_emcy_consumer", Always, "void ", "CORE_CONST CO_EVENT_EMCY_CONSUMER_PARA_T *pPara);\n" },
        { "fct_time", Always, "void ", "CO_TIME_T *pTime);\n" },
        { "fct_store", Always, "RET_T ", "UNSIGNED8 subIndex);\n" },
        { "fct_store_clear", Always, "RET_T ", "UNSIGNED8 subIndex);\n" },
        { "fct_store_save", Always, "RET_T ", "UNSIGNED8 subIndex);\n" },
        { "fct_lss", Always, "void ",
          "CO_LSS_SERVICE_T service, CORE_CONST CO_EVENT_LSS_SLAVE_PARA_T * pPara,  CO_EVENT_LSS_SLAVE_RET_PARA_T * pRetPara);\n" },
        { "fct_lss_master", Always, "void ", "CO_EVENT_LSS_MASTER_PARA_T *pPara);\n" },
        { "fct_mpdo", Always, "void ", "CORE_CONST CO_EVENT_MPDO_PARA_T *pPara);\n" },
        { "usdo_server_read_ind_function", Server, "RET_T ",
          "CORE_CONST CO_EVENT_USDO_SERVER_SERVICE_T service, CORE_CONST CO_EVENT_USDO_SERVER_PARA_T *pPara);\n" },
        { "usdo_server_write_ind_function", Server, "RET_T ",
          "CORE_CONST CO_EVENT_USDO_SERVER_SERVICE_T service, CORE_CONST CO_EVENT_USDO_SERVER_PARA_T *pPara);\n" },
        { "usdo_server_domain_write_ind_function", Server, "RET_T ", "CORE_CONST CO_EVENT_USDO_SERVER_DOMAIN_PARA_T *pPara);\n" },
        { "usdo_server_domain_read_ind_function", Server, "RET_T ", "CORE_CONST CO_EVENT_USDO_SERVER_DOMAIN_PARA_T *pPara);\n" },
        { "usdo_client_read_ind_function", Client, "void ", "CO_EVENT_USDO_CLIENT_PARA_T *pPara);\n" },
        { "usdo_client_write_ind_function", Client, "void ", "CO_EVENT_USDO_CLIENT_PARA_T *pPara);\n" },
        { "usdo_client_domain_write_ind_function", Client, "RET_T ", "CORE_CONST CO_EVENT_USDO_CLIENT_DOMAIN_PARA_T *pPara);\n" },
        { "usdo_client_domain_read_ind_function", Client, "RET_T ", "CORE_CONST CO_EVENT_USDO_CLIENT_DOMAIN_PARA_T *pPara);\n" },
    },
    {
        { "uds_fct_check_req_session", "UDS_EVENT_STATIC_CHECK_REQ_SESSION", "RET_T", "UDS_CHECK_REQUIRED_SESSION_PARA_T *pPara" },
        { "uds_fct_clear_dtc_info", "UDS_EVENT_STATIC_CLEAR_DTC_INFO", "RET_T", "UDS_CLEAR_DTC_INFO_PARA_T *pPara" },
        { "uds_fct_dtc_info", "UDS_EVENT_STATIC_DTC_INFO", "RET_T", "UDS_DTC_INFO_PARA_T *pPara" },
        { "uds_fct_id_data_transmit", "UDS_EVENT_STATIC_ID_DATA_TRANSMIT", "RET_T", "UDS_DATA_TRANSMIT_PARA_T *pPara" },
        { "uds_fct_mem_data_transmit", "UDS_EVENT_STATIC_MEM_DATA_TRANSMIT", "RET_T", "UDS_MEM_DATA_TRANSMIT_PARA_T *pPara" },
        { "uds_fct_sec_access_req_key", "UDS_EVENT_STATIC_SEC_ACCESS_REQ_KEY", "RET_T", "UDS_SECURITY_ACCESS_REQ_KEY_PARA_T *pPara" },
        { "uds_fct_req_commgt", "UDS_EVENT_STATIC_REQ_COMMGT", "RET_T", "UDS_REQ_COMMGT_STATE_T state, UDS_REQ_COMMGT_PARA_T *pPara" },
        { "uds_fct_authent_req", "UDS_EVENT_STATIC_AUTHENT_REQ", "RET_T", "UDS_REQ_AUTHENT_CMD_T cmd, UDS_REQ_AUTHENT_PARA_T *pPara" },
        { "uds_fct_ioctrl", "UDS_EVENT_STATIC_IOCTRL", "RET_T", "UDS_ROUTINE_IOCTRL_PARA_T *pPara" },
        { "uds_fct_routine_ctrl", "UDS_EVENT_STATIC_ROUTINE_CTRL", "RET_T", "UDS_EVENT_ROUTINE_CTRL_PARA_T *pPara" },
        { "uds_fct_data_transfer", "UDS_EVENT_STATIC_DATA_TRANSFER", "RET_T", "UDS_DATA_TRANSFER_PARA_T *pPara" },
        { "uds_fct_generic", "UDS_EVENT_STATIC_GENERIC_FCT", "UNSIGNED8", "UDS_GENERIC_PARA_T *pPara" },
    },
    true,
};

// `form` has to be static: the base class is constructed before the members of this class, so a
// non-static table would not exist yet when it is passed on. Static storage also keeps the table
// alive for as long as a generator created at run time may refer to it.
IndicationGeneratorV4::IndicationGeneratorV4()
    : IndicationGeneratorBase(form)
{
}

IndicationGeneratorV4::~IndicationGeneratorV4() = default;
