/*
 * Produces the V4 stack's C text for PGN mapping tables, data-pointer tables, PGN configuration
 * rows and the stack initialization block. A mapping table and its "_data" table run in parallel:
 * row i of one and entry i of the other belong to the same SPN, and a configuration row points at
 * the data table and states the number of mappings. The address claim differs: its mapping is the
 * stack's own j1939AddressClaimMapping, so just the pointers are written here, in a fixed order.
 * The dynamicTables option changes both the storage word and the row layout, and CAN FD appends
 * fields, so the writers of one table have to agree on these options.
 */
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

// Starts from the SPN's variable, or from the stack's mapping entry when implementation is 0, then
// takes the address of it unless the type is a string type. The cast is dropped where the pointer
// needs none: for a mapping entry with "_u8" in its name and for data type 5.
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
    // An SPN without a usable variable still yields a pointer, because leaving it out would shift
    // the later entries against the mapping rows.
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
    // With a variable "speed" of another data type than 5, received from three source addresses,
    // the array index lands behind the address, so the entry points at the first element.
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
            // An SPN that the PGN does not hold keeps this null pointer, so the table has nine
            // entries whatever the project defines. That matches the "9u" of
            // writeNamePgnConfigFields, and both must change together with kNameSpns.
            QString pointer = QStringLiteral("(UNSIGNED8 *)0");
            for (const ObjectDataBase::SPN& spn : group.items) {
                // There is no break, so if a number occurs twice the last record wins.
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
            // A table row of the dynamic form has one more member than the constant one.
            if (dynamic)
                out << ", 0u";
            out << " }" << nameComment(spn.name) << (i + 1 < group.items.size() ? ",\n" : "\n");
            // Filled in the same loop as the rows, which keeps both tables in the same order and
            // of the same length.
            pointers << dataPointer(line, direction, group.record, spn);
        }
        out << "};\n\n";
    }
    out << "static UNSIGNED8 * " << mappingTableName(prefix, direction, group.number) << "_data[] = {\n";
    for (int i = 0; i < pointers.size(); ++i)
        out << '\t' << pointers.at(i) << (i + 1 < pointers.size() ? ",\n" : "\n");
    out << "};\n";
}

// With dynamic tables the storage word is empty, so the table is declared without CORE_CONST.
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
    // Trimming leaves a single blank on each side of CORE_CONST, where the transmit form has two
    // behind it and the receive form two on both sides.
    return QStringLiteral("static ") + storage.trimmed() + QStringLiteral(" J1939_PGN_CONFIG_T");
}

// "#ifdef J1939_MULTI_SRC_ADDR" and its field, the directive at the start of the line.
static void writePgnMultiSourceField(CodeWriter& out, const char* ifdef, const QString& value)
{
    out.raw(ifdef);
    out.print("$value$u,\n", { { "value", value } });
    out.raw("#endif /* J1939_MULTI_SRC_ADDR */\n");
}

void PGNGeneratorV4::writePgnConfigFields(CodeWriter& out, const PgnConfigRow& row)
{
    // The name put together here has to equal the one writePgnMappingTable gives the data table;
    // row.table brings everything before the PGN number.
    out.print("&$table$$pgn$_data[0], \n"
              "$mappings$u, /* number of mappings */\n",
              { { "table", row.table }, { "pgn", QString::number(row.pgn) }, { "mappings", QString::number(row.mappings) } });
    // A receive row states at least one source address: a stored 0 or 1 becomes 1u, a stored 3
    // stays 3u. A transmit row has 0u.
    if (row.receive)
        writePgnMultiSourceField(out, "#ifdef J1939_MULTI_SRC_ADDR \n",
                                 QString::number(row.record.multisourceaddress < 2 ? 1 : row.record.multisourceaddress));
    else
        writePgnMultiSourceField(out, "#ifdef J1939_MULTI_SRC_ADDR\n", QStringLiteral("0"));
    writePgnTimeFields(out, row.record);
    // Priority is the last member without CAN FD. With it the assurance fields follow, so the
    // comma depends on the same flag as the call below.
    out.print("$priority$u$separator$ /* priority */ \n",
              { { "priority", QString::number(row.record.priority) }, { "separator", row.fd ? QStringLiteral(",") : QString() } });
    if (row.fd)
        writeAssuranceFields(out, row.record);
}

