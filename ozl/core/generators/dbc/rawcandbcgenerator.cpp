/*
 * Turns the raw CAN records of one line into DBC text. doJob() takes a snapshot of the line,
 * readMessages() builds the message list from it, and the write functions each go over that list
 * to produce one section. The list holds pointers into the snapshot, so the snapshot must outlive
 * it. Names are settled once while reading, which lets later sections refer to a message or signal
 * exactly as its definition does.
 */
#include "rawcandbcgenerator.h"

#include "candbdbc.h"
#include "cohelper.h"
#include "dbctext.h"
#include "objectdatabase.h"


#include <string>

namespace {

constexpr quint8 kRawCanTransmit = ObjectDataBase::DirectionTransmit;
constexpr quint8 kRawCanReceive = ObjectDataBase::DirectionReceive;

// An explicit bit size wins; 0 means that the size follows from the data type.
quint16 bitLength(const ObjectDataBase::DataElement& element)
{
    return element.bitsize != 0 ? element.bitsize : COHelper::getDataLengthBits(element.datatype);
}


} // namespace

QString RawCANDBCGenerator::outputFilePath() const
{
    const QString suffix = protocolSuffix(Protocol::RawCan, line());
    // With several lines the node number goes into the name to keep their files apart: base "net"
    // and node 2 give "net_2" plus the suffix. The arguments are put in by one call, so a "%1"
    // inside a directory or base name is not replaced in turn.
    if (mMultiLine)
        return QStringLiteral("%1/%2_%3%4.dbc").arg(mOutputDirectory, mBaseName, QString::number(mNode), suffix);
    return QStringLiteral("%1/%2%3.dbc").arg(mOutputDirectory, mBaseName, suffix);
}

int RawCANDBCGenerator::start()
{
    return startJob(mBaseName + QStringLiteral(".dbc"));
}

quint32 RawCANDBCGenerator::dbcMessageId(quint32 storedId)
{
    // For example, 0x20000123 has bit 29 set and becomes 0x80000123, while 0x123 is returned as it
    // is.
    if (storedId & 0xE0000000u)
        return (storedId & 0x1FFFFFFFu) | 0x80000000u;
    return storedId;
}

QByteArray RawCANDBCGenerator::quoted(const QString& text)
{
    // The bytes are UTF-8 at this point, whatever encoding doJob() picks for the whole file. They
    // need a named variable because quoted() takes a pointer to the string.
    const std::string bytes = text.toStdString();
    return CANdbDBC::quoted(&bytes);
}

quint8 RawCANDBCGenerator::messageLength(const QList<const ObjectDataBase::DataElement*>& elements)
{
    // Takes the furthest end, not the sum, so gaps and the order of elements do not matter.
    // Elements of 8 bits at 0 and 6 bits at 12 end at 8 and 18, which gives (18 + 7) / 8 = 3
    // bytes. Fillers count too.
    quint16 bits = 0;
    for (const ObjectDataBase::DataElement* element : elements)
        bits = qMax<quint16>(bits, quint16(element->bitpos + bitLength(*element)));
    if (bits == 0)
        return 8;
    return quint8((bits + 7) / 8);
}

void RawCANDBCGenerator::doJob()
{
    mMessages.clear();
    mMessageNames.clear();
    mRows = ProjectSnapshot();
    // The checks run from left to right and stop at the first failure, so the output is not opened
    // for numbers that do not fit. endJob() is called on this path as well.
    if (!beginJob() || !storedNumbersFit({mNode}, ProjectSnapshot::RawCan) || !openOutput()) {
        endJob();
        return;
    }
    // The records as the readers give them, shared rather than copied; a
    // line whose tables cannot be read has none, as the readers tell.
    mDatabase->getLineRows(mNode, ProjectSnapshot::RawCan, mRows);
    // The text is put together first: the file is Windows-1252 where every
    // character fits, else UTF-8.
    CodeWriter s;
    s.print("VERSION \"\"\n"
            "\n"
            "NS_ :\n"
            "\n"
            "BS_:\n"
            "\n"
            "BU_:\n"
            "\n");
    // Both directions draw on one set of message names. Transmit is read first, so it keeps the
    // plain name when a receive message is called the same.
    readMessages(kRawCanTransmit);
    readMessages(kRawCanReceive);
    writeMessages(s, kRawCanTransmit);
    writeMessages(s, kRawCanReceive);
    // The order of the enum texts matters: writeAttributes() refers to them by position, 0 for
    // "Cyclic" and 1 for "NoMsgSendType".
    s.print("\n"
            "BA_DEF_ BO_ \"GenMsgCycleTime\" INT 0 100000;\n"
            "BA_DEF_ BO_ \"GenMsgSendType\" ENUM \"Cyclic\",\"NoMsgSendType\";\n"
            "BA_DEF_DEF_ \"GenMsgCycleTime\" 0;\n"
            "BA_DEF_DEF_ \"GenMsgSendType\" \"NoMsgSendType\";\n"
            "\n");
    writeComments(s, kRawCanTransmit);
    writeComments(s, kRawCanReceive);
    writeAttributes(s, kRawCanTransmit);
    writeAttributes(s, kRawCanReceive);
    writeValueTypes(s);
    // A null result means that the text has to go through DbcText::encode().
    const QByteArray ascii = s.asciiText();
    out().bytes(ascii.isNull() ? DbcText::encode(s.text()) : ascii);
    // The messages go before the snapshot that their record pointers lead into.
    mMessages.clear();
    mRows = ProjectSnapshot();
    endJob();
}

