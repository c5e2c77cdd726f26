// Project-wide checks: UDS server and client, static UDS indication
// callbacks, stack files of projects saved by an older tool, SDO block size,
// timer interval, NMT master of multi-protocol projects and the numeric
// settings tables.

#include "modelchecker.h"

#include "ctext.h"
#include "edition.h"
#include "objectdatabase.h"

#include <QCoreApplication>
#include <QList>
#include <QSet>
#include <QStringList>

namespace {

// One numeric setting: its key, the CANopen data type its value must fit
// and the name the error message shows.
struct NumericSettingEntry
{
    // Key the value is stored under. checkSettingLimits() matches the same text against the keys
    // of the stored items, so both checks must spell it alike.
    QString item;
    // One of the four constants below, handed on to checkValueConversion() together with the
    // element.
    quint16 dataType;
    // Shown by the non-numeric message of checkSettingValues(); the limit message names the key
    // instead.
    QString displayName;
};

// These are the CANopen data type indexes, and the numbers themselves go to
// checkValueConversion(), so they cannot be renumbered at will.
constexpr quint16 Integer32 = 4;
constexpr quint16 Unsigned8 = 5;
constexpr quint16 Unsigned16 = 6;
constexpr quint16 Unsigned32 = 7;

// The table serves two checks. checkSettingValues() tests the form of the values with it, and
// checkSettingLimits() takes its keys to know which texts have already been named as no number. An
// item added here therefore gets its non-number message from the first check and no longer from
// the second.
const QList<NumericSettingEntry>& generalNumericSettings()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const QList<NumericSettingEntry> table = {
        {QStringLiteral("additional_cob_count"), Unsigned16, QStringLiteral("Additional COB objects")},
        {QStringLiteral("user_tx_cob"), Unsigned16, QStringLiteral("Additional user transmit messages")},
        {QStringLiteral("user_rx_cob"), Unsigned16, QStringLiteral("Additional user receive messages")},
        {QStringLiteral("sdo_blocktransfer_block_size"), Unsigned8, QStringLiteral("SDO Block Transfer Block Size")},
        {QStringLiteral("sdo_blocktransfer_min_data"), Unsigned16,
         QStringLiteral("SDO Block Transfer use for data of [n] bytes or larger")},
        {QStringLiteral("sdo_client_queue_size"), Unsigned16, QStringLiteral("SDO Client Queue Length")},
        {QStringLiteral("sleep_wait_time"), Integer32, QStringLiteral("Sleep Mode Waiting Time (ms)")},
        {QStringLiteral("usdo_server_cnt"), Unsigned16, QStringLiteral("USDO Server Connection count")},
        {QStringLiteral("usdo_client_cnt"), Unsigned16, QStringLiteral("USDO Client Connection Count")},
        {QStringLiteral("usdo_server_domain_write_ind_size"), Unsigned16,
         QStringLiteral("USDO Domain Indication size in multiple of 60 bytes")},
        {QStringLiteral("usdo_server_ind_read_cnt"), Unsigned16, QStringLiteral("USDO Server Read")},
        {QStringLiteral("usdo_server_ind_read_finished_cnt"), Unsigned16, QStringLiteral("USDO Server Read Finished")},
        {QStringLiteral("usdo_server_ind_write_cnt"), Unsigned16, QStringLiteral("USDO Server Write")},
        {QStringLiteral("usdo_server_ind_check_write_cnt"), Unsigned16, QStringLiteral("USDO Server Check Write")},
        {QStringLiteral("usdo_server_ind_domain_write_cnt"), Unsigned16, QStringLiteral("USDO Server Domain Write")},
        {QStringLiteral("event_ssdo_domain_counter"), Unsigned16, QStringLiteral("SDO Domain Indication Size")},
        {QStringLiteral("event_can"), Unsigned16, QStringLiteral("CAN Event")},
        {QStringLiteral("event_sdo_server_read"), Unsigned16, QStringLiteral("SDO Server Read")},
        {QStringLiteral("event_sdo_server_write"), Unsigned16, QStringLiteral("SDO Server Write")},
        {QStringLiteral("event_sdo_server_check_write"), Unsigned16, QStringLiteral("SDO Server Check Write")},
        {QStringLiteral("event_ssdo_domain_write"), Unsigned16, QStringLiteral("SDO Server Domain Write")},
        {QStringLiteral("event_ssdo_domain_read"), Unsigned16, QStringLiteral("SDO Server Domain Read")},
        {QStringLiteral("event_sdo_client_read"), Unsigned16, QStringLiteral("SDO Client Read")},
        {QStringLiteral("event_sdo_client_write"), Unsigned16, QStringLiteral("SDO Client Write")},
        {QStringLiteral("event_sdorouter"), Unsigned16, QStringLiteral("SDO Network Client Event")},
        {QStringLiteral("event_srd"), Unsigned16, QStringLiteral("SDO Requesting Device (SRD) event")},
        {QStringLiteral("event_pdo"), Unsigned16, QStringLiteral("PDO Event")},
        {QStringLiteral("event_pdo_update"), Unsigned16, QStringLiteral("PDO Update Event")},
        {QStringLiteral("event_mpdo"), Unsigned16, QStringLiteral("MPDO Event")},
        {QStringLiteral("event_nmt"), Unsigned16, QStringLiteral("NMT Event")},
        {QStringLiteral("event_errctrl"), Unsigned16, QStringLiteral("NMT Error Control Event")},
        {QStringLiteral("event_store"), Unsigned16, QStringLiteral("Store/Restore/LOAD Event")},
        {QStringLiteral("event_gfc"), Unsigned16, QStringLiteral("GFC Event")},
        {QStringLiteral("event_sync"), Unsigned16, QStringLiteral("SYNC Event")},
        {QStringLiteral("event_sync_finished"), Unsigned16, QStringLiteral("SYNC Event finished")},
        {QStringLiteral("event_finished"), Unsigned16, QStringLiteral("SDO Finished Event")},
        {QStringLiteral("event_led"), Unsigned16, QStringLiteral("LED Event")},
        {QStringLiteral("event_cfg"), Unsigned16, QStringLiteral("Configuration Manager Event")},
        {QStringLiteral("event_flyma"), Unsigned16, QStringLiteral("Flying Master Event")},
    };
    return table;
}

