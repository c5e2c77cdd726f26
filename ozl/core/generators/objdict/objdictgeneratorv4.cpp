/*
 * Turns the settings of a project into C source for the V4 stack, as overrides that fill in what
 * differs from the shared generator base. The type columns, the service init values and the
 * indication constants are each built by a method of their own, and writeStackInit() puts the init
 * values and the init function together on mOut. All of them read mProject, where the new init
 * structures, CAN FD and UDS decide which blocks appear. Data types go through one lookup, so
 * object description and mapping tables name a type alike.
 */
#include "objdictgeneratorv4.h"

#include "codewriter.h"
#include "commongeneratorhelperv4.h"
#include "objectdatabase.h"
#include "stacktypemacro.h"

namespace {

// A setting that names the application function of an indication, with
// the C type and the name of the constant it becomes.
struct IndicationV4
{
    const char* item;
    const char* type;
    const char* constant;
};

// These are looked up whatever the line types are, unlike the two USDO tables below. Constants
// come out in table order, and a row whose setting is empty leaves no constant.
const IndicationV4 kIndicationsV4[] = {
    { "fct_sdo_server_read", "CO_EVENT_SDO_SERVER_FUNCTION_T", "coEventSdoServerReadInd" },
    { "fct_sdo_server_write", "CO_EVENT_SDO_SERVER_FUNCTION_T", "coEventSdoServerWriteInd" },
    { "fct_pdo", "CO_EVENT_PDO_T", "coEventPdoInd" },
    { "fct_pdo_update", "CO_EVENT_PDO_UPDATE_T", "coEventPdoUpdateInd" },
    { "fct_nmt", "CO_EVENT_NMT_T", "coEventNmtInd" },
    { "fct_errctrl", "CO_EVENT_ERRCTRL_T", "coEventErrCtrlInd" },
    { "fct_sync", "CO_EVENT_SYNC_T", "coEventSyncInd" },
    { "fct_sync_finished", "CO_EVENT_SYNC_FINISHED_T", "coEventSyncFinishedInd" },
    { "fct_led_green", "CO_EVENT_LED_T", "coEventLedGreenInd" },
    { "fct_led_red", "CO_EVENT_LED_T", "coEventLedRedInd" },
    { "fct_can", "CORE_EVENT_CAN_STATE_T", "coreEventCanStateInd" },
    { "fct_cfgman", "CO_EVENT_CFG_MANAGER_T", "coEventCfgManInd" },
    { "fct_flyma", "CO_EVENT_FLYMA_T", "coEventFlymaInd" },
    { "fct_sdo_client_read", "CO_EVENT_SDO_CLIENT_READ_T", "coEventSdoClientReadInd" },
    { "fct_sdo_client_write", "CO_EVENT_SDO_CLIENT_WRITE_T", "coEventSdoClientWriteInd" },
    { "fct_emcy", "CO_EVENT_EMCY_T", "coEventEmcyInd" },
    { "fct_emcy_consumer", "CO_EVENT_EMCY_CONSUMER_T", "coEventEmcyConsumerInd" },
    { "fct_time", "CO_EVENT_TIME_T", "coEventTimeInd" },
    { "fct_store", "CO_EVENT_STORE_T", "coEventStoreLoadInd" },
    { "fct_store_clear", "CO_EVENT_STORE_T", "coEventStoreClearInd" },
    { "fct_store_save", "CO_EVENT_STORE_T", "coEventStoreSaveInd" },
    { "fct_lss", "CO_EVENT_LSS_T", "coEventLssInd" },
    { "fct_lss_master", "CO_EVENT_LSS_MASTER_T", "coEventLssMasterInd" },
    { "fct_comm", "CORE_EVENT_COMM_T", "coreEventCommInd" },
    { "fct_manager", "CO_EVENT_MANAGER_BOOTUP_T", "coEventManagerInd" },
    { "fct_mpdo", "CO_EVENT_MPDO_T", "coEventMPdoInd" },
};

// Used only if at least one CANopen line has the USDO server enabled; a function name alone is not
// enough.
const IndicationV4 kUsdoServerIndicationsV4[] = {
    { "usdo_server_read_ind_function", "CO_EVENT_USDO_SERVER_T", "coEventUsdoServerReadInd" },
    { "usdo_server_write_ind_function", "CO_EVENT_USDO_SERVER_T", "coEventUsdoServerWriteInd" },
    { "usdo_server_domain_read_ind_function", "CO_EVENT_USDO_SERVER_DOMAIN_READ_T", "coEventUsdoServerDomainReadInd" },
    { "usdo_server_domain_write_ind_function", "CO_EVENT_USDO_SERVER_DOMAIN_WRITE_T",
      "coEventUsdoServerDomainWriteInd" },
};

// The client counterpart, switched by its own flag. Both domain directions share one type here,
// while the server has a type for each.
const IndicationV4 kUsdoClientIndicationsV4[] = {
    { "usdo_client_read_ind_function", "CO_EVENT_USDO_CLIENT_T", "coEventUsdoClientReadInd" },
    { "usdo_client_write_ind_function", "CO_EVENT_USDO_CLIENT_T", "coEventUsdoClientWriteInd" },
    { "usdo_client_domain_read_ind_function", "CO_EVENT_USDO_CLIENT_DOMAIN_TRANSFER_T",
      "coEventUsdoClientDomainReadInd" },
    { "usdo_client_domain_write_ind_function", "CO_EVENT_USDO_CLIENT_DOMAIN_TRANSFER_T",
      "coEventUsdoClientDomainWriteInd" },
};

} // namespace

