#include "pgngeneratorv4.h"

#include "cohelper.h"
#include "codewriter.h"
#include "commongeneratorhelperv4.h"
#include "stacktypemacro.h"

namespace {

// The NAME fields in the order of the stack's own address-claim mapping.
const quint32 kNameSpns[] = { 2837, 2838, 2840, 2839, 2841, 2842, 2843, 2846, 2844 };

} // namespace

PGNGeneratorV4::PGNGeneratorV4()
    : PGNGeneratorBase(ProjectOptions::Stack::V4)
{
}

PGNGeneratorV4::~PGNGeneratorV4() = default;

QString PGNGeneratorV4::dataPointer(quint8 line, quint8 direction, const ObjectDataBase::PGN& pgn,
                                    const ObjectDataBase::SPN& spn)
{
    QString cast = QStringLiteral("(UNSIGNED8 *)");
    QString reference = spn.varname;
    if (spn.implementation == 0) {
        reference = mappingEntryPointer(line, pgn.number, spn.spnnumber, direction, spn.datatype);
        if (reference.contains(QLatin1String("_u8")))
            cast.clear();
    }
    if (reference.trimmed().isEmpty())
        return cast + nullReference();
    if (!isStringType(spn.datatype)) {
        reference = addressOf(reference);
        if (spn.datatype == 5)
            cast.clear();
    }
    // A variable received from several source addresses is an array.
    if (direction == Receive && pgn.multisourceaddress >= 2 && spn.implementation == 2)
        reference += QStringLiteral("[0]");
    return cast + reference;
}

void PGNGeneratorV4::writePgnMappingTable(CodeWriter& out, quint8 line, quint8 direction, const QString& prefix,
                                          const PgnGroup& group)
{
    const bool dynamic = options().dynamicTables();
    QStringList pointers;
    if (group.number == AddressClaimPgn) {
        // The data pointers follow the stack's own mapping of the NAME,
        // whatever other SPNs the PGN holds.
        for (const quint32 number : kNameSpns) {
            QString pointer = QStringLiteral("(UNSIGNED8 *)0");
            for (const ObjectDataBase::SPN& spn : group.items) {
                if (spn.spnnumber == number)
                    pointer = dataPointer(line, direction, group.record, spn);
            }
            pointers << pointer;
        }
    } else {
        out << groupComment("PGN", group.number, group.record.name)
            << mappingTableHead(dynamic ? QString() : constQualifier(), "J1939_MAPPING_T", prefix, direction, group.number);
        for (int i = 0; i < group.items.size(); ++i) {
            const ObjectDataBase::SPN& spn = group.items.at(i);
            out << "\t{ " << spn.spnnumber << ", " << spn.bitposition << "u, " << mappedBits(spn.datatype, spn.bitsize)
                << "u, " << StackTypeMacro::coreMacro(spn.datatype, StackTypeMacro::Table::SpnMapping);
            if (dynamic)
                out << ", 0u";
            out << " }" << nameComment(spn.name) << (i + 1 < group.items.size() ? ",\n" : "\n");
            pointers << dataPointer(line, direction, group.record, spn);
        }
        out << "};\n\n";
    }
    out << "static UNSIGNED8 * " << mappingTableName(prefix, direction, group.number) << "_data[] = {\n";
    for (int i = 0; i < pointers.size(); ++i)
        out << '\t' << pointers.at(i) << (i + 1 < pointers.size() ? ",\n" : "\n");
    out << "};\n";
}

QString PGNGeneratorV4::pgnConfigType(PgnConfigTable table)
{
    // The three declarations space the storage word differently.
    const QString storage = options().dynamicTables() ? QString() : QStringLiteral(" CORE_CONST ");
    switch (table) {
    case TxPgnConfig:
        return QStringLiteral("static") + storage + QStringLiteral(" J1939_PGN_CONFIG_T");
    case RxPgnConfig:
        return QStringLiteral("static ") + storage + QStringLiteral(" J1939_PGN_CONFIG_T");
    case NamePgnConfig:
        break;
    }
    return QStringLiteral("static ") + storage.trimmed() + QStringLiteral(" J1939_PGN_CONFIG_T");
}

