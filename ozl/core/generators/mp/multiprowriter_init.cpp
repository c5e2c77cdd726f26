// The service initialisation values and the stack initialisation functions
// of the multi-protocol file.

#include "multiprowriter.h"

#include "codewriter.h"
#include "objdict/objdictgeneratorbase.h"
#include "pgn/pgngenerator.h"
#include "pgn/pgngeneratorbase.h"
#include "pgn/pgngeneratorv4.h"

#include <QRegularExpression>

// ---- service initialisation values ------------------------------------------------------

void MultiProWriter::writeJ1939ServiceValues(CodeWriter& out)
{
    // Both ways write the same j1939InitVars, whose address writeServiceInitCalls and
    // writeJ1939SingleLineBlock pass on, so the name has to stay equal in both texts and in the
    // calls.
    if (mForm.pgnServiceValues) {
        out.raw(PGNGeneratorV4::serviceInitValues(mOptions, initStructVersion(3), QStringLiteral("j1939InitVars")));
        return;
    }
    PGNGenerator::writeServiceInitValues(out, mOptions, initStructVersion(3),
                                         "const J1939_SERVICE_INIT_VAL_T\tj1939InitVars = {\n");
}

void MultiProWriter::writeRawCanServiceValues(CodeWriter& out)
{
    // This form carries the buffer and COB counts inside the raw CAN structure and a fixed first
    // value of 3. It is chosen before the test for identifiers, so it is written for a file
    // without them too.
    if (mForm.olderInitForm && !mOptions.newInitStructure) {
        out.print("const RAWCAN_SERVICE_INIT_VAL_T\trawcanInitVars = {\n");
        {
            CodeWriter::Indent values(out);
            out.print("3u,\n"
                      "{ CO_REC_BUFFER_COUNTS },\n"
                      "{ CO_TR_BUFFER_COUNTS },\n"
                      "{ CO_COB_COUNTS },\n"
                      "{ RAWCAN_RECEIVE_COUNTS },\n"
                      "{ RAWCAN_TRANSMIT_COUNTS }\n");
        }
        out.print("};\n\n");
        return;
    }
    // Without identifiers there is no structure, so the call that takes its address must be
    // missing as well; writeClassicCommonFunction and writeProtocolBlock look at mNoCanIds for
    // this.
    if (mNoCanIds)
        return;
    out.print("$lead$ RAWCAN_SERVICE_INIT_VAL_T\trawcanInitVars = {\n"
              "       $version$u,\n",
              { { "lead", QLatin1String(mForm.rawCanValuesLead) }, { "version", QString::number(initStructVersion(1)) } });
    {
        CodeWriter::Indent values(out);
        out.print("{ RAWCAN_RECEIVE_COUNTS },\n"
                  "{ RAWCAN_TRANSMIT_COUNTS }\n");
    }
    out.print("};\n");
}

// The structures the initialisation hands to the stack: at file level for
// the V4 stack, as locals of the initialisation function for the classic
// stack (after its UDS tables, which stand at file level).
void MultiProWriter::writeServiceValues(CodeWriter& out)
{
    if (!mForm.olderInitForm || mOptions.newInitStructure)
        out.raw(mObjDict.stackHelper()->commonInitBlock());
    // A UDS-only file needs none of the protocol structures. In this branch the CANopen structure
    // is written whenever the file has CANopen, while with a common function it also depends on
    // newInitStructure.
    if (!mForm.commonFunction) {
        if (mUdsOnly)
            return;
        if (mRawCan)
            writeRawCanServiceValues(out);
        if (mCanopen)
            out.raw(mStack.canopenServiceValues());
        if (mJ1939)
            writeJ1939ServiceValues(out);
        return;
    }
    if (mCanopen && mOptions.newInitStructure)
        out.raw(mStack.canopenServiceValues());
    if (mJ1939)
        writeJ1939ServiceValues(out);
    if (mRawCan)
        writeRawCanServiceValues(out);
}

// The common initialisation of each protocol in the file, each followed by
// the watchdog.
void MultiProWriter::writeServiceInitCalls(bool rawCan, const char* rawCanLead) const
{
    // The text goes to mOut, not to a writer passed in, so mOut has to point at the function being
    // built. The results are not stored. rawCan is a parameter so that the caller can drop the
    // call when rawcanInitVars is not declared.
    const QString watchdog = wd();
    if (mCanopen)
        mOut->print("    coCanOpenStackVarInit(&serviceInitVars);\n$wd$", { { "wd", watchdog } });
    if (mJ1939)
        mOut->print("    j1939StackInit_common(&j1939InitVars);\n$wd$", { { "wd", watchdog } });
    if (rawCan)
        mOut->print("$lead$rawcanStackInit_common(&rawcanInitVars);\n$wd$",
                    { { "lead", QLatin1String(rawCanLead) }, { "wd", watchdog } });
}

// ---- pieces ------------------------------------------------------------------------------

