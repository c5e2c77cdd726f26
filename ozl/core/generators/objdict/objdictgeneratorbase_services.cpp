// The service initialisation sequences of the stack initialisation: one
// for the single init function, one for each per-line function.

#include "objdictgeneratorbase.h"

#include "codewriter.h"
#include "ctext.h"

namespace {

QString flag(bool on)
{
    return on ? QStringLiteral("CO_TRUE") : QStringLiteral("CO_FALSE");
}

} // namespace

QString ObjDictGeneratorBase::retValCheck(int indent) const
{
    const QString pad(indent, QLatin1Char(' '));
    return pad + QStringLiteral("    if (retVal != RET_OK) {\n") + pad + QStringLiteral("        return(retVal);\n") + pad
         + QStringLiteral("    }\n") + pad + QStringLiteral("    ") + mForm.prefix + QStringLiteral("_HANDLE_WATCHDOG\n");
}

QString ObjDictGeneratorBase::constantReference(const char* type, quint8 line, quint16 index, quint8 subIndex) const
{
    return QStringLiteral("od_const_%1[%2]")
        .arg(QLatin1String(type))
        .arg(mDefaultValuePosition.value(ObjDictModel::subKey(line, index, subIndex), 0));
}

int ObjDictGeneratorBase::objectCount(quint8 line, quint16 first, quint16 last) const
{
    int count = 0;
    for (const ObjDictModel::Object& object : mModel.objects(line))
        count += object.index >= first && object.index <= last ? 1 : 0;
    return count;
}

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

QString ObjDictGeneratorBase::tpdoInit(quint8 line, quint16 commIndex) const
{
    const int number = commIndex - 0x17FF;
    auto optional = [&](quint8 sub, const char* type) {
        return mModel.sub(line, commIndex, sub) ? QStringLiteral(", ") + constantReference(type, line, commIndex, sub)
                                                : QStringLiteral(", 0u");
    };
    QString text = QStringLiteral("    /* initialize TPDO %1 */\n").arg(number);
    text += QStringLiteral("    retVal = coPdoTransmitInit(");
    if (multiLineMode())
        text += QString::number(line) + QStringLiteral(", ");
    text += QString::number(number) + QStringLiteral("u, ") + constantReference("u8", line, commIndex, 2);
    text += optional(3, "u16") + optional(5, "u16") + optional(6, "u8");
    const QString table = QStringLiteral("mapTableTPDO") + lineLetter(line) + QString::number(number);
    // A static PDO without entries has no table to point to.
    if (isStaticMapping(line, commIndex) && mMapTables.contains(table))
        text += QStringLiteral(", &") + table + QStringLiteral(");\n");
    else
        text += QStringLiteral(", NULL);\n");
    return text;
}

QString ObjDictGeneratorBase::rpdoInit(quint8 line, quint16 commIndex) const
{
    const int number = commIndex - 0x13FF;
    auto optional = [&](quint8 sub) {
        return mModel.sub(line, commIndex, sub) ? QStringLiteral(", ") + constantReference("u16", line, commIndex, sub)
                                                : QStringLiteral(", 0u");
    };
    QString text = QStringLiteral("    /* initialize RPDO %1 */\n").arg(number);
    text += QStringLiteral("    retVal = coPdoReceiveInit(");
    if (multiLineMode())
        text += QString::number(line) + QStringLiteral(", ");
    text += QString::number(number) + QStringLiteral("u, ") + constantReference("u8", line, commIndex, 2);
    text += optional(3) + optional(5);
    QString reference = QStringLiteral("&mapTableRPDO") + lineLetter(line) + QString::number(number);
    rpdoMapTableReference(line, commIndex, reference);
    if (isStaticMapping(line, commIndex) && mMapTables.contains(reference.mid(1)))
        text += QStringLiteral(", ") + reference + QStringLiteral(");\n");
    else
        text += QStringLiteral(", NULL);\n");
    return text;
}

QString ObjDictGeneratorBase::pdoInits(quint8 line) const
{
    QString text;
    for (const ObjDictModel::Object& object : mModel.objects(line)) {
        if (object.index >= 0x1800 && object.index <= 0x19FF)
            text += tpdoInit(line, object.index) + retValCheck(0);
    }
    for (const ObjDictModel::Object& object : mModel.objects(line)) {
        if (object.index >= 0x1400 && object.index <= 0x15FF)
            text += rpdoInit(line, object.index) + retValCheck(0);
    }
    return text;
}

