/*
 * Builds C source fragments for the V4 stack from the project options and the object database, and
 * returns them as strings. Where a fragment's form is shared with the base class, the methods here
 * fill in the V4 names, versions, qualifiers and reset rows and leave the assembly to builders
 * such as serviceTable() and udsInitText(). The other fragments are put together with CodeWriter,
 * whose $name$ placeholders are replaced from the list passed with the text. Several methods
 * return an empty string when the project does not need their fragment.
 */
#include "commongeneratorhelperv4.h"

#include "codewriter.h"
#include "ctext.h"
#include "objectdatabase.h"

namespace {

const QString kIndentV4 = QStringLiteral("    ");

// Ties a project setting that holds a function name to the C definition made from it.
struct StaticIndication
{
    // Key for ProjectOptions::functionName(); a setting without a value produces no definition.
    const char* setting;
    // Guards the definition with #if, so the generated file compiles it only where the macro is
    // non-zero.
    const char* macro;
    const char* type;
    const char* variable;
};

// The definitions are written in the order of these rows. Another indication needs a row here and
// no change to udsStaticIndications(), which loops over the table.
const StaticIndication kStaticIndications[] = {
    { "uds_fct_check_req_session", "UDS_EVENT_STATIC_CHECK_REQ_SESSION", "UDS_EVENT_CHECK_REQUIRED_SESSION_TYPE_T", "udsCheckRequiredSessionInd" },
    { "uds_fct_clear_dtc_info", "UDS_EVENT_STATIC_CLEAR_DTC_INFO", "UDS_EVENT_CLEAR_DTC_INFO_FCT_T", "udsClearDtcInfoInd" },
    { "uds_fct_dtc_info", "UDS_EVENT_STATIC_DTC_INFO", "UDS_EVENT_DTC_INFO_FCT_T", "udsReadDtcInfoInd" },
    { "uds_fct_id_data_transmit", "UDS_EVENT_STATIC_ID_DATA_TRANSMIT", "UDS_EVENT_DATA_TRANSMIT_T", "udsDataTransmitInd" },
    { "uds_fct_mem_data_transmit", "UDS_EVENT_STATIC_MEM_DATA_TRANSMIT", "UDS_EVENT_MEM_DATA_TRANSMIT_T", "udsMemDataTransmitInd" },
    { "uds_fct_sec_access_req_key", "UDS_EVENT_STATIC_SEC_ACCESS_REQ_KEY", "UDS_EVENT_SECURITY_ACCESS_REQ_KEY_T", "udsEventSecurityAccessReqKeyInd" },
    { "uds_fct_req_commgt", "UDS_EVENT_STATIC_REQ_COMMGT", "UDS_EVENT_REQ_COMMGT_T", "udsReqCommgtInd" },
    { "uds_fct_authent_req", "UDS_EVENT_STATIC_AUTHENT_REQ", "UDS_EVENT_AUTHENTICATION_REQ_T", "udsAuthReqInd" },
    { "uds_fct_ioctrl", "UDS_EVENT_STATIC_IOCTRL", "UDS_EVENT_ROUTINE_IOCTRL_T", "udsIoCtrlInd" },
    { "uds_fct_routine_ctrl", "UDS_EVENT_STATIC_ROUTINE_CTRL", "UDS_EVENT_ROUTINE_CTRL_T", "udsRoutineCtrlInd" },
    { "uds_fct_data_transfer", "UDS_EVENT_STATIC_DATA_TRANSFER", "UDS_EVENT_DATA_TRANSFER_T", "udsEventDataTransferInd" },
    { "uds_fct_generic", "UDS_EVENT_STATIC_GENERIC_FCT", "UDS_EVENT_GENERIC_FCT_T", "udsGenericInd" },
};

// The V4 session table also lists the two rapid power shutdown resets.
const QStringList kSessionResetRows = QStringList(CommonGeneratorHelperBase::ecuResetRows())
    << QStringLiteral("UDS_SUB_RESET_ERPSD") << QStringLiteral("UDS_SUB_RESET_DRPSD");

} // namespace

CommonGeneratorHelperV4::CommonGeneratorHelperV4(ObjectDataBase* database, const ProjectOptions& options,
                                                 QObject* parent)
    : CommonGeneratorHelperBase(database, options, parent)
{
}

CommonGeneratorHelperV4::~CommonGeneratorHelperV4() = default;

