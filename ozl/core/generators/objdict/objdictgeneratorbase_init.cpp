// The stack initialisation of gen_objdict.c: the pieces both stacks write,
// the multi-line functions and j1939OdInit of the CAM11/CAM21 server.

#include "objdictgeneratorbase.h"

#include "codewriter.h"

namespace {

// Indentation of the statements inside the generated init functions; code that is written raw does
// not get it.
const QString kInitIndent = QStringLiteral("    ");

} // namespace

// The text comes from the stack helper, as with the UDS pieces below, so the writers in this class
// need no stack-specific wording.
QString ObjDictGeneratorBase::commonInitBlock() const
{
    return stackHelper()->commonInitBlock();
}

QString ObjDictGeneratorBase::udsInitValues() const
{
    return stackHelper()->udsInitValues();
}

QString ObjDictGeneratorBase::udsCommonInitCall() const
{
    return stackHelper()->udsCommonInitCall();
}

QString ObjDictGeneratorBase::udsLineInitCall(quint8 line, bool multiLine) const
{
    return stackHelper()->udsLineInitCall(line, multiLine);
}

// Printed by writeLocalServiceInitValues as the first value of serviceInitVars, if the project
// uses the new init structures.
quint8 ObjDictGeneratorBase::canopenStructVersion() const
{
    return stackHelper()->initStructVersion(2);
}

bool ObjDictGeneratorBase::writeStackInitialisation()
{
    // The CAM server is tested before the line mode, because writeJ1939OdInit tells one line from
    // several by itself.
    if (mCamServer) {
        writeJ1939OdInit();
        return true;
    }
    return multiLineMode() ? writeMultiLineStackInit() : writeStackInit();
}

// The line table, the calls in the entry function, the dispatcher cases and the line functions all
// take their lines from this list. That keeps each generated call matched with a generated
// function.
QList<quint8> ObjDictGeneratorBase::initLines() const
{
    return mModel->linesWithObjects(2);
}

bool ObjDictGeneratorBase::dynamicNmt(bool multiLine) const
{
    const PerLine<qint64>& master = mProject.canopen.nmtMaster;
    return multiLine ? master.values().contains(2) : master.at(0) == 2;
}

// Writes the head of the entry function up to its last parameter. The closing parenthesis is left
// to the caller, as writeMultiLineEntry shows.
void ObjDictGeneratorBase::writeEntrySignature(CodeWriter& out, bool multiLine) const
{
    const bool para = dynamicNmt(multiLine);
    // The single-line function reads the CAN FD modes it declares, also
    // with init options.
    QString modes;
    // Both forms bring their own comma: the multi-line text puts it in front of the parameter on
    // the new line, the single-line text at the end of the line before.
    if (mProject.canFd())
        modes = multiLine ? QStringLiteral("\n         , BOOL_T *pModes") : QStringLiteral(",\n         BOOL_T *pModes");
    out.print("RET_T coCanOpenStackInit$para$(\n"
              "         CO_EVENT_STORE_T pLoadFunction$options$$modes$\n",
              { { "para", para ? QStringLiteral("Para") : QString() },
                { "options", para ? QStringLiteral(",\n         CO_INIT_OPTION_T *pCoOptions") : QString() },
                { "modes", modes } });
}

void ObjDictGeneratorBase::writeFdModeCopy(CodeWriter& out) const
{
    out.print("    if (pModes != NULL) {\n"
              "        $structure$.fdMode[0] = pModes[0];\n"
              "    }\n",
              { { "structure", mProject.newInitStructure ? QStringLiteral("commonInitVars") : QStringLiteral("serviceInitVars") } });
}

// The generated call reads commonInitVars, so the structure must be declared and its CAN FD modes
// set before this point. `blankReturn` picks between two layouts of the return value check, not
// between checking and not checking.
void ObjDictGeneratorBase::writeCommonInitCall(CodeWriter& out, bool blankReturn) const
{
    CodeWriter::Indent statements(out, kInitIndent);
    out.print("/* common initialization */\n"
              "retVal = $init$(&commonInitVars);\n",
              { { "init", mForm.stackInitCall } });
    if (!blankReturn)
        writeRetValCheck(out);
    else
        out.print("if (retVal != RET_OK) {\n"
                  "    return (retVal);\n"
                  "}\n"
                  "\n");
}

