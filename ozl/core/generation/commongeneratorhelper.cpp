/*
 * Produces the C initialisation text of the classic stack by filling in the forms and templates of
 * the base class. commonInitValues assembles the commonInitVars structure itself, while the UDS
 * methods hand an indent, qualifiers and table declarations to the base class, which reads the
 * project and writes the rows. udsInitValues goes down into udsInitText, which calls back into
 * udsLineTables for lines that have services. The class adds no state of its own; lines and
 * services are cached in the base class.
 */
#include "commongeneratorhelper.h"

#include "codewriter.h"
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

    QStringList lastFields { QStringLiteral("{ %1}").arg(protocols) };
    // The ISO-TP connections that gen_define.h counts for ISO-TP, the UDS
    // server and the UDS client.
    if (mOptions.isoTp.supported || mOptions.uds())
        lastFields << QStringLiteral("{ ISOTP_CLIENT_COUNTS }") << QStringLiteral("{ ISOTP_SERVER_COUNTS }");
    if (mOptions.canFd())
        lastFields << QStringLiteral("{ %1 }").arg(fdModes());

    CodeWriter out;
    out.line("CO_COMMON_INIT_VAL_T    commonInitVars = {");
    {
        CodeWriter::Indent fields(out);
        out.print("$version$u,\n"
                  "{ CO_REC_BUFFER_COUNTS },\n"
                  "{ CO_TR_BUFFER_COUNTS },\n"
                  "{ CO_COB_COUNTS }, \n",
                  { { "version", QString::number(initStructVersion(0)) } });
        // Which field comes last depends on the options. The join puts commas only between fields,
        // so the last one ends without a comma.
        out.line(lastFields.join(QStringLiteral(",\n")));
    }
    out.print("};\n\n");
    return out.text();
}

quint8 CommonGeneratorHelper::initStructVersion(int structKind)
{
    switch (structKind) {
    case 0: return 1;
    case 1: return 4;
    case 2:
    case 3: return 5;
    // Unlike udsVersion, this passes a version of 0 on unchanged.
    case 5: return udsServerVersion();
    default: return 0;
    }
}

QString CommonGeneratorHelper::udsCommonInitCall()
{
    const QString text = udsCommonInitCallText(kIndent);
    // Empty text stays empty, so a project without UDS gets no stray blank line.
    return text.isEmpty() ? text : text + QLatin1Char('\n');
}

QString CommonGeneratorHelper::udsLineInitCall(quint8 line, bool multiLine)
{
    return udsLineInitCallText(line, multiLine, kIndent);
}

QString CommonGeneratorHelper::sessionTables(quint8 line)
{
    ServiceTableForm form;
    form.declaration = QStringLiteral("static UDS_REQ_SESSION_TYPE_TABLE_T\t%1[] = {").arg(sessionTableName(line));
    form.indent = kIndent;
    form.resetRows = ecuResetRows();
    return serviceTable(line, form);
}

QString CommonGeneratorHelper::securityLevelTables(quint8 line)
{
    // Without rows securityLevelTableName returns NULL, which cannot name an array, so no
    // declaration is built.
    if (serviceEntryCount(line) == QLatin1String("0"))
        return QString();
    ServiceTableForm form;
    form.declaration = QStringLiteral("static UDS_SECURITY_LEVEL_TABLE_T\t%1[] = {").arg(securityLevelTableName(line));
    form.indent = kIndent;
    form.resetRows = ecuResetRows();
    form.userLevels = true;
    return serviceTable(line, form);
}

QString CommonGeneratorHelper::udsInitValues()
{
    // Locals of the initialisation function.
    UdsInitForm form;
    form.indent = kIndent;
    form.commonQualifier = QStringLiteral("const ");
    form.lineQualifier = QStringLiteral("const ");
    // Must be the size of the resetRows list used in sessionTables, because the row count written
    // into udsLine<n> is computed from it.
    form.sessionResetRows = int(ecuResetRows().size());
    // Versions 2 and 3 keep a comma after the last field; 1 and those from 4 do not. The other two
    // thresholds stay 0, so the classic structure has neither an RDBI CAN-ID nor an authentication
    // table.
    form.closedFromVersion = 4;
    return udsInitText(form);
}

QString CommonGeneratorHelper::udsLineTables(quint8 line)
{
    return sessionTables(line) + QLatin1Char('\n') + securityLevelTables(line);
}