// Kept apart from the general table because a boot loader project leaves these items out, in the
// form check as well as in the limit check. The values are nevertheless read with storedGeneral(),
// like those of the general table.
const QList<NumericSettingEntry>& udsNumericSettings()
{
    static const QList<NumericSettingEntry> table = {
        {QStringLiteral("uds_seedkey_length"), Unsigned8, QStringLiteral("Security Seed/Key Length")},
        {QStringLiteral("uds_session_timeout"), Unsigned32, QStringLiteral("Session Timeout (ms)")},
        {QStringLiteral("uds_physical_request_id"), Unsigned32, QStringLiteral("Physical address request CAN-ID")},
        {QStringLiteral("uds_physical_response_id"), Unsigned32, QStringLiteral("Physical address response CAN-ID")},
        {QStringLiteral("uds_functional_request_id"), Unsigned32, QStringLiteral("Functional address request CAN-ID")},
        {QStringLiteral("uds_physical_request_ext_addr"), Unsigned8,
         QStringLiteral("Physical address request: device address")},
        {QStringLiteral("uds_physical_response_ext_addr"), Unsigned8,
         QStringLiteral("Physical address response: tool address")},
        {QStringLiteral("uds_functional_request_ext_addr"), Unsigned8,
         QStringLiteral("Functional address request: device address")},
        {QStringLiteral("uds_rdbip_canid"), Unsigned32, QStringLiteral("Read Data by Periodic Identifier CAN-ID")},
    };
    return table;
}

// These keys are read with storedJ1939(), which is why they cannot simply be appended to the
// general table.
const QList<NumericSettingEntry>& j1939NumericSettings()
{
    static const QList<NumericSettingEntry> table = {
        {QStringLiteral("startaddress"), Unsigned8, QStringLiteral("Address (start address)")},
        {QStringLiteral("identitynumber"), Unsigned32, QStringLiteral("Identity Number")},
        {QStringLiteral("manufacturercode"), Unsigned16, QStringLiteral("Manufacturer Code")},
        {QStringLiteral("ecuinstance"), Unsigned8, QStringLiteral("ECU Instance")},
        {QStringLiteral("functioninstance"), Unsigned8, QStringLiteral("Function Instance")},
        {QStringLiteral("function"), Unsigned8, QStringLiteral("Function")},
        {QStringLiteral("vehiclesystem"), Unsigned8, QStringLiteral("Vehicle System")},
        {QStringLiteral("vehicleinstance"), Unsigned8, QStringLiteral("Vehicle Instance")},
        {QStringLiteral("industrygroup"), Unsigned8, QStringLiteral("Industry Group")},
    };
    return table;
}