void PGNGeneratorV4::writeNamePgnConfigFields(CodeWriter& out, const QString& prefix, bool declared, bool fd)
{
    // The table name is spelled out, so it must stay equal to what mappingTableName builds for the
    // transmitted PGN 60928. If that table is not declared, a null pointer and a count of 0u take
    // its place.
    out.print("&j1939AddressClaimMapping[0],\n"
              "$table$,\n"
              "$mappings$, /* number of mappings */\n",
              { { "table", declared ? QStringLiteral("&") + prefix + QStringLiteral("tx_mapping_60928_data[0]") : QStringLiteral("0") },
                { "mappings", declared ? QStringLiteral("9u") : QStringLiteral("0u") } });
    writePgnMultiSourceField(out, "#ifdef J1939_MULTI_SRC_ADDR\n", QStringLiteral("0"));
    out.print("0u, /* cycletime in ms */\n"
              "250u, /* inhibitime in us */\n"
              "6u$separator$ /* priority */\n",
              { { "separator", fd ? QStringLiteral(",") : QString() } });
    if (fd)
        out.print("J1939_ATF_SAE_NONE,\n"
                  "J1939_ADT_NONE,\n"
                  "0\n");
}

QString PGNGeneratorV4::udsCommonInitCall()
{
    // The helper lives for this call only and is built from the current database and options, so a
    // change of either is seen by the next call.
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
    CodeWriter text;
    text.print("CORE_CONST J1939_SERVICE_INIT_VAL_T\t$variable$ = {\n", { { "variable", variable } });
    {
        // Indents the rows until the end of this block; the closing brace is written after it and
        // so stands at the outer level.
        CodeWriter::Indent values(text);
        text.print("$version$u,\n"
                   "{ J1939_RECEIVE_PGN_CFG_COUNTS },\n"
                   "{ J1939_RECEIVE_PGN_COUNTS },\n"
                   "{ J1939_TRANSMIT_PGN_COUNTS },\n"
                   "{ J1939_SSDO_COUNTS },\n"
                   "{ J1939_CSDO_COUNTS }",
                   { { "version", QString::number(version) } });
        // The last count row so far has no comma, so each optional group brings the separator in
        // front of itself. This keeps the list valid for the four combinations of CAN FD and
        // safety.
        text.print(project.canFd() ? ",\n"
                                     "{ J1939_DEST_BUFFER_COUNTS }\n"
                                   : "\n");
        // With CAN FD the comma of these rows starts a line of its own.
        if (project.safety()) {
            text.raw(",");
            text.print("\n"
                       "{ J1939_SDG_TRANS_COUNTS },\n"
                       "{ J1939_SDG_REC_COUNTS }");
        }
    }
    text.print("};\n\n");
    return text.text();
}

bool PGNGeneratorV4::writeStackInit(bool multiLine)
{
    // Without a database or a writer nothing is written, and the result is still true.
    if (!mDatabase || !mWriter)
        return true;
    CodeWriter& out = *mWriter;
    const ProjectOptions& project = options();
    const bool fd = project.canFd();
    out.line();
    // These structures are definitions at file level, so they have to be written before the head
    // of the initialization function opens its body.
    if (project.newInitStructure) {
        CommonGeneratorHelperV4 helper(mDatabase.data(), options());
        out.raw(helper.coreInitSettings());
        out.print("/* service intialization values */\n");
        out.raw(serviceInitValues(project, helper.initStructVersion(3), QStringLiteral("serviceInitVars")));
    }
    if (project.uds()) {
        CommonGeneratorHelperV4 helper(mDatabase.data(), options());
        out.raw(helper.udsInitValues());
        out.raw("\n");
    }

    out.print("/*  J1939 stack initialization function */\n");
    writeStackInitHead(out, multiLine, fd);
    // The mode copy belongs between the function head and the initialization calls.
    if (fd)
        writeFdModeCopy(out, multiLine);
    writeStackInitCalls(out, multiLine);
    return true;
}
