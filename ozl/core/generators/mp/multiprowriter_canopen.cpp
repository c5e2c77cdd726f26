// The CANopen service initialisation of the classic stack in the
// multi-protocol file, in its three forms: inside the single-line main
// function (Single), the function of a CANopen line (Line) and the function
// of a CANopen and J1939 line (Combined).

#include "multiprowriter.h"

#include "ctext.h"
#include "objdict/objdictgeneratorbase.h"

QString MultiProWriter::classicCanopenInit(quint8 line, CanopenForm form, quint16* assignOffset)
{
    const bool single = form == CanopenForm::Single;
    const bool wide = form != CanopenForm::Line;       // statements inside a block
    const QString lead = wide ? QStringLiteral("        ") : QStringLiteral("    ");
    const QString check = retValCheck(wide ? 4 : 0);
    const QString lineArgument = single ? QString() : QStringLiteral("canLine");
    const ObjDictModel& objects = model();

    // "<lead>retVal = f(canLine, args);\n" with the line argument where the form has one.
    auto call = [&](const QString& function, const QString& arguments = QString()) {
        QStringList list;
        if (!lineArgument.isEmpty())
            list << lineArgument;
        if (!arguments.isEmpty())
            list << arguments;
        return lead + QStringLiteral("retVal = ") + function + QLatin1Char('(') + list.join(QStringLiteral(", "))
             + QStringLiteral(");\n");
    };
    auto comment = [&](const char* text) { return lead + QStringLiteral("/* ") + QLatin1String(text) + QStringLiteral(" */\n"); };
    auto exists = [&](quint16 index) { return objects.object(line, index) != nullptr; };
    auto range = [&](quint16 first, quint16 last) {
        QList<quint16> indices;
        for (const ObjDictModel::Object& object : objects.objects(line)) {
            if (object.index >= first && object.index <= last)
                indices << object.index;
        }
        return indices;
    };
    auto subIndexCount = [&](quint16 index) {
        const ObjDictModel::Object* object = objects.object(line, index);
        return object ? int(object->subs.size()) : 0;
    };

    const int objectCount = assignRows(line);
    const int rowCount = descriptionRows(line);
    QString text;

    // Opening.
    if (form == CanopenForm::Single) {
        text += QStringLiteral("        /* variable initialization */\n        coCanOpenStackVarInit(&serviceInitVars);\n");
    } else {
        text += QStringLiteral("RET_T retVal = RET_OK;\n");
        if (form == CanopenForm::Combined)
            text += QStringLiteral("    if ((protType & MP_PROT_TYPE_J1939) == MP_PROT_TYPE_J1939)  {\n"
                                   "        retVal = j1939StackInit_line(canLine, &j1939Config_l%1);\n"
                                   "    }\n")
                        .arg(line)
                  + retValCheck(0)
                  + QStringLiteral("\n    if ((protType & MP_PROT_TYPE_CANOPEN) == MP_PROT_TYPE_CANOPEN)  {\n");
    }

    // 1: object dictionary.
    text += comment("initialize object dictionary variables and pointers");
    if (single)
        text += lead + QStringLiteral("coOdInitOdPtr(&od_assign[0], %1, od_description, %2, NULL, &od_data_variables);\n\n")
                           .arg(objectCount)
                           .arg(rowCount);
    else
        text += lead + QStringLiteral("coOdInitOdPtr(canLine, &od_assign[%1], %2, od_description, %3, NULL, "
                                      "&od_data_variables);\n\n")
                           .arg(*assignOffset)
                           .arg(objectCount)
                           .arg(rowCount);
    if (assignOffset)
        *assignOffset = quint16(*assignOffset + objectCount);

    // 2: the first SDO server.
    if (!mOptions.canFd()) {
        const QString sdoLead = single ? QStringLiteral("    ") : lead;
        text += sdoLead + QStringLiteral("/* initialize sdo server(s) */\n");
        text += sdoLead + QStringLiteral("retVal = coSdoServerInit(%1);\n").arg(single ? QStringLiteral("1u") : QStringLiteral("canLine, 1u"));
        text += check;
    } else if (single) {
        // CANopen lines always have the new init structures here.
        text += mObjDict.fdSdoServerInit() + check;
    } else if (form == CanopenForm::Line) {
        text += QStringLiteral("    /* initialize usdo server(s) */\n"
                               "    if (fdMode == CO_TRUE) {\n"
                               "         retVal = coUsdoServerInit(canLine);\n"
                               "     } else {\n"
                               "         retVal = coSdoServerInit(canLine, 1);\n"
                               "    }\n"
                               "    if (retVal != RET_OK) {\n"
                               "       return(retVal);\n"
                               "    }\n");
    } else {
        text += QStringLiteral("        /* initialize (u)sdo server(s) */\n"
                               "        if (fdMode == CO_TRUE) {\n"
                               "            retVal = coUsdoServerInit(canLine);\n"
                               "        } else {\n"
                               "            retVal = coSdoServerInit(canLine, 1);\n"
                               "        }\n")
              + check;
    }

    // 3: further SDO servers; 4, 5: SDO clients.
    for (const quint16 index : range(0x1201, 0x127F))
        text += call(QStringLiteral("coSdoServerInit"), QStringLiteral("%1u").arg(index - 0x11FF)) + check;
    if (exists(0x1280))
        text += comment("initialize sdo clients(s)");
    for (const quint16 index : range(0x1280, 0x12FF))
        text += call(QStringLiteral("coSdoClientInit"), QStringLiteral("%1u").arg(index - 0x127F)) + check;

    // 6: error control.
    const int consumers = subIndexCount(0x1016);
    const quint8 heartbeatConsumers = quint8(consumers == 0 ? 0 : consumers - 1);
    if (exists(0x1017)) {
        const QString heartbeat = mObjDict.constantReference("u16", line, 0x1017, 0);
        text += comment("initialize error control")
              + call(QStringLiteral("coErrorCtrlInit"), QStringLiteral("%1, %2u").arg(heartbeat).arg(heartbeatConsumers))
              + check;
    } else if (exists(0x100C)) {
        text += (form == CanopenForm::Combined ? QStringLiteral("    ") : lead)
              + QStringLiteral("/* initialize error control (Node Guarding) */\n")
              + call(QStringLiteral("coErrorCtrlInit"), QStringLiteral("0, %1u").arg(heartbeatConsumers)) + check;
    }

    // 7: emergency producer; 8: SYNC.
    if (exists(0x1014))
        text += comment("initialize emergency") + call(QStringLiteral("coEmcyProducerInit")) + check;
    if (exists(0x1005))
        text += comment("initialize sync") + call(QStringLiteral("coSyncInit"), mObjDict.constantReference("u32", line, 0x1005, 0))
              + check;

    // 9: emergency consumer. An object without sub-indices has no consumer.
    if (exists(0x1028)) {
        const int entries = subIndexCount(0x1028);
        text += QStringLiteral("\n") + comment("initialize EMCY consumer")
              + call(QStringLiteral("coEmcyConsumerInit"), QStringLiteral("%1u").arg(entries == 0 ? 0 : entries - 1))
              + check;
    }

    // 10: TIME: producer bit 30, consumer bit 31 of the COB-ID.
    if (exists(0x1012)) {
        const ObjDictModel::SubRecord* cobId = objects.sub(line, 0x1012, 0);
        const quint64 value = cobId ? CText::toUnsigned(cobId->defaultvalue.trimmed()) : 0;
        const QString producer = value & (quint64(1) << 30) ? QStringLiteral("CO_TRUE") : QStringLiteral("CO_FALSE");
        const QString consumer = value & (quint64(1) << 31) ? QStringLiteral("CO_TRUE") : QStringLiteral("CO_FALSE");
        text += QStringLiteral("\n") + comment("initialize Time service")
              + call(QStringLiteral("coTimeInit"), producer + QStringLiteral(", ") + consumer) + check;
    }

    // 11, 12: PDOs.
    for (const quint16 index : range(0x1800, 0x19FF))
        text += mObjDict.tpdoInit(line, index) + check;
    for (const quint16 index : range(0x1400, 0x15FF))
        text += mObjDict.rpdoInit(line, index) + check;

    // 13: SDO requesting device; 14: GFC; 15: SRDOs.
    if (exists(0x1F10))
        text += QStringLiteral("\n") + comment("initialize SDO Requesting Device (SRD)") + call(QStringLiteral("coSrdInit"))
              + check;
    if (exists(0x1300))
        text += QStringLiteral("\n") + comment("initialize  GFC (Producer, Consumer)")
              + call(QStringLiteral("coGfcInit"), QStringLiteral("CO_TRUE, CO_TRUE")) + check;
    for (const quint16 index : range(0x1301, 0x1340))
        text += QStringLiteral("\n") + comment("initialize SRDO ")
              + call(QStringLiteral("coSrdoInit"), QStringLiteral("%1u").arg(index - 0x1300)) + check;

    // 16: LED.
    if (mOptions.canopen.ledEvent >= 1)
        text += comment("initialization of LED module") + lead
              + QStringLiteral("coLedInit(%1);\n\n").arg(lineArgument);

    // 17: LSS, by the line's own NMT master setting.
    if (mOptions.canopen.lssSupported) {
        text += QStringLiteral("\n");
        const qint64 nmtMode = mOptions.canopen.nmtMaster.at(line);
        const PerLine<qint64>& masterSlave = mOptions.canopen.multiLineMasterSlave;
        const quint8 element = single ? 0 : line;
        if (nmtMode == 1) {
            text += comment("initialize LSS Master") + call(QStringLiteral("coLssMasterInit"));
        } else if (nmtMode == 0) {
            text += comment("initialize LSS Slave") + call(QStringLiteral("coLssInit")).replace(QStringLiteral("= "), QStringLiteral("=  "));
        } else if (nmtMode == 2) {
            const bool master = masterSlave.size() > 0 && (masterSlave.at(element) & 0xFF) == 1;
            text += call(master ? QStringLiteral("coLssMasterInit") : QStringLiteral("coLssInit"));
        }
        text += check;
    }

    // 18: ISO-TP; 19: ID negotiation (not for a combined line).
    if ((mOptions.isoTp.connectionCount & 0xFFu) != 0)
        text += QStringLiteral("\n") + comment("initialize ISO-TP") + call(QStringLiteral("isoTpInit")) + check;
    if (form != CanopenForm::Combined && mOptions.canopen.idNegotiationSupported)
        text += QStringLiteral("\n") + comment("initialization of ID negotiation module") + lead
              + QStringLiteral("coIdNegoInit(%1);\n").arg(lineArgument) + check;

    // 20: the load parameter function (single line).
    if (single)
        text += QStringLiteral("\n") + loadParameterBlock(4) + QStringLiteral("\n");

    // 21: NMT.
    bool master = false;
    if (single) {
        const qint64 nmtMode = mOptions.canopen.nmtMaster.at(0);
        const PerLine<qint64>& masterSlave = mOptions.canopen.multiLineMasterSlave;
        master = nmtMode == 1 || (nmtMode == 2 && masterSlave.size() > 0 && (masterSlave.at(0) & 0xFF) != 0);
    } else {
        master = (mOptions.canopen.nmtMaster.at(line) & 0xFF) != 0;
    }
    text += lead + (master ? QStringLiteral("/* initialize NMT master */ \n") : QStringLiteral("/* initialize NMT slave */ \n"));
    text += call(QStringLiteral("coNmtInit"), master ? QStringLiteral("1u") : QStringLiteral("0u"));
    if (single)
        text += check;

    // Closing.
    if (form == CanopenForm::Line) {
        text += QStringLiteral("    return(retVal);\n}\n");
    } else if (form == CanopenForm::Combined) {
        if (mOptions.uds())
            text += udsLineCall(line, true) + QStringLiteral("\n");
        text += QStringLiteral("    }\n    return(retVal);\n}\n");
    }
    return text;
}
