// ISO-TP/UDS and hardware target sections of "gen_define.h".

#include "defineheadergenerator.h"

#include "ctext.h"
#include "objectdatabase.h"

#include <QStringConverter>
#include <QTextStream>

namespace {

// "1u,2u" from the entries; an empty entry counts 0.
QString connectionText(const QStringList& entries)
{
    QString text;
    for (const QString& entry : entries)
        text += (entry.isEmpty() ? QStringLiteral("0") : entry) + QStringLiteral("u,");
    text.chop(2);
    return text;
}

quint64 connectionTotal(const QStringList& entries)
{
    quint64 total = 0;
    for (const QString& entry : entries)
        total += entry.trimmed().toULongLong();
    return total;
}

quint64 unsignedValue(const QString& text)
{
    return text.trimmed().toULongLong();
}

} // namespace

bool DefineHeaderGenerator::checkUdsAuthentication()
{
    if ((decimal(general(QStringLiteral("udsserver_supported"))) & 0xFF) == 0)
        return false;
    const int lines = int(mDatabase->getNodes().size());
    for (int line = 0; line < lines && line < 256; ++line) {
        for (quint8 sid = 0; sid < 128; ++sid) {
            if (!mDatabase->getUDSAuthentication(quint8(line), static_cast<UDS::SID>(sid)).isEmpty())
                return true;
        }
    }
    return false;
}