// Passes serviceInitVars to the stack, so that structure must be complete before this call.
void ObjDictGeneratorBase::writeVariableInitCall(CodeWriter& out) const
{
    CodeWriter::Indent statements(out, kInitIndent);
    writeChecked(out, "/* variable initialization */\n"
                      "retVal = coCanOpenStackVarInit(&serviceInitVars);\n");
}

// Hands over both tables from their first row with their full counts, which fits a dictionary with
// one line. For several lines writeJ1939OdInit writes calls with a part of od_assign instead.
void ObjDictGeneratorBase::writeOdPointerCall(CodeWriter& out) const
{
    out.print("/* initialize object dictionary variables and pointers */\n"
              "coOdInitOdPtr(&od_assign[0], CO_OD_ASSIGN_CNT, &od_description[0], CO_OBJ_DESC_CNT, NULL, &od_data_variables);\n"
              "\n");
}

// The directives stand at the start of their lines.
void ObjDictGeneratorBase::writeLoadParameterBlock(CodeWriter& out) const
{
    // Two decisions meet here. The C preprocessor picks between registering the load function and
    // the #else branch, while the project setting decides now what that branch contains. With no
    // store function set, a pointer other than NULL makes the init fail with the invalid parameter
    // code; otherwise the parameter is just marked as used.
    out.print("\n"
              "/* initialize load parameter function */\n");
    // Written raw, as are the other directives here, because print would add the current
    // indentation.
    out.raw("#if defined(CO_EVENT_DYNAMIC_STORE) || defined(CO_EVENT_PROFILE_STORE)\n");
    out.print("retVal = coEventRegister_LOAD_PARA(pLoadFunction);\n"
              "if (retVal != RET_OK) {\n"
              "    return(retVal);\n"
              "}\n");
    out.raw("#else\n");
    // Without a store service the function is not used.
    if (mProject.canopen.storeFunction.isEmpty())
        out.print("if (pLoadFunction != NULL) {\n"
                  "    return($invalid$);\n"
                  "}\n",
                  { { "invalid", mForm.invalidParameter } });
    else
        out.line("(void)pLoadFunction;");
    out.raw("#endif /* CO_EVENT_DYNAMIC_STORE || CO_EVENT_PROFILE_STORE */\n");
}

// The rows are positional initialisers, so their order has to follow the members of the C
// structure. Moving a row would assign the counts to the wrong members, and an optional member
// needs the same #ifdef as its row.
void ObjDictGeneratorBase::writeServiceInitRows(CodeWriter& out, bool usdoRows, bool fdRow)
{
    // Rows at the writer's indentation, the directives at the start of the line.
    auto row = [&out](const char* text) {
        // A leading # is what marks a directive in the lists below, so a new directive row must
        // start with it and not with a space.
        if (text[0] == '#')
            out.raw(text);
        else
            out.print(text);
    };
    for (const char* text : { "{ CO_OBJECT_COUNTS },\n", "{ CO_TXPDO_COUNTS },\n", "{ CO_RXPDO_COUNTS },\n",
                              "#ifdef CO_SRDO_SUPPORTED\n", "{ CO_SRDO_COUNTS },\n", "#endif /* CO_SRDO_SUPPORTED */\n",
                              "{ CO_SSDO_COUNTS },\n", "{ CO_CSDO_COUNTS },\n" })
        row(text);
    // Asked for by the caller, and then still subject to the #ifdef in the generated C code.
    if (usdoRows) {
        for (const char* text : { "#ifdef CO_USDO_SERVER_MAX_CONN_CNT\n", "{ CO_USDO_SERVER_MAX_CONN_COUNTS },\n",
                                  "#endif /* CO_USDO_SERVER_MAX_CONN_CNT */\n", "#ifdef CO_USDO_CLIENT_MAX_CONN_CNT\n",
                                  "{ CO_USDO_CLIENT_MAX_CONN_COUNTS },\n", "#endif /* CO_USDO_CLIENT_MAX_CONN_CNT */\n" })
            row(text);
    }
    for (const char* text : { "{ CO_ERR_CTRL_COUNTS },\n", "{ CO_ERR_HIST_COUNTS },\n", "{ CO_ACT_ERR_HIST_COUNTS },\n",
                              "{ CO_EMCY_CONS_COUNTS },\n", "#ifdef CO_NETWORK_ROUTING_CNT\n", "{ CO_NETWORK_ROUTING_COUNTS }, \n",
                              "#endif /* CO_NETWORK_ROUTING_CNT */\n", "{ CO_ASSIGN_COUNTS },\n", "{ CO_GUARDING_COUNTS },\n",
                              "{ CO_NODE_IDS }, \n" })
        row(text);
    // The last row carries no comma. With CAN FD the node-ID functions are no longer last, so they
    // get one and the mode row ends the list.
    if (fdRow)
        out.print("{ CO_NODE_ID_FUNCTIONS }, \n"
                  "{ CO_TRUE }\n");
    else
        out.print("{ CO_NODE_ID_FUNCTIONS } \n");
}

