// ISO-TP/UDS and hardware target sections of "gen_define.h".

#include "defineheadergenerator.h"

#include "codewriter.h"
#include "ctext.h"
#include "helper.h"
#include "objectdatabase.h"

namespace {

// "1u,2u" from the entries; an empty entry counts 0.
QString connectionText(QStringList entries)
{
    for (QString& entry : entries) {
        if (entry.isEmpty())
            entry = QStringLiteral("0");
    }
    return Helper::addLowerCaseUtoNumberLists(entries.join(QLatin1Char(',')));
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

QString count(quint64 value)
{
    return QStringLiteral("%1u").arg(value);
}

// The static UDS indications: the setting that names the function and the
// define that switches it on.
const char* const kStaticIndications[][2] = {
    { "uds_fct_check_req_session", "UDS_EVENT_STATIC_CHECK_REQ_SESSION" },
    { "uds_fct_clear_dtc_info", "UDS_EVENT_STATIC_CLEAR_DTC_INFO" },
    { "uds_fct_dtc_info", "UDS_EVENT_STATIC_DTC_INFO" },
    { "uds_fct_id_data_transmit", "UDS_EVENT_STATIC_ID_DATA_TRANSMIT" },
    { "uds_fct_mem_data_transmit", "UDS_EVENT_STATIC_MEM_DATA_TRANSMIT" },
    { "uds_fct_sec_access_req_key", "UDS_EVENT_STATIC_SEC_ACCESS_REQ_KEY" },
    { "uds_fct_req_commgt", "UDS_EVENT_STATIC_REQ_COMMGT" },
    { "uds_fct_authent_req", "UDS_EVENT_STATIC_AUTHENT_REQ" },
    { "uds_fct_ioctrl", "UDS_EVENT_STATIC_IOCTRL" },
    { "uds_fct_routine_ctrl", "UDS_EVENT_STATIC_ROUTINE_CTRL" },
    { "uds_fct_data_transfer", "UDS_EVENT_STATIC_DATA_TRANSFER" },
    { "uds_fct_generic", "UDS_EVENT_STATIC_GENERIC_FCT" },
};

} // namespace

bool DefineHeaderGenerator::checkUdsAuthentication()
{
    if ((options().udsServerSupported & 0xFF) == 0)
        return false;
    const int lines = int(projectLines().size());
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
    CodeWriter& w = *mWriter;
    const ProjectOptions& project = options();
    const ProjectOptions::IsoTp& isoTpTexts = project.isoTp;
    const ProjectOptions::Uds& udsTexts = project.udsTexts;

    const bool udsServer = (project.udsServerSupported & 0xFF) == 1;
    const bool udsClient = (project.udsClientSupported & 0xFF) == 1;
    const bool isoTp = (decimal(isoTpTexts.supported.text) & 0xFF) == 1;
    const int lineCount = int(stackLines().size());

    if (isoTp || udsServer || udsClient) {
        quint8 clientSum = 0;
        if (udsClient) {
            for (int line = 0; line < lineCount; ++line)
                clientSum = quint8(clientSum + quint8(unsignedValue(udsTexts.clientCount.forLine(quint8(line)))));
        }
        const quint64 udsInUse = (udsServer || udsClient) ? 1 : 0;

        w.print("\n/* ISO-TP Defines */\n");
        w.define(QStringLiteral("ISOTP_SUPPORTED"), QStringLiteral("1u"));

        const QString clientItem = isoTpTexts.clientConnections.text;
        const QString serverItem = isoTpTexts.serverConnections.text;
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
                const QString clientCount = udsTexts.clientCount.forLine(quint8(line));
                clients.append(clientCount);
                servers.append(QString::number(2 * unsignedValue(clientCount)));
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
            w.define(QStringLiteral("ISOTP_CLIENT_CONNECTION_CNT"), count(clientTotal));
            w.define(QStringLiteral("ISOTP_SERVER_CONNECTION_CNT"), count(serverTotal));
            w.define(QStringLiteral("ISOTP_CLIENT_COUNTS"), count(clientTotal));
            w.define(QStringLiteral("ISOTP_SERVER_COUNTS"), count(serverTotal));
        } else {
            w.define(QStringLiteral("ISOTP_CLIENT_CONNECTION_CNT"), count(connectionTotal(clients)));
            w.define(QStringLiteral("ISOTP_SERVER_CONNECTION_CNT"), count(connectionTotal(servers)));
            w.define(QStringLiteral("ISOTP_CLIENT_COUNTS"), connectionText(clients));
            w.define(QStringLiteral("ISOTP_SERVER_COUNTS"), connectionText(servers));
        }

        const QString splitInd = isoTpTexts.dynamicSplitIndications.text;
        const QString txAckInd = isoTpTexts.dynamicClientTxAckIndications.text;
        const quint64 serverEvents = unsignedValue(isoTpTexts.dynamicServerIndications.text) + udsInUse;
        const quint64 clientEvents = unsignedValue(isoTpTexts.dynamicClientIndications.text) + udsInUse;
        if (mForm.isoTpEventsAlways || serverEvents != 0)
            w.define(QStringLiteral("ISOTP_EVENT_DYNAMIC_SERVER"), count(serverEvents));
        if (mForm.isoTpEventsAlways || clientEvents != 0)
            w.define(QStringLiteral("ISOTP_EVENT_DYNAMIC_CLIENT"), count(clientEvents));
        if (mForm.udsSplitEvents) {
            if (!(splitInd.isEmpty() && !udsServer))
                w.define(QStringLiteral("ISOTP_EVENT_DYNAMIC_SSPLIT"), count(unsignedValue(splitInd) + udsInUse));
        } else if (unsignedValue(splitInd) != 0) {
            w.define(QStringLiteral("ISOTP_EVENT_DYNAMIC_SSPLIT"), count(unsignedValue(splitInd)));
        }
        if (!(txAckInd.isEmpty() && !udsServer))
            w.define(QStringLiteral("ISOTP_EVENT_DYNAMIC_CLIENT_TXACK"), count(unsignedValue(txAckInd) + udsInUse));

        if (udsServer) {
            w.define(QStringLiteral("UDS_SERVER_SUPPORTED"), QStringLiteral("1u"));
            w.define(QStringLiteral("UDS_SECURITY_SEED_KEY_LEN"), count(unsignedValue(udsTexts.seedKeyLength.text)));
            w.define(QStringLiteral("UDS_SESSION_TIMEOUT"), count(unsignedValue(udsTexts.sessionTimeout.text)));
            if (mForm.udsAuthentication && checkUdsAuthentication())
                w.define(QStringLiteral("UDS_AUTHENTICATION_REQUIRED"), QStringLiteral("1u"));
            if (decimal(udsTexts.onlyApplicationSessionCheck.text) == 1)
                w.define(QStringLiteral("UDS_ONLY_APPL_REQUIRED_SESSION_CHECK"), QStringLiteral("1u"));
            if (decimal(udsTexts.onlyApplicationSecurityCheck.text) == 1)
                w.define(QStringLiteral("UDS_ONLY_APPL_SECURITY_LEVEL_CHECK"), QStringLiteral("1u"));
        }
        if (udsClient) {
            w.define(QStringLiteral("UDS_CLIENT_SUPPORTED"), QStringLiteral("1u"));
            w.define(QStringLiteral("UDS_CLIENT_CNT"), QString::number(clientSum));
            if (mForm.udsPartialDownload && udsTexts.clientPartialDownload.text == QLatin1String("1"))
                w.define(QStringLiteral("UDSCLIENT_EVENT_DYNAMIC_DATA_DOWNLOAD"), QStringLiteral("1u"));
        }
    }

