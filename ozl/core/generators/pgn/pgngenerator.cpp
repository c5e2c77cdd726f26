/*
 * Writes the parts of "gen_pgn.c" that are particular to the classic stack: the SPN mapping
 * tables, the trailing fields of the PGN configuration rows and the body of j1939StackInit. The
 * base class walks lines and PGNs and calls the overrides for each group or row, so the table and
 * row methods only format what they are handed. writeStackInit composes the C function in a fixed
 * order: head, initialisation structures, then the calls that take the address of those
 * structures.
 */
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

// Writes one table row per SPN of the group, in the order of group.items. That order matters here,
// because the start bits are running sums of the sizes before: after a single 8-bit SPN the next
// one starts at bit 8, and a configured position of 16 produces the warning.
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
    // A managed SPN 190 of data type 6 in slot 3 gives a row that begins with &mv_u16[3]; the
    // reference already carries its address operator and addressOf() leaves it alone. A string
    // reference is written as it stands, without an added operator.
    for (int i = 0; i < group.items.size(); ++i) {
        const ObjectDataBase::SPN& spn = group.items.at(i);
        const bool string = isStringType(spn.datatype);
        const QString reference = entryReference(line, group.number, direction, spn);
        out << "\t{ " << (string ? reference : addressOf(reference)) << ", " << mappedBits(spn.datatype, spn.bitsize)
            << "u, " << spn.spnnumber << "u, " << StackTypeMacro::coreMacro(spn.datatype, StackTypeMacro::Table::SpnMapping);
        // Dynamic tables have one more member per row, and the table head above drops the const
        // qualifier for them; both depend on the same option and have to change together.
        if (dynamic)
            out << ", 0u";
        out << " }" << nameComment(spn.name) << (i + 1 < group.items.size() ? ",\n" : "\n");
    }
    out.print("};\n\n");
}

// The receive, transmit and NAME tables share one type in this stack, so the argument is ignored.
QString PGNGenerator::pgnConfigType(PgnConfigTable)
{
    return QStringLiteral("static CO_CONST J1939_PGN_CONFIG_T");
}

// Continues a row whose PGN number and table pointer writePgnConfigTable() has already written.
// The C initialiser is positional, so the field order is fixed. Without CAN FD the mapping count
// is the last field and takes no comma; with it, the comma leads on to the three assurance fields.
void PGNGenerator::writePgnConfigFields(CodeWriter& out, const PgnConfigRow& row)
{
    writePgnTimeFields(out, row.record);
    out.print("$priority$u, /* priority */ \n"
              "$mappings$u$separator$ /* number of mappings */\n",
              { { "priority", QString::number(row.record.priority) },
                { "mappings", QString::number(row.mappings) },
                { "separator", row.fd ? QStringLiteral(",") : QString() } });
    if (row.fd)
        writeAssuranceFields(out, row.record);
}

// The count 10u is a literal and has to match the rows that tx_mapping_60928 gets from the NAME
// fields. When the project does not declare the claim, pointer and count both become zero, so the
// row names no table that was never written.
void PGNGenerator::writeNamePgnConfigFields(CodeWriter& out, const QString& prefix, bool declared, bool fd)
{
    out.print("$table$,\n"
              "0u, /* cycletime in ms */\n"
              "250u, /* inhibitime in us */\n"
              "6u, /* priority */\n"
              "$mappings$$separator$ /* number of mappings */\n",
              { { "table", declared ? QStringLiteral("&") + prefix + QStringLiteral("tx_mapping_60928[0]") : QStringLiteral("0") },
                { "mappings", declared ? QStringLiteral("10u") : QStringLiteral("0u") },
                { "separator", fd ? QStringLiteral(",") : QString() } });
    if (fd)
        out.print("J1939_ATF_SAE_NONE,\n"
                  "J1939_ADT_NONE,\n"
                  "0\n");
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
    // Without a database or writer nothing is written, and the result is still true.
    if (!mDatabase || !mWriter)
        return true;
    CodeWriter& out = *mWriter;
    const ProjectOptions& project = options();
    const bool fd = project.canFd();
    out.print("\n/*  J1939 stack initialization function */\n\n");
    writeStackInitHead(out, multiLine, fd);

    if (project.newInitStructure) {
        CommonGeneratorHelper helper(mDatabase.data(), options());
        out.raw(helper.commonInitValues());
        writeServiceInitValues(out, project, helper.initStructVersion(3),
                               "CO_CONST J1939_SERVICE_INIT_VAL_T\tserviceInitVars = {\n");
        // Copying the modes is a statement that assigns to commonInitVars, so it has to follow the
        // structure it changes.
        if (fd)
            writeFdModeCopy(out, multiLine);
    } else {
        writeServiceInitValues(out, project, 3, "const J1939_SERVICE_INIT_VAL_T\tserviceInitVars = {\n");
    }
    if (project.uds()) {
        CommonGeneratorHelper helper(mDatabase.data(), options());
        out.raw(helper.udsInitValues());
        out.raw("\n");
    }
    writeStackInitCalls(out, multiLine);
    return true;
}

// Being static, it takes the options as a parameter. The declaration text opens the brace that is
// closed at the end. `version` only reaches the new structure; the other layout has a fixed 3u.
void PGNGenerator::writeServiceInitValues(CodeWriter& out, const ProjectOptions& project, quint8 version,
                                          const char* declaration)
{
    out.print(declaration);
    {
        CodeWriter::Indent values(out);
        if (project.newInitStructure) {
            // The fourth row ends without comma or newline because each optional block below
            // starts with its own ",\n". That way any combination of safety and CAN FD yields a
            // correctly separated list.
            out.print("$version$u,\n"
                      "{ J1939_RECEIVE_PGN_COUNTS },\n"
                      "{ J1939_TRANSMIT_PGN_COUNTS },\n"
                      "{ J1939_SSDO_COUNTS },\n"
                      "{ J1939_CSDO_COUNTS }",
                      { { "version", QString::number(version) } });
            if (project.safety())
                out.print(",\n"
                          "{ J1939_SDG_TRANS_COUNTS },\n"
                          "{ J1939_SDG_REC_COUNTS }");
            if (project.canFd())
                out.print(",\n"
                          "{ J1939_DEST_BUFFER_COUNTS }\n");
        } else {
            out.print("3u,\n"
                      "{ CO_REC_BUFFER_COUNTS },\n"
                      "{ CO_TR_BUFFER_COUNTS },\n"
                      "{ CO_COB_COUNTS },\n"
                      "{ J1939_RECEIVE_PGN_COUNTS },\n"
                      "{ J1939_TRANSMIT_PGN_COUNTS }\n");
        }
    }
    out.print("};\n\n");
}
