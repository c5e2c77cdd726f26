#include "rawcandbcgenerator.h"

#include "candbdbc.h"
#include "cohelper.h"
#include "objectdatabase.h"


#include <string>

namespace {

constexpr quint8 kTransmit = ObjectDataBase::DirectionTransmit;
constexpr quint8 kReceive = ObjectDataBase::DirectionReceive;

quint16 bitLength(const ObjectDataBase::DataElement& element)
{
    return element.bitsize != 0 ? element.bitsize : COHelper::getDataLengthBits(element.datatype);
}

bool isSignedType(quint16 dataType)
{
    return dataType == 2 || dataType == 3 || dataType == 4 || dataType == 21;
}

} // namespace

QString RawCANDBCGenerator::outputFilePath() const
{
    const QString suffix = protocolSuffix(Protocol::RawCan, line());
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
    if (storedId & 0xE0000000u)
        return (storedId & 0x1FFFFFFFu) | 0x80000000u;
    return storedId;
}

QByteArray RawCANDBCGenerator::quoted(const QString& text)
{
    const std::string bytes = text.toStdString();
    return CANdbDBC::quoted(&bytes);
}

quint8 RawCANDBCGenerator::messageLength(const QList<ObjectDataBase::DataElement>& elements)
{
    quint16 bits = 0;
    for (const ObjectDataBase::DataElement& element : elements)
        bits = qMax<quint16>(bits, quint16(element.bitpos + bitLength(element)));
    if (bits == 0)
        return 8;
    return quint8((bits + 7) / 8);
}

bool RawCANDBCGenerator::openDbcFile()
{
    if (!openOutput())
        return false;
    out() << "VERSION \"\"\n\n" << "NS_ :\n\n" << "BS_:\n\n" << "BU_:\n\n";
    return true;
}

void RawCANDBCGenerator::doJob()
{
    mMessages.clear();
    mMessageNames.clear();
    if (!beginJob() || !openDbcFile()) {
        endJob();
        return;
    }
    CodeWriter& s = out();
    readMessages(kTransmit);
    readMessages(kReceive);
    writeMessages(s, kTransmit);
    writeMessages(s, kReceive);
    s << "\nBA_DEF_ BO_ \"GenMsgCycleTime\" INT 0 100000;\n";
    s << "BA_DEF_ BO_ \"GenMsgSendType\" ENUM \"Cyclic\",\"NoMsgSendType\";\n";
    s << "BA_DEF_DEF_ \"GenMsgCycleTime\" 0;\n";
    s << "BA_DEF_DEF_ \"GenMsgSendType\" \"NoMsgSendType\";\n\n";
    writeComments(s, kTransmit);
    writeComments(s, kReceive);
    writeAttributes(s, kTransmit);
    writeAttributes(s, kReceive);
    mMessages.clear();
    endJob();
}

void RawCANDBCGenerator::readMessages(quint8 direction)
{
    for (quint32 id : mDatabase->getCANIDs(mNode, direction)) {
        Message message;
        message.direction = direction;
        if (!mDatabase->getCANIDData(mNode, id, direction, message.record))
            continue;
        const QString low = QString::number(message.record.id & 0x1FFFFFFFu, 16);
        message.name = mMessageNames.take(message.record.name, QStringLiteral("MSG_") + low, low);

        DbcNameSet signalNames;
        for (quint32 number : mDatabase->getDataElements(mNode, id, direction)) {
            ObjectDataBase::DataElement element;
            if (!mDatabase->getDataElementData(mNode, id, direction, number, element))
                continue;
            message.signalNames << signalNames.take(element.name, QStringLiteral("SIG_%1").arg(number),
                                                    QString::number(number));
            message.elements << element;
        }
        mMessages << message;
    }
}

void RawCANDBCGenerator::writeMessages(CodeWriter& s, quint8 direction)
{
    for (const Message& message : qAsConst(mMessages)) {
        if (mAbort)
            break;
        if (message.direction != direction)
            continue;
        s << "BO_ " << dbcMessageId(message.record.id) << ' ' << message.name << ": " << messageLength(message.elements)
          << " Vector__XXX\n";
        for (int i = 0; i < message.elements.size(); ++i) {
            const ObjectDataBase::DataElement& element = message.elements.at(i);
            s << " SG_ " << message.signalNames.at(i) << " : " << element.bitpos << '|' << bitLength(element) << "@1"
              << (isSignedType(element.datatype) ? '-' : '+') << " (1,0) [0|0] \"\" Vector__XXX\n";
        }
        s << "\n";
    }
}

void RawCANDBCGenerator::writeComments(CodeWriter& s, quint8 direction)
{
    for (const Message& message : qAsConst(mMessages)) {
        if (message.direction != direction)
            continue;
        const quint32 messageId = dbcMessageId(message.record.id);
        if (!message.record.desc.isEmpty())
            s << "CM_ BO_ " << messageId << ' ' << quoted(message.record.desc) << ";\n";
        for (int i = 0; i < message.elements.size(); ++i) {
            const QString& desc = message.elements.at(i).desc;
            if (!desc.isEmpty())
                s << "CM_ SG_ " << messageId << ' ' << message.signalNames.at(i) << ' ' << quoted(desc) << ";\n";
        }
    }
}

void RawCANDBCGenerator::writeAttributes(CodeWriter& s, quint8 direction)
{
    for (const Message& message : qAsConst(mMessages)) {
        if (message.direction != direction)
            continue;
        const quint32 messageId = dbcMessageId(message.record.id);
        if (message.record.cycletime_ms != 0) {
            s << "BA_ \"GenMsgCycleTime\" BO_ " << messageId << ' ' << message.record.cycletime_ms << ";\n";
            s << "BA_ \"GenMsgSendType\" BO_ " << messageId << " 0;\n";
        } else {
            s << "BA_ \"GenMsgSendType\" BO_ " << messageId << " 1;\n";
        }
    }
}