// Registers the application's load function where the stack stores
// parameters; `indent` more blanks inside a block of the single-line
// function. Without such storage the V4 stack ignores the function and the
// classic stack refuses one unless the project names a static store
// indication.
void MultiProWriter::writeLoadParameterBlock(CodeWriter& out, int indent) const
{
    // With indent 0 the directives start as "#if" and the statements with four blanks; with 4 they
    // become "# if" and eight blanks.
    const QString hash = indent > 0 ? QStringLiteral("# ") : QStringLiteral("#");
    const QString lead(indent + 4, QLatin1Char(' '));
    {
        CodeWriter::Indent statements(out, lead);
        out.line("/* initialize load parameter function */");
    }
    out.print("$hash$if defined(CO_EVENT_DYNAMIC_STORE) || defined(CO_EVENT_PROFILE_STORE)\n", { { "hash", hash } });
    {
        CodeWriter::Indent statements(out, lead);
        out.print("retVal = coEventRegister_LOAD_PARA(pLoadFunction);\n"
                  "if (retVal != RET_OK) {\n"
                  "    return (retVal);\n"
                  "}\n");
    }
    out.print("$hash$else\n", { { "hash", hash } });
    // Without a store service the function is not used: the store
    // function's own event (or none at all) loads the parameters.
    if (mForm.ignoredLoadFunction) {
        out.raw(mForm.ignoredLoadFunction);
    } else {
        CodeWriter::Indent statements(out, lead);
        if (mOptions.canopen.storeFunction.isEmpty())
            out.print("if (pLoadFunction != NULL) {\n"
                      "    return RET_INVALID_PARAMETER;\n"
                      "}\n");
        else
            out.line("(void)pLoadFunction;");
    }
    out.print("$hash$endif /* CO_EVENT_DYNAMIC_STORE || CO_EVENT_PROFILE_STORE */\n", { { "hash", hash } });
}

quint8 MultiProWriter::initStructVersion(int kind) const
{
    return mObjDict.stackHelper()->initStructVersion(kind);
}

QString MultiProWriter::udsCommonCall()
{
    return mOptions.uds() ? mObjDict.stackHelper()->udsCommonInitCall() : QString();
}

QString MultiProWriter::udsLineCall(quint8 line, bool multiLine)
{
    return mOptions.uds() ? mObjDict.stackHelper()->udsLineInitCall(line, multiLine) : QString();
}

void MultiProWriter::writeIsoTpBlock(CodeWriter& out) const
{
    // Only the low byte counts, so a count of 256 writes nothing. The call names canLine, so this
    // block fits line functions alone.
    if ((mOptions.isoTp.connectionCount & 0xFFu) == 0)
        return;
    CodeWriter::Indent statements(out, QStringLiteral("    "));
    out.print("\n"
              "/* initialize ISO-TP */\n"
              "retVal = isoTpInit(canLine);\n");
    writeRetValCheck(out);
}

// Both offsets must be valid pointers. When the server, the tables or the line's objects are
// missing, nothing is written and the offsets stay as they are.
void MultiProWriter::writeCam510Block(CodeWriter& out, quint8 line, quint16* assignOffset, quint16* descriptionOffset) const
{
    // The server needs the line's objects in the object dictionary tables.
    const int objects = assignRows(line);
    if (!mOptions.cia510Server || !mOdTables || objects == 0)
        return;
    const int rows = descriptionRows(line);
    // With an assign offset of 10 and 6 objects the call gets &od_assign[10] and 6, and the offset
    // becomes 16. od_description is passed from its start, so descriptionOffset moves on without
    // showing up in the text.
    out.print("    /* initialize object dictionary variables and pointers CiA 510 */\n"
              "    coOdInitOdPtr(canLine, &od_assign[$assign$], $objects$, od_description, $rows$, NULL, &od_data_variables);\n",
              { { "assign", QString::number(*assignOffset) },
                { "objects", QString::number(objects) },
                { "rows", QString::number(rows) } });
    *assignOffset = quint16(*assignOffset + objects);
    *descriptionOffset = quint16(*descriptionOffset + rows);
}

void MultiProWriter::writeLineInitCall(CodeWriter& out, const char* stem, quint8 line, int indent) const
{
    CodeWriter::Indent statements(out, QString(indent, QLatin1Char(' ')));
    out.print("retVal = $stem$StackInit_line(canLine, &$stem$Config_l$line$);\n",
              { { "stem", QLatin1String(stem) }, { "line", QString::number(line) } });
    writeRetValCheck(out);
}

void MultiProWriter::writeLineEnd(CodeWriter& out, quint8 line)
{
    if (mOptions.uds()) {
        out.raw(udsLineCall(line, true));
        out.line();
    }
    out.print("    return(retVal);\n"
              "}\n");
}

// ---- the head of the main function ----------------------------------------------------------

