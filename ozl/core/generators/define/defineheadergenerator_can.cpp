// CAN driver, raw CAN and multi-protocol COB sections of "gen_define.h".

#include "defineheadergenerator.h"

#include "helper.h"
#include "objectdatabase.h"

#include <QStringConverter>
#include <QTextStream>

namespace {

constexpr quint8 kTransmit = 0x55;
constexpr quint8 kReceive = 0x77;

} // namespace

QString DefineHeaderGenerator::bufferCountText(QString text) const
{
    if (mV4)
        return Helper::addLowerCaseUtoNumberLists(text);
    if (!text.endsWith(QLatin1Char('u')))
        text.append(QLatin1Char('u'));
    return text;
}

QString DefineHeaderGenerator::combineLineValues(QString text)
{
    text.remove(QLatin1Char('u'));
    text.remove(QLatin1Char(' '));
    if (!text.contains(QLatin1Char(',')))
        return text;
    quint16 sum = 0;
    const QStringList parts = text.split(QLatin1Char(','));
    for (const QString& part : parts)
        sum = quint16(sum + quint16(cStyle(part)));
    return QString::number(sum);
}

bool DefineHeaderGenerator::generateCanDriverDefines()
{
    QTextStream out(mOutputFile);
    out.setEncoding(QStringConverter::Utf8);

    QString rec = QStringLiteral("10");
    if (mDatabase->existsGeneralSetting(QStringLiteral("receivebuffersize")))
        rec = general(QStringLiteral("receivebuffersize"));
    QString tr = QStringLiteral("5");
    if (mDatabase->existsGeneralSetting(QStringLiteral("transmitbuffersize")))
        tr = general(QStringLiteral("transmitbuffersize"));

    const qint64 userTx = decimal(general(QStringLiteral("user_tx_cob")));
    const qint64 userRx = decimal(general(QStringLiteral("user_rx_cob")));
    if (userTx > 0)
        out << "#define USER_TRANSMIT_MSG_CNT\t" << userTx << "u\n";
    if (userRx > 0)
        out << "#define USER_RECEIVE_MSG_CNT\t" << userRx << "u\n";
    if (userTx > 0 || userRx > 0)
        out << "#define " << name("CO_USER_EXTENSION_SUPPORTED", "CORE_USER_EXTENSION_SUPPORTED") << "\t1u\n";
    if (decimal(general(QStringLiteral("sorted_coblist"))) > 0) {
        out << "/* Use of sorted COB list*/\n";
        out << "#define " << name("CO_COB_SORTED_LIST", "CORE_COB_SORTED_LIST") << "\t1u\n";
        out << "\n";
    }
    if (decimal(general(QStringLiteral("only_one_hb_buffer"))) > 0)
        out << "#define CO_ONE_HB_CONSUMER_COB\t1u\n";

    out << "/* Definition of CAN queue sizes */\n";
    out << "#define " << name("CO_CONFIG_REC_BUFFER_CNT", "CORE_CONFIG_REC_BUFFER_CNT") << "\t"
        << combineLineValues(rec) << "u\n";
    out << "#define " << name("CO_CONFIG_TRANS_BUFFER_CNT", "CORE_CONFIG_TRANS_BUFFER_CNT") << "\t"
        << combineLineValues(tr) << "u\n";
    if (mCanFdSupported)
        out << "#define " << name("CO_CANFD_SUPPORTED", "CORE_CANFD_SUPPORTED") << "\t1u\n";
    out << "\n";
    return true;
}