// serviceInitVars inside an init function, the version (with the structure
// that has one) followed by `versionSuffix`.
void ObjDictGeneratorBase::writeLocalServiceInitValues(CodeWriter& out, const char* versionSuffix, bool fdRow) const
{
    // The caller places this among the declarations of the generated function, ahead of its first
    // statement.
    out.print("    CO_SERVICE_INIT_VAL_T\tserviceInitVars = {\n");
    {
        CodeWriter::Indent rows(out, QStringLiteral("       "));
        // The version is the first member of the new structure; the older one starts directly with
        // the object counts.
        if (mProject.newInitStructure)
            out.print("$version$$suffix$,\n",
                      { { "version", QString::number(canopenStructVersion()) }, { "suffix", QLatin1String(versionSuffix) } });
        // The USDO rows are left out of the local structure in each case.
        writeServiceInitRows(out, false, fdRow);
    }
    out.print("    };\n");
}

// ---- multi-line -----------------------------------------------------------------------

bool ObjDictGeneratorBase::writeMultiLineStackInit()
{
    CodeWriter& out = *mOut;
    // The form decides where the init structures live. At file level they are written here, before
    // the functions; otherwise writeMultiLineCommon puts them into coCanOpenStackInit_common as
    // local variables. The UDS values go to file level either way.
    if (mForm.fileLevelInitValues) {
        QStringList lines;
        for (const quint8 line : initLines())
            lines << QString::number(line);
        out.print("\nUNSIGNED8 canLineTable[CAN_LINE_ARRAY_DECL] = {$lines$ };\n", { { "lines", lines.join(QStringLiteral(", ")) } });
        if (mProject.uds()) {
            out.raw(udsInitValues());
            out.line();
        }
        if (mProject.newInitStructure)
            out.raw(commonInitBlock());
        out.raw(serviceInitValues());
        out.line();
    } else {
        out.line();
        if (mProject.uds()) {
            out.raw(udsInitValues());
            out.line();
        }
        out.line();
    }
    // The entry function comes first although it calls the common, line and finish functions that
    // are written after it.
    writeMultiLineEntry();
    writeMultiLineCommon();
    writeMultiLineDispatcher();
    writeMultiLineLines();
    writeMultiLineFinish();
    return true;
}