bool DefineHeaderGenerator::generateIsoTpUdsDefines()
{
    QTextStream out(mOutputFile);
    out.setEncoding(QStringConverter::Utf8);

    const bool udsServer = (decimal(general(QStringLiteral("udsserver_supported"))) & 0xFF) == 1;
    const bool udsClient = (decimal(general(QStringLiteral("udsclient_supported"))) & 0xFF) == 1;
    const bool isoTp = (decimal(general(QStringLiteral("isotp_supported"))) & 0xFF) == 1;
    const int lineCount = qMin(int(mDatabase->getNodes().size()), 32);

    if (isoTp || udsServer || udsClient) {
        quint8 clientSum = 0;
        if (udsClient) {
            for (int line = 0; line < lineCount; ++line)
                clientSum = quint8(clientSum
                                   + quint8(unsignedValue(mDatabase->getGeneralSettingForLine(
                                           QStringLiteral("uds_client_cnt"), quint8(line)))));
        }
        const quint64 udsInUse = (udsServer || udsClient) ? 1 : 0;

        out << "\n/* ISO-TP Defines */\n";
        out << "#define ISOTP_SUPPORTED\t1u\n";

        const QString clientItem = general(QStringLiteral("isotp_client_con"));
        const QString serverItem = general(QStringLiteral("isotp_server_con"));
        QStringList clients = clientItem.split(QLatin1Char(','));
        QStringList servers = serverItem.split(QLatin1Char(','));
        if (!isoTp && udsServer) {
            clients.clear();
            servers.clear();
            for (int line = 0; line < lineCount; ++line) {
                clients.append(QStringLiteral("1"));
                servers.append(QStringLiteral("2"));
            }
        } else if (!isoTp && udsClient) {
            clients.clear();
            servers.clear();
            for (int line = 0; line < lineCount; ++line) {
                const QString count = mDatabase->getGeneralSettingForLine(QStringLiteral("uds_client_cnt"), quint8(line));
                clients.append(count);
                servers.append(QString::number(2 * unsignedValue(count)));
            }
        } else if (isoTp && udsServer) {
            for (QString& entry : clients)
                entry = QString::number(unsignedValue(entry) + 1);
            for (QString& entry : servers)
                entry = QString::number(unsignedValue(entry) + 2);
        }

        if (lineCount == 0) {
            const quint64 clientTotal = (udsServer ? 1 : 0) + unsignedValue(clientItem);
            const quint64 serverTotal = (udsServer ? 2 : 0) + unsignedValue(serverItem);
            out << "#define ISOTP_CLIENT_CONNECTION_CNT\t" << clientTotal << "u\n";
            out << "#define ISOTP_SERVER_CONNECTION_CNT\t" << serverTotal << "u\n";
            out << "#define ISOTP_CLIENT_COUNTS\t" << clientTotal << "u\n";
            out << "#define ISOTP_SERVER_COUNTS\t" << serverTotal << "u\n";
        } else {
            out << "#define ISOTP_CLIENT_CONNECTION_CNT\t" << connectionTotal(clients) << "u\n";
            out << "#define ISOTP_SERVER_CONNECTION_CNT\t" << connectionTotal(servers) << "u\n";
            out << "#define ISOTP_CLIENT_COUNTS\t" << connectionText(clients) << "u\n";
            out << "#define ISOTP_SERVER_COUNTS\t" << connectionText(servers) << "u\n";
        }

        const QString serverInd = general(QStringLiteral("isotp_dyn_server_ind"));
        const QString clientInd = general(QStringLiteral("isotp_dyn_client_ind"));
        const QString splitInd = general(QStringLiteral("isotp_dyn_split_ind"));
        const QString txAckInd = general(QStringLiteral("isotp_dyn_client_txack_ind"));
        const quint64 serverEvents = unsignedValue(serverInd) + udsInUse;
        const quint64 clientEvents = unsignedValue(clientInd) + udsInUse;
        if (mV4 || serverEvents != 0)
            out << "#define ISOTP_EVENT_DYNAMIC_SERVER\t" << serverEvents << "u\n";
        if (mV4 || clientEvents != 0)
            out << "#define ISOTP_EVENT_DYNAMIC_CLIENT\t" << clientEvents << "u\n";
        if (mV4) {
            if (!(splitInd.isEmpty() && !udsServer))
                out << "#define ISOTP_EVENT_DYNAMIC_SSPLIT\t" << unsignedValue(splitInd) + udsInUse << "u\n";
        } else if (unsignedValue(splitInd) != 0) {
            out << "#define ISOTP_EVENT_DYNAMIC_SSPLIT\t" << unsignedValue(splitInd) << "u\n";
        }
        if (!(txAckInd.isEmpty() && !udsServer))
            out << "#define ISOTP_EVENT_DYNAMIC_CLIENT_TXACK\t" << unsignedValue(txAckInd) + udsInUse << "u\n";

        if (udsServer) {
            out << "#define UDS_SERVER_SUPPORTED\t1u\n";
            out << "#define UDS_SECURITY_SEED_KEY_LEN\t"
                << unsignedValue(general(QStringLiteral("uds_seedkey_length"))) << "u\n";
            out << "#define UDS_SESSION_TIMEOUT\t" << unsignedValue(general(QStringLiteral("uds_session_timeout")))
                << "u\n";
            if (mV4 && checkUdsAuthentication())
                out << "#define UDS_AUTHENTICATION_REQUIRED\t1u\n";
            if (decimal(general(QStringLiteral("uds_only_appl_session_check"))) == 1)
                out << "#define UDS_ONLY_APPL_REQUIRED_SESSION_CHECK\t1u\n";
            if (decimal(general(QStringLiteral("uds_only_appl_security_check"))) == 1)
                out << "#define UDS_ONLY_APPL_SECURITY_LEVEL_CHECK\t1u\n";
        }
        if (udsClient) {
            out << "#define UDS_CLIENT_SUPPORTED\t1u\n";
            out << "#define UDS_CLIENT_CNT\t" << clientSum << "\n";
            if (mV4 && general(QStringLiteral("uds_client_partial_download")) == QLatin1String("1"))
                out << "#define UDSCLIENT_EVENT_DYNAMIC_DATA_DOWNLOAD\t1u\n";
        }
    }

    if (mV4 && decimal(general(QStringLiteral("uds_static_indication"))) == 1) {
        static const char* const bindings[][2] = {
            {"uds_fct_check_req_session", "UDS_EVENT_STATIC_CHECK_REQ_SESSION"},
            {"uds_fct_clear_dtc_info", "UDS_EVENT_STATIC_CLEAR_DTC_INFO"},
            {"uds_fct_dtc_info", "UDS_EVENT_STATIC_DTC_INFO"},
            {"uds_fct_id_data_transmit", "UDS_EVENT_STATIC_ID_DATA_TRANSMIT"},
            {"uds_fct_mem_data_transmit", "UDS_EVENT_STATIC_MEM_DATA_TRANSMIT"},
            {"uds_fct_sec_access_req_key", "UDS_EVENT_STATIC_SEC_ACCESS_REQ_KEY"},
            {"uds_fct_req_commgt", "UDS_EVENT_STATIC_REQ_COMMGT"},
            {"uds_fct_authent_req", "UDS_EVENT_STATIC_AUTHENT_REQ"},
            {"uds_fct_ioctrl", "UDS_EVENT_STATIC_IOCTRL"},
            {"uds_fct_routine_ctrl", "UDS_EVENT_STATIC_ROUTINE_CTRL"},
            {"uds_fct_data_transfer", "UDS_EVENT_STATIC_DATA_TRANSFER"},
            {"uds_fct_generic", "UDS_EVENT_STATIC_GENERIC_FCT"},
        };
        out << "\n/* static UDS indication binding */\n";
        for (const auto& binding : bindings) {
            if (!general(QString::fromLatin1(binding[0])).trimmed().isEmpty())
                out << "#define " << binding[1] << "\t1u\n";
        }
    }
    return true;
}