QString CommonGeneratorHelperV4::protocolName(ProjectOptions::LineType lineType)
{
    using Type = ProjectOptions::LineType;
    // Without a default label a compiler can warn about a line type that has no case. None, and a
    // value outside the enumeration, end at the unknown entry below the switch.
    switch (lineType) {
    case Type::CANopen: return QStringLiteral("CORE_PROT_TYPE_CANOPEN");
    case Type::J1939: return QStringLiteral("CORE_PROT_TYPE_J1939");
    case Type::RawCan: return QStringLiteral("CORE_PROT_TYPE_RAWCAN");
    case Type::CANopenJ1939: return QStringLiteral("CORE_PROT_TYPE_J1939 | CORE_PROT_TYPE_CANOPEN");
    case Type::CANopenRawCan: return QStringLiteral("CORE_PROT_TYPE_CANOPEN | CORE_PROT_TYPE_RAWCAN");
    case Type::J1939RawCan: return QStringLiteral("CORE_PROT_TYPE_J1939 | CORE_PROT_TYPE_RAWCAN");
    case Type::None: break;
    }
    return QStringLiteral("CORE_PROT_TYPE_UNKNOWN");
}

// Gives the text that goes between the inner braces of commonInitVars: one entry for a single
// line, a comma-separated list for several.
QString CommonGeneratorHelperV4::protocolText()
{
    const QList<quint8> projectLines = lines();
    const bool uds = udsOn();
    static const QString udsSuffix = QStringLiteral(" | CORE_PROT_TYPE_UDS");

    // With several lines the base class builds the entries; it gets the V4 naming function and the
    // UDS suffix because both differ from its own knowledge of the project.
    if (projectLines.size() > 1)
        return protocolEntries(&CommonGeneratorHelperV4::protocolName, udsSuffix).join(QStringLiteral(", "));

    const quint8 line = projectLines.isEmpty() ? 0 : projectLines.first();
    const ProjectOptions::LineType type = lineType(line);
    const bool bootloader = mOptions.udsBootloader;
    // A boot loader on a raw CAN line is named by UDS alone. Other line types keep their own name.
    QString text = (type == ProjectOptions::LineType::RawCan && bootloader) ? QStringLiteral("CORE_PROT_TYPE_UDS")
                                                                           : protocolName(type);
    // With a boot loader the suffix is left out. CANopen with UDS and no boot loader gives
    // "CORE_PROT_TYPE_CANOPEN | CORE_PROT_TYPE_UDS".
    if (!bootloader && uds)
        text += udsSuffix;
    return text;
}

// The C initializer is positional, so the order of the print calls decides which structure member
// gets which value.
QString CommonGeneratorHelperV4::coreInitSettings()
{
    CodeWriter out;
    out.print("/* core initialization settings */\n"
              "CORE_COMMON_INIT_VAL_T    commonInitVars = {\n");
    {
        // Indents what is printed while it is in scope; the block ends before the closing brace of
        // the structure is written.
        CodeWriter::Indent fields(out);
        out.print("$version$u,\n"
                  "{ CORE_REC_BUFFER_COUNTS },\n"
                  "{ CORE_TR_BUFFER_COUNTS },\n"
                  "{ CORE_COB_COUNTS }, \n"
                  "{ $protocols$},\n",
                  { { "version", QString::number(initStructVersion(0)) }, { "protocols", protocolText() } });
        // The ISO-TP connections that gen_define.h counts for ISO-TP, the UDS
        // server and the UDS client.
        if (mOptions.isoTp.supported || mOptions.uds())
            out.print("{ ISOTP_CLIENT_COUNTS },\n"
                      "{ ISOTP_SERVER_COUNTS },\n");
        // Comes last and so needs no comma. Without CAN FD the initializer ends in a comma, which
        // C accepts.
        if (mOptions.canFd())
            out.print("{ $modes$ }\n", { { "modes", fdModes() } });
    }
    out.print("};\n\n");
    return out.text();
}

quint8 CommonGeneratorHelperV4::initStructVersion(int structKind)
{
    // Kinds 1 to 3 share a version, the UDS version is worked out by the base class, and a kind
    // without a case, such as 4, gives 0.
    switch (structKind) {
    case 0: return 1;
    case 1:
    case 2:
    case 3: return 6;
    case 5: return udsServerVersion();
    default: return 0;
    }
}

QString CommonGeneratorHelperV4::udsCommonInitCall()
{
    return udsCommonInitCallText(kIndentV4);
}

QString CommonGeneratorHelperV4::udsLineInitCall(quint8 line, bool multiLine)
{
    return udsLineInitCallText(line, multiLine, kIndentV4);
}