QString ObjDictGeneratorBase::errorControlInit(quint8 line, const QString& open) const
{
    const ObjDictModel::Object* consumers = mModel.object(line, 0x1016);
    const int heartbeats = consumers && !consumers->subs.isEmpty() ? quint8(consumers->subs.size() - 1) : 0;
    if (hasObject(line, 0x1017))
        return QStringLiteral("    /* initialize error control */\n") + open + constantReference("u16", line, 0x1017, 0)
             + QStringLiteral(", %1u);\n").arg(heartbeats) + retValCheck(0);
    if (hasObject(line, 0x100C))
        return QStringLiteral("    /* initialize error control (Node Guarding) */\n") + open
             + QStringLiteral("0, %1u);\n").arg(heartbeats) + retValCheck(0);
    return QString();
}

QString ObjDictGeneratorBase::emcyConsumerInit(quint8 line, const QString& open) const
{
    const ObjDictModel::Object* consumer = mModel.object(line, 0x1028);
    if (!consumer)
        return QString();
    // Without sub-indices there is no consumer (no wrap to 255).
    const int count = consumer->subs.isEmpty() ? 0 : quint8(consumer->subs.size() - 1);
    return QStringLiteral("\n    /* initialize EMCY consumer */\n") + open + QStringLiteral("%1u);\n").arg(count)
         + retValCheck(0);
}

QString ObjDictGeneratorBase::timeInit(quint8 line, const QString& open) const
{
    const ObjDictModel::SubRecord* time = mModel.sub(line, 0x1012, 0);
    if (!hasObject(line, 0x1012))
        return QString();
    const quint64 value = time ? CText::toUnsigned(time->defaultvalue.trimmed()) : 0;
    return QStringLiteral("\n    /* initialize Time service */\n") + open + flag(value & (quint64(1) << 30))
         + QStringLiteral(", ") + flag(value & (quint64(1) << 31)) + QStringLiteral(");\n") + retValCheck(0);
}

QString ObjDictGeneratorBase::fdModeTest() const
{
    // Without the new init structures the modes are in serviceInitVars.
    return mProject.newInitStructure ? QStringLiteral("commonInitVars.fdMode[0] == CO_TRUE")
                                     : QStringLiteral("serviceInitVars.fdMode[0] == CO_TRUE");
}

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

QString ObjDictGeneratorBase::usdoClientInit(quint8 line, bool multiLine) const
{
    const ProjectOptions::Canopen& canopen = mProject.canopen;
    bool wanted = false;
    if (mForm.usdoClientPerLine)
        wanted = (canopen.usdoClientCount.at(line) & 0xFFFF) != 0 && canopen.usdoClientEnabled.at(line);
    else
        wanted = (canopen.usdoClientCount.at(0) & 0xFFFF) != 0;
    if (!mProject.canFd() || !wanted)
        return QString();
    if (!multiLine) {
        const QString call = mForm.usdoClientPerLine ? QStringLiteral("         retVal = coUsdoClientInit();\n")
                                                     : QStringLiteral("        retVal = coUsdoClientInit();\n");
        return QStringLiteral("    /* initialize (u)sdo clients(s) */\n    if (") + fdModeTest() + QStringLiteral(") {\n") + call
             + retValCheck(4) + QStringLiteral("    }\n");
    }
    if (!mForm.usdoClientPerLine)
        return QStringLiteral("    /* initialize sdo clients(s) */\n"
                              "    if (pModes != NULL) {\n"
                              "        if (pModes[canLine] == CO_TRUE) {\n"
                              "            retVal = coUsdoClientInit(canLine);\n")
             + retValCheck(8) + QStringLiteral("        }\n    }\n");
    return QStringLiteral("    if (pModes != NULL) {\n"
                          "        if (pModes[canLine] == CO_TRUE) {\n"
                          "            /* initialize usdo clients(s) */\n"
                          "            retVal = coUsdoClientInit(canLine);\n")
         + retValCheck(8)
         + QStringLiteral("        }\n"
                          "    } else {\n"
                          "        retVal = coUsdoClientInit(canLine);\n")
         + retValCheck(4) + QStringLiteral("    }\n");
}

