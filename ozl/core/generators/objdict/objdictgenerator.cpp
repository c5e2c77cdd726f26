/*
 * Supplies the parts of the generated CANopen object dictionary source that differ from the shared
 * base generator: the type columns, the indication pointers, the PDO mapping flags and the stack
 * initialisation function. The fixed wording and switches go to the base once, through a constant
 * form passed at construction. Some methods return text for others to place, while the stack
 * initialisation writes straight to the shared output writer. Project settings decide which blocks
 * appear, and the order of the writes is the order of the generated C code.
 */
#include "objdictgenerator.h"

#include "codewriter.h"
#include "commongeneratorhelper.h"

namespace {

// A setting that names the application function of an indication, and the
// constant it becomes.
struct Indication
{
    // Key under which the project looks up the function name.
    const char* item;
    // Ends with the equals sign, because the function name and semicolon are appended directly
    // behind it.
    const char* declaration;
};

// These entries are tried for each project, and the table order is the order of the generated
// definitions.
const Indication kIndications[] = {
    { "fct_sdo_server_read", "CO_CONST CO_EVENT_SDO_SERVER_T coEventSdoServerReadInd = " },
    { "fct_sdo_server_write", "CO_CONST CO_EVENT_SDO_SERVER_T coEventSdoServerWriteInd = " },
    { "fct_sdo_server_check_write", "CO_CONST CO_EVENT_SDO_SERVER_CHECK_WRITE_T coEventSdoServerCheckWriteInd = " },
    { "fct_pdo", "CO_CONST CO_EVENT_PDO_T coEventPdoInd = " },
    { "fct_pdo_receive", "CO_CONST CO_EVENT_PDO_T coEventPdoRecInd = " },
    { "fct_pdo_sync", "CO_CONST CO_EVENT_PDO_T coEventPdoSyncInd = " },
    { "fct_nmt", "CO_CONST CO_EVENT_NMT_T coEventNmtInd = " },
    { "fct_errctrl", "CO_CONST CO_EVENT_ERRCTRL_T coEventErrCtrlInd = " },
    { "fct_sync", "CO_CONST CO_EVENT_SYNC_T coEventSyncInd = " },
    { "fct_sync_finished", "CO_CONST CO_EVENT_SYNC_FINISHED_T coEventSyncFinishedInd = " },
    { "fct_led_green", "CO_CONST CO_EVENT_LED_T coEventLedGreenInd = " },
    { "fct_led_red", "CO_CONST CO_EVENT_LED_T coEventLedRedInd = " },
    { "fct_can", "CO_CONST CO_EVENT_CAN_STATE_T coEventCanStateInd = " },
    { "fct_cfgman", "CO_CONST CO_EVENT_CFG_MANAGER_T coEventCfgManInd = " },
    { "fct_flyma", "CO_CONST CO_EVENT_FLYMA_T coEventFlymaInd = " },
    { "fct_sdo_client_read", "CO_CONST CO_EVENT_SDO_CLIENT_READ_T coEventSdoClientReadInd = " },
    { "fct_sdo_client_write", "CO_CONST CO_EVENT_SDO_CLIENT_WRITE_T coEventSdoClientWriteInd = " },
    { "fct_emcy", "CO_CONST CO_EVENT_EMCY_T coEventEmcyInd = " },
    { "fct_emcy_consumer", "CO_CONST CO_EVENT_EMCY_CONS_T coEventEmcyConsumerInd = " },
    { "fct_time", "CO_CONST CO_EVENT_TIME_T coEventTimeInd = " },
    { "fct_store", "CO_CONST CO_EVENT_STORE_T coEventStoreLoadInd = " },
    { "fct_store_clear", "CO_CONST CO_EVENT_STORE_T coEventStoreClearInd = " },
    { "fct_store_save", "CO_CONST CO_EVENT_STORE_T coEventStoreSaveInd = " },
    { "fct_lss", "CO_CONST CO_EVENT_LSS_T coEventLssInd = " },
    { "fct_lss_master", "CO_CONST CO_EVENT_LSS_MASTER_T coEventLssMasterInd = " },
    { "fct_comm", "CO_CONST CO_EVENT_COMM_T coEventCommInd = " },
    { "fct_manager", "CO_CONST CO_EVENT_MANAGER_BOOTUP_T coEventManagerInd = " },
    { "fct_mpdo", "CO_CONST CO_EVENT_MPDO_T coEventMPdoInd = " },
};

// Used only when the USDO server is enabled for the first line.
const Indication kUsdoServerIndications[] = {
    { "usdo_server_read_ind_function", "CO_CONST CO_EVENT_USDO_SERVER_T coEventUsdoServerReadInd = " },
    { "usdo_server_read_finished_ind_function",
      "CO_CONST CO_EVENT_USDO_SERVER_FINISHED_T coEventUsdoServerReadFinishedInd = " },
    { "usdo_server_write_ind_function", "CO_CONST CO_EVENT_USDO_SERVER_T coEventUsdoServerWriteInd = " },
    { "usdo_server_ind_check_write_function",
      "CO_CONST CO_EVENT_USDO_SERVER_CHECK_WRITE_T coEventUsdoServerCheckWriteInd = " },
    { "usdo_server_domain_read_ind_function",
      "CO_CONST CO_EVENT_USDO_SERVER_DOMAIN_READ_T coEventUsdoServerDomainReadInd = " },
    { "usdo_server_domain_write_ind_function",
      "CO_CONST CO_EVENT_USDO_SERVER_DOMAIN_WRITE_T coEventUsdoServerDomainWriteInd = " },
};

const Indication kUsdoClientIndications[] = {
    { "usdo_client_read_ind_function", "CO_CONST CO_EVENT_USDO_CLIENT_READ_T coEventUsdoClientReadInd = " },
    { "usdo_client_write_ind_function", "CO_CONST CO_EVENT_USDO_CLIENT_WRITE_T coEventUsdoClientWriteInd = " },
    { "usdo_client_domain_read_ind_function",
      "CO_CONST CO_EVENT_USDO_CLIENT_DOMAIN_TRANSFER_T coEventUsdoClientDomainReadInd = " },
    { "usdo_client_domain_write_ind_function",
      "CO_CONST CO_EVENT_USDO_CLIENT_DOMAIN_TRANSFER_T coEventUsdoClientDomainWriteInd = " },
};

} // namespace