// Writes one guarded pointer definition for each setting that names a function. With
// "uds_fct_generic" set to "myFct", the middle line reads "CORE_CONST UDS_EVENT_GENERIC_FCT_T
// udsGenericInd = myFct;".
QString CommonGeneratorHelperV4::udsStaticIndications()
{
    if (!mOptions.udsStaticIndication)
        return QString();
    CodeWriter out;
    for (const StaticIndication& entry : kStaticIndications) {
        const QString value = mOptions.functionName(QLatin1String(entry.setting));
        if (value.isEmpty())
            continue;
        // The name comes from the project, so identifier() replaces characters that C does not
        // allow in a name.
        out.print("#if $macro$\n"
                  "CORE_CONST $type$ $variable$ = $function$;\n"
                  "#endif\n",
                  { { "macro", QLatin1String(entry.macro) },
                    { "type", QLatin1String(entry.type) },
                    { "variable", QLatin1String(entry.variable) },
                    { "function", CText::identifier(value) } });
    }
    // The heading is added only after the loop, so that it does not appear above an empty list.
    const QString rows = out.text();
    if (rows.isEmpty())
        return QString();
    return CodeWriter::substitute(QStringLiteral("\n/* definition of static indication function pointers */\n$rows$\n"),
                                  { { "rows", rows } });
}

QString CommonGeneratorHelperV4::udsCanIdSetupCode()
{
    // The generated code treats a CAN-ID of 0 as not set and keeps other values. It handles
    // udsLine0 alone, and the text ends without a line break.
    return QStringLiteral("    /* setup CAN-IDs */\n"
                          "    if (udsLine0.serverPhysAddrReqCanID == 0u)  {\n"
                          "        udsLine0.serverPhysAddrReqCanID = CFG_UDS_REQ_ID();\n"
                          "    }\n"
                          "    if (udsLine0.serverPhysAddrRespCanID == 0u)  {\n"
                          "        udsLine0.serverPhysAddrRespCanID = CFG_UDS_RES_ID();\n"
                          "    }\n"
                          "    if (udsLine0.serverFuncAddrReqCanID == 0u)  {\n"
                          "        udsLine0.serverFuncAddrReqCanID = CFG_UDS_FUNC_ID();\n"
                          "    }");
}

QString CommonGeneratorHelperV4::sessionTables(quint8 line)
{
    ServiceTableForm form;
    form.heading = QStringLiteral("/* UDS Service in Sessions table (line %1) */\n").arg(line);
    form.declaration = QStringLiteral("static UDS_REQ_SESSION_TYPE_TABLE_T\t%1[] = {").arg(sessionTableName(line));
    // Two rows more than the security level table has; udsInitValues() passes on the size of this
    // same list.
    form.resetRows = kSessionResetRows;
    return serviceTable(line, form);
}

QString CommonGeneratorHelperV4::securityLevelTables(quint8 line)
{
    // The count is C text, not a number, hence the comparison with a string.
    if (serviceEntryCount(line) == QLatin1String("0"))
        return QString();
    ServiceTableForm form;
    form.heading = QStringLiteral("/* UDS Service in security level table (line %1) */\n").arg(line);
    form.declaration = QStringLiteral("static UDS_SECURITY_LEVEL_TABLE_T\t%1[] = {").arg(securityLevelTableName(line));
    form.resetRows = ecuResetRows();
    form.userLevels = true;
    return serviceTable(line, form);
}

QString CommonGeneratorHelperV4::authenticationTable(quint8 line)
{
    const QList<uint> entries = authenticationEntries(line);
    if (entries.isEmpty())
        return QString();
    QStringList rows;
    // At least two hexadecimal digits, padded with zero: 5 becomes "{ 0x05 }" and 41 becomes "{
    // 0x29 }".
    for (uint sid : entries)
        rows << QStringLiteral("{ 0x%1 }").arg(sid, 2, 16, QLatin1Char('0'));
    CodeWriter out;
    out.print("/* UDS Authentication table (line $line$) */\n", { { "line", QString::number(line) } });
    out.array(QStringLiteral("static UDS_AUTHENT_TABLE_T\tauthenticationTable_%1[] = {").arg(line), rows);
    out.line();
    return out.text();
}

QString CommonGeneratorHelperV4::udsInitValues()
{
    if (!mDatabase)
        return QString();
    UdsInitForm form;
    form.commonLead = QStringLiteral("\n");
    form.commonQualifier = QStringLiteral("static CORE_CONST ");
    // A boot loader writes the line structures.
    form.lineQualifier = mOptions.udsBootloader ? QString() : QStringLiteral("CORE_CONST ");
    // Taken from the list that sessionTables() writes, so the row count follows when the list
    // changes.
    form.sessionResetRows = int(kSessionResetRows.size());
    form.rdbipFromVersion = 4;
    form.authenticationFromVersion = 5;
    form.closedFromVersion = 5;
    return udsInitText(form);
}

QString CommonGeneratorHelperV4::udsLineTables(quint8 line)
{
    // The line breaks stay even when a table is empty.
    return sessionTables(line) + QLatin1Char('\n') + securityLevelTables(line) + QLatin1Char('\n')
         + authenticationTable(line);
}
