// The service initialisation sequences of the stack initialisation: one
// for the single init function, one for each per-line function. The
// sequences are written a block in (four blanks); the pieces at the
// writer's indentation.

#include "objdictgeneratorbase.h"

#include "codewriter.h"
#include "ctext.h"

namespace {

// Generates the C statements that start the CANopen services in a fixed order and leave the init
// function at the first failure. Two paths share the piece writers: the single-line sequence calls
// the stack without a line argument, the per-line sequence passes canLine and also advances row
// counters from line to line. Which services appear follows from the objects in the model and from
// the project options. The PDO calls name mapping tables by mMapTables and mReceiveTableOf, and
// constants by mDefaultValuePosition, so all three must be filled before the sequences are built.
QString flag(bool on)
{
    return on ? QStringLiteral("CO_TRUE") : QStringLiteral("CO_FALSE");
}

const QString kStatementIndent = QStringLiteral("    ");

} // namespace

// Gives the check as text for callers that assemble strings. The indentation is four blanks deeper
// than asked: 4 gives lines starting with 8 blanks.
QString ObjDictGeneratorBase::retValCheck(int indent) const
{
    CodeWriter text;
    CodeWriter::Indent lead(text, QString(indent + 4, QLatin1Char(' ')));
    writeRetValCheck(text);
    return text.text();
}

// The generated function returns the error at once, so no later service starts after a failed one.
// The watchdog macro follows each successful step and takes its prefix from the output form.
void ObjDictGeneratorBase::writeRetValCheck(CodeWriter& out) const
{
    out.print("if (retVal != RET_OK) {\n"
              "    return(retVal);\n"
              "}\n"
              "$prefix$_HANDLE_WATCHDOG\n",
              { { "prefix", mForm.prefix } });
}

// The check reads whatever retVal holds at that point, so the call whose result matters has to be
// the last one in the statement text.
void ObjDictGeneratorBase::writeChecked(CodeWriter& out, const char* statement,
                                        std::initializer_list<QPair<const char*, QString>> variables) const
{
    out.print(statement, variables);
    writeRetValCheck(out);
}

// Names the place of an object's default value in the constant array, for example od_const_u16[4].
// The type must be that of the array which holds the value, since the position alone does not
// tell. An unrecorded value falls back to position 0, so callers with an optional sub-index test
// for it first.
QString ObjDictGeneratorBase::constantReference(const char* type, quint8 line, quint16 index, quint8 subIndex) const
{
    return QStringLiteral("od_const_%1[%2]")
        .arg(QLatin1String(type))
        .arg(mDefaultValuePosition.value(ObjDictModel::subKey(line, index, subIndex), 0));
}

// Both limits are inclusive.
int ObjDictGeneratorBase::objectCount(quint8 line, quint16 first, quint16 last) const
{
    int count = 0;
    for (const ObjDictModel::Object& object : mModel->objects(line))
        count += object.index >= first && object.index <= last ? 1 : 0;
    return count;
}

// An assigned object counts as one assignment row, while each object adds all its rows to the
// descriptions. Three objects with 1, 3 and 2 rows, two of them assigned, give 2 and 6. Either
// pointer may be null when the caller needs just one number.
void ObjDictGeneratorBase::lineRowCounts(quint8 line, int* assignRows, int* descriptionRows) const
{
    int assign = 0;
    int description = 0;
    for (const ObjectRows& rows : mObjectRows) {
        if (rows.line != line)
            continue;
        assign += rows.assigned ? 1 : 0;
        description += rows.count;
    }
    if (assignRows)
        *assignRows = assign;
    if (descriptionRows)
        *descriptionRows = description;
}

// PDO calls get the line as a number, for example "1, ", not as the canLine variable of the other
// calls. Their text therefore does not depend on the function it is placed in.
QString ObjDictGeneratorBase::pdoLineArgument(quint8 line) const
{
    return multiLineMode() ? QString::number(line) + QStringLiteral(", ") : QString();
}

// Runs one of the PDO writers on a writer of its own and returns the text, indented by one block.
// The return check is not part of it; writePdoInits adds that when it calls the same writers
// directly.
QString ObjDictGeneratorBase::pdoInitText(PdoInitWriter write, quint8 line, quint16 commIndex) const
{
    CodeWriter text;
    CodeWriter::Indent statements(text, kStatementIndent);
    (this->*write)(text, line, commIndex);
    return text.text();
}