// Writes the function that the application calls. It chains the common part, the lines and the
// finish function through retVal.
void ObjDictGeneratorBase::writeMultiLineEntry()
{
    CodeWriter& out = *mOut;
    const bool fd = mProject.canFd();
    const bool para = dynamicNmt(true);
    writeEntrySignature(out, true);
    out.print("    )\n"
              "{\n");
    CodeWriter::Indent statements(out, kInitIndent);
    // Stays NULL unless the options parameter exists; the line functions are then called with
    // NULL.
    out.print("CO_INIT_OPTION_T *pCoInitOpt = NULL;\n"
              "RET_T retVal;\n"
              "retVal = coCanOpenStackInit_common(pLoadFunction$modes$);\n",
              { { "modes", fd ? QStringLiteral(", pModes") : QString() } });
    // Only lines with an init function of their own are called.
    const QList<quint8> initialised = initLines();
    // The order of mCanopenLines is the order in which the lines are initialised at run time.
    for (const quint8 line : mCanopenLines) {
        if (!initialised.contains(line))
            continue;
        const QString number = QString::number(line);
        // Each call depends on the result of the one before, so after the first failure the
        // remaining steps are skipped and that error is returned.
        out.line("if (retVal == RET_OK) {");
        {
            CodeWriter::Indent call(out, kInitIndent);
            if (para)
                out.print("pCoInitOpt = &pCoOptions[$line$];\n", { { "line", number } });
            out.print("retVal = coCanOpenStackInit_line$line$($line$, pCoInitOpt$modes$);\n",
                      { { "line", number }, { "modes", fd ? QStringLiteral(", pModes") : QString() } });
        }
        out.line("}");
    }
    out.print("if (retVal == RET_OK) {\n"
              "        retVal = coCanOpenStackInit_finish();\n"
              "}\n"
              "return(retVal);\n");
    // The indentation object is still in scope here, so the brace is written raw to reach the
    // start of the line.
    out.raw("}\n");
}

// Writes the part that runs once, before the first line. In the generated code the order is fixed:
// declarations, CAN FD modes, common init, UDS, variable init, load function.
void ObjDictGeneratorBase::writeMultiLineCommon()
{
    CodeWriter& out = *mOut;
    const bool fd = mProject.canFd();
    const bool newInit = mProject.newInitStructure;
    const QString p = mForm.linePrefix;
    out.print("RET_T coCanOpenStackInit_common(\n"
              "         CO_EVENT_STORE_T pLoadFunction\n"
              "$modes$"
              "    )\n"
              "{\n",
              { { "modes", fd ? QStringLiteral("         , BOOL_T *pModes\n") : QString() } });
    // The loop variable for the modes, needed among the declarations and therefore written well
    // before the loop itself.
    if (fd)
        out.print("    $p$_LINE_TYPE    $p$_LINE;\n", { { "p", p } });
    out.print("    RET_T retVal = RET_OK;\n");
    // With file-level values the structures already exist, and local ones of the same name would
    // hide them.
    if (!mForm.fileLevelInitValues) {
        if (newInit)
            out.raw(commonInitBlock());
        // Without the new init structures the CAN FD modes live here; the
        // loop below sets them.
        writeLocalServiceInitValues(out, "", fd && !newInit);
        out.line();
    }
    // Each line starts with CO_TRUE and takes the mode from pModes if there is one. The array is
    // read up to the multi-line count, so it needs an entry for each of those lines. The loop has
    // to stand before the init calls that receive the structure.
    if (fd)
        out.print("    for ($p$_LINE = 0; $p$_LINE < $p$_MULTI_LINE_CNT; $p$_LINE ++)\n"
                  "    {\n"
                  "        $s$.fdMode[$p$_LINE] = CO_TRUE;\n"
                  "        if (pModes != NULL) {\n"
                  "            $s$.fdMode[$p$_LINE] = pModes[$p$_LINE];\n"
                  "        }\n"
                  "    }\n",
                  { { "p", p }, { "s", newInit ? QStringLiteral("commonInitVars") : QStringLiteral("serviceInitVars") } });
    // Older init structures have no commonInitVars, so the call is left out together with the
    // variable.
    if (newInit)
        writeCommonInitCall(out, true);
    if (mProject.uds()) {
        out.raw(udsCommonInitCall());
        out.line();
    }
    CodeWriter::Indent statements(out, kInitIndent);
    out.print("/* multi-line initialization */\n"
              "retVal = coCanOpenStackVarInit(&serviceInitVars);\n"
              "if (retVal != RET_OK) {\n"
              "    return(retVal);\n"
              "}\n");
    // Follows the check above, so the load function is not registered if the variable init has
    // failed.
    writeLoadParameterBlock(out);
    out.print("\n"
              "return(retVal);\n");
    out.raw("}\n");
}