void MultiProWriter::writeMainHead() const
{
    using Type = ProjectOptions::LineType;
    // The first two branches write the function name themselves. The last one begins with the
    // parameters, so the name must already stand in mForm.mainParameters or in the head that
    // writeStackInit writes first.
    CodeWriter& out = *mOut;
    const bool fd = mOptions.canFd();
    // The rule for pModes is repeated in mainParameters(); if the two differ, a cast to void could
    // name a parameter that the function does not have.
    if (mRawCanOnly) {
        // The single-line function takes the CAN FD mode it copies.
        const bool modes = fd && (mForm.rawCanMultiLineModes || !mMultiLine);
        out.print("$head$RET_T rawcanStackInit($parameters$)$open$RET_T retVal;\n",
                  { { "head", QLatin1String(mForm.rawCanInitHead) },
                    { "parameters", modes ? QStringLiteral("BOOL_T *pModes") : QStringLiteral("void") },
                    { "open", QLatin1String(mForm.rawCanHeadOpen) } });
    } else if (mUdsOnly) {
        out.print("RET_T udsStackInit(void) {\n"
                  "RET_T retVal;\n");
    } else {
        // protType is declared for a single line with two protocols, where writeProtocolBlock
        // fills it from *pProtType and the protocol tests read it. A plain raw CAN line reads the
        // pointer directly and gets no such local.
        const Type first = type(0);
        const bool combinedRawCan = first == Type::CANopenRawCan || first == Type::J1939RawCan;
        QString local;
        if (mMultiLine)
            local = QLatin1String(mForm.multiLineLocal);
        else if (first == Type::CANopenJ1939 || (mForm.combinedRawCanLines && combinedRawCan))
            local = CodeWriter::substitute(QStringLiteral("$type$ protType;\n"), { { "type", QLatin1String(mForm.protocolType) } });
        out.print("$parameters$$modes$\n"
                  "    )\n"
                  "{\n"
                  "RET_T retVal;\n"
                  "$local$",
                  { { "parameters", QLatin1String(mForm.mainParameters) },
                    { "modes", fd ? QString(QLatin1String(mForm.mainModesParameter)) : QString() },
                    { "local", local } });
    }
    out.line();
}

// ---- multi-line code --------------------------------------------------------------------------

void MultiProWriter::writeProtocolCheck() const
{
    mOut->print("    /* check for protocol information */\n"
                "    if (pProtType == NULL)  {\n"
                "        return($result$);\n"
                "    }\n",
                { { "result", QLatin1String(mForm.invalidParameter) } });
}

void MultiProWriter::writeMultiLineMain()
{
    using Type = ProjectOptions::LineType;
    CodeWriter& out = *mOut;
    const bool fd = mOptions.canFd();
    // The pointer test comes first, since the statements below read pProtType[line].
    writeProtocolCheck();
    for (const quint8 line : std::as_const(mLines)) {
        // name stays null for a line with two protocols. Such a line is not tested here, because
        // its line function tests its protocols separately and may run with one of them.
        const char* name = nullptr;
        switch (type(line)) {
        case Type::CANopen: name = "CANOPEN"; break;
        case Type::J1939: name = "J1939"; break;
        case Type::RawCan: name = "RAWCAN"; break;
        default: break;
        }
        if (!name)
            continue;
        out.print("    if ((pProtType[$line$] & $protocol$) != $protocol$) {\n"
                  "        return($result$);\n"
                  "    }\n",
                  { { "line", QString::number(line) },
                    { "protocol", protocol(name) },
                    { "result", QLatin1String(mForm.notInitialized) } });
    }

    // The classic stack leaves the copying of types and modes to mpStackInit_common; otherwise the
    // main function does it before it calls coreStackInit.
    if (mForm.commonFunction) {
        out.print("    retVal = mpStackInit_common(pLoadFunction, pProtType$modes$);\n",
                  { { "modes", fd ? QStringLiteral(", pModes") : QString() } });
    } else {
        out.print("    for (CAN_LINE = 0; CAN_LINE < CAN_MULTI_LINE_CNT; CAN_LINE ++)\n"
                  "    {\n"
                  "        commonInitVars.protocolType[CAN_LINE] = pProtType[CAN_LINE];\n");
        // A null pModes leaves CAN FD switched on for every line; otherwise the caller's value
        // replaces CO_TRUE line by line.
        if (fd)
            out.print("        commonInitVars.fdMode[CAN_LINE] = CO_TRUE;\n"
                      "        if (pModes != NULL) {\n"
                      "            commonInitVars.fdMode[CAN_LINE] = pModes[CAN_LINE];\n"
                      "        }\n");
        out.print("    }\n"
                  "\n"
                  "    retVal = coreStackInit(&commonInitVars);\n"
                  "    if (retVal != RET_OK) {\n"
                  "        return (retVal);\n"
                  "    }\n"
                  "$wd$",
                  { { "wd", wd() } });
        writeServiceInitCalls(mRawCan, "    ");
        if (mCanopen) {
            out.print("\n#ifdef CANOPEN_SUPPORTED\n");
            writeLoadParameterBlock(out, 0);
            out.print("#endif /* CANOPEN_SUPPORTED */\n");
        }
        out.print("\n$uds$", { { "uds", mOptions.uds() ? udsCommonCall() + QStringLiteral("\n") : QString() } });
    }
    // The argument text is a template of its own, so its line number is filled in first and the
    // result is then put into the call below.
    const QString arguments = QLatin1String(fd ? mForm.lineCallArgumentsFd : mForm.lineCallArguments);
    for (const quint8 line : std::as_const(mLines)) {
        // The same test decides in writeLineFunctions whether the function is generated, so a
        // change here alone could leave a call without a function.
        if (!hasLineFunction(line))
            continue;
        const QString number = QString::number(line);
        out.print("    if (retVal == RET_OK) {\n"
                  "        retVal = mpStackInit_line$line$($line$$arguments$);\n"
                  "    }\n",
                  { { "line", number }, { "arguments", CodeWriter::substitute(arguments, { { "line", number } }) } });
    }
    // Each call runs while retVal is RET_OK, so the first failure skips the remaining lines and
    // the finish function. The brace opened here has to be closed by mForm.multiLineEnd.
    out.print("    if (retVal == RET_OK) {\n"
              "        retVal = mpStackInit_finish();\n"
              "$end$",
              { { "end", QLatin1String(mForm.multiLineEnd) } });
}