QString ObjDictGeneratorBase::tpdoInit(quint8 line, quint16 commIndex) const
{
    return pdoInitText(&ObjDictGeneratorBase::writeTpdoInit, line, commIndex);
}

// Writes the call without its return check. The mapping table is found by name, so the name must
// be built exactly as in writeTransmitMappingTables.
void ObjDictGeneratorBase::writeTpdoInit(CodeWriter& out, quint8 line, quint16 commIndex) const
{
    const QString number = QString::number(commIndex - 0x17FF);
    // The test comes first because constantReference would fall back to position 0 and pass the
    // value of some other object. A missing sub-index becomes a plain 0u.
    auto optional = [&](quint8 sub, const char* type) {
        return mModel->sub(line, commIndex, sub) ? constantReference(type, line, commIndex, sub) : QStringLiteral("0u");
    };
    const QString table = QStringLiteral("mapTableTPDO") + lineLetter(line) + number;
    // A static PDO without entries has no table to point to.
    const bool hasTable = isStaticMapping(line, commIndex) && mMapTables.contains(table);
    out.print("/* initialize TPDO $number$ */\n"
              "retVal = coPdoTransmitInit($line$$number$u, $type$, $inhibit$, $event$, $sync$, $table$);\n",
              { { "number", number },
                { "line", pdoLineArgument(line) },
                { "type", constantReference("u8", line, commIndex, 2) },
                { "inhibit", optional(3, "u16") },
                { "event", optional(5, "u16") },
                { "sync", optional(6, "u8") },
                { "table", hasTable ? QLatin1Char('&') + table : QStringLiteral("NULL") } });
}

QString ObjDictGeneratorBase::rpdoInit(quint8 line, quint16 commIndex) const
{
    return pdoInitText(&ObjDictGeneratorBase::writeRpdoInit, line, commIndex);
}

// Inhibit and event time are both 16-bit constants, and unlike the transmit call there is no sync
// argument.
void ObjDictGeneratorBase::writeRpdoInit(CodeWriter& out, quint8 line, quint16 commIndex) const
{
    const QString number = QString::number(commIndex - 0x13FF);
    auto optional = [&](quint8 sub) {
        return mModel->sub(line, commIndex, sub) ? constantReference("u16", line, commIndex, sub) : QStringLiteral("0u");
    };
    // The name with the RPDO number is the default and fits the tables written with routing. With
    // shared tables the next call replaces it: RPDO 3 using the first shared table gets
    // &mapTableRPDO0 in single-line code.
    QString reference = QStringLiteral("&mapTableRPDO") + lineLetter(line) + number;
    rpdoMapTableReference(line, commIndex, reference);
    // mid(1) drops the leading ampersand, because mMapTables holds bare names.
    const bool hasTable = isStaticMapping(line, commIndex) && mMapTables.contains(reference.mid(1));
    out.print("/* initialize RPDO $number$ */\n"
              "retVal = coPdoReceiveInit($line$$number$u, $type$, $inhibit$, $event$, $table$);\n",
              { { "number", number },
                { "line", pdoLineArgument(line) },
                { "type", constantReference("u8", line, commIndex, 2) },
                { "inhibit", optional(3) },
                { "event", optional(5) },
                { "table", hasTable ? reference : QStringLiteral("NULL") } });
}

// All transmit PDOs come before the receive PDOs, whatever order the model lists them in, which is
// why the objects are walked twice.
void ObjDictGeneratorBase::writePdoInits(CodeWriter& out, quint8 line) const
{
    for (const ObjDictModel::Object& object : mModel->objects(line)) {
        if (object.index >= 0x1800 && object.index <= 0x19FF) {
            writeTpdoInit(out, line, object.index);
            writeRetValCheck(out);
        }
    }
    for (const ObjDictModel::Object& object : mModel->objects(line)) {
        if (object.index >= 0x1400 && object.index <= 0x15FF) {
            writeRpdoInit(out, line, object.index);
            writeRetValCheck(out);
        }
    }
}

