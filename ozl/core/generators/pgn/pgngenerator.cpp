#include "pgngenerator.h"

#include "codewriter.h"
#include "cohelper.h"
#include "commongeneratorhelper.h"
#include "stacktypemacro.h"

PGNGenerator::PGNGenerator()
    : PGNGeneratorBase(ProjectOptions::Stack::Classic)
{
}

PGNGenerator::~PGNGenerator() = default;

void PGNGenerator::writePgnMappingTable(CodeWriter& out, quint8 line, quint8 direction, const QString& prefix,
                                        const PgnGroup& group)
{
    const bool dynamic = options().dynamicTables();
    // The stack packs the values one after the other: an SPN whose bit
    // position says otherwise moves, which the run names (the address
    // claim's NAME is the generator's own).
    const QList<int> starts = packedStartBits(group.items, ProjectOptions::Stack::Classic);
    for (int i = 0; group.number != AddressClaimPgn && i < group.items.size(); ++i) {
        const ObjectDataBase::SPN& spn = group.items.at(i);
        if (starts.at(i) != int(spn.bitposition))
            noteWarning(tr("Line %1, %2 PGN %3: the classic stack packs the SPNs one after the other; SPN %4 \"%5\" "
                           "is at bit %6 of the message, not at its bit position %7.")
                            .arg(line)
                            .arg(direction == Receive ? tr("receive") : tr("transmit"))
                            .arg(group.number)
                            .arg(spn.spnnumber)
                            .arg(spn.name)
                            .arg(starts.at(i))
                            .arg(spn.bitposition));
    }
    out << groupComment("PGN", group.number, group.record.name)
        << mappingTableHead(dynamic ? QString() : constQualifier(), "J1939_MAPPING_T", prefix, direction, group.number);
    for (int i = 0; i < group.items.size(); ++i) {
        const ObjectDataBase::SPN& spn = group.items.at(i);
        const bool string = isStringType(spn.datatype);
        const QString reference = entryReference(line, group.number, direction, spn);
        out << "\t{ " << (string ? reference : addressOf(reference)) << ", " << mappedBits(spn.datatype, spn.bitsize)
            << "u, " << spn.spnnumber << "u, " << StackTypeMacro::coreMacro(spn.datatype, StackTypeMacro::Table::SpnMapping);
        if (dynamic)
            out << ", 0u";
        out << " }" << nameComment(spn.name) << (i + 1 < group.items.size() ? ",\n" : "\n");
    }
    out << "};\n\n";
}

QString PGNGenerator::pgnConfigType(PgnConfigTable)
{
    return QStringLiteral("static CO_CONST J1939_PGN_CONFIG_T");
}

QString PGNGenerator::pgnConfigFields(const PgnConfigRow& row)
{
    QString text = pgnTimeFields(row.record);
    text += QStringLiteral("\t%1u, /* priority */ \n").arg(row.record.priority);
    text += QStringLiteral("\t%1u%2 /* number of mappings */\n")
                .arg(row.mappings)
                .arg(row.fd ? QStringLiteral(",") : QString());
    if (row.fd)
        text += assuranceEnums(row.record);
    return text;
}

QString PGNGenerator::namePgnConfigFields(const QString& prefix, bool declared, bool fd)
{
    QString text = declared ? QStringLiteral("\t&") + prefix + QStringLiteral("tx_mapping_60928[0],\n") : QStringLiteral("\t0,\n");
    text += QStringLiteral("\t0u, /* cycletime in ms */\n");
    text += QStringLiteral("\t250u, /* inhibitime in us */\n");
    text += QStringLiteral("\t6u, /* priority */\n");
    text += (declared ? QStringLiteral("\t10u") : QStringLiteral("\t0u")) + (fd ? QStringLiteral(",") : QString())
            + QStringLiteral(" /* number of mappings */\n");
    if (fd)
        text += QStringLiteral("\tJ1939_ATF_SAE_NONE,\n\tJ1939_ADT_NONE,\n\t0\n");
    return text;
}

QString PGNGenerator::udsCommonInitCall()
{
    CommonGeneratorHelper helper(mDatabase.data(), options());
    return helper.udsCommonInitCall();
}

QString PGNGenerator::udsLineInitCall(quint8 line, bool multiLine)
{
    CommonGeneratorHelper helper(mDatabase.data(), options());
    return helper.udsLineInitCall(line, multiLine);
}

bool PGNGenerator::writeStackInit(bool multiLine)
{
    if (!mDatabase)
        return true;
    const ProjectOptions& project = options();
    const bool fd = project.canFd();
    QString text = QStringLiteral("\n/*  J1939 stack initialization function */\n\n") + stackInitHead(multiLine, fd);

    if (project.newInitStructure) {
        CommonGeneratorHelper helper(mDatabase.data(), options());
        text += helper.commonInitValues();
        text += QStringLiteral("CO_CONST J1939_SERVICE_INIT_VAL_T\tserviceInitVars = {\n");
        text += QStringLiteral("\t%1u,\n").arg(helper.initStructVersion(3));
        text += QStringLiteral("\t{ J1939_RECEIVE_PGN_COUNTS },\n"
                               "\t{ J1939_TRANSMIT_PGN_COUNTS },\n"
                               "\t{ J1939_SSDO_COUNTS },\n"
                               "\t{ J1939_CSDO_COUNTS }");
        if (project.safety())
            text += QStringLiteral(",\n\t{ J1939_SDG_TRANS_COUNTS },\n\t{ J1939_SDG_REC_COUNTS }");
        if (fd)
            text += QStringLiteral(",\n\t{ J1939_DEST_BUFFER_COUNTS }\n");
        text += QStringLiteral("};\n\n");
        if (fd)
            text += fdModeCopy(multiLine);
    } else {
        text += QStringLiteral("const J1939_SERVICE_INIT_VAL_T\tserviceInitVars = {\n"
                               "\t3u,\n"
                               "\t{ CO_REC_BUFFER_COUNTS },\n"
                               "\t{ CO_TR_BUFFER_COUNTS },\n"
                               "\t{ CO_COB_COUNTS },\n"
                               "\t{ J1939_RECEIVE_PGN_COUNTS },\n"
                               "\t{ J1939_TRANSMIT_PGN_COUNTS }\n"
                               "};\n\n");
    }
    if (project.uds()) {
        CommonGeneratorHelper helper(mDatabase.data(), options());
        text += helper.udsInitValues() + QLatin1Char('\n');
    }
    text += stackInitCalls(multiLine);
    write(text);
    return true;
}