// The values are matched to the members of CodeForm by position, so a member added or moved there
// needs the same change here. The names beside the bare booleans are only comments and are not
// checked by the compiler.
const ObjDictGeneratorBase::CodeForm ObjDictGeneratorV4::form = {
    QStringLiteral("CORE"), QStringLiteral(" (V4)"), QStringLiteral("core_isotp.h"),
    /*userHeaderForCobIds*/ false, /*userHeaderBlankLine*/ false, /*commonInitPrototypes*/ false,
    /*camCoreHeaderSetting*/ false, QStringLiteral("coreStackInit"), QStringLiteral("RET_PARAMETER_INVALID"),
    QStringLiteral("CAN"), /*ledNeedsDynamic*/ true, /*guardingNeedsBootupManager*/ true, /*usdoClientPerLine*/ true,
    /*fileLevelInitValues*/ true, /*genLoadIndication*/ true,
};

ObjDictGeneratorV4::ObjDictGeneratorV4(bool compactArrayDescription)
    : ObjDictGeneratorBase(compactArrayDescription, form)
{
}

ObjDictGeneratorV4::~ObjDictGeneratorV4() = default;

QString ObjDictGeneratorV4::dataTypeCode(const ObjDictModel::SubRecord& sub)
{
    // Only the datatype of the record matters, so a default record can be passed as well.
    return StackTypeMacro::coreMacro(sub.datatype, StackTypeMacro::Table::ObjectDescription);
}

// Writes two columns with a comma between them but none after, for example "CORE_DTYPE_U8,
// CO_DSPEC_VAR". What follows the second column is up to the caller.
void ObjDictGeneratorV4::writeTypeColumns(CodeWriter& out, const ObjDictModel::SubRecord& sub, quint8 line,
                                          quint16 index, quint8 subIndex) const
{
    // The data specification: "CO_DSPEC" and the kind suffix.
    out << dataTypeCode(sub) << ", CO_DSPEC" << kindSuffix(sub, line, index, subIndex, true);
}

QString ObjDictGeneratorV4::serviceInitValues() const
{
    CodeWriter text;
    text.print("/* CANopen service initialization variables */\n"
               "CO_SERVICE_INIT_VAL_T\tserviceInitVars = {\n");
    {
        // The indent lasts as long as this block, so the closing brace of the C initializer is
        // written at the left margin again.
        CodeWriter::Indent rows(text, QStringLiteral("   "));
        // The version is the first row because C fills the members in order. With CAN FD and the
        // new init structures this row is written and the FD modes are not; with CAN FD alone it
        // is the other way round.
        if (mProject.newInitStructure)
            text.print("$version$u,\n", { { "version", QString::number(canopenStructVersion()) } });
        // Without the new init structures the CAN FD modes live here.
        writeServiceInitRows(text, true, mProject.canFd() && !mProject.newInitStructure);
    }
    text.print("};\n");
    return text.text();
}

