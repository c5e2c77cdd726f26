// ISO-TP/UDS and hardware target sections of "gen_define.h".

#include "defineheadergenerator.h"

#include "codewriter.h"
#include "ctext.h"
#include "helper.h"
#include "objectdatabase.h"

namespace {

// "1u,2u" from the counts as written; an empty one counts 0.
QString connectionText(const QList<CLiteral>& counts)
{
    // Works on the text of each count, so the spelling from the settings reaches the header. A
    // blank element becomes 0 and is not dropped, because its position stands for a line.
    QStringList entries;
    for (const CLiteral& count : counts)
        entries << (count.text.trimmed().isEmpty() ? QStringLiteral("0") : count.text);
    return Helper::addLowerCaseUtoNumberLists(entries.join(QLatin1Char(',')));
}

quint64 connectionTotal(const QList<CLiteral>& counts)
{
    // Sums the parsed numbers, not the texts. The total agrees with connectionText only as long as
    // both parts of an element match.
    quint64 total = 0;
    for (const CLiteral& count : counts)
        total += count.number;
    return total;
}

// Builds text and number from the same value, so changed counts look the same to connectionText
// and connectionTotal.
CLiteral countOf(quint64 value)
{
    return CLiteral{QString::number(value), true, value};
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
    // Without a UDS server the database is not searched at all.
    if ((options().udsServerSupported & 0xFF) == 0)
        return false;
    // Tries the service identifiers 0 to 127 on every project line and stops at the first one with
    // an authentication entry.
    for (const quint8 line : projectLines()) {
        for (quint8 sid = 0; sid < 128; ++sid) {
            if (!mDatabase->getUDSAuthentication(line, static_cast<UDS::SID>(sid)).isEmpty())
                return true;
        }
    }
    return false;
}

bool DefineHeaderGenerator::generateIsoTpUdsDefines()
{
    CodeWriter& w = *mWriter;
    const ProjectOptions& project = options();
    const bool udsServer = (project.udsServerSupported & 0xFF) == 1;
    const bool udsClient = (project.udsClientSupported & 0xFF) == 1;
    const bool isoTp = project.isoTp.supported;

    // UDS runs on ISO-TP, so either UDS role opens this block even if ISO-TP itself is not
    // selected.
    if (isoTp || udsServer || udsClient) {
        w.print("\n/* ISO-TP Defines */\n");
        w.define(QStringLiteral("ISOTP_SUPPORTED"), QStringLiteral("1u"));
        writeIsoTpConnectionCounts(isoTp, udsServer, udsClient);
        // The second argument covers both roles, because a UDS client takes an event slot just as
        // a server does.
        writeIsoTpEventCounts(udsServer, udsServer || udsClient);
        writeUdsDefines(udsServer, udsClient);
    }

    // Independent of the block above: it needs the form and the project setting only. Indications
    // without a function name are passed over.
    if (mForm.udsStaticIndications && project.udsStaticIndication) {
        w.print("\n/* static UDS indication binding */\n");
        for (const auto& binding : kStaticIndications) {
            if (!project.functionName(QLatin1String(binding[0])).isEmpty())
                w.define(QLatin1String(binding[1]), QStringLiteral("1u"));
        }
    }
    return true;
}

void DefineHeaderGenerator::writeIsoTpConnectionCounts(bool isoTp, bool udsServer, bool udsClient)
{
    CodeWriter& w = *mWriter;
    const ProjectOptions& project = options();
    const ProjectOptions::IsoTp& isoTpTexts = project.isoTp;
    const ProjectOptions::Uds& udsTexts = project.udsTexts;
    const QList<quint8> lines = stackLines();
    const int lineCount = int(lines.size());

    // The stored counts, one per element (an empty setting: one 0).
    auto stored = [&lines](const PerLine<CLiteral>& setting) {
        // A setting without elements yields a single fallback value, not one per line.
        return setting.size() == 0 ? QList<CLiteral>{setting.fallback()} : setting.valuesFor(lines);
    };
    QList<CLiteral> clients = stored(isoTpTexts.clientConnections);
    QList<CLiteral> servers = stored(isoTpTexts.serverConnections);
    // A UDS server without ISO-TP ignores the stored counts and gives each line one client and two
    // server connections. Two lines make totals of 2 and 4.
    if (!isoTp && udsServer) {
        clients.clear();
        servers.clear();
        for (int i = 0; i < lineCount; ++i) {
            clients.append(countOf(1));
            servers.append(countOf(2));
        }
    } else if (!isoTp && udsClient) {
        // A UDS client alone needs two server connections per client: a line with 3 clients gets 3
        // and 6. If both roles are on, the server branch above has already been taken.
        clients.clear();
        servers.clear();
        for (const quint8 line : lines) {
            const quint64 clientCount = udsTexts.clientCount.at(line);
            clients.append(countOf(clientCount));
            servers.append(countOf(2 * clientCount));
        }
    } else if (isoTp && udsServer) {
        // With ISO-TP selected, the UDS server's share is added to each stored count, so 4 and 4
        // become 5 and 6. With only a UDS client the stored counts stay as they are.
        for (CLiteral& entry : clients)
            entry = countOf(entry.number + 1);
        for (CLiteral& entry : servers)
            entry = countOf(entry.number + 2);
    }

    // Without stack lines the lists may be empty, so the totals are built from element 0 of the
    // settings. The list defines then hold the same single number as the totals.
    if (lineCount == 0) {
        const quint64 clientTotal = (udsServer ? 1 : 0) + isoTpTexts.clientConnections.at(0).number;
        const quint64 serverTotal = (udsServer ? 2 : 0) + isoTpTexts.serverConnections.at(0).number;
        w.define(QStringLiteral("ISOTP_CLIENT_CONNECTION_CNT"), unsignedCount(clientTotal));
        w.define(QStringLiteral("ISOTP_SERVER_CONNECTION_CNT"), unsignedCount(serverTotal));
        w.define(QStringLiteral("ISOTP_CLIENT_COUNTS"), unsignedCount(clientTotal));
        w.define(QStringLiteral("ISOTP_SERVER_COUNTS"), unsignedCount(serverTotal));
    } else {
        w.define(QStringLiteral("ISOTP_CLIENT_CONNECTION_CNT"), unsignedCount(connectionTotal(clients)));
        w.define(QStringLiteral("ISOTP_SERVER_CONNECTION_CNT"), unsignedCount(connectionTotal(servers)));
        w.define(QStringLiteral("ISOTP_CLIENT_COUNTS"), connectionText(clients));
        w.define(QStringLiteral("ISOTP_SERVER_COUNTS"), connectionText(servers));
    }
}

void DefineHeaderGenerator::writeIsoTpEventCounts(bool udsServer, bool udsInUse)
{
    CodeWriter& w = *mWriter;
    const ProjectOptions::IsoTp& isoTpTexts = options().isoTp;
    // UDS takes one extra slot for each kind of event, and only one even if both roles are on. A
    // setting of 2 therefore becomes 3.
    const quint64 uds = udsInUse ? 1 : 0;
    const std::optional<qint64> splitInd = isoTpTexts.dynamicSplitIndications;
    const std::optional<qint64> txAckInd = isoTpTexts.dynamicClientTxAckIndications;
    const quint64 serverEvents = quint64(isoTpTexts.dynamicServerIndications) + uds;
    const quint64 clientEvents = quint64(isoTpTexts.dynamicClientIndications) + uds;
    // Some forms want the define even when it is 0; the others leave it out.
    if (mForm.isoTpEventsAlways || serverEvents != 0)
        w.define(QStringLiteral("ISOTP_EVENT_DYNAMIC_SERVER"), unsignedCount(serverEvents));
    if (mForm.isoTpEventsAlways || clientEvents != 0)
        w.define(QStringLiteral("ISOTP_EVENT_DYNAMIC_CLIENT"), unsignedCount(clientEvents));
    // In this form a setting that is present counts even when it is 0, and a UDS server writes the
    // define without one. The older branch below needs a value other than 0 and adds nothing for
    // UDS.
    if (mForm.udsSplitEvents) {
        if (splitInd || udsServer)
            w.define(QStringLiteral("ISOTP_EVENT_DYNAMIC_SSPLIT"), unsignedCount(quint64(splitInd.value_or(0)) + uds));
    } else if (splitInd.value_or(0) != 0) {
        w.define(QStringLiteral("ISOTP_EVENT_DYNAMIC_SSPLIT"), unsignedCount(quint64(*splitInd)));
    }
    // Follows the same rule in all forms: no setting but a UDS server gives 0 + 1, while a UDS
    // client alone does not cause the define.
    if (txAckInd || udsServer)
        w.define(QStringLiteral("ISOTP_EVENT_DYNAMIC_CLIENT_TXACK"), unsignedCount(quint64(txAckInd.value_or(0)) + uds));
}

void DefineHeaderGenerator::writeUdsDefines(bool udsServer, bool udsClient)
{
    CodeWriter& w = *mWriter;
    const ProjectOptions::Uds& udsTexts = options().udsTexts;
    if (udsServer) {
        w.define(QStringLiteral("UDS_SERVER_SUPPORTED"), QStringLiteral("1u"));
        w.define(QStringLiteral("UDS_SECURITY_SEED_KEY_LEN"), unsignedCount(quint64(udsTexts.seedKeyLength)));
        w.define(QStringLiteral("UDS_SESSION_TIMEOUT"), unsignedCount(quint64(udsTexts.sessionTimeout)));
        // The form is tested first, which saves the search through all lines and services when the
        // define is not wanted.
        if (mForm.udsAuthentication && checkUdsAuthentication())
            w.define(QStringLiteral("UDS_AUTHENTICATION_REQUIRED"), QStringLiteral("1u"));
        if (udsTexts.onlyApplicationSessionCheck)
            w.define(QStringLiteral("UDS_ONLY_APPL_REQUIRED_SESSION_CHECK"), QStringLiteral("1u"));
        if (udsTexts.onlyApplicationSecurityCheck)
            w.define(QStringLiteral("UDS_ONLY_APPL_SECURITY_LEVEL_CHECK"), QStringLiteral("1u"));
    }
    if (udsClient) {
        // The sum is kept in 8 bits and wraps beyond 255. Three lines with 2 clients each give 6,
        // written without the "u" suffix.
        quint8 clientSum = 0;
        for (const quint8 line : stackLines())
            clientSum = quint8(clientSum + quint8(udsTexts.clientCount.at(line)));
        w.define(QStringLiteral("UDS_CLIENT_SUPPORTED"), QStringLiteral("1u"));
        w.define(QStringLiteral("UDS_CLIENT_CNT"), QString::number(clientSum));
        if (mForm.udsPartialDownload && udsTexts.clientPartialDownload)
            w.define(QStringLiteral("UDSCLIENT_EVENT_DYNAMIC_DATA_DOWNLOAD"), QStringLiteral("1u"));
    }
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
    auto interval = [](const CLiteral& value) {
        return value.text + (value.number != 0 ? QStringLiteral("u") : QString());
    };

    w.line(QStringLiteral("/* Hardware settings */"));
    const quint8 targets = quint8(target.count);
    const qint32 active = qint32(target.active);
    const bool allTargets = target.all;
    // Only the active target is written if it is not the first and there are at least two. With 3
    // targets and active 2 that is target 2 alone; active 0 or -1 selects the first one.
    const bool activeOnly = !allTargets && active != 0 && active != -1 && targets >= 2;

    // A target identifier guards a block and may be defined: it must be an
    // identifier. In the comment it is shown as typed.
    auto guardName = [](QString id, const QString& fallback) {
        if (id.trimmed().isEmpty())
            return fallback;
        return CText::identifier(id.trimmed());
    };

    // The first target is held directly in the target options, so it is handled apart from the
    // others, which come from targetSettings.
    if (!activeOnly) {
        QString id = target.id;
        if (allTargets) {
            // The cleaned name replaces the typed one for the whole block, so that the define,
            // #ifdef, comment and #endif agree.
            id = guardName(id, QStringLiteral("TARGET_0"));
            // The active target's define must stand before its #ifdef, or the block would be
            // skipped by the preprocessor.
            if (active == 0)
                w.define(id, QStringLiteral("1u"), QStringLiteral(" "));
            w.line(QStringLiteral("#ifdef ") + id);
        }
        // Name and identifier meet without a blank: made safe together.
        w.comment(target.name + id);
        // An empty interval leaves the define out here; the further targets below always get one.
        if (!target.timerInterval.text.isEmpty())
            w.define(timerDefine, interval(target.timerInterval));
        if (target.bigEndian)
            w.define(bigEndian, QStringLiteral("1u"));
        if (target.driverFilter)
            w.define(driverFilter, QStringLiteral("1u"));
        if (!target.defines.isEmpty())
            w.print("\n/* target-specific defines */\n$defines$\n", { { "defines", target.defines } });
        if (allTargets)
            w.print("#endif /* $id$*/ \n\n", { { "id", id } });
    }

    // With all targets selected and a count of 3 this holds 1 and 2. It stays empty when only the
    // first target is wanted, and the loop below then writes nothing.
    QList<int> indices;
    if (allTargets) {
        for (int t = 1; t < targets; ++t)
            indices.append(t);
    } else if (activeOnly) {
        indices.append(active);
    }
    for (const int t : indices) {
        // Must live for the whole pass, since the name and the defines below are references into
        // it.
        const ProjectOptions::TargetSettings settings = project.targetSettings(t);
        const QString& targetName = settings.name;
        const QString& defines = settings.defines;
        const quint32 timer = quint32(settings.timer);
        QString id = settings.targetId;
        if (allTargets) {
            // The fallback contains the index, so unnamed targets still get different guards, such
            // as TARGET_1 and TARGET_2.
            id = guardName(id, QStringLiteral("TARGET_%1").arg(t));
            if (t == active)
                w.define(id, QStringLiteral("1u"), QStringLiteral(" "));
            w.line(QStringLiteral("#ifdef ") + id);
        }
        w.comment(targetName + QLatin1Char(' ') + id);
        w.define(timerDefine, unsignedCount(timer));
        if (settings.bigEndian)
            w.define(bigEndian, QStringLiteral("1u"));
        if (settings.fullCan)
            w.define(driverFilter, QStringLiteral("1u"));
        if (settings.groupFilter)
            w.define(groupFilter, QStringLiteral("1u"));
        if (!defines.isEmpty())
            w.print("\n/* target-specific defines */\n$defines$\n", { { "defines", defines } });
        if (allTargets)
            w.print("#endif /* $id$*/ \n\n", { { "id", id } });
    }

    // Stands outside the target guards and so applies to whichever target is built.
    if (!target.srdoTimerInterval.text.isEmpty())
        w.define(QStringLiteral("CO_SRDO_TIMER_INTERVAL"), interval(target.srdoTimerInterval));
    w.line();
    return true;
}