// An element of a setting as a message shows it.
QString shownSetting(const QString& text);

// Callback items of the static UDS indication, in the order they are checked.
const QStringList& udsCallbackItems()
{
    // The order decides which of two services with one name counts as the first, and with it the
    // order of the messages.
    static const QStringList items = {
        QStringLiteral("uds_fct_check_req_session"), QStringLiteral("uds_fct_clear_dtc_info"),
        QStringLiteral("uds_fct_dtc_info"),          QStringLiteral("uds_fct_id_data_transmit"),
        QStringLiteral("uds_fct_mem_data_transmit"), QStringLiteral("uds_fct_sec_access_req_key"),
        QStringLiteral("uds_fct_req_commgt"),        QStringLiteral("uds_fct_authent_req"),
        QStringLiteral("uds_fct_ioctrl"),            QStringLiteral("uds_fct_routine_ctrl"),
        QStringLiteral("uds_fct_data_transfer"),     QStringLiteral("uds_fct_generic"),
    };
    return items;
}

} // namespace

// Counts the lines by protocol first, because the list of lines goes to checkUdsLines() and the
// counts decide the multi-protocol test further down. A failed check reports and the run goes on,
// so one pass can show several independent problems.
void ModelChecker::checkProjectSettings()
{
    ObjectDataBase* db = mDatabase.data();
    const ProjectOptions& project = options();

    // Census of the line protocols.
    int lineCount = 0;
    // A line raises at most one of the next three counters: one that is both CANopen and J1939
    // goes to canopenJ1939Lines and to neither of the single ones.
    int canopenLines = 0;
    int j1939Lines = 0;
    int canopenJ1939Lines = 0;
    int rawCanLines = 0;
    QList<quint8> lines;
    const QList<quint8> nodes = db->getNodes();
    for (const quint8 node : nodes) {
        // Lines are numbered 0 to 31 here. Anything above is left out of the list and of the
        // counts, so the numbers in the list can serve as line indexes later.
        if (node >= 32)
            continue;
        // Lines without a protocol are listed too, so lineCount and the size of the list stay
        // equal.
        lines << node;
        ++lineCount;
        const ProjectOptions::Line entry = project.line(node);
        if (entry.isCANopen() && entry.isJ1939())
            ++canopenJ1939Lines;
        else if (entry.isCANopen())
            ++canopenLines;
        else if (entry.isJ1939())
            ++j1939Lines;
        // Tested outside the chain above, so a raw CAN line that also speaks another protocol is
        // counted under both.
        if (entry.isRawCan())
            ++rawCanLines;
    }

    // The list is complete at this point; checkUdsLines() relies on its size as well as on its
    // elements.
    checkUdsLines(lines);
    checkUdsStaticIndication();
    checkOlderProjectFiles();

    // SDO block size. The whole value is compared, so that a value above
    // 255 cannot pass by wrapping around.
    if (project.canopen.sdoBlockSize > 127)
        reportError(tr("<strong><font color='red'>Error: </font></strong>CANopen SDO block size may not exceed 127."));

    // Tests for a missing text and nothing else: a filled-in text passes here whatever it says.
    if (project.target.timerInterval.text.isEmpty())
        reportError(tr("<strong><font color='red'>Error: </font></strong>Timer interval not set in Common "
                       "Settings -> Hardware/Target."));

    // NMT master or slave per line is not available in multi-protocol projects.
    if (lineCount >= 2 && canopenLines >= 1 && (rawCanLines + j1939Lines + canopenJ1939Lines) >= 1
        && project.canopen.nmtMaster.values().contains(2))
        reportError(tr("<strong><font color='red'>Error: </font></strong>The CANopen setting 'NMT Master or "
                       "Slave' is not supported in multi-protocol projects."));

    // Neither of these uses the census. checkSettingValues() goes on to call checkSettingLimits()
    // itself, so the limit check needs no call here.
    checkCodeTexts();
    checkSettingValues();
}