void MultiProWriter::writeRawCanOnlyMain()
{
    CodeWriter& out = *mOut;
    const QString stem = QLatin1String(mForm.rawCanStem);
    // The raw CAN main function takes no protocol types, so commonInitVars goes to coreStackInit
    // without the copy loop of writeMultiLineMain.
    if (!mForm.commonFunction) {
        out.print("\n"
                  "    retVal = coreStackInit(&commonInitVars);\n"
                  "    if (retVal != RET_OK) {\n"
                  "        return (retVal);\n"
                  "    }\n"
                  "$wd$"
                  "$uds$"
                  "\n"
                  "    rawcanStackInit_common(&rawcanInitVars);\n"
                  "$wd$",
                  { { "wd", wd() }, { "uds", mOptions.uds() ? udsCommonCall() + QStringLiteral("\n") : QString() } });
    } else {
        // No arguments are passed, matching the void parameter list that
        // writeClassicCommonFunction writes for such a file.
        out.print("    retVal = mpStackInit_common();\n");
    }
    for (const quint8 line : std::as_const(mLines)) {
        if (!hasLineFunction(line))
            continue;
        // The stem must be the one lineFunctionHead and writeFinishFunction use for a raw CAN
        // file, or the calls name functions that are not generated.
        out.print("    if (retVal == RET_OK) {\n"
                  "        retVal = $stem$_line$line$($line$);\n"
                  "    }\n",
                  { { "stem", stem }, { "line", QString::number(line) } });
    }
    out.print("    if (retVal == RET_OK) {\n"
              "        retVal = $stem$_finish();\n"
              "$end$",
              { { "stem", stem }, { "end", QLatin1String(mForm.multiLineEnd) } });
}

void MultiProWriter::writeClassicCommonFunction()
{
    CodeWriter& out = *mOut;
    const bool fd = mOptions.canFd();
    // The parameters have to match the calls in writeMultiLineMain and writeRawCanOnlyMain: pModes
    // is there with CAN FD, and a raw CAN file has no parameters.
    out.print("RET_T mpStackInit_common(\n"
              "$parameters$\n"
              "    )\n"
              "{\n"
              "    RET_T retVal = RET_OK;\n",
              { { "parameters", mRawCanOnly ? QStringLiteral("\tvoid")
                                            : QStringLiteral("         CO_EVENT_STORE_T pLoadFunction,\n"
                                                             "         MP_PROTOCOL_TYPE_T *pProtType")
                                                  + (fd ? QStringLiteral(",\n         BOOL_T *pModes") : QString()) } });
    // The structures are locals here, so they are written between the declaration of retVal and
    // the first statement.
    writeServiceValues(out);
    if (!mRawCanOnly) {
        out.print("CO_LINE_TYPE CO_LINE;\n"
                  "    for (CO_LINE = 0; CO_LINE < CO_MULTI_LINE_CNT; CO_LINE ++)\n"
                  "    {\n"
                  "        commonInitVars.protocolType[CO_LINE] = pProtType[CO_LINE];\n");
        if (fd)
            out.print("        commonInitVars.fdMode[CO_LINE] = CO_TRUE;\n"
                      "        if (pModes != NULL) {\n"
                      "            commonInitVars.fdMode[CO_LINE] = pModes[CO_LINE];\n"
                      "        }\n");
        out.print("    }\n");
    }
    out.print("\n"
              "    retVal = commonStackInit(&commonInitVars);\n"
              "    if (retVal != RET_OK) {\n"
              "        return (retVal);\n"
              "    }\n"
              "$wd$",
              { { "wd", wd() } });
    // Without identifiers rawcanInitVars may not be declared, so its call is left out.
    writeServiceInitCalls(mRawCan && !mNoCanIds, "   ");
    out.print("\n$uds$\n", { { "uds", mOptions.uds() ? udsCommonCall() + QStringLiteral("\n") : QString() } });
    if (!mRawCanOnly) {
        out.print("\n");
        writeLoadParameterBlock(out, 0);
        out.print("\n");
    }
    out.print("    return(retVal);\n"
              "}\n"
              "\n"
              "\n");
}