// `lineArgument`: "" or "canLine, " before the arguments of the calls.
void ObjDictGeneratorBase::writeErrorControlInit(CodeWriter& out, quint8 line, const QString& lineArgument) const
{
    const ObjDictModel::Object* consumers = mModel->object(line, 0x1016);
    // Sub-index 0 of 0x1016 holds the count and is taken off, so four sub-indices mean three
    // heartbeat consumers. A missing or empty object gives 0.
    const QString heartbeats = QString::number(consumers && !consumers->subs.isEmpty() ? quint8(consumers->subs.size() - 1) : 0);
    // The heartbeat producer time 0x1017 wins over node guarding. With just 0x100C the time is 0,
    // and without either object no call is written.
    if (hasObject(line, 0x1017))
        writeChecked(out,
                     "/* initialize error control */\n"
                     "retVal = coErrorCtrlInit($line$$time$, $count$u);\n",
                     { { "line", lineArgument }, { "time", constantReference("u16", line, 0x1017, 0) }, { "count", heartbeats } });
    else if (hasObject(line, 0x100C))
        writeChecked(out,
                     "/* initialize error control (Node Guarding) */\n"
                     "retVal = coErrorCtrlInit($line$0, $count$u);\n",
                     { { "line", lineArgument }, { "count", heartbeats } });
}

// The count comes from the number of sub-indices less sub-index 0, not from the value stored
// there. Without object 0x1028 nothing is written.
void ObjDictGeneratorBase::writeEmcyConsumerInit(CodeWriter& out, quint8 line, const QString& lineArgument) const
{
    const ObjDictModel::Object* consumer = mModel->object(line, 0x1028);
    if (!consumer)
        return;
    // Without sub-indices there is no consumer (no wrap to 255).
    const int count = consumer->subs.isEmpty() ? 0 : quint8(consumer->subs.size() - 1);
    writeChecked(out,
                 "\n"
                 "/* initialize EMCY consumer */\n"
                 "retVal = coEmcyConsumerInit($line$$count$u);\n",
                 { { "line", lineArgument }, { "count", QString::number(count) } });
}

void ObjDictGeneratorBase::writeTimeInit(CodeWriter& out, quint8 line, const QString& lineArgument) const
{
    const ObjDictModel::SubRecord* time = mModel->sub(line, 0x1012, 0);
    if (!hasObject(line, 0x1012))
        return;
    // Bit 30 marks the producer and bit 31 the consumer: 0x80000000 gives CO_FALSE, CO_TRUE. If
    // the object has no sub-index 0 the value is 0 and both flags are CO_FALSE.
    const quint64 value = time ? CText::toUnsigned(time->defaultvalue.trimmed()) : 0;
    writeChecked(out,
                 "\n"
                 "/* initialize Time service */\n"
                 "retVal = coTimeInit($line$$producer$, $consumer$);\n",
                 { { "line", lineArgument },
                   { "producer", flag(value & (quint64(1) << 30)) },
                   { "consumer", flag(value & (quint64(1) << 31)) } });
}

// Both the SDO server and the USDO client code of the single-line sequence use this condition, so
// the two agree on the mode.
QString ObjDictGeneratorBase::fdModeTest() const
{
    // Without the new init structures the modes are in serviceInitVars.
    return mProject.newInitStructure ? QStringLiteral("commonInitVars.fdMode[0] == CO_TRUE")
                                     : QStringLiteral("serviceInitVars.fdMode[0] == CO_TRUE");
}

// The text carries its own indentation and preprocessor lines, so it has to be written raw. The
// #ifdef encloses the whole else branch: without CO_SDO_SERVER_CNT the final brace closes the if,
// with it the else, and the braces match either way.
QString ObjDictGeneratorBase::fdSdoServerInit() const
{
    return CodeWriter::substitute(QStringLiteral("    /* initialize (u)sdo server(s) */\n"
                                                 "    if ($fdMode$) {\n"
                                                 "       retVal = coUsdoServerInit();\n"
                                                 "       if (retVal != RET_OK) {\n"
                                                 "           return(retVal);\n"
                                                 "       }\n"
                                                 "#ifdef CO_SDO_SERVER_CNT\n"
                                                 "    } else {\n"
                                                 "        retVal = coSdoServerInit(1);\n"
                                                 "       if (retVal != RET_OK) {\n"
                                                 "           return(retVal);\n"
                                                 "       }\n"
                                                 "#endif /* CO_SDO_SERVER_CNT */\n"
                                                 "    }\n"),
                                  { { "fdMode", fdModeTest() } });
}