QString ObjDictGeneratorV4::staticIndicationPointers() const
{
    CodeWriter text;
    text.print("/* definition of static indication function pointers */\n");
    // Adds one definition, or nothing for an unset function. With "fct_pdo" set to myPdo the line
    // reads "CORE_CONST CO_EVENT_PDO_T coEventPdoInd = myPdo;".
    auto add = [this, &text](const IndicationV4& indication) {
        const QString value = mProject.functionName(QLatin1String(indication.item));
        if (!value.isEmpty())
            text.print("CORE_CONST $type$ $constant$ = $function$;\n",
                       { { "type", QLatin1String(indication.type) },
                         { "constant", QLatin1String(indication.constant) },
                         { "function", CodeWriter::identifier(value) } });
    };
    for (const IndicationV4& indication : kIndicationsV4)
        add(indication);

    // The USDO indications belong to a CANopen line that enables them.
    QList<quint8> lines = canopenLines();
    if (lines.isEmpty())
        lines << 0;
    bool server = false;
    bool client = false;
    for (const quint8 line : std::as_const(lines)) {
        // A USDO flag still set on a line of another type must not count.
        const ProjectOptions::LineType type = mProject.lineType(line);
        if (type != ProjectOptions::LineType::CANopen && type != ProjectOptions::LineType::CANopenJ1939)
            continue;
        // The flag lists are indexed by line number and need an entry for each line that gets
        // here.
        server = server || mProject.canopen.usdoServerEnabled.at(line);
        client = client || mProject.canopen.usdoClientEnabled.at(line);
    }
    if (server) {
        for (const IndicationV4& indication : kUsdoServerIndicationsV4)
            add(indication);
    }
    if (client) {
        for (const IndicationV4& indication : kUsdoClientIndicationsV4)
            add(indication);
    }
    return text.text();
}

std::unique_ptr<CommonGeneratorHelperBase> ObjDictGeneratorV4::stackHelper() const
{
    // The helper belongs to the caller but works on the database held here, through a plain
    // pointer that passes no ownership.
    return std::make_unique<CommonGeneratorHelperV4>(mDatabase.data(), mProject);
}

QString ObjDictGeneratorV4::mappingTypeColumn(quint8 line, quint16 index, quint8 subIndex, bool) const
{
    // A missing sub-object is described by a new record.
    const ObjDictModel::SubRecord* sub = model().sub(line, index, subIndex);
    // The column is written even without a sub-object, which keeps the columns of the row in
    // place. The unnamed flag plays no part, so both directions get the same type.
    return dataTypeCode(sub ? *sub : ObjDictModel::SubRecord());
}

QString ObjDictGeneratorV4::fillerTypeColumn() const
{
    return QStringLiteral("CORE_DTYPE_NON_NUMERIC");
}

// The order of the calls is the order of the generated C: first the variables at file level, then
// the function that uses them. UDS adds to three places, namely the file level, the common init
// and the end of the line init.
bool ObjDictGeneratorV4::writeStackInit()
{
    // mOut is dereferenced without a test, so the writer has to be set before this call.
    CodeWriter& out = *mOut;
    const bool fd = mProject.canFd();
    const bool newInit = mProject.newInitStructure;
    const bool uds = mProject.uds();
    if (newInit)
        out.raw(commonInitBlock());
    out.raw(serviceInitValues());
    if (uds) {
        out.raw(udsInitValues());
        out.line();
    }
    out.line();
    // The signature is left open here; the text printed next starts with its closing parenthesis.
    writeEntrySignature(out, false);
    out.print("    )\n"
              "{\n"
              "    RET_T retVal;\n"
              "\n"
              "\n");
    // The optional steps come after the declaration of retVal and before the variable init, with
    // the FD modes copied ahead of the common init call.
    if (fd)
        writeFdModeCopy(out);
    if (newInit)
        writeCommonInitCall(out, false);
    if (uds) {
        out.raw(udsCommonInitCall());
        out.line();
    }
    writeVariableInitCall(out);
    writeSingleLineSequence(out);
    out.line();
    if (uds) {
        out.raw(udsLineInitCall(0, false));
        out.line();
    }
    out.print("    return(RET_OK);\n"
              "}\n");
    return true;
}