QString MultiProWriter::lineFunctionHead(quint8 line, bool closeWithTab) const
{
    // The head ends behind the opening brace, so the caller can add the declaration of retVal. A
    // raw CAN line in a raw CAN file takes canLine alone; other lines take the form's parameters
    // with or without the CAN FD mode.
    const bool fd = mOptions.canFd();
    const bool rawCanOnlyLine = mRawCanOnly && type(line) == ProjectOptions::LineType::RawCan;
    return CodeWriter::substitute(
        QStringLiteral("RET_T $stem$_line$line$(\n"
                       "$parameters$"
                       "$close$)\n"
                       "{\n"),
        { { "stem", QLatin1String(rawCanOnlyLine ? mForm.rawCanStem : "mpStackInit") },
          { "line", QString::number(line) },
          { "parameters", QLatin1String(rawCanOnlyLine ? "\tUNSIGNED8 canLine\n"
                                                       : fd ? mForm.lineHeadParametersFd : mForm.lineHeadParameters) },
          { "close", closeWithTab ? QStringLiteral("\t") : QStringLiteral("    ") } });
}

QStringList MultiProWriter::lineParameters(quint8 line) const
{
    // These names repeat what lineFunctionHead declares and must follow it when it changes, since
    // unusedParameters writes casts from them. A form without a protocol parameter leaves
    // lineProtocolParameter null.
    QStringList parameters { QStringLiteral("canLine") };
    if (mRawCanOnly && type(line) == ProjectOptions::LineType::RawCan)
        return parameters;
    if (mForm.lineProtocolParameter)
        parameters << QLatin1String(mForm.lineProtocolParameter);
    if (mOptions.canFd())
        parameters << QLatin1String(mForm.lineModesParameter);
    return parameters;
}

QStringList MultiProWriter::mainParameters() const
{
    const bool fd = mOptions.canFd();
    if (mRawCanOnly)
        return fd && (mForm.rawCanMultiLineModes || !mMultiLine) ? QStringList { QStringLiteral("pModes") } : QStringList();
    if (mUdsOnly)
        return QStringList();
    QStringList parameters = mForm.mainLoadGuard
                                 ? QStringList { QStringLiteral("pProtType"), QStringLiteral("pLoadFunction") }
                                 : QStringList { QStringLiteral("pLoadFunction"), QStringLiteral("pProtType") };
    if (fd)
        parameters << QStringLiteral("pModes");
    return parameters;
}

QString MultiProWriter::unusedParameters(const QStringList& parameters, const QString& body) const
{
    CodeWriter text;
    for (const QString& name : parameters) {
        // Whole words are matched, so "pModes" is not found in a longer identifier. The search is
        // plain text: a name inside a comment or a switched-off preprocessor branch counts as used
        // too, and then no cast is written.
        const QRegularExpression use(QStringLiteral("\\b%1\\b").arg(name));
        if (body.contains(use))
            continue;
        // With a guard the cast is compiled under that macro alone, as a cast of a parameter that
        // is not declared would be an error.
        if (name == QLatin1String("pLoadFunction") && mForm.mainLoadGuard)
            text.print("#ifdef $guard$\n"
                       "    (void)pLoadFunction;\n"
                       "#endif /* $guard$ */\n",
                       { { "guard", QLatin1String(mForm.mainLoadGuard) } });
        else
            text.print("    (void)$name$;\n", { { "name", name } });
    }
    return text.text();
}

QString MultiProWriter::withUnusedParameters(const QString& function, qsizetype bodyStart, const QStringList& parameters) const
{
    // bodyStart is the character position behind the declarations. The casts are statements, so
    // they go in there; searching from that position on also keeps the parameter list itself from
    // counting as a use.
    const QString body = function.mid(bodyStart);
    return function.left(bodyStart) + unusedParameters(parameters, body) + body;
}