void ObjDictGeneratorBase::writeUsdoClientInit(CodeWriter& out, quint8 line, bool multiLine) const
{
    const ProjectOptions::Canopen& canopen = mProject.canopen;
    bool wanted = false;
    // Just the low 16 bits of the count matter, so 0x10000 counts as no client.
    if (mForm.usdoClientPerLine)
        wanted = (canopen.usdoClientCount.at(line) & 0xFFFF) != 0 && canopen.usdoClientEnabled.at(line);
    else
        wanted = (canopen.usdoClientCount.at(0) & 0xFFFF) != 0;
    if (!mProject.canFd() || !wanted)
        return;
    const QString block = kStatementIndent;
    const QString twoBlocks = block + block;
    // Single-line code has no pModes argument and tests the mode in the init variables. In classic
    // mode the block is skipped at run time and the SDO clients follow it.
    if (!multiLine) {
        out.print("/* initialize (u)sdo clients(s) */\n"
                  "if ($fdMode$) {\n"
                  "$pad$retVal = coUsdoClientInit();\n",
                  { { "fdMode", fdModeTest() }, { "pad", mForm.usdoClientPerLine ? QStringLiteral("     ") : block } });
        {
            CodeWriter::Indent inner(out, block);
            writeRetValCheck(out);
        }
        out.line("}");
        return;
    }
    // In this form a null pModes means that no USDO client is started.
    if (!mForm.usdoClientPerLine) {
        out.print("/* initialize sdo clients(s) */\n"
                  "if (pModes != NULL) {\n"
                  "    if (pModes[canLine] == CO_TRUE) {\n"
                  "        retVal = coUsdoClientInit(canLine);\n");
        {
            CodeWriter::Indent inner(out, twoBlocks);
            writeRetValCheck(out);
        }
        out.print("    }\n"
                  "}\n");
        return;
    }
    // In the per-line form a null pModes starts the USDO client unconditionally. This matches the
    // null branch of writeLineSdoInit, which starts the USDO server. Given modes start it for the
    // lines set to CO_TRUE.
    out.print("if (pModes != NULL) {\n"
              "    if (pModes[canLine] == CO_TRUE) {\n"
              "        /* initialize usdo clients(s) */\n"
              "        retVal = coUsdoClientInit(canLine);\n");
    {
        CodeWriter::Indent inner(out, twoBlocks);
        writeRetValCheck(out);
    }
    out.print("    }\n"
              "} else {\n"
              "    retVal = coUsdoClientInit(canLine);\n");
    {
        CodeWriter::Indent inner(out, block);
        writeRetValCheck(out);
    }
    out.line("}");
}

// A master setting of 2 leaves the role to the application: both variants are generated and
// pCoOptions->master picks one at run time. Any other setting is decided here. LSS, where
// supported, starts before NMT in both cases.
void ObjDictGeneratorBase::writeSingleLineNmtInit(CodeWriter& out) const
{
    const bool lss = mProject.canopen.lssSupported;
    const qint64 master = mProject.canopen.nmtMaster.at(0);
    if (master == 2) {
        out.print("\n"
                  "/* Check dynamic options for master flag */\n"
                  "if (pCoOptions->master == 1) {\n");
        {
            CodeWriter::Indent branch(out, kStatementIndent);
            if (lss)
                writeChecked(out, "/* initialize LSS Master */\n"
                                  "retVal = coLssMasterInit();\n");
            writeChecked(out, "/* initialize NMT master */ \n"
                              "retVal = coNmtInit(1u);\n");
        }
        out.line("} else {");
        {
            CodeWriter::Indent branch(out, kStatementIndent);
            if (lss)
                writeChecked(out, "/* initialize LSS Slave */\n"
                                  "retVal = coLssInit();\n");
            writeChecked(out, "/* initialize NMT slave */ \n"
                              "retVal = coNmtInit(0u);\n");
        }
        out.line("}");
        return;
    }
    // The empty line is part of the text, so it disappears together with the LSS step.
    if (lss)
        writeChecked(out, master == 1 ? "\n"
                                        "/* initialize LSS Master */\n"
                                        "retVal = coLssMasterInit();\n"
                                      : "\n"
                                        "/* initialize LSS Slave */\n"
                                        "retVal =  coLssInit();\n");
    writeChecked(out, master < 1 ? "/* initialize NMT slave */ \n"
                                   "retVal = coNmtInit(0u);\n"
                                 : "/* initialize NMT master */ \n"
                                   "retVal = coNmtInit(1u);\n");
}