// UDS server and client on one line.
void ModelChecker::checkUdsLines(const QList<quint8>& lines)
{
    const ProjectOptions& project = options();
    const int lineCount = int(lines.size());
    // The two project-wide switches say that server and client exist somewhere in the project; the
    // entries per line, read further down, say where.
    const quint8 udsServer = quint8(project.udsServerSupported);
    const quint8 udsClient = quint8(project.udsClientSupported);
    // Built once because both branches below report the same text.
    const QString udsError = tr("<strong><font color='red'>Error: </font></strong>UDS server and UDS client "
                                "together on one line is not possible.");
    // With one of the two switched off no line can hold both, and the entries per line need no
    // look.
    if (udsServer != 0 && udsClient != 0) {
        // On a single line the two project-wide switches must meet on that line, so its own
        // entries are not consulted. A project without lines reports nothing.
        if (lineCount == 1) {
            reportError(udsError);
        } else if (lineCount >= 2) {
            for (const quint8 line : std::as_const(lines)) {
                const bool serverActive = project.udsTexts.serverActive.at(line);
                const quint8 clientCount = quint8(project.udsTexts.clientCount.at(line));
                if (serverActive && clientCount != 0) {
                    reportError(udsError);
                    // The message names no line, so a second conflicting line would only repeat
                    // it.
                    break;
                }
            }
        }
    }
}

// Callback names of the static UDS indication: each service needs its own.
void ModelChecker::checkUdsStaticIndication()
{
    const ProjectOptions& project = options();
    // Without static indication the callback names are not examined at all, even if some are still
    // stored.
    if (!project.udsStaticIndication)
        return;
    // seen collects the distinct names in table order, repeated those met more than once. The
    // names A, B, A, A give A and B in the first list and a single A in the second, so a name used
    // three times is still reported once.
    QStringList seen;
    QStringList repeated;
    for (const QString& item : udsCallbackItems()) {
        const QString name = project.functionName(item);
        // A service may do without a callback. Empty names must not reach the lists, or two unused
        // services would count as a duplicate.
        if (name.isEmpty())
            continue;
        if (seen.contains(name)) {
            if (!repeated.contains(name))
                repeated << name;
        } else {
            seen << name;
        }
    }
    // An empty list means that all services lack a name. This is a warning and no error, and the
    // two loops below then have nothing to do.
    if (seen.isEmpty())
        reportMessage(tr("<strong>Warning: </strong>Static UDS indication is enabled but no service has a "
                         "function name; no callback will be wired up."));
    // Runs over the distinct names, so an invalid name shared by several services gives one
    // identifier error, besides the error for its repeated use.
    for (const QString& name : std::as_const(seen)) {
        if (!CText::isIdentifier(name))
            reportError(tr("<strong><font color='red'>Error: </font></strong>The function name '%1' of a UDS "
                           "static indication service is no C identifier.")
                            .arg(CText::comment(name)));
    }
    for (const QString& name : std::as_const(repeated))
        reportError(tr("<strong><font color='red'>Error: </font></strong>The function name '%1' is used for "
                       "more than one UDS static indication service; each service needs its own callback "
                       "(different signature).")
                        .arg(name));
}

// Stack files that a project saved by an older 3.x tool has to add.
void ModelChecker::checkOlderProjectFiles()
{
    const ProjectOptions& project = options();
    const QString previousVersion = project.previousToolVersion;
    if (!previousVersion.isEmpty()) {
        // A missing part reads as an empty text and so as 0: "3.8.1" gives major 3 and minor 8
        // with the last part ignored, while "3" gives minor 0 and gets the hints for the oldest
        // projects.
        const QStringList parts = previousVersion.split(QLatin1Char('.'));
        const quint8 major = quint8(parts.value(0).toUInt());
        const quint8 minor = quint8(parts.value(1).toUInt());
        // Concerns 3.0 to 3.8. For any other version there is no hint, and the stored version
        // stays as it is.
        if (major == 3 && minor < 9) {
            // The flag is turned round here: where olderProjectsNeedMapping is set, canopenEdition
            // is false and the hints name co_mapping.c as well.
            const bool canopenEdition = !EditionInfo::current().olderProjectsNeedMapping;
            // Projects from before 3.7 are told to add co_common.c besides co_memcpy.c; those of
            // 3.7 and 3.8 are told about co_memcpy.c without it.
            if (minor < 7) {
                if (canopenEdition)
                    reportMessage(tr("<strong>Hint: </strong>Add <font color='red'>co_common.c and co_memcpy.c</font> "
                                     "to your project or Makefile."));
                else
                    reportMessage(tr("<strong>Hint: </strong>Add <font color='red'>co_common.c, co_memcpy.c and "
                                     "co_mapping.c</font> to your project or Makefile."));
            } else {
                if (canopenEdition)
                    reportMessage(tr("<strong>Hint: </strong>Add <font color='red'>co_memcpy.c</font> to your "
                                     "project or Makefile."));
                else
                    reportMessage(tr("<strong>Hint: </strong>Add <font color='red'>co_memcpy.c and "
                                     "co_mapping.c</font> to your project or Makefile."));
                if (quint8(project.udsServerSupported) > 0 || quint8(project.udsClientSupported) > 0)
                    reportMessage(tr("<strong>Hint: </strong>Add <font color='red'>uds_init.c</font> to your "
                                     "project or Makefile."));
            }
            // Forgets the old version once the hints are out, so that the next check does not
            // repeat them. This makes the check change the project data, and it has to stay behind
            // the hints.
            ProjectOptions::clearPreviousToolVersion(mDatabase.data());
        }
    }
}

