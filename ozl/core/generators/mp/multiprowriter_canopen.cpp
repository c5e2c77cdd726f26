// The CANopen service initialisation of the classic stack in the
// multi-protocol file, in its three forms: inside the single-line main
// function (Single), the function of a CANopen line (Line) and the function
// of a CANopen and J1939 line (Combined).

#include "multiprowriter.h"

#include "codewriter.h"
#include "ctext.h"
#include "objdict/objdictgeneratorbase.h"

// One initialisation: where it goes, for which line and in which form.
struct MultiProWriter::ClassicCanopen
{
    // The record holds references and is filled by position in classicCanopenInit, so a field
    // moved here must move in that initialiser too, and the record must not outlive the writer and
    // the model behind it.
    CodeWriter& out;
    quint8 line;
    CanopenForm form;
    const ObjDictModel& objects;
    bool single;
    // The statements stand inside a block (Single, Combined).
    bool wide;
    // Empty for Single and "canLine" for the other two forms; arguments() decides from this alone
    // whether a call gets a line.
    QString lineArgument;

    QString lead() const { return wide ? QStringLiteral("        ") : QStringLiteral("    "); }
    bool exists(quint16 index) const { return objects.object(line, index) != nullptr; }
    // Both bounds are included. The indices keep the order in which the model lists the objects,
    // which becomes the order of the generated calls; without a match the list is empty and the
    // loops over it write nothing.
    QList<quint16> range(quint16 first, quint16 last) const
    {
        QList<quint16> indices;
        for (const ObjDictModel::Object& object : objects.objects(line)) {
            if (object.index >= first && object.index <= last)
                indices << object.index;
        }
        return indices;
    }
    // The count includes sub-index 0, so callers that want the number of entries subtract one. A
    // missing object gives 0, which they have to catch before subtracting.
    int subIndexCount(quint16 index) const
    {
        const ObjDictModel::Object* object = objects.object(line, index);
        return object ? int(object->subs.size()) : 0;
    }
    // The arguments of a call: the line where the form has one, then `arguments`.
    QString arguments(const QString& arguments = QString()) const
    {
        // The separator appears when both parts have text: "1u" stays "1u" for Single and becomes
        // "canLine, 1u" otherwise, while an empty argument gives "" or "canLine".
        if (lineArgument.isEmpty() || arguments.isEmpty())
            return lineArgument + arguments;
        return lineArgument + QStringLiteral(", ") + arguments;
    }
};

// assignOffset may be null for Single alone, because the other two forms read the first row of the
// line from it. On return it has moved on by the line's object count.
void MultiProWriter::classicCanopenInit(CodeWriter& out, quint8 line, CanopenForm form, quint16* assignOffset)
{
    const bool single = form == CanopenForm::Single;
    const ClassicCanopen init { out, line, form, model(), single, form != CanopenForm::Line,
                                single ? QString() : QStringLiteral("canLine") };
    classicCanopenOpening(init);
    {
        // The indentation holds for this scope. It is closed before the load parameter block,
        // which sets blanks of its own.
        CodeWriter::Indent statements(out, init.lead());
        classicOdInit(init, assignOffset);
        classicSdoInit(init);
        classicErrorControl(init);
        classicEmergencySyncTime(init);
        classicPdoInit(init);
        classicSrdGfcSrdo(init);
        classicLedLss(init);
        classicIsoTpIdNegotiation(init);
    }
    // Single registers the load function here, between the services and NMT; the 4 gives eight
    // blanks, as lead() does. For several lines writeClassicCommonFunction does this once, outside
    // the line functions.
    if (single) {
        out.raw("\n");
        writeLoadParameterBlock(out, 4);
        out.raw("\n");
    }
    {
        CodeWriter::Indent statements(out, init.lead());
        classicNmt(init);
    }
    classicCanopenClosing(init);
}

void MultiProWriter::classicCanopenOpening(const ClassicCanopen& init)
{
    // What is opened here has to agree with classicCanopenClosing. Single opens no brace, as
    // writeProtocolStart has done so; Line writes nothing, and Combined leaves the brace of its
    // CANopen test open.
    CodeWriter& out = init.out;
    if (init.form == CanopenForm::Single) {
        CodeWriter::Indent block(out, init.lead());
        out.print("/* variable initialization */\n"
                  "coCanOpenStackVarInit(&serviceInitVars);\n");
    } else if (init.form == CanopenForm::Combined) {
        CodeWriter::Indent block(out, QStringLiteral("    "));
        out.print("if ((protType & MP_PROT_TYPE_J1939) == MP_PROT_TYPE_J1939)  {\n"
                  "    retVal = j1939StackInit_line(canLine, &j1939Config_l$line$);\n"
                  "}\n",
                  { { "line", QString::number(init.line) } });
        writeRetValCheck(out);
        out.print("\n"
                  "if ((protType & MP_PROT_TYPE_CANOPEN) == MP_PROT_TYPE_CANOPEN)  {\n");
    }
}