void MultiProWriter::writeLineFunctions()
{
    using Type = ProjectOptions::LineType;
    CodeWriter& out = *mOut;
    for (const quint8 line : std::as_const(mLines)) {
        out.print("\n/* init line $line$ */\n", { { "line", QString::number(line) } });
        if (!hasLineFunction(line))
            continue;
        // The objects of a line start behind those of all lines below it,
        // as the tables hold them.
        quint16 assignOffset = assignStart(line);
        // Both offsets are fresh for each line, so what one line adds to them does not carry over
        // to the next.
        quint16 descriptionOffset = descriptionStart(line);
        const Type lineType = type(line);

        // The body is built before the head is written, because the start value of retVal and the
        // casts depend on it.
        CodeWriter body;
        QString start = QStringLiteral(" = RET_OK");
        bool tabbedHead = false;
        if (lineType == Type::J1939) {
            // The first statement of this body assigns retVal, so the declaration needs no start
            // value.
            start.clear();
            tabbedHead = mForm.tabbedJ1939LineHead;
            writeLineInitCall(body, "j1939", line, 4);
            writeCam510Block(body, line, &assignOffset, &descriptionOffset);
            writeIsoTpBlock(body);
            writeLineEnd(body, line);
        } else if (lineType == Type::RawCan) {
            // A line without identifiers has no configuration to hand over.
            if (!mNoCanIds) {
                // With identifiers the init call assigns retVal first. Without them the start
                // value RET_OK stays, as the function could otherwise return an unset variable.
                start.clear();
                writeLineInitCall(body, "rawcan", line, 4);
            }
            writeIsoTpBlock(body);
            writeLineEnd(body, line);
        } else if (!mForm.canopenSequences) {
            // The classic stack writes a CANopen line and a combined one through the same steps,
            // and the form tells them apart. RET_OK stays as the start value, which the Combined
            // form returns if neither of its protocol tests holds.
            classicCanopenInit(body, line, lineType == Type::CANopen ? CanopenForm::Line : CanopenForm::Combined,
                               &assignOffset);
        } else if (lineType == Type::CANopen) {
            body.raw(mObjDict.lineSequence(line, assignOffset, descriptionOffset, false));
            body.print("    return(retVal);\n"
                       "}\n");
        } else {
            // If no protocol test in the body holds, retVal still has this value after the tests
            // and does not report a started line.
            start = QStringLiteral(" = ") + QLatin1String(mForm.invalidParameter);
            writeCombinedLineBody(body, line, assignOffset, descriptionOffset);
        }
        // The parameters the statements do not use are cast to void after
        // the declaration.
        const QString statements = body.text();
        out.print("$head$RET_T retVal$start$;\n"
                  "$unused$"
                  "$statements$",
                  { { "head", lineFunctionHead(line, tabbedHead) },
                    { "start", start },
                    { "unused", unusedParameters(lineParameters(line), statements) },
                    { "statements", statements } });
    }
}

// The statements of a V4 line with two protocols, each under the test of
// its protocol type.
void MultiProWriter::writeCombinedLineBody(CodeWriter& body, quint8 line, quint16 assignOffset, quint16 descriptionOffset)
{
    using Type = ProjectOptions::LineType;
    // The tests go by exclusion and rely on a line with exactly two protocols: CANopenJ1939 passes
    // the first two, CANopenRawCan the first and third, J1939RawCan the last two. A line type with
    // one protocol would get all three blocks.
    const Type lineType = type(line);
    auto protocolTest = [&](const char* name) {
        body.print("    if ((commonInitVars.protocolType[canLine] & $protocol$) == $protocol$) {\n",
                   { { "protocol", protocol(name) } });
    };
    if (lineType != Type::J1939RawCan) {
        protocolTest("CANOPEN");
        body.raw(mObjDict.lineSequence(line, assignOffset, descriptionOffset, false));
        body.line("    }");
    }
    if (lineType != Type::CANopenRawCan) {
        protocolTest("J1939");
        writeLineInitCall(body, "j1939", line, 8);
        // A J1939 and raw CAN line has no CANopen block to set up the object dictionary, so the
        // CiA 510 server gets its tables here. The offsets are this function's own copies.
        if (lineType == Type::J1939RawCan)
            writeCam510Block(body, line, &assignOffset, &descriptionOffset);
        body.line("    }");
    }
    if (lineType != Type::CANopenJ1939) {
        protocolTest("RAWCAN");
        writeLineInitCall(body, "rawcan", line, 8);
        body.line("    }");
    }
    // The end stands outside the blocks, so it serves the line whichever of its protocols were
    // requested.
    writeLineEnd(body, line);
}

void MultiProWriter::writeFinishFunction() const
{
    int routing = 0;
    int mappings = 0;
    int writableMappings = 0;
    for (const quint8 line : std::as_const(mLines)) {
        for (const ObjDictModel::Object& object : model().objects(line)) {
            if (object.index == 0x1F2C) {
                // Sub-index 0 is left out: an object 0x1F2C with sub-indices 0 to 3 adds 3.
                for (const ObjDictModel::Sub& sub : object.subs)
                    routing += sub.subIndex >= 1 ? 1 : 0;
            } else if (object.index >= 0x1600 && object.index <= 0x17FF) {
                ++mappings;
                const ObjDictModel::SubRecord* subZero = object.subZero();
                // A mapping counts as writable when its sub-index 0 has the access type "rw";
                // without a sub-index 0 it does not count.
                writableMappings += subZero && subZero->accesstype == QLatin1String("rw") ? 1 : 0;
            }
        }
    }
    const bool routed = routing > 0 && mappings > 0 && writableMappings > 0;
    mOut->print("\n"
                "\n"
                "RET_T $stem$_finish(void)\n"
                "{\n"
                "$body$"
                "    return(RET_OK);\n"
                "}\n",
                { { "stem", QLatin1String(mRawCanOnly ? mForm.rawCanStem : "mpStackInit") },
                  { "body", routed ? QStringLiteral("RET_T retVal;\n"
                                                    "    /* initialize PDO routing */ \n"
                                                    "    retVal = coPdoNetworkRouting();\n")
                                         + retValCheck(0)
                                   : QString(QLatin1String(mForm.emptyFinish)) } });
}

// ---- single-line code ------------------------------------------------------------------------