// The texts the generated code takes as C: header names, the memory
// specifier, the function names of the CANopen stack settings.
void ModelChecker::checkCodeTexts()
{
    const ProjectOptions& project = options();
    // Header files the generated code includes.
    QStringList refusedHeaders;
    // Called for the refused names alone; the list of accepted ones that it returns is not needed
    // here.
    CText::includeNames(project.applicationHeaders, &refusedHeaders);
    // One message per refused name, so that the user sees which entry of a longer list is at
    // fault.
    for (const QString& header : std::as_const(refusedHeaders))
        reportError(tr("<strong>Error: </strong>Application header file '%1' cannot be included: use letters, "
                       "digits and _ - . / + only, separate several files by blanks.")
                        .arg(CText::comment(header)));

    // The specifier written into the declarations of the managed variables.
    if (!CText::isSpecifier(project.staticMemorySpecifier))
        reportError(tr("<strong>Error: </strong>The memory specifier \"%1\" (static_memory_specifier) cannot stand in "
                       "a declaration: write it on one line, without a comment and without ; { } = # or \\.")
                        .arg(shownSetting(project.staticMemorySpecifier)));

    // Function names of the CANopen stack settings.
    const QStringList functionNames = project.canopen.nodeIdFunction.values()
        + project.canopen.pdoFunction.split(QLatin1Char(',')) + project.canopen.pdoReceiveFunction.split(QLatin1Char(','));
    {
        // The list joins the node-id functions with the elements of the two comma-separated PDO
        // settings.
        for (const QString& rawName : functionNames) {
            // Trimming lets "a, b" count as the two names a and b. The empty element of "a,,b" is
            // passed over below, as is a setting that is not filled in.
            const QString name = rawName.trimmed();
            // Parentheses in the node-id function have their own message.
            if (name.isEmpty() || CText::isIdentifier(name) || name.contains(QLatin1Char('('))
                || name.contains(QLatin1Char(')')))
                continue;
            reportError(tr("<strong>Error: </strong>CANopen Stack Settings: The function name '%1' is no C "
                           "identifier.")
                            .arg(CText::comment(name)));
        }
    }
}