// Writes a function that initialises a single line chosen at run time. The entry function does not
// use it but calls the line functions directly.
void ObjDictGeneratorBase::writeMultiLineDispatcher()
{
    CodeWriter& out = *mOut;
    out.print("\n"
              "RET_T coCanOpenStackInit_line(\n"
              "                  UNSIGNED8 canLine,\n"
              "                  CO_INIT_OPTION_T *pCoOptions\n"
              "$modes$"
              "       )\n"
              "{\n"
              "    RET_T retVal;\n"
              "    switch(canLine) {\n",
              { { "modes", mProject.canFd() ? QStringLiteral("         , BOOL_T *pModes\n") : QString() } });
    {
        CodeWriter::Indent cases(out, QStringLiteral("   \t"));
        // The options pointer is passed on unchanged, whereas the entry function picks the element
        // of the line. A caller of the dispatcher therefore passes the options of that one line,
        // not the start of the array.
        for (const quint8 line : initLines())
            out.print("case $line$:\n"
                      "\tretVal = coCanOpenStackInit_line$line$(canLine, pCoOptions$modes$);\n"
                      "\tbreak;\n",
                      { { "line", QString::number(line) }, { "modes", mProject.canFd() ? QStringLiteral(", pModes") : QString() } });
        // Covers line numbers without a case; it is also what gives retVal a value for them.
        out.print("default:\n"
                  "\tretVal = $invalid$;\n"
                  "break;\n",
                  { { "invalid", mForm.invalidParameter } });
    }
    out.print("    }\n"
              "    return(retVal);\n"
              "}\n");
}

// Writes one init function per line. The main work is finding where the rows of the line start in
// the shared od_assign table.
void ObjDictGeneratorBase::writeMultiLineLines()
{
    CodeWriter& out = *mOut;
    const bool fd = mProject.canFd();
    const bool para = dynamicNmt(true);
    // Lives outside the loop and is handed to each writeLineSequence call, while the od_assign
    // start is worked out anew for each line.
    quint16 descriptionTotal = 0;
    for (const quint8 line : initLines()) {
        // The od_assign rows of every line below, init line or not.
        int start = 0;
        for (quint8 below = 0; below < line; ++below) {
            int rows = 0;
            lineRowCounts(below, &rows, nullptr);
            start += rows;
        }
        quint16 odAssignStart = quint16(start);
        out.print("\n"
                  "\n"
                  "/* $stars$ */\n"
                  "/* Initialize line << $line$ */\n"
                  "RET_T coCanOpenStackInit_line$line$(\n"
                  "                  UNSIGNED8 canLine,\n"
                  "                  CO_INIT_OPTION_T *pCoOptions\n"
                  "$modes$"
                  "       )\n"
                  "{\n"
                  "    RET_T retVal;\n",
                  { { "stars", QString(90, QLatin1Char('*')) },
                    { "line", QString::number(line) },
                    { "modes", fd ? QStringLiteral("                  , BOOL_T *pModes\n") : QString() } });
        // Keeps the C compiler from warning about a parameter that the function has in each
        // configuration but reads only with dynamic NMT.
        if (!para)
            out.print("    (void) pCoOptions; /* currently unused */\n\n");
        if (mProject.udsServer()) {
            out.raw(udsLineInitCall(line, true));
            out.line();
        }
        writeLineSequence(out, line, odAssignStart, descriptionTotal, para);
        out.print("    return(RET_OK);\n"
                  "}\n");
    }
}