// The J1939 part of the single-line function, a tab in.
void MultiProWriter::writeJ1939SingleLineBlock()
{
    CodeWriter& out = *mOut;
    const QString watchdog = wd();
    // The call and its check are a tab in; the watchdog text is written raw behind them and so
    // runs only after a successful call.
    auto checked = [&](const char* call) {
        {
            CodeWriter::Indent block(out);
            out.print(call);
            out.print("if (retVal != RET_OK) {\n"
                      " return(retVal);\n"
                      "}\n");
        }
        out.raw(watchdog);
    };
    checked("retVal = j1939StackInit_common(&j1939InitVars);\n");
    // The managed NAME variables get their values at run time unless they
    // are initialised statically.
    if (!mOptions.initStaticVariables) {
        {
            CodeWriter::Indent block(out);
            out.print("\n/* initilization of managed variables for address claiming */ \n");
        }
        // The NAME values are set between the common and the line initialisation, so they are in
        // place when j1939StackInit_line runs.
        out.raw(mPgn.nameFieldInit(true));
        out.raw("\n");
    }
    checked("retVal = j1939StackInit_line(&j1939Config);\n");
    // With CANopen requested, its own initialisation sets up the dictionary, so the generated code
    // tests protType and calls coOdInitOdPtr just without CANopen. protType is a local of the
    // functions with two protocols, the ones this block is written for.
    if (mOptions.cia510Server && mOdTables && assignRows(0) > 0)
        out.print("# ifdef CANOPEN_SUPPORTED\n"
                  "#  ifdef J1939_CAM11_CAM21_SUPPORTED\n"
                  "\tif ((protType & $protocol$) != $protocol$)  {\n"
                  "\t\t/* init CANopen OD if CANopen is not active */\n"
                  "\t\ticoOdAccessVarInit();\n"
                  "        coOdInitOdPtr(&od_assign[0], $objects$, od_description, $rows$, NULL, &od_data_variables);\n"
                  "        $prefix$_HANDLE_WATCHDOG\n"
                  "\t}\n"
                  "#  endif /*J1939_CAM11_CAM21_SUPPORTED */\n"
                  "# endif /* CANOPEN_SUPPORTED */\n",
                  { { "protocol", protocol("CANOPEN") },
                    { "objects", QString::number(assignRows(0)) },
                    { "rows", QString::number(descriptionRows(0)) },
                    { "prefix", QLatin1String(mForm.prefix) } });
}

// The blocks of the single-line function that initialise one protocol each
// when the protocol type asks for it.
void MultiProWriter::writeCanopenPart()
{
    CodeWriter& out = *mOut;
    writeProtocolStart("CANopen", "CANOPEN");
    // The V4 sequence needs the variable initialisation written here, while classicCanopenInit
    // writes it itself.
    if (mForm.canopenSequences) {
        out.print("        /* variable initialization */\n"
                  "        coCanOpenStackVarInit(&serviceInitVars);\n");
        out.raw(mObjDict.singleLineSequence());
    } else {
        // Null is allowed as offset, because the Single form hands over od_assign from row 0.
        classicCanopenInit(out, 0, CanopenForm::Single, nullptr);
    }
    writeProtocolEnd("CANOPEN");
}

void MultiProWriter::writeProtocolStart(const char* title, const char* name) const
{
    // This leaves an if block and an #ifdef open; writeProtocolEnd must follow with the same name
    // to close both. The test reads protType, which has to be declared and filled before.
    mOut->print("    /* initialize $title$ if requested */\n"
                "    if ((protType & $protocol$) == $protocol$)  {\n"
                "#ifdef $name$_SUPPORTED\n",
                { { "title", QLatin1String(title) }, { "protocol", protocol(name) }, { "name", QLatin1String(name) } });
}

void MultiProWriter::writeProtocolEnd(const char* name) const
{
    // When the stack is built without the protocol, asking for it returns mForm.notInitialized
    // instead of being passed over.
    mOut->print("#else /* $name$_SUPPORTED */\n"
                "        return($result$);\n"
                "#endif /* $name$_SUPPORTED */\n"
                "    }\n"
                "\n",
                { { "name", QLatin1String(name) }, { "result", QLatin1String(mForm.notInitialized) } });
}

void MultiProWriter::writeJ1939Part()
{
    writeProtocolStart("J1939", "J1939");
    writeJ1939SingleLineBlock();
    writeProtocolEnd("J1939");
}

void MultiProWriter::writeRawCanPart() const
{
    writeProtocolStart("RAW-CAN", "RAWCAN");
    mOut->print("        rawcanStackInit_common(&rawcanInitVars);\n"
                "        retVal = rawcanStackInit_line(&rawcanConfig);\n"
                "        if (retVal != RET_OK) {\n"
                "            return(retVal);\n"
                "        }\n");
    writeProtocolEnd("RAWCAN");
}