// Works in two stages: the tables first name the elements that are no number of their type, then
// checkSettingLimits() examines the range of what is left. The CAN buffer sizes are in none of the
// tables and have their own check at the end.
void ModelChecker::checkSettingValues()
{
    ObjectDataBase* db = mDatabase.data();
    if (!db)
        return;

    // The reader is a parameter so that one loop can serve settings stored in different places; it
    // takes a key and returns the stored text.
    auto checkTable = [this](const QList<NumericSettingEntry>& table, auto read) {
        for (const NumericSettingEntry& entry : table) {
            const QString value = read(entry.item);
            // An empty text means that the setting is not filled in, which is no error here.
            if (value.isEmpty())
                continue;
            // A setting can hold a comma-separated list. "8,,x" gives three elements: 8 is
            // converted, the empty one passes and x is reported.
            const QStringList parts = value.split(QLatin1Char(','), Qt::KeepEmptyParts);
            // Lists repeat their elements: one like the one before it fares
            // as that one.
            const QString* last = nullptr;
            // Read only when last is set, so the initial value never decides a result.
            bool lastFails = false;
            for (const QString& rawPart : parts) {
                const QString part = rawPart.trimmed();
                // Compares the elements before trimming: "8,8,8" is converted once, while in "8,
                // 8" the second differs by its blank and is converted again, with the same
                // outcome. Repeating the result does not silence anything, as "x,x" still gives
                // two messages.
                const bool fails = last && *last == rawPart
                                       ? lastFails
                                       : !part.isEmpty() && !checkValueConversion(entry.dataType, part);
                // Points into parts, which is constant and outlives the loop, so no element has to
                // be copied.
                last = &rawPart;
                lastFails = fails;
                if (fails)
                    reportError(tr("<strong>Error: </strong>\"%1\" has non-numeric value \"%2\".")
                                    .arg(entry.displayName, shownSetting(part)));
            }
        }
    };

    const ProjectOptions& project = options();
    // Shared by the general and the UDS table, since both kinds of item are read as general
    // settings.
    auto general = [&project](const QString& item) { return project.storedGeneral(item); };
    checkTable(generalNumericSettings(), general);
    // The same condition has to hold in checkSettingLimits(), which skips these items for a boot
    // loader project too.
    if (!project.udsBootloader)
        checkTable(udsNumericSettings(), general);
    checkTable(j1939NumericSettings(), [&project](const QString& item) { return project.storedJ1939(item); });
    // Comes after the tables because it stays silent about texts they have already named as no
    // number.
    checkSettingLimits();

    // The CAN buffer sizes, one decimal number per line; an empty entry
    // takes the stack's default. The CANopen line check examines the
    // entries of its own lines, those of the others are examined here.
    for (const ProjectOptions::Line& line : project.lines) {
        // Leaves out ids from 32 on, as the census does, and lines without a protocol, whose
        // buffer sizes are not examined.
        if (line.id >= 32 || line.type == ProjectOptions::LineType::None || line.isCANopen())
            continue;
        // The key must be the one the settings catalogue uses, since checkBufferSize() looks up
        // the range by it.
        checkBufferSize(project.can.receiveBufferSize, "receivebuffersize", line.id);
        checkBufferSize(project.can.transmitBufferSize, "transmitbuffersize", line.id);
    }
}

// Reports an invalid buffer size of one line. The key does double duty: it finds the permitted
// range in the catalogue and selects the word "receive" or "transmit" for the message.
void ModelChecker::checkBufferSize(const PerLine<CLiteral>& setting, const char* key, quint8 line)
{
    // The decision falls here alone. The range worked out below serves the text of the message, so
    // changing it does not change what is accepted.
    if (bufferSizeValid(setting, line))
        return;
    // Any key other than the receive one is worded as transmit.
    const bool receive = qstrcmp(key, "receivebuffersize") == 0;
    const SettingsCatalogue::Row* row = SettingsCatalogue::find(SettingsCatalogue::Table::General, QLatin1String(key));
    // Without a catalogue row, or with a row that has no limit, the message falls back to the
    // range 0 to 65535.
    const SettingsCatalogue::Limit range = row && row->limit ? *row->limit : SettingsCatalogue::Limit{0, 0xFFFF};
    reportError(tr("<strong>Error: </strong>Common Settings: The CAN %1 buffer size of line %2 (\"%3\") is no "
                   "decimal number from %4 to %5: write the digits only, without a suffix such as \"u\".")
                    .arg(receive ? QStringLiteral("receive") : QStringLiteral("transmit"))
                    .arg(line)
                    .arg(shownSetting(setting.textAt(line).trimmed()))
                    .arg(range.minimum)
                    .arg(range.maximum));
}

namespace {

// An element of a setting as a message shows it: control characters
// visible, HTML markup as text.
QString shownSetting(const QString& text)
{
    // The messages are rich text, so a less-than sign or an ampersand from a setting has to be
    // replaced or it would be read as markup. Control characters become visible escapes: a tab
    // turns into a backslash and t, the character with code 1 into a backslash and u0001.
    QString shown;
    for (const QChar c : text) {
        // Looks at single UTF-16 units. The halves of a surrogate pair match none of the special
        // cases and are appended one after the other, so the character comes out intact.
        const char16_t u = c.unicode();
        if (u == '\n')
            shown += QStringLiteral("\\n");
        else if (u == '\r')
            shown += QStringLiteral("\\r");
        else if (u == '\t')
            shown += QStringLiteral("\\t");
        else if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u == 0x2028 || u == 0x2029)
            shown += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        else if (u == '<')
            shown += QStringLiteral("&lt;");
        else if (u == '>')
            shown += QStringLiteral("&gt;");
        else if (u == '&')
            shown += QStringLiteral("&amp;");
        else
            shown += c;
    }
    return shown;
}

} // namespace