// The lines share od_assign, so a line passes the address of its first row: with offset 40 and 25
// objects the call gets &od_assign[40] and 25, and the offset becomes 65. od_description is passed
// from its start.
void MultiProWriter::classicOdInit(const ClassicCanopen& init, quint16* assignOffset)
{
    CodeWriter& out = init.out;
    const int objectCount = assignRows(init.line);
    const QString rows = QString::number(descriptionRows(init.line));
    out.line("/* initialize object dictionary variables and pointers */");
    if (init.single)
        out.print("coOdInitOdPtr(&od_assign[0], $objects$, od_description, $rows$, NULL, &od_data_variables);\n\n",
                  { { "objects", QString::number(objectCount) }, { "rows", rows } });
    else
        out.print("coOdInitOdPtr(canLine, &od_assign[$offset$], $objects$, od_description, $rows$, NULL, "
                  "&od_data_variables);\n\n",
                  { { "offset", QString::number(*assignOffset) }, { "objects", QString::number(objectCount) }, { "rows", rows } });
    if (assignOffset)
        *assignOffset = quint16(*assignOffset + objectCount);
}

// The first SDO server, then further servers and the clients.
void MultiProWriter::classicSdoInit(const ClassicCanopen& init)
{
    // With CAN FD the Line and Combined forms choose between USDO and SDO at run time through
    // fdMode, so both calls are generated; without it there is just the SDO server with number 1.
    CodeWriter& out = init.out;
    if (!mOptions.canFd()) {
        // The single-line form writes the call a block further out.
        if (init.single)
            out.raw("    /* initialize sdo server(s) */\n"
                    "    retVal = coSdoServerInit(1u);\n");
        else
            out.print("/* initialize sdo server(s) */\n"
                      "retVal = coSdoServerInit(canLine, 1u);\n");
        writeRetValCheck(out);
    } else if (init.single) {
        // CANopen lines always have the new init structures here.
        out.raw(mObjDict.fdSdoServerInit());
        writeRetValCheck(out);
    } else if (init.form == CanopenForm::Line) {
        // The check is part of this text, so writeRetValCheck must not follow here as it does in
        // the other branches.
        out.print("/* initialize usdo server(s) */\n"
                  "if (fdMode == CO_TRUE) {\n"
                  "     retVal = coUsdoServerInit(canLine);\n"
                  " } else {\n"
                  "     retVal = coSdoServerInit(canLine, 1);\n"
                  "}\n"
                  "if (retVal != RET_OK) {\n"
                  "   return(retVal);\n"
                  "}\n");
    } else {
        out.print("/* initialize (u)sdo server(s) */\n"
                  "if (fdMode == CO_TRUE) {\n"
                  "    retVal = coUsdoServerInit(canLine);\n"
                  "} else {\n"
                  "    retVal = coSdoServerInit(canLine, 1);\n"
                  "}\n");
        writeRetValCheck(out);
    }

    // Server numbers count from 1 at 0x1200, which is covered above: 0x1201 gives 2u and 0x127F
    // gives 128u.
    for (const quint16 index : init.range(0x1201, 0x127F))
        classicCall(init, "coSdoServerInit", QStringLiteral("%1u").arg(index - 0x11FF));
    if (init.exists(0x1280))
        out.line("/* initialize sdo clients(s) */");
    // Clients count from 1 as well: 0x1280 - 0x127F gives 1u, and 0x12FF gives 128u.
    for (const quint16 index : init.range(0x1280, 0x12FF))
        classicCall(init, "coSdoClientInit", QStringLiteral("%1u").arg(index - 0x127F));
}

// "retVal = <function>(<arguments>);" and its check, after an optional comment line.
void MultiProWriter::classicCall(const ClassicCanopen& init, const char* function, const QString& arguments,
                                 const char* comment)
{
    if (comment)
        init.out.print("/* $comment$ */\n", { { "comment", QLatin1String(comment) } });
    // "coSdoServerInit" with "2u" becomes "retVal = coSdoServerInit(canLine, 2u);" in a line
    // function and "retVal = coSdoServerInit(2u);" in the single-line one.
    init.out.print("retVal = $function$($arguments$);\n",
                   { { "function", QLatin1String(function) }, { "arguments", init.arguments(arguments) } });
    writeRetValCheck(init.out);
}