QString PGNGeneratorV4::pgnConfigFields(const PgnConfigRow& row)
{
    QString text = QStringLiteral("\t&%1%2_data[0], \n").arg(row.table).arg(row.pgn);
    text += QStringLiteral("\t%1u, /* number of mappings */\n").arg(row.mappings);
    if (row.receive)
        text += QStringLiteral("#ifdef J1939_MULTI_SRC_ADDR \n\t%1u,\n#endif /* J1939_MULTI_SRC_ADDR */\n")
                    .arg(row.record.multisourceaddress < 2 ? 1 : row.record.multisourceaddress);
    else
        text += QStringLiteral("#ifdef J1939_MULTI_SRC_ADDR\n\t0u,\n#endif /* J1939_MULTI_SRC_ADDR */\n");
    text += pgnTimeFields(row.record);
    text += QStringLiteral("\t%1u").arg(row.record.priority);
    if (row.fd)
        text += QStringLiteral(", /* priority */ \n") + assuranceEnums(row.record);
    else
        text += QStringLiteral(" /* priority */ \n");
    return text;
}

QString PGNGeneratorV4::namePgnConfigFields(const QString& prefix, bool declared, bool fd)
{
    QString text = QStringLiteral("\t&j1939AddressClaimMapping[0],\n");
    text += declared ? QStringLiteral("\t&") + prefix + QStringLiteral("tx_mapping_60928_data[0],\n") : QStringLiteral("\t0,\n");
    text += (declared ? QStringLiteral("\t9u,") : QStringLiteral("\t0u,")) + QStringLiteral(" /* number of mappings */\n");
    text += QStringLiteral("#ifdef J1939_MULTI_SRC_ADDR\n\t0u,\n#endif /* J1939_MULTI_SRC_ADDR */\n");
    text += QStringLiteral("\t0u, /* cycletime in ms */\n");
    text += QStringLiteral("\t250u, /* inhibitime in us */\n");
    text += QStringLiteral("\t6u");
    if (fd)
        text += QStringLiteral(", /* priority */\n\tJ1939_ATF_SAE_NONE,\n\tJ1939_ADT_NONE,\n\t0\n");
    else
        text += QStringLiteral(" /* priority */\n");
    return text;
}

QString PGNGeneratorV4::udsCommonInitCall()
{
    CommonGeneratorHelperV4 helper(mDatabase.data(), options());
    return helper.udsCommonInitCall();
}

QString PGNGeneratorV4::udsLineInitCall(quint8 line, bool multiLine)
{
    CommonGeneratorHelperV4 helper(mDatabase.data(), options());
    return helper.udsLineInitCall(line, multiLine);
}

QString PGNGeneratorV4::serviceInitValues(const ProjectOptions& project, quint8 version, const QString& variable)
{
    QString text = QStringLiteral("CORE_CONST J1939_SERVICE_INIT_VAL_T\t%1 = {\n").arg(variable);
    text += QStringLiteral("\t%1u,\n").arg(version);
    text += QStringLiteral("\t{ J1939_RECEIVE_PGN_CFG_COUNTS },\n\t{ J1939_RECEIVE_PGN_COUNTS },\n"
                           "\t{ J1939_TRANSMIT_PGN_COUNTS },\n\t{ J1939_SSDO_COUNTS },\n\t{ J1939_CSDO_COUNTS }");
    text += project.canFd() ? QStringLiteral(",\n\t{ J1939_DEST_BUFFER_COUNTS }\n") : QStringLiteral("\n");
    if (project.safety())
        text += QStringLiteral(",\n\t{ J1939_SDG_TRANS_COUNTS },\n\t{ J1939_SDG_REC_COUNTS }");
    text += QStringLiteral("};\n\n");
    return text;
}

bool PGNGeneratorV4::writeStackInit(bool multiLine)
{
    if (!mDatabase)
        return true;
    const ProjectOptions& project = options();
    const bool fd = project.canFd();
    QString text = QStringLiteral("\n");
    if (project.newInitStructure) {
        CommonGeneratorHelperV4 helper(mDatabase.data(), options());
        text += helper.coreInitSettings();
        text += QStringLiteral("/* service intialization values */\n");
        text += serviceInitValues(project, helper.initStructVersion(3), QStringLiteral("serviceInitVars"));
    }
    if (project.uds()) {
        CommonGeneratorHelperV4 helper(mDatabase.data(), options());
        text += helper.udsInitValues() + QLatin1Char('\n');
    }

    text += QStringLiteral("/*  J1939 stack initialization function */\n") + stackInitHead(multiLine, fd);
    if (fd)
        text += fdModeCopy(multiLine);
    text += stackInitCalls(multiLine);
    write(text);
    return true;
}