bool DefineHeaderGenerator::generateCanRawDefines()
{
    const QList<quint8> nodes = mDatabase->getNodes();
    QList<quint8> rawLines;
    for (const quint8 node : nodes) {
        const quint8 type = lineType(node);
        if (type == 4 || type == 6 || type == 7)
            rawLines.append(node);
    }
    if (rawLines.isEmpty())
        return false;

    QTextStream out(mOutputFile);
    out.setEncoding(QStringConverter::Utf8);

    if (!nodes.isEmpty() && (nodes.size() > 1 || mGenerateML) && !mMultiLineDefined) {
        out << "#define " << name("CO_MULTI_LINE", "CAN_MULTI_LINE") << "\t1u\n";
        out << "#define " << name("CO_MULTI_LINE_CNT", "CAN_MULTI_LINE_CNT") << "\t" << nodes.size() << "u\n";
        mMultiLineDefined = true;
    }

    qint64 eventCan = decimal(general(QStringLiteral("event_can")));
    if (mV4 && mDeviceProfilePresent && eventCan < 4)
        eventCan = 4;
    if (eventCan >= 1 && !mDynamicCanEventDefined) {
        out << "#define " << name("CO_EVENT_DYNAMIC_CAN", "CORE_EVENT_DYNAMIC_CAN") << "\t" << eventCan << "u\n";
        mDynamicCanEventDefined = true;
    }

    // Some transmit CAN-ID of a raw CAN line uses an inhibit time.
    auto inhibitUsed = [this, &rawLines]() {
        for (const quint8 line : rawLines) {
            const QList<quint32> ids = mDatabase->getCANIDs(line, kTransmit);
            for (const quint32 id : ids) {
                ObjectDataBase::CANID record;
                if (mDatabase->getCANIDData(line, id, kTransmit, record) && record.inhibittime_ms != 0)
                    return true;
            }
        }
        return false;
    };
    auto writeInhibit = [&]() {
        if (!mInhibitDefined && inhibitUsed()) {
            out << "#define " << name("CO_INHIBIT_SUPPORTED", "CORE_INHIBIT_SUPPORTED") << "\t1u\n";
            mInhibitDefined = true;
        }
    };
    if (!mV4)
        writeInhibit();

    out << "\n/* CAN RAW Defines */\n";
    out << "#define RAWCAN_SUPPORTED\t" << "1u" << "\n";

    const bool listForm = nodes.size() > 1 || (mV4 && mGenerateML);
    if (!listForm) {
        const quint16 rx = quint16(mDatabase->getCANIDs(0, kReceive).size());
        const quint16 tx = quint16(mDatabase->getCANIDs(0, kTransmit).size());
        if (rx != 0)
            out << "#define RAWCAN_RECEIVE_CNT\t" << rx << "u\n";
        out << "#define RAWCAN_RECEIVE_COUNTS\t" << rx << "u\n";
        if (tx != 0)
            out << "#define RAWCAN_TRANSMIT_CNT\t" << tx << "u\n";
        out << "#define RAWCAN_TRANSMIT_COUNTS\t" << tx << "u\n";
    } else {
        quint16 rxTotal = 0;
        quint16 txTotal = 0;
        QString rxList;
        QString txList;
        for (const quint8 node : nodes) {
            const quint16 rx = quint16(mDatabase->getCANIDs(node, kReceive).size());
            const quint16 tx = quint16(mDatabase->getCANIDs(node, kTransmit).size());
            rxTotal = quint16(rxTotal + rx);
            txTotal = quint16(txTotal + tx);
            rxList += QStringLiteral(", %1u").arg(rx);
            txList += QStringLiteral(", %1u").arg(tx);
        }
        rxList.remove(0, 1);
        txList.remove(0, 1);
        if (rxTotal != 0)
            out << "#define RAWCAN_RECEIVE_CNT\t" << rxTotal << "u\n";
        out << "#define RAWCAN_RECEIVE_COUNTS\t" << rxList << "\n";
        if (txTotal != 0)
            out << "#define RAWCAN_TRANSMIT_CNT\t" << txTotal << "u\n";
        out << "#define RAWCAN_TRANSMIT_COUNTS\t" << txList << "\n";
    }

    if (!mBufferCountsDefined) {
        QString rec = QStringLiteral("10");
        if (mDatabase->existsGeneralSetting(QStringLiteral("receivebuffersize")))
            rec = general(QStringLiteral("receivebuffersize"));
        QString tr = QStringLiteral("5");
        if (mDatabase->existsGeneralSetting(QStringLiteral("transmitbuffersize")))
            tr = general(QStringLiteral("transmitbuffersize"));
        out << "#define " << name("CO_REC_BUFFER_COUNTS", "CORE_REC_BUFFER_COUNTS") << "\t" << bufferCountText(rec)
            << "\n";
        out << "#define " << name("CO_TR_BUFFER_COUNTS", "CORE_TR_BUFFER_COUNTS") << "\t" << bufferCountText(tr)
            << "\n";
        mBufferCountsDefined = true;
    }

    const QString rxInd = general(QStringLiteral("rxindication_cnt"));
    if (decimal(rxInd) >= 1)
        out << "#define RAWCAN_REC_INDICATION_CNT\t" << rxInd << "u\n";
    const QString txInd = general(QStringLiteral("txindication_cnt"));
    if (decimal(txInd) >= 1)
        out << "#define RAWCAN_TR_INDICATION_CNT\t" << txInd << "u\n";
    const QString changedInd = general(QStringLiteral("changedindication_cnt"));
    if (decimal(changedInd) >= 1) {
        out << "#define RAWCAN_CHANGED_INDICATION_CNT\t" << changedInd << "u\n";
        if (mV4)
            out << "#define CORE_OBJECT_CHANGED\t1u\n";
    }

    if (mV4)
        writeInhibit();
    return true;
}