bool DefineHeaderGenerator::generateHardwareSettings()
{
    QTextStream out(mOutputFile);
    out.setEncoding(QStringConverter::Utf8);
    const QString timerDefine = name("CO_TIMER_INTERVAL", "CORE_TIMER_INTERVAL");
    const QString bigEndian = name("CO_BIG_ENDIAN", "CORE_BIG_ENDIAN");
    const QString driverFilter = name("CO_DRV_FILTER", "CORE_DRV_FILTER");
    const QString groupFilter = name("CO_DRV_GROUP_FILTER", "CORE_DRV_GROUP_FILTER");

    out << "/* Hardware settings */\n";
    const quint8 targets = quint8(cStyle(general(QStringLiteral("targetsettings_cnt"))));
    const qint32 active = qint32(cStyleSigned(general(QStringLiteral("targetsettings_active"))));
    const bool allTargets = cStyleSigned(general(QStringLiteral("all_targets"))) != 0;
    const bool activeOnly = !allTargets && active != 0 && active != -1 && targets >= 2;

    // A target identifier guards a block and may be defined: it must be an
    // identifier. In the comment it is shown as typed.
    auto guardName = [](QString id, const QString& fallback) {
        if (id.trimmed().isEmpty())
            return fallback;
        return CText::identifier(id.trimmed());
    };

    if (!activeOnly) {
        QString id = general(QStringLiteral("target_id"));
        if (allTargets) {
            id = guardName(id, QStringLiteral("TARGET_0"));
            if (active == 0)
                out << "#define " << id << " 1u\n";
            out << "#ifdef " << id << "\n";
        }
        // Name and identifier meet without a blank: made safe together.
        out << "/* " << CText::comment(general(QStringLiteral("targetsettings_0_name")) + id) << " */\n";
        const QString interval = general(QStringLiteral("co_timer_interval"));
        if (!interval.isEmpty())
            out << "#define " << timerDefine << "\t" << interval << (cStyle(interval) != 0 ? "u\n" : "\n");
        if (cStyleSigned(general(QStringLiteral("endian"))) == 1)
            out << "#define " << bigEndian << "\t1u\n";
        if (cStyleSigned(general(QStringLiteral("drv_filter"))) == 1)
            out << "#define " << driverFilter << "\t1u\n";
        const QString defines = general(QStringLiteral("hw_defines"));
        if (!defines.isEmpty())
            out << "\n/* target-specific defines */\n" << defines << "\n";
        if (allTargets)
            out << "#endif /* " << id << "*/ \n\n";
    }

    QList<int> indices;
    if (allTargets) {
        for (int t = 1; t < targets; ++t)
            indices.append(t);
    } else if (activeOnly) {
        indices.append(active);
    }
    for (const int t : indices) {
        auto item = [this, t](const char* suffix) {
            return general(QStringLiteral("targetsettings_%1_%2").arg(t).arg(QLatin1String(suffix)));
        };
        const QString targetName = item("name");
        const QString defines = item("defines");
        const quint32 timer = quint32(cStyle(item("timer")));
        const quint8 endianness = quint8(cStyle(item("endianess")));
        const quint8 fullCan = quint8(cStyle(item("fullcan")));
        const quint8 groupFiltering = quint8(cStyle(item("groupfilter")));
        QString id = item("targetid");
        if (allTargets) {
            id = guardName(id, QStringLiteral("TARGET_%1").arg(t));
            if (t == active)
                out << "#define " << id << " 1u\n";
            out << "#ifdef " << id << "\n";
        }
        out << "/* " << CText::comment(targetName + QLatin1Char(' ') + id) << " */\n";
        out << "#define " << timerDefine << "\t" << timer << "u\n";
        if (endianness == 1)
            out << "#define " << bigEndian << "\t1u\n";
        if (fullCan == 1)
            out << "#define " << driverFilter << "\t1u\n";
        if (groupFiltering == 1)
            out << "#define " << groupFilter << "\t1u\n";
        if (!defines.isEmpty())
            out << "\n/* target-specific defines */\n" << defines << "\n";
        if (allTargets)
            out << "#endif /* " << id << "*/ \n\n";
    }

    const QString srdo = general(QStringLiteral("co_srdo_interval"));
    if (!srdo.isEmpty())
        out << "#define CO_SRDO_TIMER_INTERVAL\t" << srdo << (cStyle(srdo) != 0 ? "u\n" : "\n");
    out << "\n";
    return true;
}