// Walks over the items that are actually stored, not over the catalogue, and compares each element
// with the limit of its catalogue row. Two sets of keys steer it: skipped items are left out
// altogether, while for formChecked items a text that is no number is passed over because another
// check reports it.
void ModelChecker::checkSettingLimits()
{
    using SettingsCatalogue::Fit;
    using SettingsCatalogue::Table;
    const ProjectOptions& project = options();

    // Texts that are no number are named by the tables above and by the
    // buffer-size checks; here only the numbers they let pass.
    QSet<QString> formChecked = {QStringLiteral("receivebuffersize"), QStringLiteral("transmitbuffersize")};
    // Stays empty unless the project is a boot loader.
    QSet<QString> skipped;
    for (const auto* table : {&generalNumericSettings(), &udsNumericSettings(), &j1939NumericSettings()}) {
        for (const NumericSettingEntry& entry : *table)
            formChecked.insert(entry.item);
    }
    // The boot loader's UDS settings are its own.
    if (project.udsBootloader) {
        for (const NumericSettingEntry& entry : udsNumericSettings())
            skipped.insert(entry.item);
    }

    // The EnergyBus items reach the C of the EnergyBus edition only.
    QList<Table> tables{Table::General, Table::J1939};
    // In other editions a value out of range there is not reported, as it never gets into their
    // code.
    if (EditionInfo::current().energyBus)
        tables << Table::EnergyBus;
    for (const Table table : std::as_const(tables)) {
        const QHash<QString, QString>& items = project.storedItems(table);
        QStringList keys = items.keys();
        // A hash gives its keys in no fixed order; sorting keeps the messages in the same order
        // from run to run.
        keys.sort();
        for (const QString& key : std::as_const(keys)) {
            const SettingsCatalogue::Row* row = SettingsCatalogue::find(table, key);
            // A row read as a decimal number is examined without a limit too:
            // a number in another C notation would read as 0.
            if (!row || (!row->limit && !SettingsCatalogue::readsDecimal(row->type)) || skipped.contains(key))
                continue;
            const QString value = items.value(key);
            // Only rows with this rule hold one element per line. For the others the text is a
            // single value, and a comma in it is not a separator.
            const bool perLine = row->rule == SettingsCatalogue::LineRule::LastElement;
            // Views into the value: the lists of many lines are long.
            const QList<QStringView> elements =
                perLine ? QStringView(value).split(QLatin1Char(',')) : QList<QStringView>{QStringView(value)};
            // An element like the one before it fits as that one.
            Fit lastFit = Fit::Fits;
            for (int line = 0; line < elements.size(); ++line) {
                const QStringView element = elements.at(line);
                // The first element has no predecessor and is always examined. An equal neighbour
                // takes over the result, but a misfit is still reported for each line it stands
                // on.
                const Fit fit = line > 0 && element == elements.at(line - 1) ? lastFit : SettingsCatalogue::fit(*row, element);
                lastFit = fit;
                if (fit == Fit::Fits)
                    continue;
                // What the tables take for no number they have named, and
                // the forms they take are theirs.
                bool number = true;
                // Base 0 lets the prefix choose the notation, as in C: "0x10" is read as 16 and
                // "010" as 8. Only the success of the conversion matters, the value is dropped.
                if (formChecked.contains(key)) {
                    (void)element.trimmed().toULongLong(&number, 0);
                    // Both readings must agree that the element is a number; otherwise it is left
                    // to the check that examines its form.
                    number = number && fit != Fit::NoNumber;
                }
                if (!number)
                    continue;
                // Empty for a setting that is not kept per line, so the sentence closes up without
                // a gap.
                const QString where = perLine ? tr(" of line %1").arg(line) : QString();
                // The texts go into one arg() call, which replaces the markers in a single pass,
                // so a percent sign with a digit in a stored value is not taken for a marker. For
                // a control character the element stays untrimmed, because trimming could remove
                // the very character the message is about.
                reportError(tr("<strong>Error: </strong>The setting \"%1\"%2 holds \"%3\", which is not %4.")
                                .arg(key, where,
                                     shownSetting((fit == Fit::Control ? element : element.trimmed()).toString()),
                                     SettingsCatalogue::limitText(*row)));
            }
        }
    }
}