// dynamic tells whether the generated function can test pCoOptions. When it is false the role is
// fixed, and a line set to 2 is started as slave. As in the single-line code, a fixed role starts
// LSS ahead of NMT.
void ObjDictGeneratorBase::writeLineNmtInit(CodeWriter& out, quint8 line, bool dynamic) const
{
    const bool lss = mProject.canopen.lssSupported;
    const qint64 master = mProject.canopen.nmtMaster.at(line);
    // For a role of 2 no LSS call is written here, just the return check; the LSS calls of that
    // role stand in the branches further down.
    if (lss) {
        out.line();
        if (master == 1) {
            out.line("/* initialize LSS Master */");
            // Preprocessor lines are written raw to keep them out of the statement indentation.
            out.raw("#ifdef CO_LSS_MASTER_SUPPORTED\n");
            out.line("retVal = coLssMasterInit(canLine);");
            out.raw("#endif /* CO_LSS_MASTER_SUPPORTED */\n");
        } else if (master == 0) {
            out.print("/* initialize LSS Slave */\n"
                      "retVal =  coLssInit(canLine);\n");
        }
        writeRetValCheck(out);
    }
    // Both conditions must hold for the run-time choice: the caller allows it and the line is set
    // to 2. Everything else ends here, with 1 as master and the rest as slave.
    if (!dynamic || (master & 0xFF) != 2) {
        writeChecked(out, master == 1 ? "/* initialize NMT master */ \n"
                                        "retVal = coNmtInit(canLine, 1u);\n"
                                      : "/* initialize NMT slave */ \n"
                                        "retVal = coNmtInit(canLine, 0u);\n");
        return;
    }
    out.print("/* Check dynamic options for master flag */\n"
              "if (pCoOptions->master == 1) {\n");
    {
        CodeWriter::Indent branch(out, kStatementIndent);
        writeChecked(out, "/* initialize Master */\n"
                          "retVal = coNmtInit(canLine, 1u);\n");
    }
    // The LSS master of this branch depends on the macro of the generated code, not on the
    // project's LSS setting. The LSS slave in the else branch is written when that setting is on.
    // NMT comes first in both branches.
    out.raw("#ifdef CO_LSS_MASTER_SUPPORTED\n");
    out.line("   retVal = coLssMasterInit(canLine);");
    {
        CodeWriter::Indent branch(out, kStatementIndent);
        writeRetValCheck(out);
    }
    out.raw("#endif /* CO_LSS_MASTER_SUPPORTED */\n");
    out.line("} else {");
    {
        CodeWriter::Indent branch(out, kStatementIndent);
        writeChecked(out, "/* initialize NMT slave */ \n"
                          "retVal = coNmtInit(canLine, 0u);\n");
        if (lss)
            writeChecked(out, "/* initialize LSS Slave */\n"
                              "retVal =  coLssInit(canLine);\n");
    }
    out.print("}\n"
              "\n");
    writeRetValCheck(out);
}

// A positive LED event setting is needed in every case. Forms with ledNeedsDynamic also require
// enableDynamic to be 1, and an unset value counts as 0.
bool ObjDictGeneratorBase::ledInit() const
{
    const ProjectOptions::Canopen& canopen = mProject.canopen;
    return canopen.ledEvent > 0 && (!mForm.ledNeedsDynamic || canopen.enableDynamic.value_or(0) == 1);
}

QString ObjDictGeneratorBase::singleLineSequence() const
{
    CodeWriter text;
    writeSingleLineSequence(text);
    return text.text();
}

