#include "commongeneratorhelper.h"

#include "objectdatabase.h"

namespace {

const QString kIndent = QStringLiteral("\t");

} // namespace

CommonGeneratorHelper::CommonGeneratorHelper(ObjectDataBase* database, const ProjectOptions& options, QObject* parent)
    : CommonGeneratorHelperBase(database, options, parent)
{
}

CommonGeneratorHelper::~CommonGeneratorHelper() = default;

QString CommonGeneratorHelper::protocolName(ProjectOptions::LineType lineType)
{
    using Type = ProjectOptions::LineType;
    switch (lineType) {
    case Type::CANopen: return QStringLiteral("MP_PROT_TYPE_CANOPEN");
    case Type::J1939: return QStringLiteral("MP_PROT_TYPE_J1939");
    case Type::RawCan: return QStringLiteral("MP_PROT_TYPE_RAWCAN");
    case Type::CANopenJ1939: return QStringLiteral("MP_PROT_TYPE_J1939 | MP_PROT_TYPE_CANOPEN");
    default: return QStringLiteral("MP_PROT_TYPE_UNKNOWN");
    }
}

QString CommonGeneratorHelper::commonInitValues()
{
    static const QString udsSuffix = QStringLiteral(" | MP_PROT_TYPE_UDS");
    QString protocols;
    if (lines().size() > 1)
        protocols = protocolEntries(&CommonGeneratorHelper::protocolName, udsSuffix).join(QStringLiteral(", "));
    else
        protocols = protocolName(lineType(0)) + (udsOn() ? udsSuffix : QString());

    QString text;
    text += QStringLiteral("CO_COMMON_INIT_VAL_T    commonInitVars = {\n");
    text += QStringLiteral("\t%1u,\n").arg(initStructVersion(0));
    text += QStringLiteral("\t{ CO_REC_BUFFER_COUNTS },\n");
    text += QStringLiteral("\t{ CO_TR_BUFFER_COUNTS },\n");
    text += QStringLiteral("\t{ CO_COB_COUNTS }, \n");
    text += QStringLiteral("\t{ ") + protocols + QLatin1Char('}');
    // The ISO-TP connections that gen_define.h counts for ISO-TP, the UDS
    // server and the UDS client.
    if (mOptions.isoTp.supported || mOptions.uds())
        text += QStringLiteral(",\n\t{ ISOTP_CLIENT_COUNTS },\n\t{ ISOTP_SERVER_COUNTS }");
    if (mOptions.canFd())
        text += QStringLiteral(",\n\t{ ") + fdModes() + QStringLiteral(" }\n");
    else
        text += QLatin1Char('\n');
    text += QStringLiteral("};\n\n");
    return text;
}

quint8 CommonGeneratorHelper::initStructVersion(int structKind)
{
    switch (structKind) {
    case 0: return 1;
    case 1: return 4;
    case 2:
    case 3: return 5;
    case 5: return udsServerVersion();
    default: return 0;
    }
}

QString CommonGeneratorHelper::udsCommonInitCall()
{
    const QString text = udsCommonInitCallText(kIndent);
    return text.isEmpty() ? text : text + QLatin1Char('\n');
}

QString CommonGeneratorHelper::udsLineInitCall(quint8 line, bool multiLine)
{
    return udsLineInitCallText(line, multiLine, kIndent);
}

QString CommonGeneratorHelper::sessionTables(quint8 line)
{
    ServiceTableForm form;
    form.declaration = QStringLiteral("\tstatic UDS_REQ_SESSION_TYPE_TABLE_T\t") + sessionTableName(line) + QStringLiteral("[] = {\n");
    form.indent = QStringLiteral("\t\t");
    form.resetRows = ecuResetRows();
    form.closing = QStringLiteral("\n\t};\n\n");
    return serviceTable(line, form);
}

QString CommonGeneratorHelper::securityLevelTables(quint8 line)
{
    if (serviceEntryCount(line) == QLatin1String("0"))
        return QString();
    ServiceTableForm form;
    form.declaration = QStringLiteral("\tstatic UDS_SECURITY_LEVEL_TABLE_T\t") + securityLevelTableName(line) + QStringLiteral("[] = {\n");
    form.indent = QStringLiteral("\t\t");
    form.resetRows = ecuResetRows();
    form.userLevels = true;
    form.closing = QStringLiteral("\n\t};\n\n");
    return serviceTable(line, form);
}

QString CommonGeneratorHelper::udsInitValues()
{
    // Locals of the initialisation function.
    UdsInitForm form;
    form.indent = QStringLiteral("\t");
    form.commonQualifier = QStringLiteral("const ");
    form.lineQualifier = QStringLiteral("const ");
    form.sessionResetRows = int(ecuResetRows().size());
    form.closedFromVersion = 4;
    return udsInitText(form);
}

QString CommonGeneratorHelper::udsLineTables(quint8 line)
{
    return sessionTables(line) + QLatin1Char('\n') + securityLevelTables(line);
}