QString ObjDictGeneratorBase::nmtInit(bool multiLine, quint8 line, bool dynamic) const
{
    const ProjectOptions::Canopen& canopen = mProject.canopen;
    const bool lss = canopen.lssSupported;
    QString text;
    if (!multiLine) {
        const qint64 master = canopen.nmtMaster.at(0);
        if (master == 2) {
            text += QStringLiteral("\n    /* Check dynamic options for master flag */\n    if (pCoOptions->master == 1) {\n");
            if (lss)
                text += QStringLiteral("        /* initialize LSS Master */\n        retVal = coLssMasterInit();\n") + retValCheck(4);
            text += QStringLiteral("        /* initialize NMT master */ \n        retVal = coNmtInit(1u);\n") + retValCheck(4);
            text += QStringLiteral("    } else {\n");
            if (lss)
                text += QStringLiteral("        /* initialize LSS Slave */\n        retVal = coLssInit();\n") + retValCheck(4);
            text += QStringLiteral("        /* initialize NMT slave */ \n        retVal = coNmtInit(0u);\n") + retValCheck(4);
            return text + QStringLiteral("    }\n");
        }
        if (lss) {
            text += master == 1 ? QStringLiteral("\n    /* initialize LSS Master */\n    retVal = coLssMasterInit();\n")
                                : QStringLiteral("\n    /* initialize LSS Slave */\n    retVal =  coLssInit();\n");
            text += retValCheck(0);
        }
        text += master < 1 ? QStringLiteral("    /* initialize NMT slave */ \n    retVal = coNmtInit(0u);\n")
                           : QStringLiteral("    /* initialize NMT master */ \n    retVal = coNmtInit(1u);\n");
        return text + retValCheck(0);
    }

    const qint64 master = canopen.nmtMaster.at(line);
    if (lss) {
        text += QStringLiteral("\n");
        if (master == 1)
            text += QStringLiteral("    /* initialize LSS Master */\n#ifdef CO_LSS_MASTER_SUPPORTED\n"
                                   "    retVal = coLssMasterInit(canLine);\n#endif /* CO_LSS_MASTER_SUPPORTED */\n");
        else if (master == 0)
            text += QStringLiteral("    /* initialize LSS Slave */\n    retVal =  coLssInit(canLine);\n");
        text += retValCheck(0);
    }
    if (dynamic && (master & 0xFF) == 2) {
        text += QStringLiteral("    /* Check dynamic options for master flag */\n    if (pCoOptions->master == 1) {\n"
                               "        /* initialize Master */\n        retVal = coNmtInit(canLine, 1u);\n")
              + retValCheck(4)
              + QStringLiteral("#ifdef CO_LSS_MASTER_SUPPORTED\n       retVal = coLssMasterInit(canLine);\n") + retValCheck(4)
              + QStringLiteral("#endif /* CO_LSS_MASTER_SUPPORTED */\n    } else {\n"
                               "        /* initialize NMT slave */ \n        retVal = coNmtInit(canLine, 0u);\n")
              + retValCheck(4);
        if (lss)
            text += QStringLiteral("        /* initialize LSS Slave */\n        retVal =  coLssInit(canLine);\n") + retValCheck(4);
        return text + QStringLiteral("    }\n\n") + retValCheck(0);
    }
    text += master == 1 ? QStringLiteral("    /* initialize NMT master */ \n    retVal = coNmtInit(canLine, 1u);\n")
                        : QStringLiteral("    /* initialize NMT slave */ \n    retVal = coNmtInit(canLine, 0u);\n");
    return text + retValCheck(0);
}

