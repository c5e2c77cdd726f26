// The service initialisation values and the stack initialisation functions
// of the multi-protocol file.

#include "multiprowriter.h"

#include "codewriter.h"
#include "objdict/objdictgeneratorbase.h"
#include "pgn/pgngeneratorbase.h"
#include "pgn/pgngeneratorv4.h"

#include <QRegularExpression>

namespace {

QString lineText(const char* pattern, quint8 line)
{
    return QString::fromLatin1(pattern).arg(line);
}

} // namespace

// ---- service initialisation values ------------------------------------------------------

QString MultiProWriter::j1939ServiceValues()
{
    if (mForm.pgnServiceValues)
        return PGNGeneratorV4::serviceInitValues(mOptions, initStructVersion(3), QStringLiteral("j1939InitVars"));
    QString text = QStringLiteral("const J1939_SERVICE_INIT_VAL_T\tj1939InitVars = {\n");
    if (mOptions.newInitStructure) {
        text += QStringLiteral("\t%1u,\n").arg(initStructVersion(3));
        text += QStringLiteral("\t{ J1939_RECEIVE_PGN_COUNTS },\n\t{ J1939_TRANSMIT_PGN_COUNTS },\n"
                               "\t{ J1939_SSDO_COUNTS },\n\t{ J1939_CSDO_COUNTS }");
        if (mOptions.safety())
            text += QStringLiteral(",\n\t{ J1939_SDG_TRANS_COUNTS },\n\t{ J1939_SDG_REC_COUNTS }");
        if (mOptions.canFd())
            text += QStringLiteral(",\n\t{ J1939_DEST_BUFFER_COUNTS }\n");
    } else {
        text += QStringLiteral("\t3u,\n\t{ CO_REC_BUFFER_COUNTS },\n\t{ CO_TR_BUFFER_COUNTS },\n\t{ CO_COB_COUNTS },\n"
                               "\t{ J1939_RECEIVE_PGN_COUNTS },\n\t{ J1939_TRANSMIT_PGN_COUNTS }\n");
    }
    text += QStringLiteral("};\n\n");
    return text;
}

QString MultiProWriter::rawCanServiceValues()
{
    if (mForm.olderInitForm && !mOptions.newInitStructure)
        return QStringLiteral("const RAWCAN_SERVICE_INIT_VAL_T\trawcanInitVars = {\n"
                              "\t3u,\n\t{ CO_REC_BUFFER_COUNTS },\n\t{ CO_TR_BUFFER_COUNTS },\n\t{ CO_COB_COUNTS },\n"
                              "\t{ RAWCAN_RECEIVE_COUNTS },\n\t{ RAWCAN_TRANSMIT_COUNTS }\n"
                              "};\n\n");
    if (mNoCanIds)
        return QString();
    return QLatin1String(mForm.rawCanValuesLead)
         + QStringLiteral(" RAWCAN_SERVICE_INIT_VAL_T\trawcanInitVars = {\n"
                          "       %1u,\n"
                          "\t{ RAWCAN_RECEIVE_COUNTS },\n"
                          "\t{ RAWCAN_TRANSMIT_COUNTS }\n"
                          "};\n")
        .arg(initStructVersion(1));
}

// The structures the initialisation hands to the stack: at file level for
// the V4 stack, as locals of the initialisation function for the classic
// stack (after its UDS tables, which stand at file level).
QString MultiProWriter::serviceValues()
{
    QString text;
    if (!mForm.olderInitForm || mOptions.newInitStructure) {
        text += mObjDict.stackHelper()->commonInitBlock();
    }
    if (!mForm.commonFunction) {
        if (mUdsOnly)
            return text;
        if (mRawCan)
            text += rawCanServiceValues();
        if (mCanopen)
            text += mStack.canopenServiceValues();
        if (mJ1939)
            text += j1939ServiceValues();
        return text;
    }
    if (mCanopen && mOptions.newInitStructure)
        text += mStack.canopenServiceValues();
    if (mJ1939)
        text += j1939ServiceValues();
    if (mRawCan)
        text += rawCanServiceValues();
    return text;
}

// ---- pieces ------------------------------------------------------------------------------