    if (mForm.udsStaticIndications && project.udsStaticIndication) {
        w.print("\n/* static UDS indication binding */\n");
        for (const auto& binding : kStaticIndications) {
            if (!project.generalItem(QLatin1String(binding[0])).text.trimmed().isEmpty())
                w.define(QLatin1String(binding[1]), QStringLiteral("1u"));
        }
    }
    return true;
}

bool DefineHeaderGenerator::generateHardwareSettings()
{
    CodeWriter& w = *mWriter;
    const ProjectOptions& project = options();
    const ProjectOptions::Target& target = project.target;
    const QString timerDefine = stackName("TIMER_INTERVAL");
    const QString bigEndian = stackName("BIG_ENDIAN");
    const QString driverFilter = stackName("DRV_FILTER");
    const QString groupFilter = stackName("DRV_GROUP_FILTER");
    // A value with the suffix when it is a number other than 0.
    auto interval = [](const QString& text) {
        return text + (CText::toUnsigned(text) != 0 ? QStringLiteral("u") : QString());
    };

    w.line(QStringLiteral("/* Hardware settings */"));
    const quint8 targets = quint8(target.count.toUnsigned());
    const qint32 active = qint32(target.active.toSigned());
    const bool allTargets = target.all.toSigned() != 0;
    const bool activeOnly = !allTargets && active != 0 && active != -1 && targets >= 2;

    // A target identifier guards a block and may be defined: it must be an
    // identifier. In the comment it is shown as typed.
    auto guardName = [](QString id, const QString& fallback) {
        if (id.trimmed().isEmpty())
            return fallback;
        return CText::identifier(id.trimmed());
    };

    if (!activeOnly) {
        QString id = target.id.text;
        if (allTargets) {
            id = guardName(id, QStringLiteral("TARGET_0"));
            if (active == 0)
                w.define(id, QStringLiteral("1u"), QStringLiteral(" "));
            w.line(QStringLiteral("#ifdef ") + id);
        }
        // Name and identifier meet without a blank: made safe together.
        w.comment(target.name.text + id);
        if (!target.timerInterval.text.isEmpty())
            w.define(timerDefine, interval(target.timerInterval.text));
        if (target.bigEndian.toSigned() == 1)
            w.define(bigEndian, QStringLiteral("1u"));
        if (target.driverFilter.toSigned() == 1)
            w.define(driverFilter, QStringLiteral("1u"));
        if (!target.defines.text.isEmpty())
            w.print("\n/* target-specific defines */\n$defines$\n", { { "defines", target.defines.text } });
        if (allTargets)
            w.print("#endif /* $id$*/ \n\n", { { "id", id } });
    }

    QList<int> indices;
    if (allTargets) {
        for (int t = 1; t < targets; ++t)
            indices.append(t);
    } else if (activeOnly) {
        indices.append(active);
    }
    for (const int t : indices) {
        const QString targetName = project.targetItem(t, "name").text;
        const QString defines = project.targetItem(t, "defines").text;
        const quint32 timer = quint32(project.targetItem(t, "timer").toUnsigned());
        const quint8 endianness = quint8(project.targetItem(t, "endianess").toUnsigned());
        const quint8 fullCan = quint8(project.targetItem(t, "fullcan").toUnsigned());
        const quint8 groupFiltering = quint8(project.targetItem(t, "groupfilter").toUnsigned());
        QString id = project.targetItem(t, "targetid").text;
        if (allTargets) {
            id = guardName(id, QStringLiteral("TARGET_%1").arg(t));
            if (t == active)
                w.define(id, QStringLiteral("1u"), QStringLiteral(" "));
            w.line(QStringLiteral("#ifdef ") + id);
        }
        w.comment(targetName + QLatin1Char(' ') + id);
        w.define(timerDefine, count(timer));
        if (endianness == 1)
            w.define(bigEndian, QStringLiteral("1u"));
        if (fullCan == 1)
            w.define(driverFilter, QStringLiteral("1u"));
        if (groupFiltering == 1)
            w.define(groupFilter, QStringLiteral("1u"));
        if (!defines.isEmpty())
            w.print("\n/* target-specific defines */\n$defines$\n", { { "defines", defines } });
        if (allTargets)
            w.print("#endif /* $id$*/ \n\n", { { "id", id } });
    }

    if (!target.srdoTimerInterval.text.isEmpty())
        w.define(QStringLiteral("CO_SRDO_TIMER_INTERVAL"), interval(target.srdoTimerInterval.text));
    w.line();
    return true;
}