bool DefineHeaderGenerator::generateMultiProtocolCobDefines()
{
    QTextStream out(mOutputFile);
    out.setEncoding(QStringConverter::Utf8);
    out << "/* COB Definitions */\n";

    const qint64 additional = decimal(general(QStringLiteral("additional_cob_count")));
    const quint16 extra = additional > 0 ? quint16(additional) : 0;
    const bool isoTp = decimal(general(QStringLiteral("isotp_supported"))) == 1;
    const bool udsServer = decimal(general(QStringLiteral("udsserver_supported"))) == 1;
    const bool udsClient = decimal(general(QStringLiteral("udsclient_supported"))) == 1;

    out << "#define " << name("CO_COB_COUNTS", "CORE_COB_COUNTS") << " ";
    const QList<quint8> nodes = mDatabase->getNodes();
    const quint8 count = quint8(nodes.size());
    quint16 total = 0;
    int position = 0;
    for (const quint8 line : nodes) {
        ++position;
        const quint8 type = lineType(line);

        quint8 isoUds = 0;
        if (isoTp) {
            const quint64 clients = cStyle(getLineSetting(QStringLiteral("isotp_client_con"), line));
            const quint64 servers = cStyle(getLineSetting(QStringLiteral("isotp_server_con"), line));
            isoUds = quint8(2 * clients + 2 * servers);
        }
        if (udsServer
            && mDatabase->getGeneralSettingForLine(QStringLiteral("uds_server_active"), line) == QLatin1String("1"))
            isoUds = quint8(isoUds + 6);
        if (udsClient)
            isoUds = quint8(isoUds
                            + 3 * cStyle(mDatabase->getGeneralSettingForLine(QStringLiteral("uds_client_cnt"), line)));

        auto canIds = [this, line]() {
            return quint16(mDatabase->getCANIDs(line, kTransmit).size() + mDatabase->getCANIDs(line, kReceive).size());
        };
        bool known = true;
        quint16 value = 0;
        switch (type) {
        case 1: value = getCanopenCobCount(line); break;
        case 2: value = getJ1939CobCount(line); break;
        case 4: value = canIds(); break;
        case 5: value = quint16(getCanopenCobCount(line) + getJ1939CobCount(line)); break;
        case 6: value = quint16(getCanopenCobCount(line) + canIds()); break;
        case 7: value = quint16(getJ1939CobCount(line) + canIds()); break;
        default: known = false; break;
        }
        if (known) {
            value = quint16(value + isoUds + extra);
            total = quint16(total + value);
        }
        // A line of another type takes no COB, but keeps its place in the list.
        out << value;
        out << (position < count ? ", " : "\n");
    }
    if (nodes.isEmpty())
        out << "\n";
    out << "#define " << name("CO_COB_CNT", "CORE_COB_CNT") << " \t" << total << "\n";
    return true;
}