QString ObjDictGeneratorBase::singleLineSequence() const
{
    const quint8 line = mNode;
    const ProjectOptions::Canopen& canopen = mProject.canopen;
    QString text;
    // The V4 stack hands over the tables as the first step of the sequence.
    if (mForm.fileLevelInitValues)
        text += odPointerCall();
    const bool led = canopen.ledEvent > 0 && (!mForm.ledNeedsDynamic || canopen.enableDynamic.value_or(0) == 1);
    if (led)
        text += QStringLiteral("    /* initialization of LED module */\n    coLedInit();\n\n");

    if (mProject.canFd()) {
        text += fdSdoServerInit();
    } else {
        text += QStringLiteral("    /* initialize sdo server(s) */\n    retVal = coSdoServerInit(1u);\n") + retValCheck(0);
    }
    for (const ObjDictModel::Object& object : mModel.objects(line)) {
        if (object.index >= 0x1201 && object.index <= 0x127F)
            text += QStringLiteral("    retVal = coSdoServerInit(%1u);\n").arg(object.index - 0x11FF) + retValCheck(0);
    }
    if (hasObject(line, 0x1280))
        text += QStringLiteral("    /* initialize sdo clients(s) */\n");
    text += usdoClientInit(line, false);
    for (const ObjDictModel::Object& object : mModel.objects(line)) {
        if (object.index >= 0x1280 && object.index <= 0x12FF)
            text += QStringLiteral("    retVal = coSdoClientInit(%1u);\n").arg(object.index - 0x127F) + retValCheck(0);
    }
    text += errorControlInit(line, QStringLiteral("    retVal = coErrorCtrlInit("));
    if (hasObject(line, 0x1014))
        text += QStringLiteral("    /* initialize emergency */\n    retVal = coEmcyProducerInit();\n") + retValCheck(0);
    if (hasObject(line, 0x1005))
        text += QStringLiteral("    /* initialize sync */\n    retVal = coSyncInit(") + constantReference("u32", 0, 0x1005, 0)
              + QStringLiteral(");\n") + retValCheck(0);
    text += emcyConsumerInit(line, QStringLiteral("    retVal = coEmcyConsumerInit("));
    text += timeInit(line, QStringLiteral("    retVal = coTimeInit("));
    text += pdoInits(line);
    if (hasObject(line, 0x1F10))
        text += QStringLiteral("\n    /* initialize SDO Requesting Device (SRD) */\n    retVal = coSrdInit();\n") + retValCheck(0);
    if (hasObject(line, 0x1300))
        text += QStringLiteral("\n    /* initialize  GFC Producer - Consumer */\n    retVal = coGfcInit(CO_TRUE, CO_TRUE);\n")
              + retValCheck(0);
    for (const ObjDictModel::Object& object : mModel.objects(0)) {
        if (object.index >= 0x1301 && object.index <= 0x1340)
            text += QStringLiteral("\n    /* initialize SRDO  */\n    retVal = coSrdoInit(%1u);\n").arg(object.index - 0x1300)
                  + retValCheck(0);
    }
    if ((mProject.isoTp.connectionCount & 0xFF) != 0)
        text += QStringLiteral("\n    /* initialize ISO-TP */\n    retVal = isoTpInit();\n") + retValCheck(0);
    if (canopen.idNegotiationSupported)
        text += QStringLiteral("\n    /* initialization of ID negotiation module */\n    coIdNegoInit();\n") + retValCheck(0);
    if (hasObject(0, 0x1F81) && (!mForm.guardingNeedsBootupManager || canopen.bootupManager))
        text += QStringLiteral("\n    /* initialization of node guarding master*/\n    retVal = coGuardingInit();\n")
              + retValCheck(0);
    text += loadParameterBlock();
    text += nmtInit(false, line, false);
    return text;
}