// The values are matched to the members of CodeForm by position, so a member added or moved there
// needs the same change here. The inline names label the flags only for the reader.
const ObjDictGeneratorBase::CodeForm ObjDictGenerator::form = {
    QStringLiteral("CO"), QString(), QStringLiteral("iso_tp.h"),
    /*userHeaderForCobIds*/ true, /*userHeaderBlankLine*/ true, /*commonInitPrototypes*/ true,
    /*camCoreHeaderSetting*/ true, QStringLiteral("commonStackInit"), QStringLiteral("RET_INVALID_PARAMETER"),
    QStringLiteral("CO"), /*ledNeedsDynamic*/ false, /*guardingNeedsBootupManager*/ false, /*usdoClientPerLine*/ false,
    /*fileLevelInitValues*/ false, /*genLoadIndication*/ false,
};

ObjDictGenerator::ObjDictGenerator(bool compactArrayDescription)
    : ObjDictGeneratorBase(compactArrayDescription, form)
{
}

ObjDictGenerator::~ObjDictGenerator() = default;

QString ObjDictGenerator::dataTypeCode(const ObjDictModel::SubRecord& sub, quint8 line, quint16 index,
                                       quint8 subIndex) const
{
    // The code is built as prefix, type name, then kind suffix. Renaming OS to VS must come before
    // the parts are joined.
    QString name = typeCodeName(sub.datatype);
    // A constant octet string is kept with the visible strings.
    if (sub.implementation == 1 && name == QLatin1String("OS"))
        name = QStringLiteral("VS");
    QString code = QStringLiteral("CO_DTYPE_") + name + kindSuffix(sub, line, index, subIndex, false);
    // Pads short codes to 18 characters so that the next column lines up. CO_DTYPE_VS has 11
    // characters, so with an empty suffix it gets 7 spaces; a code of 18 or more is neither cut
    // nor padded.
    if (code.size() < 18)
        code += QString(18 - code.size(), QLatin1Char(' '));
    return code;
}

