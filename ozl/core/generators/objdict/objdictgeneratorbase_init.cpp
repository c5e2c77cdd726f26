// The stack initialisation of gen_objdict.c: the pieces both stacks write,
// the multi-line functions and j1939OdInit of the CAM11/CAM21 server.

#include "objdictgeneratorbase.h"

#include "codewriter.h"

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

quint8 ObjDictGeneratorBase::canopenStructVersion() const
{
    return stackHelper()->initStructVersion(2);
}

bool ObjDictGeneratorBase::writeStackInitialisation()
{
    if (mCamServer) {
        writeJ1939OdInit();
        return true;
    }
    return multiLineMode() ? writeMultiLineStackInit() : writeStackInit();
}

QList<quint8> ObjDictGeneratorBase::initLines() const
{
    return mModel.linesWithObjects(2);
}

bool ObjDictGeneratorBase::dynamicNmt(bool multiLine) const
{
    const PerLine<qint64>& master = mProject.canopen.nmtMaster;
    return multiLine ? master.values().contains(2) : master.at(0) == 2;
}

QString ObjDictGeneratorBase::entrySignature(bool multiLine) const
{
    const bool fd = mProject.canFd();
    const bool para = dynamicNmt(multiLine);
    QString text;
    if (para)
        text = QStringLiteral("RET_T coCanOpenStackInitPara(\n"
                              "         CO_EVENT_STORE_T pLoadFunction,\n"
                              "         CO_INIT_OPTION_T *pCoOptions");
    else
        text = QStringLiteral("RET_T coCanOpenStackInit(\n"
                              "         CO_EVENT_STORE_T pLoadFunction");
    if (multiLine)
        return text + (fd ? QStringLiteral("\n         , BOOL_T *pModes\n") : QStringLiteral("\n"));
    // The single-line function reads the CAN FD modes it declares, also
    // with init options.
    return text + (fd ? QStringLiteral(",\n         BOOL_T *pModes\n") : QStringLiteral("\n"));
}

QString ObjDictGeneratorBase::fdModeCopy() const
{
    const QString structure = mProject.newInitStructure ? QStringLiteral("commonInitVars") : QStringLiteral("serviceInitVars");
    return QStringLiteral("    if (pModes != NULL) {\n        %1.fdMode[0] = pModes[0];\n    }\n").arg(structure);
}

QString ObjDictGeneratorBase::commonInitCall(bool blankReturn) const
{
    QString text = QStringLiteral("    /* common initialization */\n    retVal = %1(&commonInitVars);\n").arg(mForm.stackInitCall);
    if (!blankReturn)
        return text + retValCheck(0);
    return text + QStringLiteral("    if (retVal != RET_OK) {\n        return (retVal);\n    }\n\n");
}

QString ObjDictGeneratorBase::variableInitCall() const
{
    return QStringLiteral("    /* variable initialization */\n    retVal = coCanOpenStackVarInit(&serviceInitVars);\n")
         + retValCheck(0);
}

QString ObjDictGeneratorBase::odPointerCall() const
{
    return QStringLiteral("    /* initialize object dictionary variables and pointers */\n"
                          "    coOdInitOdPtr(&od_assign[0], CO_OD_ASSIGN_CNT, &od_description[0], CO_OBJ_DESC_CNT, NULL, "
                          "&od_data_variables);\n\n");
}

QString ObjDictGeneratorBase::loadParameterBlock() const
{
    QString text = QStringLiteral("\n    /* initialize load parameter function */\n"
                                  "#if defined(CO_EVENT_DYNAMIC_STORE) || defined(CO_EVENT_PROFILE_STORE)\n"
                                  "    retVal = coEventRegister_LOAD_PARA(pLoadFunction);\n"
                                  "    if (retVal != RET_OK) {\n"
                                  "        return(retVal);\n"
                                  "    }\n"
                                  "#else\n");
    // Without a store service the function is not used.
    if (mProject.canopen.storeFunction.isEmpty())
        text += QStringLiteral("    if (pLoadFunction != NULL) {\n        return(%1);\n    }\n").arg(mForm.invalidParameter);
    else
        text += QStringLiteral("    (void)pLoadFunction;\n");
    return text + QStringLiteral("#endif /* CO_EVENT_DYNAMIC_STORE || CO_EVENT_PROFILE_STORE */\n");
}