// Heartbeat, else node guarding.
void MultiProWriter::classicErrorControl(const ClassicCanopen& init)
{
    // Sub-index 0 of 0x1016 is no consumer, so four entries give 3. The test for 0 keeps a missing
    // object from turning -1 into 255 through the quint8 cast.
    const int consumers = init.subIndexCount(0x1016);
    const QString heartbeatConsumers = QString::number(quint8(consumers == 0 ? 0 : consumers - 1));
    // 0x1017 wins when both objects exist; node guarding is looked at just when it is missing.
    if (init.exists(0x1017)) {
        const QString heartbeat = mObjDict.constantReference("u16", init.line, 0x1017, 0);
        classicCall(init, "coErrorCtrlInit", heartbeat + QStringLiteral(", ") + heartbeatConsumers + QLatin1Char('u'),
                    "initialize error control");
    } else if (init.exists(0x100C)) {
        // The combined form writes the comment a block further out.
        if (init.form == CanopenForm::Combined)
            init.out.raw("    /* initialize error control (Node Guarding) */\n");
        else
            init.out.line("/* initialize error control (Node Guarding) */");
        // The first value is 0 here, but the number of heartbeat consumers is still passed.
        classicCall(init, "coErrorCtrlInit", QStringLiteral("0, ") + heartbeatConsumers + QLatin1Char('u'));
    }
}

// Emergency producer, SYNC, emergency consumer and TIME.
void MultiProWriter::classicEmergencySyncTime(const ClassicCanopen& init)
{
    CodeWriter& out = init.out;
    if (init.exists(0x1014))
        classicCall(init, "coEmcyProducerInit", QString(), "initialize emergency");
    if (init.exists(0x1005))
        classicCall(init, "coSyncInit", mObjDict.constantReference("u32", init.line, 0x1005, 0), "initialize sync");

    // An object without sub-indices has no consumer.
    if (init.exists(0x1028)) {
        const int entries = init.subIndexCount(0x1028);
        out.line();
        classicCall(init, "coEmcyConsumerInit", QStringLiteral("%1u").arg(entries == 0 ? 0 : entries - 1),
                    "initialize EMCY consumer");
    }

    // TIME: producer bit 30, consumer bit 31 of the COB-ID.
    if (init.exists(0x1012)) {
        const ObjDictModel::SubRecord* cobId = init.objects.sub(init.line, 0x1012, 0);
        // The default value is text and is parsed here; without sub-index 0 it counts as 0 and
        // both roles are CO_FALSE. A value of 0x80000100 has bit 31 set and bit 30 clear, which
        // gives "CO_FALSE, CO_TRUE".
        const quint64 value = cobId ? CText::toUnsigned(cobId->defaultvalue.trimmed()) : 0;
        const QString producer = value & (quint64(1) << 30) ? QStringLiteral("CO_TRUE") : QStringLiteral("CO_FALSE");
        const QString consumer = value & (quint64(1) << 31) ? QStringLiteral("CO_TRUE") : QStringLiteral("CO_FALSE");
        out.line();
        classicCall(init, "coTimeInit", producer + QStringLiteral(", ") + consumer, "initialize Time service");
    }
}

void MultiProWriter::classicPdoInit(const ClassicCanopen& init)
{
    // Transmit PDOs are initialised before receive PDOs. The check follows each one, so a failure
    // is not overwritten by the next assignment to retVal.
    for (const quint16 index : init.range(0x1800, 0x19FF)) {
        init.out.raw(mObjDict.tpdoInit(init.line, index));
        writeRetValCheck(init.out);
    }
    for (const quint16 index : init.range(0x1400, 0x15FF)) {
        init.out.raw(mObjDict.rpdoInit(init.line, index));
        writeRetValCheck(init.out);
    }
}

// SDO requesting device, GFC and the SRDOs.
void MultiProWriter::classicSrdGfcSrdo(const ClassicCanopen& init)
{
    CodeWriter& out = init.out;
    if (init.exists(0x1F10)) {
        out.line();
        classicCall(init, "coSrdInit", QString(), "initialize SDO Requesting Device (SRD)");
    }
    if (init.exists(0x1300)) {
        out.line();
        classicCall(init, "coGfcInit", QStringLiteral("CO_TRUE, CO_TRUE"), "initialize  GFC (Producer, Consumer)");
    }
    // SRDO numbers run from 1 for 0x1301 to 64 for 0x1340.
    for (const quint16 index : init.range(0x1301, 0x1340)) {
        out.line();
        classicCall(init, "coSrdoInit", QStringLiteral("%1u").arg(index - 0x1300), "initialize SRDO ");
    }
}

