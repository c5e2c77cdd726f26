// J1939 section of "gen_define.h": line and PGN counts, functional safety,
// protocol feature switches, COB budget and buffer counts.

#include "defineheadergenerator.h"

#include "helper.h"
#include "objectdatabase.h"

#include <QCoreApplication>
#include <QStringConverter>
#include <QTextStream>

namespace {

constexpr quint8 kTransmit = 0x55;
constexpr quint8 kReceive = 0x77;
constexpr quint32 kAddressClaimPgn = 0xEE00;

// ", 3u, 0u" without its first character: a blank stays in front.
QString pgnList(const QList<quint16>& values)
{
    QString text;
    for (const quint16 value : values)
        text += QStringLiteral(", %1u").arg(value);
    return text.mid(1);
}

// ",1u,0u" without its first character.
QString sdoList(const QList<quint16>& values)
{
    QString text;
    for (const quint16 value : values)
        text += QStringLiteral(",%1u").arg(value);
    return text.mid(1);
}

quint16 sum(const QList<quint16>& values)
{
    quint16 total = 0;
    for (const quint16 value : values)
        total = quint16(total + value);
    return total;
}

} // namespace

bool DefineHeaderGenerator::generateJ1939Defines()
{
    const QList<quint8> nodes = mDatabase->getNodes();

    if (QCoreApplication::applicationName() == QLatin1String("CAN Varnafold")) {
        bool j1939Line = false;
        for (const quint8 line : nodes) {
            const quint8 type = lineType(line);
            j1939Line = j1939Line || type == 2 || type == 5 || type == 7;
        }
        if (!j1939Line)
            return true;
    }

    QTextStream out(mOutputFile);
    out.setEncoding(QStringConverter::Utf8);
    out << "/* J1939 Defines */\n";

    const bool multiLine = nodes.size() > 1 || (mV4 && mGenerateML);
    if (multiLine && !mMultiLineDefined) {
        out << "#define " << name("CO_MULTI_LINE", "CAN_MULTI_LINE") << "\t1u\n";
        out << "#define " << name("CO_MULTI_LINE_CNT", "CAN_MULTI_LINE_CNT") << "\t" << nodes.size() << "u\n";
        mMultiLineDefined = true;
    }
    out << "#define J1939_SUPPORTED\t" << "1u" << "\n";

    const quint64 serverValue = cStyle(j1939(QStringLiteral("cia510serversupport")));
    const quint64 clientValue = cStyle(j1939(QStringLiteral("cia510clientsupport")));
    const bool cia510Server = serverValue == 1;
    const bool cia510Client = clientValue == 1;
    if (cia510Server || cia510Client)
        out << "#define J1939_CAM11_CAM21_SUPPORTED\t1u\n";

    const bool safety = decimal(j1939(QStringLiteral("safetysupport"))) >= 1;
    if (safety) {
        out << "#define J1939_SDG_SUPPORTED\t1u\n";
        if (mV4) {
            if (mDatabase->isSafetyTypeUsed(1))
                out << "#define J1939_SDG_TYPE_1_SUPPORTED\t1u\n";
            if (mDatabase->isSafetyTypeUsed(2))
                out << "#define J1939_SDG_TYPE_2_SUPPORTED\t1u\n";
        }
        const QString interval = j1939(QStringLiteral("sdm_timer_interval"));
        if (!interval.isEmpty())
            out << "#define J1939_SDG_TIMER_INTERVAL\t" << interval << (cStyle(interval) != 0 ? "u\n" : "\n");
        if (mV4) {
            quint8 addresses = quint8(cStyle(j1939(QStringLiteral("sdm_rec_addr_cnt"))));
            if (addresses == 0)
                addresses = 1;
            out << "#define J1939_SDG_REC_ADDR_CNT\t" << addresses << "u\n";
        }
    }

    // Counts per line; with functional safety on, safe PGNs are left out here.
    struct LineCounts {
        quint16 tx = 0;
        quint16 rx = 0;
        quint16 sourceSlots = 0;
        bool multiSource = false;
    };
    auto countsOf = [this, safety](quint8 line) {
        LineCounts counts;
        const QList<quint32> tx = mDatabase->getPGNs(line, kTransmit, safety);
        counts.tx = quint16(tx.size());
        // The stack claims its address itself.
        if (tx.contains(kAddressClaimPgn))
            counts.tx = quint16(counts.tx - 1);
        const QList<quint32> rx = mDatabase->getPGNs(line, kReceive, safety);
        counts.rx = quint16(rx.size());
        if (mV4) {
            for (const quint32 pgn : rx) {
                ObjectDataBase::PGN record;
                quint8 sources = 0;
                if (mDatabase->getPGNData(line, pgn, kReceive, record))
                    sources = record.multisourceaddress;
                if (sources > 1) {
                    counts.sourceSlots = quint16(counts.sourceSlots + sources);
                    counts.multiSource = true;
                } else {
                    counts.sourceSlots = quint16(counts.sourceSlots + 1);
                }
            }
        }
        return counts;
    };
    auto safeCount = [this](quint8 line, quint8 direction) {
        quint16 count = 0;
        const QList<quint32> pgns = mDatabase->getPGNs(line, direction, false);
        for (const quint32 pgn : pgns) {
            ObjectDataBase::PGN record;
            if (mDatabase->getPGNData(line, pgn, direction, record) && record.issafe)
                ++count;
        }
        return count;
    };

    if (!multiLine) {
        const LineCounts counts = countsOf(0);
        if (mV4)
            out << "#define J1939_RECEIVE_PGN_CFG_CNT\t" << counts.rx << "u\n";
        out << "#define J1939_RECEIVE_PGN_CNT\t" << (mV4 ? counts.sourceSlots : counts.rx) << "u\n";
        out << "#define J1939_TRANSMIT_PGN_CNT\t" << counts.tx << "u\n";
        if (mV4)
            out << "#define J1939_RECEIVE_PGN_CFG_COUNTS\t" << counts.rx << "u\n";
        out << "#define J1939_RECEIVE_PGN_COUNTS\t" << (mV4 ? counts.sourceSlots : counts.rx) << "u\n";
        out << "#define J1939_TRANSMIT_PGN_COUNTS\t" << counts.tx << "u\n";
        if (mV4 && counts.multiSource)
            out << "#define J1939_MULTI_SRC_ADDR\t1u\n";

        if (safety) {
            const quint16 txSafe = safeCount(0, kTransmit);
            const quint16 rxSafe = safeCount(0, kReceive);
            if (txSafe != 0)
                out << "#define J1939_SDG_TRANS_CNT\t" << txSafe << "u\n";
            out << "#define J1939_SDG_TRANS_COUNTS\t" << txSafe << "u\n";
            if (rxSafe != 0)
                out << "#define J1939_SDG_REC_CNT\t" << rxSafe << "u\n";
            out << "#define J1939_SDG_REC_COUNTS\t" << rxSafe << "u\n";
        }

        out << "#define J1939_SSDO_COUNTS\t" << (cia510Server ? 1 : 0) << "u\n";
        if (cia510Server && !mSdoServerCountDefined)
            out << "#define CO_SDO_SERVER_CNT\t" << 1 << "u\n";
        out << "#define J1939_CSDO_COUNTS\t" << (cia510Client ? 1 : 0) << "u\n";
        if (cia510Client && !mSdoClientCountDefined)
            out << "#define CO_SDO_CLIENT_CNT\t" << 1 << "u\n";
    } else {
        QList<quint16> tx, rx, sourceSlots, ssdo, csdo;
        bool multiSource = false;
        quint16 bridgeLines = 0;
        for (const quint8 line : nodes) {
            const LineCounts counts = countsOf(line);
            tx.append(counts.tx);
            rx.append(counts.rx);
            sourceSlots.append(counts.sourceSlots);
            multiSource = multiSource || counts.multiSource;

            const quint8 type = lineType(line);
            const bool bridge = type == 2 || (mV4 && type == 7);
            if (bridge) {
                ++bridgeLines;
                ssdo.append(quint16(serverValue));
                csdo.append(quint16(clientValue));
            } else {
                ssdo.append(quint16(mDatabase->getIndices(line, 0x1200, 0x127F).size()));
                csdo.append(quint16(mDatabase->getIndices(line, 0x1280, 0x12FF).size()));
            }
        }
        if (mV4)
            out << "#define J1939_RECEIVE_PGN_CFG_CNT\t" << sum(rx) << "u\n";
        out << "#define J1939_RECEIVE_PGN_CNT\t" << sum(mV4 ? sourceSlots : rx) << "u\n";
        out << "#define J1939_TRANSMIT_PGN_CNT\t" << sum(tx) << "u\n";
        if (mV4)
            out << "#define J1939_RECEIVE_PGN_CFG_COUNTS\t" << pgnList(rx) << "\n";
        out << "#define J1939_RECEIVE_PGN_COUNTS\t" << pgnList(mV4 ? sourceSlots : rx) << "\n";
        out << "#define J1939_TRANSMIT_PGN_COUNTS\t" << pgnList(tx) << "\n";
        out << "#define J1939_SSDO_COUNTS\t" << sdoList(ssdo) << "\n";
        out << "#define J1939_CSDO_COUNTS\t" << sdoList(csdo) << "\n";
        if (mV4 && multiSource)
            out << "#define J1939_PGN_BUFFER_USAGE\t1u\n";
        if (cia510Server && !mSdoServerCountDefined)
            out << "#define CO_SDO_SERVER_CNT\t" << bridgeLines << "u\n";
        if (cia510Client && !mSdoClientCountDefined)
            out << "#define CO_SDO_CLIENT_CNT\t" << bridgeLines << "u\n";

        if (safety) {
            QList<quint16> txSafe, rxSafe;
            for (const quint8 line : nodes) {
                txSafe.append(safeCount(line, kTransmit));
                rxSafe.append(safeCount(line, kReceive));
            }
            if (sum(txSafe) != 0)
                out << "#define J1939_SDG_TRANS_CNT\t" << sum(txSafe) << "u\n";
            out << "#define J1939_SDG_TRANS_COUNTS\t" << pgnList(txSafe) << "\n";
            if (sum(rxSafe) != 0)
                out << "#define J1939_SDG_REC_CNT\t" << sum(rxSafe) << "u\n";
            out << "#define J1939_SDG_REC_COUNTS\t" << pgnList(rxSafe) << "\n";
        }
    }
    out << "\n";

    writeJ1939FeatureSwitches(out, multiLine);
    writeJ1939CobAndBuffers(out, multiLine);
    return true;
}