QString ObjDictGeneratorBase::serviceInitRows(const QString& indent, bool usdoRows, bool fdRow)
{
    QStringList rows { QStringLiteral("{ CO_OBJECT_COUNTS },"), QStringLiteral("{ CO_TXPDO_COUNTS },"),
                       QStringLiteral("{ CO_RXPDO_COUNTS },"), QStringLiteral("#ifdef CO_SRDO_SUPPORTED"),
                       QStringLiteral("{ CO_SRDO_COUNTS },"), QStringLiteral("#endif /* CO_SRDO_SUPPORTED */"),
                       QStringLiteral("{ CO_SSDO_COUNTS },"), QStringLiteral("{ CO_CSDO_COUNTS },") };
    if (usdoRows)
        rows << QStringLiteral("#ifdef CO_USDO_SERVER_MAX_CONN_CNT") << QStringLiteral("{ CO_USDO_SERVER_MAX_CONN_COUNTS },")
             << QStringLiteral("#endif /* CO_USDO_SERVER_MAX_CONN_CNT */") << QStringLiteral("#ifdef CO_USDO_CLIENT_MAX_CONN_CNT")
             << QStringLiteral("{ CO_USDO_CLIENT_MAX_CONN_COUNTS },") << QStringLiteral("#endif /* CO_USDO_CLIENT_MAX_CONN_CNT */");
    rows << QStringLiteral("{ CO_ERR_CTRL_COUNTS },") << QStringLiteral("{ CO_ERR_HIST_COUNTS },")
         << QStringLiteral("{ CO_ACT_ERR_HIST_COUNTS },") << QStringLiteral("{ CO_EMCY_CONS_COUNTS },")
         << QStringLiteral("#ifdef CO_NETWORK_ROUTING_CNT") << QStringLiteral("{ CO_NETWORK_ROUTING_COUNTS }, ")
         << QStringLiteral("#endif /* CO_NETWORK_ROUTING_CNT */") << QStringLiteral("{ CO_ASSIGN_COUNTS },")
         << QStringLiteral("{ CO_GUARDING_COUNTS },") << QStringLiteral("{ CO_NODE_IDS }, ");
    if (fdRow)
        rows << QStringLiteral("{ CO_NODE_ID_FUNCTIONS }, ") << QStringLiteral("{ CO_TRUE }");
    else
        rows << QStringLiteral("{ CO_NODE_ID_FUNCTIONS } ");
    QString text;
    for (const QString& row : rows)
        text += (row.startsWith(QLatin1Char('#')) ? QString() : indent) + row + QLatin1Char('\n');
    return text;
}

// ---- multi-line -----------------------------------------------------------------------

bool ObjDictGeneratorBase::writeMultiLineStackInit()
{
    QString text;
    if (mForm.fileLevelInitValues) {
        QStringList lines;
        for (const quint8 line : initLines())
            lines << QString::number(line);
        text += QStringLiteral("\nUNSIGNED8 canLineTable[CAN_LINE_ARRAY_DECL] = {") + lines.join(QStringLiteral(", "))
              + QStringLiteral(" };\n");
        if (mProject.uds())
            text += udsInitValues() + QLatin1Char('\n');
        if (mProject.newInitStructure)
            text += commonInitBlock();
        text += serviceInitValues() + QLatin1Char('\n');
    } else {
        text += QLatin1Char('\n');
        if (mProject.uds())
            text += udsInitValues() + QLatin1Char('\n');
        text += QLatin1Char('\n');
    }
    text += multiLineEntry() + multiLineCommon() + multiLineDispatcher() + multiLineLines() + multiLineFinish();
    mOut->raw(text);
    return true;
}

QString ObjDictGeneratorBase::multiLineEntry() const
{
    const bool fd = mProject.canFd();
    const bool para = dynamicNmt(true);
    QString text = entrySignature(true);
    text += QStringLiteral("    )\n{\n    CO_INIT_OPTION_T *pCoInitOpt = NULL;\n    RET_T retVal;\n");
    text += fd ? QStringLiteral("    retVal = coCanOpenStackInit_common(pLoadFunction, pModes);\n")
               : QStringLiteral("    retVal = coCanOpenStackInit_common(pLoadFunction);\n");
    // Only lines with an init function of their own are called.
    const QList<quint8> initialised = initLines();
    for (const quint8 line : mCanopenLines) {
        if (!initialised.contains(line))
            continue;
        text += QStringLiteral("    if (retVal == RET_OK) {\n");
        if (para)
            text += QStringLiteral("        pCoInitOpt = &pCoOptions[%1];\n").arg(line);
        text += QStringLiteral("        retVal = coCanOpenStackInit_line%1(%1").arg(line)
              + (fd ? QStringLiteral(", pCoInitOpt, pModes);\n") : QStringLiteral(", pCoInitOpt);\n"));
        text += QStringLiteral("    }\n");
    }
    text += QStringLiteral("    if (retVal == RET_OK) {\n"
                           "            retVal = coCanOpenStackInit_finish();\n"
                           "    }\n"
                           "    return(retVal);\n"
                           "}\n");
    return text;
}