// The order of the statements is the start order on the device. Communication services and PDOs
// come first, then the optional services and the parameter loading, and NMT last. Since each
// checked step returns on error, NMT is reached when the checked steps before it have succeeded.
void ObjDictGeneratorBase::writeSingleLineSequence(CodeWriter& out) const
{
    const quint8 line = mNode;
    CodeWriter::Indent statements(out, kStatementIndent);
    // The V4 stack hands over the tables as the first step of the sequence.
    if (mForm.fileLevelInitValues)
        writeOdPointerCall(out);
    // coLedInit gives no result to retVal, so no check follows.
    if (ledInit())
        out.print("/* initialization of LED module */\n"
                  "coLedInit();\n"
                  "\n");
    // The first SDO server is started without looking at the model. With CAN FD the generated code
    // chooses between USDO and SDO at run time.
    if (mProject.canFd())
        out.raw(fdSdoServerInit());
    else
        writeChecked(out, "/* initialize sdo server(s) */\n"
                          "retVal = coSdoServerInit(1u);\n");
    // Further servers start at 2, since 0x1201 less 0x11FF is 2; 0x127F is server 128. Server 1 is
    // already covered above.
    for (const ObjDictModel::Object& object : mModel->objects(line)) {
        if (object.index >= 0x1201 && object.index <= 0x127F)
            writeChecked(out, "retVal = coSdoServerInit($number$u);\n", { { "number", QString::number(object.index - 0x11FF) } });
    }
    // Written once, ahead of the loop, so that several clients share one heading.
    if (hasObject(line, 0x1280))
        out.line("/* initialize sdo clients(s) */");
    writeUsdoClientInit(out, line, false);
    // 0x1280 is client 1 and 0x12FF client 128.
    for (const ObjDictModel::Object& object : mModel->objects(line)) {
        if (object.index >= 0x1280 && object.index <= 0x12FF)
            writeChecked(out, "retVal = coSdoClientInit($number$u);\n", { { "number", QString::number(object.index - 0x127F) } });
    }
    writeErrorControlInit(out, line, QString());
    if (hasObject(line, 0x1014))
        writeChecked(out, "/* initialize emergency */\n"
                          "retVal = coEmcyProducerInit();\n");
    if (hasObject(line, 0x1005))
        writeChecked(out,
                     "/* initialize sync */\n"
                     "retVal = coSyncInit($period$);\n",
                     { { "period", constantReference("u32", 0, 0x1005, 0) } });
    writeEmcyConsumerInit(out, line, QString());
    writeTimeInit(out, line, QString());
    writePdoInits(out, line);
    writeSingleLineOptionalServices(out, line);
    // The parameter block has to follow the service initialisation and precede NMT.
    writeLoadParameterBlock(out);
    writeSingleLineNmtInit(out);
}

// SRD, GFC, SRDOs, ISO-TP, ID negotiation and the node guarding master.
void ObjDictGeneratorBase::writeSingleLineOptionalServices(CodeWriter& out, quint8 line) const
{
    const ProjectOptions::Canopen& canopen = mProject.canopen;
    if (hasObject(line, 0x1F10))
        writeChecked(out, "\n"
                          "/* initialize SDO Requesting Device (SRD) */\n"
                          "retVal = coSrdInit();\n");
    if (hasObject(line, 0x1300))
        writeChecked(out, "\n"
                          "/* initialize  GFC Producer - Consumer */\n"
                          "retVal = coGfcInit(CO_TRUE, CO_TRUE);\n");
    // The object index gives the number: 0x1301 is SRDO 1 and 0x1340 is SRDO 64. 0x1300 is not
    // part of the range, as it stands for GFC above.
    for (const ObjDictModel::Object& object : mModel->objects(0)) {
        if (object.index >= 0x1301 && object.index <= 0x1340)
            writeChecked(out,
                         "\n"
                         "/* initialize SRDO  */\n"
                         "retVal = coSrdoInit($number$u);\n",
                         { { "number", QString::number(object.index - 0x1300) } });
    }
    // The low byte of the connection count decides, so 256 would count as none.
    if ((mProject.isoTp.connectionCount & 0xFF) != 0)
        writeChecked(out, "\n"
                          "/* initialize ISO-TP */\n"
                          "retVal = isoTpInit();\n");
    if (canopen.idNegotiationSupported)
        writeChecked(out, "\n"
                          "/* initialization of ID negotiation module */\n"
                          "coIdNegoInit();\n");
    // Object 0x1F81 alone is enough in some output forms. Those with guardingNeedsBootupManager
    // also need the boot-up manager option.
    if (hasObject(0, 0x1F81) && (!mForm.guardingNeedsBootupManager || canopen.bootupManager))
        writeChecked(out, "\n"
                          "/* initialization of node guarding master*/\n"
                          "retVal = coGuardingInit();\n");
}