void RawCANDBCGenerator::readMessages(quint8 direction)
{
    const ProjectSnapshot::Line& rows = mRows.line(mNode);
    for (quint32 id : rows.canIdNumbers(direction)) {
        Message message;
        message.direction = direction;
        message.id = id;
        message.record = rows.canId(id, direction);
        if (!message.record)
            continue;
        // The low 29 bits in hex tell equal names apart: a second "Status" with id 0x123 becomes
        // "Status_123", and a message without a name becomes "MSG_123".
        const QString low = QString::number(id & 0x1FFFFFFFu, 16);
        message.name = mMessageNames.take(message.record->name, QLatin1String("MSG_"), low);

        // A new set for each message, since signal names need to be unique only within their
        // message.
        DbcNameSet signalNames;
        for (quint32 number : rows.elementNumbers(id, direction)) {
            const ObjectDataBase::DataElement* element = rows.element(id, direction, number);
            if (!element)
                continue;
            // A filler is a gap of the file: it has no signal name.
            const bool filler = element->implementation == 0 && DbcText::isFillerName(element->name);
            // An entry is added for fillers too, because the write functions use one index for
            // both lists. take() never returns an empty name here, so an empty entry always marks
            // a filler.
            message.signalNames << (filler ? QString()
                                           : signalNames.take(element->name, QLatin1String("SIG_"), QString::number(number)));
            message.elements << element;
        }
        mMessages << std::move(message);
    }
}

void RawCANDBCGenerator::writeMessages(CodeWriter& s, quint8 direction)
{
    // The rows are streamed: the writer is not indented, so this is what
    // a template would write.
    for (const Message& message : qAsConst(mMessages)) {
        if (mAbort)
            break;
        if (message.direction != direction)
            continue;
        // The length is taken from all elements, so a filler at the end still lengthens the
        // message although it gets no SG_ row.
        s << "BO_ " << dbcMessageId(message.id) << ' ' << message.name << ": "
          << uint(messageLength(message.elements)) << " Vector__XXX\n";
        for (int i = 0; i < message.elements.size(); ++i) {
            const ObjectDataBase::DataElement& element = *message.elements.at(i);
            if (message.signalNames.at(i).isEmpty())
                continue;
            // "@1" stands for little-endian byte order, and the sign after it for signed or
            // unsigned. Factor 1 and offset 0 leave the raw value unscaled, and [0|0] states no
            // range.
            s << " SG_ " << message.signalNames.at(i) << " : " << uint(element.bitpos) << '|'
              << uint(bitLength(element)) << (COHelper::isSignedDataType(element.datatype) ? "@1-" : "@1+")
              << " (1,0) [0|0] \"\" Vector__XXX\n";
        }
        s << '\n';
    }
}

void RawCANDBCGenerator::writeComments(CodeWriter& s, quint8 direction)
{
    for (const Message& message : qAsConst(mMessages)) {
        if (message.direction != direction)
            continue;
        const quint32 messageId = dbcMessageId(message.id);
        if (!message.record->desc.isEmpty())
            s << "CM_ BO_ " << messageId << ' ' << quoted(message.record->desc) << ";\n";
        for (int i = 0; i < message.elements.size(); ++i) {
            const QString& desc = message.elements.at(i)->desc;
            if (!desc.isEmpty() && !message.signalNames.at(i).isEmpty())
                s << "CM_ SG_ " << messageId << ' ' << message.signalNames.at(i) << ' ' << quoted(desc) << ";\n";
        }
    }
}

void RawCANDBCGenerator::writeAttributes(CodeWriter& s, quint8 direction)
{
    for (const Message& message : qAsConst(mMessages)) {
        if (message.direction != direction)
            continue;
        const quint32 messageId = dbcMessageId(message.id);
        // A cycle time of 0 means not cyclic: no time is written, and the declared default of 0
        // applies.
        if (message.record->cycletime_ms != 0)
            s << "BA_ \"GenMsgCycleTime\" BO_ " << messageId << ' ' << uint(message.record->cycletime_ms) << ";\n"
              << "BA_ \"GenMsgSendType\" BO_ " << messageId << " 0;\n";
        else
            s << "BA_ \"GenMsgSendType\" BO_ " << messageId << " 1;\n";
    }
}

// Handles both directions in one pass, hence no direction parameter. Other signals get no row and
// keep the DBC default, an integer.
void RawCANDBCGenerator::writeValueTypes(CodeWriter& s)
{
    // The floating-point signals: 1 IEEE float, 2 IEEE double.
    for (const Message& message : qAsConst(mMessages)) {
        for (int i = 0; i < message.elements.size(); ++i) {
            const quint16 type = message.elements.at(i)->datatype;
            if (message.signalNames.at(i).isEmpty() || (type != CAN::TYPE_REAL32 && type != CAN::TYPE_REAL64))
                continue;
            s << "SIG_VALTYPE_ " << dbcMessageId(message.id) << ' ' << message.signalNames.at(i)
              << (type == CAN::TYPE_REAL32 ? " : 1;\n" : " : 2;\n");
        }
    }
}