QString ObjDictGeneratorBase::multiLineCommon() const
{
    const bool fd = mProject.canFd();
    const bool newInit = mProject.newInitStructure;
    const QString p = mForm.linePrefix;
    QString text = QStringLiteral("RET_T coCanOpenStackInit_common(\n         CO_EVENT_STORE_T pLoadFunction\n");
    if (fd)
        text += QStringLiteral("         , BOOL_T *pModes\n");
    text += QStringLiteral("    )\n{\n");
    if (fd)
        text += QStringLiteral("    %1_LINE_TYPE    %1_LINE;\n").arg(p);
    text += QStringLiteral("    RET_T retVal = RET_OK;\n");
    if (!mForm.fileLevelInitValues) {
        if (newInit)
            text += commonInitBlock();
        text += QStringLiteral("    CO_SERVICE_INIT_VAL_T\tserviceInitVars = {\n");
        if (newInit)
            text += QStringLiteral("       %1,\n").arg(canopenStructVersion());
        // Without the new init structures the CAN FD modes live here; the
        // loop below sets them.
        text += serviceInitRows(QStringLiteral("       "), false, fd && !newInit);
        text += QStringLiteral("    };\n\n");
    }
    if (fd) {
        const QString structure = newInit ? QStringLiteral("commonInitVars") : QStringLiteral("serviceInitVars");
        text += CodeWriter::substitute(QStringLiteral("    for ($p$_LINE = 0; $p$_LINE < $p$_MULTI_LINE_CNT; $p$_LINE ++)\n"
                                                      "    {\n"
                                                      "        $s$.fdMode[$p$_LINE] = CO_TRUE;\n"
                                                      "        if (pModes != NULL) {\n"
                                                      "            $s$.fdMode[$p$_LINE] = pModes[$p$_LINE];\n"
                                                      "        }\n"
                                                      "    }\n"),
                                       { { "p", p }, { "s", structure } });
    }
    if (newInit)
        text += commonInitCall(true);
    if (mProject.uds())
        text += udsCommonInitCall() + QLatin1Char('\n');
    text += QStringLiteral("    /* multi-line initialization */\n"
                           "    retVal = coCanOpenStackVarInit(&serviceInitVars);\n"
                           "    if (retVal != RET_OK) {\n"
                           "        return(retVal);\n"
                           "    }\n");
    text += loadParameterBlock();
    text += QStringLiteral("\n    return(retVal);\n}\n");
    return text;
}

QString ObjDictGeneratorBase::multiLineDispatcher() const
{
    const bool fd = mProject.canFd();
    QString text = QStringLiteral("\nRET_T coCanOpenStackInit_line(\n"
                                  "                  UNSIGNED8 canLine,\n"
                                  "                  CO_INIT_OPTION_T *pCoOptions\n");
    if (fd)
        text += QStringLiteral("         , BOOL_T *pModes\n");
    text += QStringLiteral("       )\n{\n    RET_T retVal;\n    switch(canLine) {\n");
    for (const quint8 line : initLines()) {
        text += QStringLiteral("   \tcase %1:\n   \t\tretVal = coCanOpenStackInit_line%1").arg(line);
        text += fd ? QStringLiteral("(canLine, pCoOptions, pModes);\n") : QStringLiteral("(canLine, pCoOptions);\n");
        text += QStringLiteral("   \t\tbreak;\n");
    }
    text += QStringLiteral("   \tdefault:\n   \t\tretVal = %1;\n   \tbreak;\n    }\n    return(retVal);\n}\n").arg(mForm.invalidParameter);
    return text;
}