// Returns the sequence of one line as text. Both reference arguments are running totals that the
// caller keeps between lines, so each line must be generated once, in the order in which its rows
// stand in od_assign.
QString ObjDictGeneratorBase::lineSequence(quint8 line, quint16& odAssignStart, quint16& odDescriptionTotal,
                                           bool dynamic) const
{
    CodeWriter text;
    writeLineSequence(text, line, odAssignStart, odDescriptionTotal, dynamic);
    return text.text();
}

void ObjDictGeneratorBase::writeLineSequence(CodeWriter& out, quint8 line, quint16& odAssignStart,
                                             quint16& odDescriptionTotal, bool dynamic) const
{
    int assignRows = 0;
    int descriptionRows = 0;
    // Counted before anything is printed, because the first statement of the sequence already
    // needs both numbers.
    lineRowCounts(line, &assignRows, &descriptionRows);
    CodeWriter::Indent statements(out, kStatementIndent);
    out.print("/* initialize object dictionary variables and pointers */\n"
              "coOdInitOdPtr(canLine, &od_assign[$start$], $assign$, od_description, $description$, NULL, &od_data_variables);\n"
              "\n",
              { { "start", QString::number(odAssignStart) },
                { "assign", QString::number(assignRows) },
                { "description", QString::number(descriptionRows) } });
    // Advanced after printing, since the statement needs the first row of this line. With 10 and 7
    // assignment rows, line one starts at 0, line two at 10, and the total ends at 17. The
    // counters are 16 bits wide and wrap beyond 65535.
    odAssignStart = quint16(odAssignStart + assignRows);
    odDescriptionTotal = quint16(odDescriptionTotal + descriptionRows);

    writeLineSdoInit(out, line);
    for (const ObjDictModel::Object& object : mModel->objects(line)) {
        if (object.index >= 0x1280 && object.index <= 0x12FF)
            writeChecked(out,
                         "/* initialize sdo client */\n"
                         "retVal = coSdoClientInit(canLine, $number$u);\n",
                         { { "number", QString::number(object.index - 0x127F) } });
    }
    // canLine is the name used inside the generated function. The shared writers put this text
    // before their own arguments, and the single-line sequence hands them an empty string instead.
    const QString lineArgument = QStringLiteral("canLine, ");
    writeErrorControlInit(out, line, lineArgument);
    if (hasObject(line, 0x1014))
        writeChecked(out, "/* initialize emergency */\n"
                          "retVal = coEmcyProducerInit(canLine);\n");
    if (hasObject(line, 0x1005))
        writeChecked(out,
                     "/* initialize sync */\n"
                     "retVal = coSyncInit(canLine, $period$);\n",
                     { { "period", constantReference("u32", line, 0x1005, 0) } });
    writeEmcyConsumerInit(out, line, lineArgument);
    writeTimeInit(out, line, lineArgument);
    writePdoInits(out, line);
    writeLineOptionalServices(out, line);
    // Here the LED module starts after the services, while the single-line sequence starts it
    // before them.
    if (ledInit())
        out.print("/* initialization of LED module */\n"
                  "coLedInit(canLine);\n"
                  "\n");
    // NMT is the last step, as in the single-line sequence, so a failed service keeps the line
    // from getting this far.
    writeLineNmtInit(out, line, dynamic);
}

