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
    if (!udsOn())
        return QString();

    const QList<quint8> projectLines = lines();
    const quint8 version = udsVersion();

    QString text;
    text += QStringLiteral("\t/* UDS common initialization structure */ \n");
    text += QStringLiteral("\tconst UDS_SERVICE_INIT_VAL_T udsServiceInitVars = {\n");
    text += QStringLiteral("\t\t%1u,\n").arg(version);
    text += QStringLiteral("\t\t{") + udsClientCounts().join(QLatin1Char(',')) + QStringLiteral("}\n");
    text += QStringLiteral("\t};\n\n");

    // Structures before version 3 do not point at the tables: none is
    // written that nothing would use.
    for (quint8 line : projectLines) {
        if (version < 3 || activeServices(line).isEmpty())
            continue;
        text += sessionTables(line);
        text += QLatin1Char('\n');
        text += securityLevelTables(line);
    }

    const QHash<quint8, UdsLineIds> lineIds = udsLineIds(version);
    auto field = [](const QString& value) { return QStringLiteral("\t\t") + value + QStringLiteral(",\n"); };
    auto number = [&field](quint32 value) { return field(QString::number(value) + QLatin1Char('u')); };

    for (quint8 line : projectLines) {
        const UdsLineIds ids = lineIds.value(line);
        text += QStringLiteral("\t/* UDS CAN-IDs for line %1 */\n").arg(line);
        text += QStringLiteral("\tconst UDS_CONFIG_INIT_VAL_T\tudsLine%1 = {\n").arg(line);
        text += number(ids.physicalRequest);
        text += number(ids.physicalResponse);
        text += number(ids.physicalResponse);
        text += number(ids.physicalRequest);
        text += number(ids.functionalRequest);
        if (version == 1)
            text += QStringLiteral("\t\t%1u\n").arg(ids.physicalResponse);
        else
            text += number(ids.physicalResponse);
        if (version >= 2) {
            text += number(ids.physicalRequestExt);
            text += number(ids.physicalResponseExt);
            text += number(ids.functionalRequestExt);
            text += number(ids.physicalResponseExt);
            if (!ids.addressingFormat.isEmpty())
                text += field(ids.addressingFormat);
        }
        if (version >= 3) {
            for (const QString& value : udsTableFields(line, ecuResetRows().size()))
                text += field(value);
        }
        if (version >= 4) {
            const bool active = mOptions.udsTexts.serverActive.at(line);
            text += active ? QStringLiteral("\t\tCO_TRUE\n") : QStringLiteral("\t\tCO_FALSE\n");
        }
        text += QStringLiteral("\t};\n\n");
    }
    return text;
}