void DefineHeaderGenerator::writeJ1939FeatureSwitches(QTextStream& out, bool multiLine)
{
    auto on = [this](const char* item) { return decimal(j1939(QString::fromLatin1(item))) >= 1; };
    // A count written as the project holds it, when it is at least 1.
    auto storedCount = [this, &out](const char* item, const char* define) {
        const QString value = j1939(QString::fromLatin1(item));
        if (decimal(value) >= 1)
            out << "#define " << define << "\t" << value << "u\n";
    };

    const QList<quint8> nodes = mDatabase->getNodes();
    bool inhibitUse = false;
    for (const quint8 line : nodes) {
        const QList<quint32> pgns = mDatabase->getPGNs(line, kTransmit, false);
        for (const quint32 pgn : pgns) {
            ObjectDataBase::PGN record;
            if (mDatabase->getPGNData(line, pgn, kTransmit, record) && record.inhibittime_ms > 0) {
                inhibitUse = true;
                break;
            }
        }
        if (inhibitUse)
            break;
    }

    const bool canFd = decimal(general(QStringLiteral("canfd_supported"))) >= 1;
    if (canFd && (decimal(j1939(QStringLiteral("j1939fd_11bitmultipg"))) & 0xFF) == 1)
        out << "#define J1939_MULTI_PG_11BIT\t1u\n";

    if (canFd) {
        QString buffers = j1939(QStringLiteral("j1939fd_multipgbuffer"));
        if (buffers.isEmpty())
            buffers = multiLine ? QStringLiteral("1,1") : QStringLiteral("1");
        if (!buffers.contains(QLatin1Char(','))) {
            if (mV4 && multiLine) {
                const qint64 perNode = decimal(buffers);
                QString list;
                for (int i = 0; i < mNodeCount; ++i)
                    list += buffers + QStringLiteral("u,");
                list.chop(1);
                out << "#define J1939_DEST_BUFFER_CNT\t" << mNodeCount * perNode << "u\n";
                out << "#define J1939_DEST_BUFFER_COUNTS\t" << list << "\n";
            } else {
                out << "#define J1939_DEST_BUFFER_CNT\t" << buffers << "u\n";
                out << "#define J1939_DEST_BUFFER_COUNTS\t" << buffers << "u\n";
            }
        } else {
            quint16 total = 0;
            const QStringList parts = buffers.split(QLatin1Char(','));
            for (const QString& part : parts)
                total = quint16(total + quint16(decimal(part)));
            QString list = buffers;
            list.replace(QLatin1Char(','), QStringLiteral("u,"));
            out << "#define J1939_DEST_BUFFER_CNT\t" << total << "u\n";
            out << "#define J1939_DEST_BUFFER_COUNTS\t" << list << "u\n";
        }
    }

    const bool inhibitWanted = mV4 ? inhibitUse : (inhibitUse || on("dynsupport"));
    if (inhibitWanted && !mInhibitDefined) {
        out << "#define " << name("CO_INHIBIT_SUPPORTED", "CORE_INHIBIT_SUPPORTED") << "\t1u\n";
        mInhibitDefined = true;
    }

    storedCount("rxindication_cnt", "J1939_REC_PGN_INDICATION_CNT");
    if (!mV4)
        storedCount("rxcheckindication_cnt", "J1939_REC_PGN_CHECK_INDICATION_CNT");
    storedCount("txindication_cnt", "J1939_TR_PGN_INDICATION_CNT");
    if (on("requestsupport"))
        storedCount("requestindication_cnt", "J1939_REQ_PGN_INDICATION_CNT");
    storedCount("acknowledgeindication_cnt", "J1939_ACK_PGN_INDICATION_CNT");

    if (mV4) {
        qint64 events = decimal(general(QStringLiteral("canindication_cnt")));
        if (mDeviceProfilePresent && events < 4)
            events = 4;
        if (events >= 1 && !mDynamicCanEventDefined) {
            out << "#define CORE_EVENT_DYNAMIC_CAN\t" << events << "u\n";
            mDynamicCanEventDefined = true;
        }
    } else {
        const QString events = j1939(QStringLiteral("canindication_cnt"));
        if (decimal(events) >= 1 && !mDynamicCanEventDefined) {
            out << "#define CO_EVENT_DYNAMIC_CAN\t" << events << "u\n";
            mDynamicCanEventDefined = true;
        }
    }
    storedCount("nmea2000groupindication_cnt", "J1939_NMEA_GROUP_INDICATION_CNT");
    out << "\n";

    if (on("recalladdrclaims"))
        out << "#define J1939_REC_ALL_CLAIM_SUPPORT\t1u\n";
    out << "\n";

    if (on("spnchanged")) {
        out << "#define J1939_EVENT_SPN_CHANGED\t1u\n";
        if (mV4)
            out << "#define CORE_OBJECT_CHANGED\t1u\n";
    }
    if (on("bamsupport")) {
        out << "#define J1939_BAM_SUPPORTED\t1u\n";
        const quint8 cycle = quint8(cStyle(j1939(QStringLiteral("bamcycletime"))));
        if (cycle != 0)
            out << "#define J1939_BAM_CYLE_TIME\t" << cycle << "u\n";
    }
    if (on("nmea2000support"))
        out << "#define J1939_NMEA2000_SUPPORTED\t1u\n";
    if (on("cmdtsupport")) {
        out << "#define J1939_CMDT_SUPPORTED\t1u\n";
        out << "#define J1939_CMDT_MAX_PACKETS\t" << j1939(QStringLiteral("cmdtpackets")) << "u\n";
    }
    const qint64 eventCan = decimal(general(QStringLiteral("event_can")));
    if (eventCan >= 1 && !mDynamicCanEventDefined) {
        out << "#define " << name("CO_EVENT_DYNAMIC_CAN", "CORE_EVENT_DYNAMIC_CAN") << "\t" << eventCan << "u\n";
        mDynamicCanEventDefined = true;
    }

    const int lastDm = mV4 ? 32 : 64;
    // A buffer size: a number gets the suffix, a symbol stays as it is.
    auto bufferSize = [this](const char* item) {
        QString value = j1939(QString::fromLatin1(item));
        bool ok = false;
        value.toULongLong(&ok, 0);
        if (ok)
            value += QLatin1Char('u');
        return value;
    };
    if (on("diagsupport")) {
        out << "#define J1939_DIAGNOSTIC_SUPPORTED\t1u\n";
        out << "#define J1939_DIAG_REC_BUF_SIZE\t" << bufferSize("dm_receivesize") << "\n";
        out << "#define J1939_DIAG_TR_BUF_SIZE\t" << bufferSize("dm_transmitsize") << "\n";
        for (int dm = 1; dm <= lastDm; ++dm) {
            if (decimal(j1939(QStringLiteral("diagsupport_dm%1").arg(dm))) != 0)
                out << "#define J1939_DIAGNOSTIC_DM" << dm << "_SUPPORTED\t1u\n";
        }
    }
    if (on("diagtoolsupport")) {
        out << "#define J1939_DIAGNOSTIC_TOOL_SUPPORTED\t1u\n";
        out << "#define J1939_DIAGTOOL_REC_BUF_SIZE\t" << bufferSize("dmtool_receivesize") << "\n";
        out << "#define J1939_DIAGTOOL_TR_BUF_SIZE\t" << bufferSize("dmtool_transmitsize") << "\n";
        for (int dm = 1; dm <= lastDm; ++dm) {
            if (decimal(j1939(QStringLiteral("diagsupport_dmtool%1").arg(dm))) != 0)
                out << "#define J1939_DIAGNOSTIC_TOOL_DM" << dm << "_SUPPORTED\t1u\n";
        }
    }
    if (on("requestsupport"))
        out << "#define J1939_REQUEST_SUPPORTED\t1u\n";
    if (on("propsupport"))
        out << "#define J1939_PROPRIETARY_SUPPORTED\t1u\n";
    if (on("dynsupport"))
        out << "#define J1939_DYNAMIC_PGN\t1u\n";
    if (on("bitwisemapping"))
        out << "#define BITWISE_MAPPING\t1u\n";
    const quint8 isoTpConnections = quint8(cStyle(general(QStringLiteral("isotp_connection_cnt"))));
    if (isoTpConnections != 0) {
        out << "#define ISOTP_SUPPORTED\t1u\n";
        out << "#define ISOTP_CONNECTION_CNT\t" << isoTpConnections << "u\n";
    }
    if (cStyle(j1939(QStringLiteral("cia510serversupport"))) == 1) {
        out << "#define CO_EVENT_DYNAMIC_SDO_SERVER_READ\t1u\n";
        out << "#define CO_EVENT_DYNAMIC_SDO_SERVER_WRITE\t1u\n";
    }
    if (cStyle(j1939(QStringLiteral("cia510clientsupport"))) == 1) {
        out << "#define CO_EVENT_DYNAMIC_SDO_CLIENT_READ\t1u\n";
        out << "#define CO_EVENT_DYNAMIC_SDO_CLIENT_WRITE\t1u\n";
    }
}