// The SDO servers of a line: with CAN FD the USDO server where the line's
// mode asks for it, and the USDO clients.
void ObjDictGeneratorBase::writeLineSdoInit(CodeWriter& out, quint8 line) const
{
    // Servers 2 and up, as found in the model. Both paths below start server 1 themselves and then
    // add these, in the CAN FD case inside the branch for classic mode.
    auto servers = [&] {
        for (const ObjDictModel::Object& object : mModel->objects(line)) {
            if (object.index >= 0x1201 && object.index <= 0x127F)
                writeChecked(out, "retVal = coSdoServerInit(canLine, $number$u);\n",
                             { { "number", QString::number(object.index - 0x11FF) } });
        }
    };
    out.line("/* initialize (u)sdo server(s) */");
    // Classic CAN needs neither a mode test nor USDO clients, so the method ends here.
    if (!mProject.canFd()) {
        writeChecked(out, "retVal = coSdoServerInit(canLine, 1u);\n");
        servers();
        return;
    }
    // The generated code has three outcomes: a mode of CO_TRUE starts the USDO server, another
    // mode starts the SDO servers, and a null pModes starts the USDO server.
    out.print("if (pModes != NULL) {\n"
              "    if (pModes[canLine] == CO_TRUE) {\n"
              "        retVal = coUsdoServerInit(canLine);\n"
              "        if (retVal != RET_OK) {\n"
              "            return(retVal);\n"
              "        }\n");
    // The guarded part begins with the brace that closes the USDO branch and ends before the brace
    // that closes the else. If CO_SDO_SERVER_CNT is undefined, the later brace closes the USDO
    // branch instead, so the braces match with and without the macro. Moving either raw line
    // breaks one of the two cases.
    out.raw("#ifdef CO_SDO_SERVER_CNT\n");
    out.print("    }\n"
              "    else {\n"
              "        retVal = coSdoServerInit(canLine, 1u);\n"
              "        if (retVal != RET_OK) {\n"
              "            return(retVal);\n"
              "        }\n");
    servers();
    out.raw("#endif /* CO_SDO_SERVER_CNT */\n");
    out.print("    }\n"
              "} else {\n"
              "    retVal = coUsdoServerInit(canLine);\n");
    // Belongs to the null branch, whose closing brace follows; the other two branches carry their
    // checks in their own text.
    writeRetValCheck(out);
    out.line("}");
    writeUsdoClientInit(out, line, true);
}

// SRD, ISO-TP, ID negotiation, the node guarding master, GFC and the SRDOs of a line.
void ObjDictGeneratorBase::writeLineOptionalServices(CodeWriter& out, quint8 line) const
{
    const ProjectOptions::Canopen& canopen = mProject.canopen;
    if (hasObject(line, 0x1F10))
        writeChecked(out, "\n"
                          "/* initialize SDO Requesting Device (SRD) */\n"
                          "retVal = coSrdInit(canLine);\n");
    // The connection count and the ID negotiation option belong to the project, not to a line, so
    // these two calls appear in the sequence of every line.
    if ((mProject.isoTp.connectionCount & 0xFF) != 0)
        writeChecked(out, "\n"
                          "/* initialize ISO-TP */\n"
                          "retVal = isoTpInit(canLine);\n");
    if (canopen.idNegotiationSupported)
        writeChecked(out, "\n"
                          "/* initialization of ID negotiation module */\n"
                          "coIdNegoInit(canLine);\n");
    // The same rule as in the single-line sequence, but the object is looked up on the line
    // itself.
    if (hasObject(line, 0x1F81) && (!mForm.guardingNeedsBootupManager || canopen.bootupManager))
        writeChecked(out, "\n"
                          "/* initialization of node guarding master*/\n"
                          "retVal = coGuardingInit(canLine);\n");
    if (hasObject(line, 0x1300))
        writeChecked(out, "\n"
                          "/* initialize  GFC (Producer, Consumer) */\n"
                          "retVal = coGfcInit(canLine, CO_TRUE, CO_TRUE);\n");
    // Numbered per line: 0x1301 of each line is its SRDO 1. Here the SRDOs close the optional
    // services, after GFC.
    for (const ObjDictModel::Object& object : mModel->objects(line)) {
        if (object.index >= 0x1301 && object.index <= 0x1340)
            writeChecked(out,
                         "\n"
                         "/* initialize SRDO  */\n"
                         "retVal = coSrdoInit(canLine, $number$u);\n",
                         { { "number", QString::number(object.index - 0x1300) } });
    }
}