QString ObjDictGeneratorBase::lineSequence(quint8 line, quint16& odAssignStart, quint16& odDescriptionTotal,
                                           bool dynamic) const
{
    const ProjectOptions::Canopen& canopen = mProject.canopen;
    int assignRows = 0;
    int descriptionRows = 0;
    lineRowCounts(line, &assignRows, &descriptionRows);
    QString text = QStringLiteral("    /* initialize object dictionary variables and pointers */\n"
                                  "    coOdInitOdPtr(canLine, &od_assign[%1], %2, od_description, %3, NULL, &od_data_variables);\n\n")
                       .arg(odAssignStart)
                       .arg(assignRows)
                       .arg(descriptionRows);
    odAssignStart = quint16(odAssignStart + assignRows);
    odDescriptionTotal = quint16(odDescriptionTotal + descriptionRows);

    QString servers;
    for (const ObjDictModel::Object& object : mModel.objects(line)) {
        if (object.index >= 0x1201 && object.index <= 0x127F)
            servers += QStringLiteral("    retVal = coSdoServerInit(canLine, %1u);\n").arg(object.index - 0x11FF) + retValCheck(0);
    }
    text += QStringLiteral("    /* initialize (u)sdo server(s) */\n");
    if (!mProject.canFd()) {
        text += QStringLiteral("    retVal = coSdoServerInit(canLine, 1u);\n") + retValCheck(0) + servers;
    } else {
        text += QStringLiteral("    if (pModes != NULL) {\n"
                               "        if (pModes[canLine] == CO_TRUE) {\n"
                               "            retVal = coUsdoServerInit(canLine);\n"
                               "            if (retVal != RET_OK) {\n"
                               "                return(retVal);\n"
                               "            }\n"
                               "#ifdef CO_SDO_SERVER_CNT\n"
                               "        }\n"
                               "        else {\n"
                               "            retVal = coSdoServerInit(canLine, 1u);\n"
                               "            if (retVal != RET_OK) {\n"
                               "                return(retVal);\n"
                               "            }\n")
              + servers
              + QStringLiteral("#endif /* CO_SDO_SERVER_CNT */\n"
                               "        }\n"
                               "    } else {\n"
                               "        retVal = coUsdoServerInit(canLine);\n")
              + retValCheck(0) + QStringLiteral("    }\n");
        text += usdoClientInit(line, true);
    }
    for (const ObjDictModel::Object& object : mModel.objects(line)) {
        if (object.index >= 0x1280 && object.index <= 0x12FF)
            text += QStringLiteral("    /* initialize sdo client */\n    retVal = coSdoClientInit(canLine, %1u);\n")
                        .arg(object.index - 0x127F)
                  + retValCheck(0);
    }
    text += errorControlInit(line, QStringLiteral("    retVal = coErrorCtrlInit(canLine, "));
    if (hasObject(line, 0x1014))
        text += QStringLiteral("    /* initialize emergency */\n    retVal = coEmcyProducerInit(canLine);\n") + retValCheck(0);
    if (hasObject(line, 0x1005))
        text += QStringLiteral("    /* initialize sync */\n    retVal = coSyncInit(canLine, ") + constantReference("u32", line, 0x1005, 0)
              + QStringLiteral(");\n") + retValCheck(0);
    text += emcyConsumerInit(line, QStringLiteral("    retVal = coEmcyConsumerInit(canLine, "));
    text += timeInit(line, QStringLiteral("    retVal = coTimeInit(canLine, "));
    text += pdoInits(line);
    if (hasObject(line, 0x1F10))
        text += QStringLiteral("\n    /* initialize SDO Requesting Device (SRD) */\n    retVal = coSrdInit(canLine);\n") + retValCheck(0);
    if ((mProject.isoTp.connectionCount & 0xFF) != 0)
        text += QStringLiteral("\n    /* initialize ISO-TP */\n    retVal = isoTpInit(canLine);\n") + retValCheck(0);
    if (canopen.idNegotiationSupported)
        text += QStringLiteral("\n    /* initialization of ID negotiation module */\n    coIdNegoInit(canLine);\n") + retValCheck(0);
    if (hasObject(line, 0x1F81) && (!mForm.guardingNeedsBootupManager || canopen.bootupManager))
        text += QStringLiteral("\n    /* initialization of node guarding master*/\n    retVal = coGuardingInit(canLine);\n")
              + retValCheck(0);
    if (hasObject(line, 0x1300))
        text += QStringLiteral("\n    /* initialize  GFC (Producer, Consumer) */\n    retVal = coGfcInit(canLine, CO_TRUE, CO_TRUE);\n")
              + retValCheck(0);
    for (const ObjDictModel::Object& object : mModel.objects(line)) {
        if (object.index >= 0x1301 && object.index <= 0x1340)
            text += QStringLiteral("\n    /* initialize SRDO  */\n    retVal = coSrdoInit(canLine, %1u);\n").arg(object.index - 0x1300)
                  + retValCheck(0);
    }
    const bool led = canopen.ledEvent > 0 && (!mForm.ledNeedsDynamic || canopen.enableDynamic.value_or(0) == 1);
    if (led)
        text += QStringLiteral("    /* initialization of LED module */\n    coLedInit(canLine);\n\n");
    text += nmtInit(true, line, dynamic);
    return text;
}