quint16 DefineHeaderGenerator::getJ1939CobCount(quint8 line)
{
    auto on = [this](const char* item) { return decimal(j1939(QString::fromLatin1(item))) >= 1; };
    const bool canFd = decimal(general(QStringLiteral("canfd_supported"))) == 1;

    quint16 n = (mV4 && canFd) ? 4 : 3;

    static const QList<int> classicDms{7, 13, 14, 16, 17, 18, 22, 23, 57, 34, 36, 37, 39};
    static const QList<int> v4Dms{7, 13, 14, 16, 17, 18, 22, 23};
    static const QList<int> classicToolDms{1, 2, 7, 13, 14, 16, 17, 18, 22, 23, 57, 34, 36, 37, 39};
    static const QList<int> v4ToolDms{1, 2, 7, 13, 14, 16, 17, 18, 22, 23};
    const bool diagTool = on("diagtoolsupport");
    if (on("diagsupport")) {
        n = quint16(n + 1);
        for (const int dm : mV4 ? v4Dms : classicDms) {
            if (decimal(j1939(QStringLiteral("diagsupport_dm%1").arg(dm))) > 0)
                n = quint16(n + 1);
        }
    }
    if (diagTool) {
        n = quint16(n + 1);
        for (const int dm : mV4 ? v4ToolDms : classicToolDms) {
            if (decimal(j1939(QStringLiteral("diagsupport_dmtool%1").arg(dm))) > 0)
                n = quint16(n + 1);
        }
    }

    const QList<quint32> transmit = mDatabase->getPGNs(line, kTransmit, false);
    quint16 tx = quint16(transmit.size());
    if (tx > 0)
        ++tx;
    if (transmit.contains(kAddressClaimPgn))
        --tx;
    n = quint16(n + tx);
    quint16 rx = quint16(mDatabase->getPGNs(line, kReceive, false).size());
    if (rx > 0)
        ++rx;
    n = quint16(n + rx);

    if (diagTool)
        n = quint16(n + 2);
    if (tx + rx < 3 && canFd)
        n = quint16(n + 3 - tx - rx);
    if (on("requestsupport"))
        n = quint16(n + 1);
    if (on("acknowledgeindication_cnt"))
        n = quint16(n + 1);
    if (on("bamsupport") || on("cmdtsupport"))
        n = quint16(n + 6);
    if (on("nmea2000support"))
        n = quint16(n + 2);
    if (on("safetysupport"))
        n = quint16(n + 2);
    if (on("dynsupport"))
        n = quint16(n + 1);
    if (cStyle(j1939(QStringLiteral("cia510serversupport"))) == 1)
        n = quint16(n + 2);
    if (cStyle(j1939(QStringLiteral("cia510clientsupport"))) == 1)
        n = quint16(n + 2);
    const qint64 additional = decimal(general(QStringLiteral("additional_cob_count")));
    if (additional >= 1)
        n = quint16(n + additional);
    if ((decimal(j1939(QStringLiteral("j1939fd_11bitmultipg"))) & 0xFF) == 1)
        n = quint16(n + 1);
    return n;
}