QString ObjDictGeneratorBase::multiLineLines() const
{
    const bool fd = mProject.canFd();
    const bool para = dynamicNmt(true);
    quint16 descriptionTotal = 0;
    QString text;
    for (const quint8 line : initLines()) {
        // The od_assign rows of every line below, init line or not.
        int start = 0;
        for (quint8 below = 0; below < line; ++below) {
            int rows = 0;
            lineRowCounts(below, &rows, nullptr);
            start += rows;
        }
        quint16 odAssignStart = quint16(start);
        text += QStringLiteral("\n\n/* ") + QString(90, QLatin1Char('*')) + QStringLiteral(" */\n");
        text += QStringLiteral("/* Initialize line << %1 */\n").arg(line);
        text += QStringLiteral("RET_T coCanOpenStackInit_line%1(\n"
                               "                  UNSIGNED8 canLine,\n"
                               "                  CO_INIT_OPTION_T *pCoOptions\n")
                    .arg(line);
        if (fd)
            text += QStringLiteral("                  , BOOL_T *pModes\n");
        text += QStringLiteral("       )\n{\n    RET_T retVal;\n");
        if (!para)
            text += QStringLiteral("    (void) pCoOptions; /* currently unused */\n\n");
        if (mProject.udsServer())
            text += udsLineInitCall(line, true) + QLatin1Char('\n');
        text += lineSequence(line, odAssignStart, descriptionTotal, para);
        text += QStringLiteral("    return(RET_OK);\n}\n");
    }
    return text;
}

QString ObjDictGeneratorBase::multiLineFinish() const
{
    int routes = 0;
    int receiveMaps = 0;
    int writableMaps = 0;
    for (const quint8 line : initLines()) {
        if (const ObjDictModel::Object* routing = mModel.object(line, 0x1F2C)) {
            for (const ObjDictModel::Sub& sub : routing->subs)
                routes += sub.subIndex >= 1 ? 1 : 0;
        }
        for (const ObjDictModel::Object& object : mModel.objects(line)) {
            if (object.index < 0x1600 || object.index > 0x17FF)
                continue;
            ++receiveMaps;
            const ObjDictModel::SubRecord* count = mModel.sub(line, object.index, 0);
            writableMaps += count && count->accesstype == QLatin1String("rw") ? 1 : 0;
        }
    }
    QString text = QStringLiteral("\nRET_T coCanOpenStackInit_finish(void)\n{\n");
    if (quint16(routes) > 0 && quint16(receiveMaps) > 0 && quint16(writableMaps) > 0)
        text += QStringLiteral("    RET_T retVal;\n    /* initialize PDO routing */ \n    retVal = coPdoNetworkRouting();\n")
              + retValCheck(0);
    else
        text += QStringLiteral("    /*\n"
                               "     * Currently this function is only required to initialize PDO Routing.\n"
                               "     * Without it the function is empty, but may be used later for additional\n"
                               "     * purposes.\n"
                               "     */\n");
    return text + QStringLiteral("    return(RET_OK);\n}\n");
}

// ---- CAM11/CAM21 server ------------------------------------------------------------------

void ObjDictGeneratorBase::writeJ1939OdInit()
{
    int nodes = 0;
    for (const quint8 node : mDatabase->getNodes())
        nodes += node < 32 ? 1 : 0;
    QString text = QStringLiteral("\n");
    if (nodes > 1) {
        text += QStringLiteral("RET_T\tj1939OdInit(\n\tUNSIGNED8 canLine\n)\n{\n\tswitch (canLine) {\n");
        quint32 start = 0;
        for (const quint8 line : mModel.linesWithObjects()) {
            int assignRows = 0;
            int descriptionRows = 0;
            lineRowCounts(line, &assignRows, &descriptionRows);
            text += QStringLiteral("\t\tcase %1:\n"
                                   "\t\t/* initialize object dictionary variables and pointers */\n"
                                   "\t\tcoOdInitOdPtr(canLine, &od_assign[%2], %3, od_description, %4, NULL, &od_data_variables);\n"
                                   "\n"
                                   "\t\tbreak;\n")
                        .arg(line)
                        .arg(start)
                        .arg(assignRows)
                        .arg(descriptionRows);
            start += quint32(assignRows);
        }
        text += QStringLiteral("\tdefault:\n\tbreak;\n\t}\n\treturn(RET_OK);\n}\n");
    } else {
        text += QStringLiteral("RET_T\tj1939OdInit(void)\n{\n"
                               "\tcoOdInitOdPtr(&od_assign[0], CO_OD_ASSIGN_CNT, &od_description[0], CO_OBJ_DESC_CNT, NULL, "
                               "&od_data_variables);\n"
                               "\n\treturn(RET_OK);\n}\n");
    }
    mOut->raw(text);
}