// Registers the application's load function where the stack stores
// parameters; `indent` more blanks inside a block of the single-line
// function. Without such storage the V4 stack ignores the function and the
// classic stack refuses one unless the project names a static store
// indication.
QString MultiProWriter::loadParameterBlock(int indent) const
{
    const QString lead(indent, QLatin1Char(' '));
    const QString hash = indent > 0 ? QStringLiteral("# ") : QStringLiteral("#");
    QString text = lead + QStringLiteral("    /* initialize load parameter function */\n") + hash
                 + QStringLiteral("if defined(CO_EVENT_DYNAMIC_STORE) || defined(CO_EVENT_PROFILE_STORE)\n") + lead
                 + QStringLiteral("    retVal = coEventRegister_LOAD_PARA(pLoadFunction);\n") + lead
                 + QStringLiteral("    if (retVal != RET_OK) {\n") + lead + QStringLiteral("        return (retVal);\n") + lead
                 + QStringLiteral("    }\n") + hash + QStringLiteral("else\n");
    // Without a store service the function is not used: the store
    // function's own event (or none at all) loads the parameters.
    if (mForm.ignoredLoadFunction)
        text += QLatin1String(mForm.ignoredLoadFunction);
    else if (mOptions.canopen.storeFunction.isEmpty())
        text += lead + QStringLiteral("    if (pLoadFunction != NULL) {\n") + lead
              + QStringLiteral("        return RET_INVALID_PARAMETER;\n") + lead + QStringLiteral("    }\n");
    else
        text += lead + QStringLiteral("    (void)pLoadFunction;\n");
    text += hash + QStringLiteral("endif /* CO_EVENT_DYNAMIC_STORE || CO_EVENT_PROFILE_STORE */\n");
    return text;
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

QString MultiProWriter::isoTpBlock() const
{
    if ((mOptions.isoTp.connectionCount & 0xFFu) == 0)
        return QString();
    return QStringLiteral("\n    /* initialize ISO-TP */\n    retVal = isoTpInit(canLine);\n") + retValCheck(0);
}

QString MultiProWriter::cam510Block(quint8 line, quint16* assignOffset, quint16* descriptionOffset) const
{
    // The server needs the line's objects in the object dictionary tables.
    const int objects = assignRows(line);
    if (!mOptions.cia510Server || !mOdTables || objects == 0)
        return QString();
    const int rows = descriptionRows(line);
    const QString text = QStringLiteral("    /* initialize object dictionary variables and pointers CiA 510 */\n"
                                        "    coOdInitOdPtr(canLine, &od_assign[%1], %2, od_description, %3, NULL, "
                                        "&od_data_variables);\n")
                             .arg(*assignOffset)
                             .arg(objects)
                             .arg(rows);
    *assignOffset = quint16(*assignOffset + objects);
    *descriptionOffset = quint16(*descriptionOffset + rows);
    return text;
}

QString MultiProWriter::rawCanLineCall(quint8 line, int indent) const
{
    const QString lead(indent, QLatin1Char(' '));
    return lead + lineText("    retVal = rawcanStackInit_line(canLine, &rawcanConfig_l%1);\n", line) + retValCheck(indent);
}

// ---- the head of the main function ----------------------------------------------------------

void MultiProWriter::writeMainHead() const
{
    using Type = ProjectOptions::LineType;
    CodeWriter& out = *mOut;
    const bool fd = mOptions.canFd();
    if (mRawCanOnly) {
        // The single-line function takes the CAN FD mode it copies.
        const bool modes = fd && (mForm.rawCanMultiLineModes || !mMultiLine);
        out.print("$head$RET_T rawcanStackInit($parameters$)$open$RET_T retVal;\n",
                  { { "head", QLatin1String(mForm.rawCanInitHead) },
                    { "parameters", modes ? QStringLiteral("BOOL_T *pModes") : QStringLiteral("void") },
                    { "open", QLatin1String(mForm.rawCanHeadOpen) } });
    } else if (mUdsOnly) {
        out.raw(QStringLiteral("RET_T udsStackInit(void) {\nRET_T retVal;\n"));
    } else {
        const Type first = type(0);
        const bool combinedRawCan = first == Type::CANopenRawCan || first == Type::J1939RawCan;
        QString local;
        if (mMultiLine)
            local = QLatin1String(mForm.multiLineLocal);
        else if (first == Type::CANopenJ1939 || (mForm.combinedRawCanLines && combinedRawCan))
            local = QLatin1String(mForm.protocolType) + QStringLiteral(" protType;\n");
        out.print("$parameters$$modes$\n"
                  "    )\n"
                  "{\n"
                  "RET_T retVal;\n"
                  "$local$",
                  { { "parameters", QLatin1String(mForm.mainParameters) },
                    { "modes", fd ? QString(QLatin1String(mForm.mainModesParameter)) : QString() },
                    { "local", local } });
    }
    out.raw(QStringLiteral("\n"));
}

// ---- multi-line code --------------------------------------------------------------------------

QString MultiProWriter::protocolCheck() const
{
    return QStringLiteral("    /* check for protocol information */\n"
                          "    if (pProtType == NULL)  {\n"
                          "        return(%1);\n"
                          "    }\n")
        .arg(QLatin1String(mForm.invalidParameter));
}

void MultiProWriter::writeMultiLineMain()
{
    using Type = ProjectOptions::LineType;
    CodeWriter& out = *mOut;
    const bool fd = mOptions.canFd();
    out.raw(protocolCheck());
    for (const quint8 line : std::as_const(mLines)) {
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

    if (mForm.commonFunction) {
        out.print("    retVal = mpStackInit_common(pLoadFunction, pProtType$modes$);\n",
                  { { "modes", fd ? QStringLiteral(", pModes") : QString() } });
    } else {
        QString services;
        if (mCanopen)
            services += QStringLiteral("    coCanOpenStackVarInit(&serviceInitVars);\n") + wd();
        if (mJ1939)
            services += QStringLiteral("    j1939StackInit_common(&j1939InitVars);\n") + wd();
        if (mRawCan)
            services += QStringLiteral("    rawcanStackInit_common(&rawcanInitVars);\n") + wd();
        if (mCanopen)
            services += QStringLiteral("\n#ifdef CANOPEN_SUPPORTED\n") + loadParameterBlock(0)
                      + QStringLiteral("#endif /* CANOPEN_SUPPORTED */\n");
        const QString modes = QStringLiteral("        commonInitVars.fdMode[CAN_LINE] = CO_TRUE;\n"
                                             "        if (pModes != NULL) {\n"
                                             "            commonInitVars.fdMode[CAN_LINE] = pModes[CAN_LINE];\n"
                                             "        }\n");
        out.print("    for (CAN_LINE = 0; CAN_LINE < CAN_MULTI_LINE_CNT; CAN_LINE ++)\n"
                  "    {\n"
                  "        commonInitVars.protocolType[CAN_LINE] = pProtType[CAN_LINE];\n"
                  "$modes$"
                  "    }\n"
                  "\n"
                  "    retVal = coreStackInit(&commonInitVars);\n"
                  "    if (retVal != RET_OK) {\n"
                  "        return (retVal);\n"
                  "    }\n"
                  "$wd$"
                  "$services$"
                  "\n"
                  "$uds$",
                  { { "modes", fd ? modes : QString() },
                    { "wd", wd() },
                    { "services", services },
                    { "uds", mOptions.uds() ? udsCommonCall() + QStringLiteral("\n") : QString() } });
    }
    const QString arguments = QLatin1String(fd ? mForm.lineCallArgumentsFd : mForm.lineCallArguments);
    for (const quint8 line : std::as_const(mLines)) {
        if (!hasLineFunction(line))
            continue;
        const QString number = QString::number(line);
        out.print("    if (retVal == RET_OK) {\n"
                  "        retVal = mpStackInit_line$line$($line$$arguments$);\n"
                  "    }\n",
                  { { "line", number }, { "arguments", CodeWriter::substitute(arguments, { { "line", number } }) } });
    }
    out.print("    if (retVal == RET_OK) {\n"
              "        retVal = mpStackInit_finish();\n"
              "$end$",
              { { "end", QLatin1String(mForm.multiLineEnd) } });
}

void MultiProWriter::writeRawCanOnlyMain()
{
    CodeWriter& out = *mOut;
    const QString stem = QLatin1String(mForm.rawCanStem);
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
        out.raw(QStringLiteral("    retVal = mpStackInit_common();\n"));
    }
    for (const quint8 line : std::as_const(mLines)) {
        if (!hasLineFunction(line))
            continue;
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
    const bool fd = mOptions.canFd();
    const QString parameters = mRawCanOnly ? QStringLiteral("\tvoid")
                                           : QStringLiteral("         CO_EVENT_STORE_T pLoadFunction,\n"
                                                            "         MP_PROTOCOL_TYPE_T *pProtType")
                                                 + (fd ? QStringLiteral(",\n         BOOL_T *pModes") : QString());
    const QString values = serviceValues();
    QString lines;
    if (!mRawCanOnly)
        lines = CodeWriter::substitute(QStringLiteral("CO_LINE_TYPE CO_LINE;\n"
                                                      "    for (CO_LINE = 0; CO_LINE < CO_MULTI_LINE_CNT; CO_LINE ++)\n"
                                                      "    {\n"
                                                      "        commonInitVars.protocolType[CO_LINE] = pProtType[CO_LINE];\n"
                                                      "$modes$"
                                                      "    }\n"),
                                       { { "modes", fd ? QStringLiteral("        commonInitVars.fdMode[CO_LINE] = CO_TRUE;\n"
                                                                        "        if (pModes != NULL) {\n"
                                                                        "            commonInitVars.fdMode[CO_LINE] = pModes[CO_LINE];\n"
                                                                        "        }\n")
                                                       : QString() } });
    QString services;
    if (mCanopen)
        services += QStringLiteral("    coCanOpenStackVarInit(&serviceInitVars);\n") + wd();
    if (mJ1939)
        services += QStringLiteral("    j1939StackInit_common(&j1939InitVars);\n") + wd();
    if (mRawCan && !mNoCanIds)
        services += QStringLiteral("   rawcanStackInit_common(&rawcanInitVars);\n") + wd();
    const QString uds = mOptions.uds() ? udsCommonCall() + QStringLiteral("\n") : QString();
    const QString load = mRawCanOnly ? QString() : QStringLiteral("\n") + loadParameterBlock(0) + QStringLiteral("\n");
    mOut->print("RET_T mpStackInit_common(\n"
                "$parameters$\n"
                "    )\n"
                "{\n"
                "    RET_T retVal = RET_OK;\n"
                "$values$"
                "$lines$"
                "\n"
                "    retVal = commonStackInit(&commonInitVars);\n"
                "    if (retVal != RET_OK) {\n"
                "        return (retVal);\n"
                "    }\n"
                "$wd$"
                "$services$"
                "\n"
                "$uds$"
                "\n"
                "$load$"
                "    return(retVal);\n"
                "}\n"
                "\n"
                "\n",
                { { "parameters", parameters },
                  { "values", values },
                  { "lines", lines },
                  { "wd", wd() },
                  { "services", services },
                  { "uds", uds },
                  { "load", load } });
}

QString MultiProWriter::lineFunctionHead(quint8 line, bool closeWithTab) const
{
    const bool fd = mOptions.canFd();
    const bool rawCanOnlyLine = mRawCanOnly && type(line) == ProjectOptions::LineType::RawCan;
    const QString stem = QLatin1String(rawCanOnlyLine ? mForm.rawCanStem : "mpStackInit");
    QString text = QStringLiteral("RET_T %1_line%2(\n").arg(stem).arg(line);
    if (rawCanOnlyLine)
        text += QStringLiteral("\tUNSIGNED8 canLine\n");
    else
        text += QLatin1String(fd ? mForm.lineHeadParametersFd : mForm.lineHeadParameters);
    text += closeWithTab ? QStringLiteral("\t)\n{\n") : QStringLiteral("    )\n{\n");
    return text;
}

QStringList MultiProWriter::lineParameters(quint8 line) const
{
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
    QString text;
    for (const QString& name : parameters) {
        const QRegularExpression use(QStringLiteral("\\b%1\\b").arg(name));
        if (body.contains(use))
            continue;
        if (name == QLatin1String("pLoadFunction") && mForm.mainLoadGuard)
            text += QStringLiteral("#ifdef %1\n    (void)pLoadFunction;\n#endif /* %1 */\n").arg(QLatin1String(mForm.mainLoadGuard));
        else
            text += QStringLiteral("    (void)%1;\n").arg(name);
    }
    return text;
}

QString MultiProWriter::withUnusedParameters(const QString& function, qsizetype bodyStart, const QStringList& parameters) const
{
    const QString body = function.mid(bodyStart);
    return function.left(bodyStart) + unusedParameters(parameters, body) + body;
}

QString MultiProWriter::j1939LineBody(quint8 line, int indent, quint16* assignOffset, quint16* descriptionOffset)
{
    QString text;
    const QString lead(indent, QLatin1Char(' '));
    text += lead + lineText("    retVal = j1939StackInit_line(canLine, &j1939Config_l%1);\n", line) + retValCheck(indent);
    text += cam510Block(line, assignOffset, descriptionOffset);
    return text;
}

void MultiProWriter::writeLineFunctions()
{
    using Type = ProjectOptions::LineType;
    const QString end = QStringLiteral("    return(retVal);\n}\n");
    const QString protocolTest = QStringLiteral("    if ((commonInitVars.protocolType[canLine] & %1) == %1) {\n");
    CodeWriter& out = *mOut;
    for (const quint8 line : std::as_const(mLines)) {
        out << QStringLiteral("\n/* init line %1 */\n").arg(line);
        if (!hasLineFunction(line))
            continue;
        // The objects of a line start behind those of all lines below it,
        // as the tables hold them.
        quint16 assignOffset = assignStart(line);
        quint16 descriptionOffset = descriptionStart(line);
        const Type lineType = type(line);

        // The function: its head and declaration, then the statements.
        const QStringList parameters = lineParameters(line);
        auto function = [&](const QString& head, const QString& declaration, const QString& body) {
            out << head << declaration << unusedParameters(parameters, body) << body;
        };
        if (lineType == Type::J1939) {
            function(lineFunctionHead(line, mForm.tabbedJ1939LineHead), QStringLiteral("RET_T retVal;\n"),
                     j1939LineBody(line, 0, &assignOffset, &descriptionOffset) + isoTpBlock()
                         + udsLineCall(line, true) + (mOptions.uds() ? QStringLiteral("\n") : QString()) + end);
            continue;
        }
        if (lineType == Type::RawCan) {
            // A line without identifiers has no configuration to hand over.
            const bool configured = !mNoCanIds;
            function(lineFunctionHead(line, false),
                     configured ? QStringLiteral("RET_T retVal;\n") : QStringLiteral("RET_T retVal = RET_OK;\n"),
                     (configured ? rawCanLineCall(line, 0) : QString()) + isoTpBlock() + udsLineCall(line, true)
                         + (mOptions.uds() ? QStringLiteral("\n") : QString()) + end);
            continue;
        }
        if (!mForm.canopenSequences) {
            const QString text = classicCanopenInit(
                line, lineType == Type::CANopen ? CanopenForm::Line : CanopenForm::Combined, &assignOffset);
            const qsizetype bodyStart = text.indexOf(QLatin1Char('\n')) + 1;
            function(lineFunctionHead(line, false), text.left(bodyStart), text.mid(bodyStart));
            continue;
        }

        // V4 lines with CANopen or with two protocols.
        QString canopen;
        if (lineType == Type::CANopen || lineType == Type::CANopenJ1939 || lineType == Type::CANopenRawCan) {
            canopen = mObjDict.lineSequence(line, assignOffset, descriptionOffset, false);
        }
        if (lineType == Type::CANopen) {
            function(lineFunctionHead(line, false), QStringLiteral("RET_T retVal = RET_OK;\n"), canopen + end);
            continue;
        }
        QString body;
        if (lineType != Type::J1939RawCan)
            body += protocolTest.arg(protocol("CANOPEN")) + canopen + QStringLiteral("    }\n");
        if (lineType != Type::CANopenRawCan) {
            body += protocolTest.arg(protocol("J1939"));
            body += QStringLiteral("        retVal = j1939StackInit_line(canLine, &j1939Config_l%1);\n").arg(line)
                  + retValCheck(4);
            if (lineType == Type::J1939RawCan)
                body += cam510Block(line, &assignOffset, &descriptionOffset);
            body += QStringLiteral("    }\n");
        }
        if (lineType != Type::CANopenJ1939)
            body += protocolTest.arg(protocol("RAWCAN")) + rawCanLineCall(line, 4) + QStringLiteral("    }\n");
        body += udsLineCall(line, true) + (mOptions.uds() ? QStringLiteral("\n") : QString());
        function(lineFunctionHead(line, false),
                 QStringLiteral("RET_T retVal = %1;\n").arg(QLatin1String(mForm.invalidParameter)), body + end);
    }
}

void MultiProWriter::writeFinishFunction() const
{
    int routing = 0;
    int mappings = 0;
    int writableMappings = 0;
    for (const quint8 line : std::as_const(mLines)) {
        for (const ObjDictModel::Object& object : model().objects(line)) {
            if (object.index == 0x1F2C) {
                for (const ObjDictModel::Sub& sub : object.subs)
                    routing += sub.subIndex >= 1 ? 1 : 0;
            } else if (object.index >= 0x1600 && object.index <= 0x17FF) {
                ++mappings;
                const ObjDictModel::SubRecord* subZero = object.subZero();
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

QString MultiProWriter::j1939SingleLineBlock()
{
    const QString check = QStringLiteral("\tif (retVal != RET_OK) {\n\t return(retVal);\n\t}\n");
    QString text = QStringLiteral("\tretVal = j1939StackInit_common(&j1939InitVars);\n") + check + wd();
    // The managed NAME variables get their values at run time unless they
    // are initialised statically.
    if (!mOptions.initStaticVariables)
        text += QStringLiteral("\n\t/* initilization of managed variables for address claiming */ \n")
              + mPgn.nameFieldInit(true) + QStringLiteral("\n");
    text += QStringLiteral("\tretVal = j1939StackInit_line(&j1939Config);\n") + check + wd();
    if (mOptions.cia510Server && mOdTables && assignRows(0) > 0)
        text += QStringLiteral("# ifdef CANOPEN_SUPPORTED\n"
                               "#  ifdef J1939_CAM11_CAM21_SUPPORTED\n"
                               "\tif ((protType & %1) != %1)  {\n"
                               "\t\t/* init CANopen OD if CANopen is not active */\n"
                               "\t\ticoOdAccessVarInit();\n"
                               "        coOdInitOdPtr(&od_assign[0], %2, od_description, %3, NULL, &od_data_variables);\n"
                               "        %4_HANDLE_WATCHDOG\n"
                               "\t}\n"
                               "#  endif /*J1939_CAM11_CAM21_SUPPORTED */\n"
                               "# endif /* CANOPEN_SUPPORTED */\n")
                    .arg(protocol("CANOPEN"))
                    .arg(assignRows(0))
                    .arg(descriptionRows(0))
                    .arg(QLatin1String(mForm.prefix));
    return text;
}

QString MultiProWriter::canopenPart()
{
    QString body;
    if (mForm.canopenSequences) {
        body = QStringLiteral("        /* variable initialization */\n        coCanOpenStackVarInit(&serviceInitVars);\n");
        body += mObjDict.singleLineSequence();
    } else {
        body = classicCanopenInit(0, CanopenForm::Single, nullptr);
    }
    return QStringLiteral("    /* initialize CANopen if requested */\n"
                          "    if ((protType & %1) == %1)  {\n"
                          "#ifdef CANOPEN_SUPPORTED\n")
               .arg(protocol("CANOPEN"))
         + body
         + QStringLiteral("#else /* CANOPEN_SUPPORTED */\n"
                          "        return(%1);\n"
                          "#endif /* CANOPEN_SUPPORTED */\n"
                          "    }\n"
                          "\n")
               .arg(QLatin1String(mForm.notInitialized));
}

QString MultiProWriter::j1939Part()
{
    return QStringLiteral("    /* initialize J1939 if requested */\n"
                          "    if ((protType & %1) == %1)  {\n"
                          "#ifdef J1939_SUPPORTED\n")
               .arg(protocol("J1939"))
         + j1939SingleLineBlock()
         + QStringLiteral("#else /* J1939_SUPPORTED */\n"
                          "        return(%1);\n"
                          "#endif /* J1939_SUPPORTED */\n"
                          "    }\n"
                          "\n")
               .arg(QLatin1String(mForm.notInitialized));
}

QString MultiProWriter::rawCanPart() const
{
    return QStringLiteral("    /* initialize RAW-CAN if requested */\n"
                          "    if ((protType & %1) == %1)  {\n"
                          "#ifdef RAWCAN_SUPPORTED\n"
                          "        rawcanStackInit_common(&rawcanInitVars);\n"
                          "        retVal = rawcanStackInit_line(&rawcanConfig);\n"
                          "        if (retVal != RET_OK) {\n"
                          "            return(retVal);\n"
                          "        }\n"
                          "#else /* RAWCAN_SUPPORTED */\n"
                          "        return(%2);\n"
                          "#endif /* RAWCAN_SUPPORTED */\n"
                          "    }\n"
                          "\n")
        .arg(protocol("RAWCAN"), QLatin1String(mForm.notInitialized));
}

QString MultiProWriter::protocolBlock(ProjectOptions::LineType lineType)
{
    using Type = ProjectOptions::LineType;
    const QString check = protocolCheck() + QStringLiteral("    protType = *pProtType;\n\n");
    switch (lineType) {
    case Type::RawCan:
        if (mRawCanOnly) {
            if (mNoCanIds)
                return QStringLiteral("\n");
            return QStringLiteral("\n"
                                  "    retVal = rawcanStackInit_common(&rawcanInitVars);\n"
                                  "    if (retVal != RET_OK) {\n"
                                  "        return(retVal);\n"
                                  "    }\n"
                                  "    retVal = rawcanStackInit_line(&rawcanConfig);\n"
                                  "    if (retVal != RET_OK) {\n"
                                  "        return(retVal);\n"
                                  "    }\n");
        }
        return QStringLiteral("\n"
                              "    if ((*pProtType & %1) == %1)  {\n"
                              "#ifdef RAWCAN_SUPPORTED\n"
                              "        rawcanStackInit_common(&rawcanInitVars);\n"
                              "        retVal = rawcanStackInit_line(&rawcanConfig);\n"
                              "        if (retVal != RET_OK) {\n"
                              "            return(retVal);\n"
                              "        }\n"
                              "#else /* RAWCAN_SUPPORTED */\n"
                              "        return(%2);\n"
                              "#endif /* RAWCAN_SUPPORTED */\n"
                              "    } else {\n"
                              "        return(%2);\n"
                              "    }\n")
            .arg(protocol("RAWCAN"), QLatin1String(mForm.notInitialized));
    case Type::CANopenJ1939:
        return QStringLiteral("\n") + check + canopenPart() + j1939Part();
    case Type::CANopenRawCan:
        return mForm.combinedRawCanLines ? check + canopenPart() + rawCanPart() : QString();
    case Type::J1939RawCan:
        return mForm.combinedRawCanLines ? check + j1939Part() + rawCanPart() : QString();
    default:
        break;
    }
    return QString();
}

void MultiProWriter::writeSingleLineBody()
{
    CodeWriter& out = *mOut;
    if (!mRawCanOnly && !mUdsOnly)
        out.raw(QStringLiteral("    commonInitVars.protocolType[0] = *pProtType;\n"));
    if (mOptions.canFd() && !mUdsOnly)
        out.raw(QStringLiteral("    commonInitVars.fdMode[0] = *pModes;\n"));
    out.print("\n"
              "    retVal = $init$(&commonInitVars);\n"
              "    if (retVal != RET_OK) {\n"
              "        return (retVal);\n"
              "    }\n"
              "$wd$",
              { { "init", QLatin1String(mForm.commonInitCall) }, { "wd", wd() } });
    const QString block = mUdsOnly ? QString() : protocolBlock(type(0));
    out.raw(block);
    if (mOptions.uds()) {
        out.raw(udsCommonCall() + QStringLiteral("\n") + wd());
        if (mUdsOnly)
            out.raw(mStack.udsCanIdSetupCode() + QStringLiteral("\n"));
        out.raw(udsLineCall(0, false) + QStringLiteral("\n") + wd());
    }
    if (!block.isEmpty())
        out.raw(wd());
    out.raw(QStringLiteral("    return(RET_OK);\n}\n"));
}

// ---- the section ----------------------------------------------------------------------------

void MultiProWriter::writeStackInit()
{
    CodeWriter& out = *mOut;
    if (mOptions.uds()) {
        out.raw(mObjDict.stackHelper()->udsInitValues());
        if (mForm.udsStaticIndications)
            out.raw(mStack.udsStaticIndications());
        out.raw(QStringLiteral("\n"));
    }
    if (!mForm.commonFunction)
        out.raw(serviceValues());
    out.raw(QLatin1String(mForm.stackInitHead));

    // The main function, its unused parameters cast to void after its
    // declarations (the classic single-line one declares the service values).
    CodeWriter main;
    mOut = &main;
    writeMainHead();
    if (!mMultiLine && mForm.commonFunction)
        main.raw(serviceValues());
    const qsizetype bodyStart = main.text().size();
    if (!mMultiLine)
        writeSingleLineBody();
    else if (mRawCanOnly)
        writeRawCanOnlyMain();
    else
        writeMultiLineMain();
    mOut = &out;
    out.raw(withUnusedParameters(main.text(), bodyStart, mainParameters()));

    if (mMultiLine) {
        if (mForm.commonFunction)
            writeClassicCommonFunction();
        writeLineFunctions();
        writeFinishFunction();
    }
}