// Writes the last step of the entry function. The function is written in each case, since the
// entry function calls it without a condition.
void ObjDictGeneratorBase::writeMultiLineFinish()
{
    CodeWriter& out = *mOut;
    int routes = 0;
    int receiveMaps = 0;
    int writableMaps = 0;
    for (const quint8 line : initLines()) {
        // Counts the routing entries. Sub-index 0 holds the number of entries and is not a route
        // itself.
        if (const ObjDictModel::Object* routing = mModel->object(line, 0x1F2C)) {
            for (const ObjDictModel::Sub& sub : routing->subs)
                routes += sub.subIndex >= 1 ? 1 : 0;
        }
        for (const ObjDictModel::Object& object : mModel->objects(line)) {
            // 0x1600 to 0x17FF are the mapping objects of the receive PDOs.
            if (object.index < 0x1600 || object.index > 0x17FF)
                continue;
            ++receiveMaps;
            const ObjDictModel::SubRecord* count = mModel->sub(line, object.index, 0);
            // A mapping counts as writable if its sub-index 0 is "rw"; a mapping without that
            // sub-index does not count.
            writableMaps += count && count->accesstype == QLatin1String("rw") ? 1 : 0;
        }
    }
    out.print("\n"
              "RET_T coCanOpenStackInit_finish(void)\n"
              "{\n");
    CodeWriter::Indent statements(out, kInitIndent);
    if (quint16(routes) > 0 && quint16(receiveMaps) > 0 && quint16(writableMaps) > 0)
        writeChecked(out, "RET_T retVal;\n"
                          "/* initialize PDO routing */ \n"
                          "retVal = coPdoNetworkRouting();\n");
    else
        out.print("/*\n"
                  " * Currently this function is only required to initialize PDO Routing.\n"
                  " * Without it the function is empty, but may be used later for additional\n"
                  " * purposes.\n"
                  " */\n");
    out.line("return(RET_OK);");
    out.raw("}\n");
}

// ---- CAM11/CAM21 server ------------------------------------------------------------------

void ObjDictGeneratorBase::writeJ1939OdInit()
{
    // Writes the object dictionary setup of the CAM server. The signature depends on the number of
    // lines: the canLine parameter exists only with more than one.
    CodeWriter& out = *mOut;
    int nodes = 0;
    // Node ids from 32 upwards are not lines and must not switch the function to the multi-line
    // form.
    for (const quint8 node : mDatabase->getNodes())
        nodes += node < 32 ? 1 : 0;
    out.line();
    if (nodes <= 1) {
        out.print("RET_T\tj1939OdInit(void)\n"
                  "{\n");
        {
            CodeWriter::Indent body(out);
            out.print("coOdInitOdPtr(&od_assign[0], CO_OD_ASSIGN_CNT, &od_description[0], CO_OBJ_DESC_CNT, NULL, &od_data_variables);\n"
                      "\n"
                      "return(RET_OK);\n");
        }
        out.line("}");
        return;
    }
    out.print("RET_T\tj1939OdInit(\n"
              "\tUNSIGNED8 canLine\n"
              ")\n"
              "{\n");
    CodeWriter::Indent body(out);
    out.line("switch (canLine) {");
    {
        CodeWriter::Indent cases(out);
        // First od_assign row of the current line, a running sum of the rows before it. With 12
        // and 8 rows the first case starts at 0 and the second at 12. This relies on the table
        // holding the lines in the order of this loop.
        quint32 start = 0;
        for (const quint8 line : mModel->linesWithObjects()) {
            int assignRows = 0;
            int descriptionRows = 0;
            // Both counts are needed here: the first sizes the part of od_assign and moves the
            // start, the second is passed along with od_description, which is not offset.
            lineRowCounts(line, &assignRows, &descriptionRows);
            out.print("case $line$:\n"
                      "/* initialize object dictionary variables and pointers */\n"
                      "coOdInitOdPtr(canLine, &od_assign[$start$], $assign$, od_description, $description$, NULL, &od_data_variables);\n"
                      "\n"
                      "break;\n",
                      { { "line", QString::number(line) },
                        { "start", QString::number(start) },
                        { "assign", QString::number(assignRows) },
                        { "description", QString::number(descriptionRows) } });
            start += quint32(assignRows);
        }
    }
    // An unknown line changes nothing and the function still returns RET_OK, unlike
    // coCanOpenStackInit_line, which reports an invalid parameter.
    out.print("default:\n"
              "break;\n"
              "}\n"
              "return(RET_OK);\n");
    // Raw again, since the indentation of the function body lasts until the end of this method.
    out.raw("}\n");
}