// The LED module; LSS by the line's own NMT master setting.
void MultiProWriter::classicLedLss(const ClassicCanopen& init)
{
    CodeWriter& out = init.out;
    if (mOptions.canopen.ledEvent >= 1)
        out.print("/* initialization of LED module */\n"
                  "coLedInit($line$);\n"
                  "\n",
                  { { "line", init.lineArgument } });
    if (!mOptions.canopen.lssSupported)
        return;
    out.line();
    const qint64 nmtMode = mOptions.canopen.nmtMaster.at(init.line);
    const PerLine<qint64>& masterSlave = mOptions.canopen.multiLineMasterSlave;
    const quint8 element = init.single ? 0 : init.line;
    const QString line = init.arguments();
    if (nmtMode == 1) {
        out.print("/* initialize LSS Master */\n"
                  "retVal = coLssMasterInit($line$);\n",
                  { { "line", line } });
    } else if (nmtMode == 0) {
        out.print("/* initialize LSS Slave */\n"
                  "retVal =  coLssInit($line$);\n",
                  { { "line", line } });
    } else if (nmtMode == 2) {
        // Mode 2 leaves the role to the per-line list: a low byte of 1 selects the LSS master,
        // while other values and an empty list select the slave.
        const bool master = masterSlave.size() > 0 && (masterSlave.at(element) & 0xFF) == 1;
        out.print("retVal = $function$($line$);\n",
                  { { "function", master ? QStringLiteral("coLssMasterInit") : QStringLiteral("coLssInit") }, { "line", line } });
    }
    writeRetValCheck(out);
}

// ISO-TP; ID negotiation (not for a combined line).
void MultiProWriter::classicIsoTpIdNegotiation(const ClassicCanopen& init)
{
    CodeWriter& out = init.out;
    if ((mOptions.isoTp.connectionCount & 0xFFu) != 0) {
        out.line();
        classicCall(init, "isoTpInit", QString(), "initialize ISO-TP");
    }
    if (init.form != CanopenForm::Combined && mOptions.canopen.idNegotiationSupported) {
        out.print("\n"
                  "/* initialization of ID negotiation module */\n"
                  "coIdNegoInit($line$);\n",
                  { { "line", init.lineArgument } });
        writeRetValCheck(out);
    }
}

void MultiProWriter::classicNmt(const ClassicCanopen& init)
{
    bool master = false;
    if (init.single) {
        // Mode 1 is master, and mode 2 is master when the low byte of the first list element is
        // not 0; an empty list makes it a slave.
        const qint64 nmtMode = mOptions.canopen.nmtMaster.at(0);
        const PerLine<qint64>& masterSlave = mOptions.canopen.multiLineMasterSlave;
        master = nmtMode == 1 || (nmtMode == 2 && masterSlave.size() > 0 && (masterSlave.at(0) & 0xFF) != 0);
    } else {
        // Here the low byte of the line's mode decides alone: 0 gives the slave and "0u", while 1
        // or 2 gives the master and "1u".
        master = (mOptions.canopen.nmtMaster.at(init.line) & 0xFF) != 0;
    }
    init.out.print("/* initialize NMT $role$ */ \n"
                   "retVal = coNmtInit($arguments$);\n",
                   { { "role", master ? QStringLiteral("master") : QStringLiteral("slave") },
                     { "arguments", init.arguments(master ? QStringLiteral("1u") : QStringLiteral("0u")) } });
    // The single-line function goes on and ends with return(RET_OK), so a failing coNmtInit has to
    // be caught here. The Line form returns retVal right after this call.
    if (init.single)
        writeRetValCheck(init.out);
}

void MultiProWriter::classicCanopenClosing(const ClassicCanopen& init)
{
    // Single writes nothing, as writeProtocolEnd closes its block. In the Combined form the UDS
    // call belongs to the CANopen block, and the return stands behind the brace so that a line
    // running J1939 alone returns its result too.
    CodeWriter& out = init.out;
    if (init.form == CanopenForm::Line) {
        out.print("    return(retVal);\n"
                  "}\n");
    } else if (init.form == CanopenForm::Combined) {
        if (mOptions.uds())
            out.print("$uds$\n", { { "uds", udsLineCall(init.line, true) } });
        out.print("    }\n"
                  "    return(retVal);\n"
                  "}\n");
    }
}