void ObjDictGenerator::writeTypeColumns(CodeWriter& out, const ObjDictModel::SubRecord& sub, quint8 line, quint16 index,
                                        quint8 subIndex) const
{
    out << dataTypeCode(sub, line, index, subIndex);
}

QString ObjDictGenerator::staticIndicationPointers() const
{
    CodeWriter text;
    text.print("/* definition of static indication function pointers */\n");
    // An indication without a configured function is left out entirely. For example, fct_nmt set
    // to myNmt gives "CO_CONST CO_EVENT_NMT_T coEventNmtInd = myNmt;", provided the identifier
    // conversion leaves the name unchanged.
    auto add = [this, &text](const Indication& indication) {
        const QString value = mProject.functionName(QLatin1String(indication.item));
        if (!value.isEmpty())
            text.print("$declaration$$function$;\n",
                       { { "declaration", QLatin1String(indication.declaration) }, { "function", CodeWriter::identifier(value) } });
    };
    for (const Indication& indication : kIndications)
        add(indication);
    // Only entry 0 is consulted, so enabling the server on another line alone does not add these
    // pointers.
    if (mProject.canopen.usdoServerEnabled.at(0)) {
        for (const Indication& indication : kUsdoServerIndications)
            add(indication);
    }
    if (mProject.canopen.usdoClientEnabled.at(0)) {
        for (const Indication& indication : kUsdoClientIndications)
            add(indication);
    }
    return text.text();
}

std::unique_ptr<CommonGeneratorHelperBase> ObjDictGenerator::stackHelper() const
{
    return std::make_unique<CommonGeneratorHelper>(mDatabase.data(), mProject);
}

// Yields the flag as C text. Receive mappings get CO_TRUE without a model lookup; for transmit
// mappings the data type of the mapped object decides.
QString ObjDictGenerator::mappingTypeColumn(quint8 line, quint16 index, quint8 subIndex, bool transmit) const
{
    if (!transmit)
        return QStringLiteral("CO_TRUE");
    const ObjDictModel::SubRecord* sub = model().sub(line, index, subIndex);
    // An object missing from the model counts as type 0, which passes the test below and gives
    // CO_TRUE instead of dereferencing null.
    const quint16 type = sub ? sub->datatype : 0;
    // Types 0 to 8 and 16 give CO_TRUE: type 7 passes, while 9 and 17 give CO_FALSE.
    return type <= 8 || type == 16 ? QStringLiteral("CO_TRUE") : QStringLiteral("CO_FALSE");
}

QString ObjDictGenerator::fillerTypeColumn() const
{
    return QStringLiteral("CO_FALSE");
}

// Writes one complete C function. The local declarations and initial values come first, since the
// calls written after them use those variables. The output writer must already be set, because it
// is dereferenced at once.
bool ObjDictGenerator::writeStackInit()
{
    CodeWriter& out = *mOut;
    const bool fd = mProject.canFd();
    const bool newInit = mProject.newInitStructure;
    const bool uds = mProject.uds();
    out.line();
    writeEntrySignature(out, false);
    out.print("    )\n"
              "{\n"
              "    RET_T retVal;\n");
    // With the new init structure the common init block is declared here, and the matching call
    // follows further down under the same condition. Both must stay in step.
    if (newInit)
        out.raw(commonInitBlock());
    out.line();
    // The last argument is true only for CAN FD without the new init structure.
    writeLocalServiceInitValues(out, "u", fd && !newInit);
    if (uds) {
        out.raw(udsInitValues());
        out.line();
    }
    out.line();
    if (fd)
        writeFdModeCopy(out);
    if (newInit)
        writeCommonInitCall(out, false);
    if (uds) {
        out.raw(udsCommonInitCall());
        out.line();
    }
    writeVariableInitCall(out);
    out.line();
    {
        // The braces limit the indent to the object dictionary pointer call. The closing text
        // below carries its own four spaces.
        CodeWriter::Indent statements(out, QStringLiteral("    "));
        writeOdPointerCall(out);
    }
    if (uds) {
        out.raw(udsLineInitCall(0, false));
        out.line();
    }
    // The closing return is written last, so the generated function reports RET_OK once the whole
    // sequence has run through.
    writeSingleLineSequence(out);
    out.print("    return(RET_OK);\n"
              "}\n");
    return true;
}