// The protocol blocks of the single-line function; false when it has none.
bool MultiProWriter::writeProtocolBlock(ProjectOptions::LineType lineType)
{
    using Type = ProjectOptions::LineType;
    CodeWriter& out = *mOut;
    auto check = [&] {
        writeProtocolCheck();
        out.print("    protType = *pProtType;\n\n");
    };
    switch (lineType) {
    case Type::RawCan:
        // The pointer is tested directly, as no protType is declared for this line type. A request
        // without raw CAN returns mForm.notInitialized.
        if (!mRawCanOnly)
            out.print("\n"
                      "    if ((*pProtType & $protocol$) == $protocol$)  {\n"
                      "#ifdef RAWCAN_SUPPORTED\n"
                      "        rawcanStackInit_common(&rawcanInitVars);\n"
                      "        retVal = rawcanStackInit_line(&rawcanConfig);\n"
                      "        if (retVal != RET_OK) {\n"
                      "            return(retVal);\n"
                      "        }\n"
                      "#else /* RAWCAN_SUPPORTED */\n"
                      "        return($result$);\n"
                      "#endif /* RAWCAN_SUPPORTED */\n"
                      "    } else {\n"
                      "        return($result$);\n"
                      "    }\n",
                      { { "protocol", protocol("RAWCAN") }, { "result", QLatin1String(mForm.notInitialized) } });
        else if (mNoCanIds)
            out.print("\n");
        else
            out.print("\n"
                      "    retVal = rawcanStackInit_common(&rawcanInitVars);\n"
                      "    if (retVal != RET_OK) {\n"
                      "        return(retVal);\n"
                      "    }\n"
                      "    retVal = rawcanStackInit_line(&rawcanConfig);\n"
                      "    if (retVal != RET_OK) {\n"
                      "        return(retVal);\n"
                      "    }\n");
        return true;
    case Type::CANopenJ1939:
        out.print("\n");
        check();
        writeCanopenPart();
        writeJ1939Part();
        return true;
    case Type::CANopenRawCan:
        // False tells writeSingleLineBody that no block was written, and it then leaves out the
        // watchdog behind it.
        if (!mForm.combinedRawCanLines)
            return false;
        check();
        writeCanopenPart();
        writeRawCanPart();
        return true;
    case Type::J1939RawCan:
        if (!mForm.combinedRawCanLines)
            return false;
        check();
        writeJ1939Part();
        writeRawCanPart();
        return true;
    default:
        break;
    }
    return false;
}

void MultiProWriter::writeSingleLineBody()
{
    CodeWriter& out = *mOut;
    // The raw CAN and UDS functions have no pProtType, so the type is set just in the others,
    // ahead of the call that takes &commonInitVars.
    if (!mRawCanOnly && !mUdsOnly)
        out.print("    commonInitVars.protocolType[0] = *pProtType;\n");
    if (mOptions.canFd() && !mUdsOnly)
        out.print("    commonInitVars.fdMode[0] = *pModes;\n");
    out.print("\n"
              "    retVal = $init$(&commonInitVars);\n"
              "    if (retVal != RET_OK) {\n"
              "        return (retVal);\n"
              "    }\n"
              "$wd$",
              { { "init", QLatin1String(mForm.commonInitCall) }, { "wd", wd() } });
    const bool block = !mUdsOnly && writeProtocolBlock(type(0));
    if (mOptions.uds()) {
        const QString watchdog = wd();
        // The common UDS part comes first, then the identifier setup that a UDS-only file adds,
        // and the line part last.
        out.print("$common$\n$wd$", { { "common", udsCommonCall() }, { "wd", watchdog } });
        if (mUdsOnly)
            out.print("$setup$\n", { { "setup", mStack.udsCanIdSetupCode() } });
        out.print("$line$\n$wd$", { { "line", udsLineCall(0, false) }, { "wd", watchdog } });
    }
    if (block)
        out.raw(wd());
    // RET_OK is fixed here, so a part written above has to return its own failure.
    out.print("    return(RET_OK);\n"
              "}\n");
}

// ---- the section ----------------------------------------------------------------------------

void MultiProWriter::writeStackInit()
{
    CodeWriter& out = *mOut;
    if (mOptions.uds()) {
        out.raw(mObjDict.stackHelper()->udsInitValues());
        if (mForm.udsStaticIndications)
            out.raw(mStack.udsStaticIndications());
        out.line();
    }
    if (!mForm.commonFunction)
        writeServiceValues(out);
    out.raw(QLatin1String(mForm.stackInitHead));

    // The main function, its unused parameters cast to void after its
    // declarations (the classic single-line one declares the service values).
    CodeWriter main;
    // Helpers such as writeProtocolStart write to mOut, so it is turned to the local buffer while
    // the main function is built.
    mOut = &main;
    writeMainHead();
    if (!mMultiLine && mForm.commonFunction)
        writeServiceValues(main);
    // Taken behind the declarations, since the casts are inserted at this position and C90 allows
    // no declaration after a statement.
    const qsizetype bodyStart = main.text().size();
    if (!mMultiLine)
        writeSingleLineBody();
    else if (mRawCanOnly)
        writeRawCanOnlyMain();
    else
        writeMultiLineMain();
    // mOut has to point back before main goes out of scope and before the functions below write
    // through it.
    mOut = &out;
    out.raw(withUnusedParameters(main.text(), bodyStart, mainParameters()));

    if (mMultiLine) {
        if (mForm.commonFunction)
            writeClassicCommonFunction();
        writeLineFunctions();
        writeFinishFunction();
    }
}