void DefineHeaderGenerator::writeJ1939CobAndBuffers(QTextStream& out, bool multiLine)
{
    if (!mMultiProtocol) {
        out << "\n";
        const bool isoTp = decimal(general(QStringLiteral("isotp_supported"))) == 1;
        const bool udsServer = decimal(general(QStringLiteral("udsserver_supported"))) == 1;
        const bool udsClient = decimal(general(QStringLiteral("udsclient_supported"))) == 1;
        auto cobsOf = [&](quint8 line) {
            quint8 iso = 0;
            if (isoTp) {
                const quint8 clients = quint8(cStyle(getLineSetting(QStringLiteral("isotp_client_con"), line)));
                const quint8 servers = quint8(cStyle(getLineSetting(QStringLiteral("isotp_server_con"), line)));
                iso = quint8(2 * clients + 2 * servers);
            }
            quint8 uds = 0;
            if (!mV4) {
                uds = udsServer ? 6 : 0;
            } else {
                if (mDatabase->getGeneralSettingForLine(QStringLiteral("uds_server_active"), line)
                    == QLatin1String("1"))
                    uds = 7;
                if (udsClient)
                    uds = quint8(uds
                                 + 3 * cStyle(mDatabase->getGeneralSettingForLine(QStringLiteral("uds_client_cnt"),
                                                                                  line)));
            }
            return quint16(iso + uds + getJ1939CobCount(line));
        };

        out << "/* COB definitions */\n";
        if (multiLine) {
            quint16 total = 0;
            QStringList perLine;
            const QList<quint8> nodes = mDatabase->getNodes();
            for (const quint8 line : nodes) {
                const quint16 cobs = cobsOf(line);
                total = quint16(total + cobs);
                perLine.append(QString::number(cobs));
            }
            out << "#define " << name("CO_COB_CNT", "CORE_COB_CNT") << " \t" << total << "u" << "\n";
            out << "#define " << name("CO_COB_COUNTS", "CORE_COB_COUNTS") << "\t" << perLine.join(QStringLiteral(", "))
                << "\n" << "\n";
        } else {
            out << "#define " << name("CO_COB_CNT", "CORE_COB_CNT") << " \t" << cobsOf(0) << "u" << "\n";
            out << "#define " << name("CO_COB_COUNTS", "CORE_COB_COUNTS") << "\t"
                << name("CO_COB_CNT", "CORE_COB_CNT") << "\n";
        }
    }

    if (!mBufferCountsDefined) {
        QString rec = QStringLiteral("10");
        if (mDatabase->existsGeneralSetting(QStringLiteral("receivebuffersize")))
            rec = general(QStringLiteral("receivebuffersize"));
        QString tr = QStringLiteral("5");
        if (mDatabase->existsGeneralSetting(QStringLiteral("transmitbuffersize")))
            tr = general(QStringLiteral("transmitbuffersize"));
        rec = bufferCountText(rec);
        tr = bufferCountText(tr);
        out << "\n";
        out << "/* Number of receive/transmit buffer entries per line */\n";
        out << "#define " << name("CO_REC_BUFFER_CNT", "CORE_REC_BUFFER_CNT") << "\t" << rec << "\n";
        out << "#define " << name("CO_TR_BUFFER_CNT", "CORE_TR_BUFFER_CNT") << "\t" << tr << "\n";
        out << "#define " << name("CO_REC_BUFFER_COUNTS", "CORE_REC_BUFFER_COUNTS") << "\t" << rec << "\n";
        out << "#define " << name("CO_TR_BUFFER_COUNTS", "CORE_TR_BUFFER_COUNTS") << "\t" << tr << "\n";
        mBufferCountsDefined = true;
    }
}
