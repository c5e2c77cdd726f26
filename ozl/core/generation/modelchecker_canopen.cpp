// Check of a CANopen line: default values, the stack installation against
// the tool version, per-line stack settings, mandatory and communication
// objects, EMCY routing and unique variable names. The object checks and the
// PDO/SRDO checks run at their places in between.

#include "modelchecker.h"

#include "helper.h"
#include "nodeidvalue.h"
#include "objectdatabase.h"
#include "projectsnapshot.h"
#include "versionreader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPair>
#include <QScopeGuard>

namespace {

// The value in `width` lower-case hexadecimal digits, as
// arg(value, width, 16, '0') writes a value that fits them; the checks
// format every object and sub-index they visit this way.
QString paddedHex(quint16 value, int width)
{
    // Not null-terminated, so the length goes along with it; four digits are enough for a 16-bit
    // value.
    char digits[4];
    Q_ASSERT(width <= int(sizeof digits));
    Helper::putLowerHex(digits, value, width);
    return QString::fromLatin1(digits, width);
}

} // namespace

QString ModelChecker::hex4(quint16 value)
{
    return paddedHex(value, 4);
}

QString ModelChecker::hex2(quint8 value)
{
    return paddedHex(value, 2);
}

// Base 0 lets the prefix choose the notation: "0x1F" reads as 31, "31" as 31 and "010" as 8. A
// text such as "$NODEID+0x180" reads as 0, so callers cannot tell a written 0 from a text that is
// no number.
quint64 ModelChecker::toUnsigned(const QString& text)
{
    bool ok = false;
    const quint64 value = text.toULongLong(&ok, 0);
    return ok ? value : 0;
}

QString ModelChecker::cutToolVersion(const QString& version)
{
    const int dots = int(version.count(QLatin1Char('.')));
    const int lastDot = int(version.lastIndexOf(QLatin1Char('.')));
    // "2.5.1" becomes "2.5".
    if (dots == 2)
        return version.left(lastDot);
    if (dots == 3)
        return version.left(qMax(0, lastDot - 2));
    return version;
}

// Runs pass 0 of every object of the line and returns the sum of the failures. The messages are
// emitted uncounted on the way, so the caller has to add the result to mErrorCount.
int ModelChecker::checkValueConversions()
{
    ObjectDataBase* db = mDatabase.data();
    int failed = 0;
    const QList<quint16> indices = db->getIndices(mLine, 0x1000, 0xFFFF);
    // The records of the line, read again when events in between changed it.
    ProjectSnapshot rows;
    // The change count the rows were read at; it is compared before each object that is checked
    // here, so one copy serves many objects as long as the line stays the same.
    ObjectDataBase::ChangeCount seen;
    bool read = false;
    for (const quint16 index : indices) {
        UnitScope unit(*this, index, 0);
        if (!unit.repeated()) {
            // Until the first rows are read this is the first object checked in this run, which
            // starts the event timing anew.
            letEventsRun(!read);
            // An event handler may have deleted the database. The QPointer turns null then, while
            // db would dangle, so the loop ends with the failures found so far.
            if (!mDatabase)
                return failed;
            if (!read || db->snapshotChanges(mLine) != seen) {
                seen = db->snapshotChanges(mLine);
                // After a failed read an empty snapshot replaces the rows, so that no object is
                // checked against outdated records.
                if (!db->getLineRows(mLine, ProjectSnapshot::Objects, rows))
                    rows = ProjectSnapshot();
                read = true;
            }
            checkObjectValues(index, rows.line(mLine), unit.pass());
        }
        // Outside the condition, because a repeated unit brings the failure count of its earlier
        // check with it.
        failed += unit.pass().failures;
    }
    return failed;
}

// Takes the sub-objects from `records` and not from the database, so the same code serves the
// check in turn and the helper threads, which pass their copy of the line.
void ModelChecker::checkObjectValues(quint16 index, const ProjectSnapshot::Line& records, CheckMemo::Pass& pass)
{
    for (const auto it : records.subsOf(index)) {
        const quint8 subIndex = ProjectSnapshot::subIndexOf(it.key());
        const ObjectDataBase::SUBINDEX_DATA_T& data = *it;
        if (checkValueConversion(data.datatype, data.defaultvalue, index, subIndex))
            continue;
        // Both cases are failures; a value that names the node-ID for a type that accepts it gets
        // the text that shows the accepted form.
        if (acceptsNodeId(data.datatype) && NodeIdValue(data.defaultvalue).hasNodeId())
            reportMessage(tr("<strong>Error: </strong>Value conversion failed with Object 0x%1-0x%2: the "
                             "default value '%3' names the node-ID in a form the stack cannot hold (use "
                             "$NODEID+number).")
                              .arg(hex4(index), hex2(subIndex), data.defaultvalue.toHtmlEscaped()));
        else
            reportMessage(tr("<strong>Error: </strong>Value conversion failed with Object 0x%1-0x%2.")
                              .arg(hex4(index), hex2(subIndex)));
        // The message above is not counted by reportMessage(). The count stays with the pass, so
        // that checkValueConversions() can add it up for repeated units too; counting here as well
        // would double it.
        ++pass.failures;
    }
}

QString ModelChecker::stackFolder(const QString& stackPath) const
{
    // A relative setting is resolved below the project folder. canonicalFilePath() returns an
    // empty string when the folder does not exist, and checkStackVersion() then reports the path
    // as not specified. An absolute path comes back as it is written.
    if (!stackPath.isEmpty() && QDir::isRelativePath(stackPath))
        return QFileInfo(mProjectPath + QLatin1Char('/') + stackPath).canonicalFilePath();
    return stackPath;
}

QFileInfoList ModelChecker::featureFiles(const QString& folder)
{
    // Hidden files count as well, since the default filter of QDir would leave them out.
    return QDir(folder).entryInfoList(QStringList{QStringLiteral("*_featureinfo_*.xml")}, QDir::Files | QDir::Hidden);
}

void ModelChecker::checkStackVersion(const QString& setting)
{
    const QString stackPath = stackFolder(setting);
    // Without a folder or a feature file nothing can be compared. Both cases are only reported as
    // information, so they do not add to the error count.
    if (stackPath.isEmpty()) {
        reportMessage(QStringLiteral("Info: Path to protocol stack not specified. Cannot check if generated code fits "
                                     "to installed stack/framework."));
        reportMessage(QStringLiteral("Specify path to protocol stack at Options -> Settings."));
        return;
    }

    const QFileInfoList files = featureFiles(stackPath);
    if (files.isEmpty()) {
        reportMessage(tr("Info: No *_featureinfo_*.xml file found in protocol stack folder %1. Cannot check if "
                         "generated code fits to installed stack/framework.")
                          .arg(stackPath));
        return;
    }

    // Feature files name "major.minor" only, so the application version is cut to the same form
    // before the texts are compared.
    const QString toolVersion = cutToolVersion(QCoreApplication::applicationVersion());
    // Every file has to name this tool version. The first that does not ends the check, so a stack
    // with several feature files yields one error at most.
    for (const QFileInfo& file : files) {
        VersionReader reader;
        reader.setFile(file.filePath());
        const QString required = reader.getRequiredToolVersion().trimmed();
        // The stack fits only the tool version it names, older ones included.
        if (required == toolVersion)
            continue;
        if (required == QLatin1String("0.0")) {
            // No readable requirement: the stack is older than any tool that
            // writes one.
            reportError(tr("<strong><font color='red'>Error: </font></strong>Version of installed stack does not fit. "
                           "It requires an older version of the tool. Cannot generate files."));
            return;
        }
        reportError(tr("<strong><font color='red'>Error: </font></strong>Version of installed stack does not fit. It "
                       "requires tool version %1. Cannot generate files. This is version %2.")
                        .arg(required, toolVersion));
        return;
    }
}

// Runs the steps of the line check in a fixed order: first the settings the later steps read from
// members, then the checks ahead, then the checks that report. Steps that let events run are
// followed by a test of mDatabase, since the database may be gone afterwards.
void ModelChecker::checkCANopenLineContent(bool* corrected)
{
    ObjectDataBase* db = mDatabase.data();
    const quint8 line = mLine;

    // Settings of the line.
    const ProjectOptions& project = options();
    // These members are set again for each line, because the object and PDO checks read them
    // instead of the options.
    mLimitCheck = project.canopen.limitCheck == 1;
    mGranularity = quint8(project.canopen.granularity.at(line));
    mMaxPdoBits = quint16(project.maxPdoBits());
    mBitwiseMappingSetting = quint8(project.canopen.bitwiseMapping);
    mDisableAutoCorrection = readDisableAutoCorrection();

    // Must come after the settings above, which are copied into the helpers' checkers, and before
    // checkValueConversions(), the first step that can use the results.
    checkObjectsAhead();
    // The results belong to this line check alone. The guard drops them on the early returns too,
    // so that the next line does not find them.
    const auto dropAhead = qScopeGuard([this]() {
        mAhead.clear();
        mAheadIndices.clear();
    });
    mErrorCount += checkValueConversions();
    // checkValueConversions() lets events run, and the steps below use db without testing it.
    if (!mDatabase)
        return;

    checkStackVersion(project.stackPath);
    checkCANopenLineSettings();
    checkMandatoryObjects();
    checkStoreCommands();
    if (project.canopen.nmtMaster.at(line) == 1 && !db->existsIndex(line, 0x102A))
        reportMessage(tr("Warning: Object 0x%1: The object 0x102A (NMT inhibit time) is highly recommended for masters. "
                         "It may be added via 'Add Communication Service'.")
                          .arg(hex4(0x102A)));

    checkIdentityObject();
    checkEmergencyObjects();

    checkCANopenObjects(corrected);
    // Tested again for the same reason: the object check goes through the whole line, and the PDO
    // check needs the database.
    if (!mDatabase)
        return;
    checkPdoSrdoConsistency(corrected);

    if (!project.isV4()) {
        // Both names empty is accepted, and so are both set; only one of the two is an error.
        const bool transmitEmpty = project.canopen.pdoFunction.isEmpty();
        const bool receiveEmpty = project.canopen.pdoReceiveFunction.isEmpty();
        if (transmitEmpty != receiveEmpty)
            reportError(tr("<strong>Error: </strong>Both static RPDO and TPDO event indication functions have to be "
                           "defined."));
    }

    checkEmcyRouting();
    mErrorCount += checkPredefinedCobIds(line);
    checkRepeatedObjectVariables();
}

// Node-id, buffer sizes and multi-line master/slave settings of the line.
void ModelChecker::checkCANopenLineSettings()
{
    const quint8 line = mLine;
    const ProjectOptions& project = options();
    // Node-id.
    const QString nodeIdFunction = project.canopen.nodeIdFunction.at(line);
    // One of the two settings is enough: a number for the line or the name of a function that
    // returns the node-ID.
    if (!project.canopen.nodeId.isSet(line) && !project.canopen.nodeIdFunction.isSet(line))
        reportError(tr("<strong>Error: </strong>CANopen basic Stack Settings: No Node-Id specified for line %1: Specify "
                       "a number between 1 and 127, or 255 for LSS or a function name like e.g. readDipSwitch in the "
                       "line below.")
                        .arg(QString::number(line)));
    // 0 is no node-ID; it stands only in the place of a line whose node-ID
    // function gives it.
    const CLiteral nodeId = project.canopen.nodeId.at(line);
    // Only a value that reads as a number is compared with 0; a text that is no number, such as a
    // macro name, passes here.
    if (project.canopen.nodeId.isSet(line) && !project.canopen.nodeIdFunction.isSet(line) && nodeId.isNumber
        && nodeId.number == 0)
        reportError(tr("<strong>Error: </strong>CANopen basic Stack Settings: The Node-Id \"%1\" of line %2 is no "
                       "CANopen node-ID: Specify a number between 1 and 127, or 255 for LSS or a function name like "
                       "e.g. readDipSwitch in the line below.")
                        .arg(nodeId.text.trimmed().toHtmlEscaped(), QString::number(line)));
    // The setting takes the bare name of the function. The parentheses are tested one by one, so
    // "readDipSwitch()" gives two errors.
    if (nodeIdFunction.contains(QLatin1Char('(')))
        reportError(tr("<strong>Error: </strong>CANopen basic Stack Settings: The name of the NodeId function may not "
                       "include a (."));
    if (nodeIdFunction.contains(QLatin1Char(')')))
        reportError(tr("<strong>Error: </strong>CANopen basic Stack Settings: The name of the NodeId function may not "
                       "include a )."));

    // Buffer sizes, a decimal number for the line (one serves all lines);
    // an empty element is refused.
    const PerLine<CLiteral>& receive = project.can.receiveBufferSize;
    const PerLine<CLiteral>& transmit = project.can.transmitBufferSize;
    // A missing element and an invalid one are told apart: checkBufferSize() looks at the value
    // only when the line has one.
    if (!receive.isSet(line))
        reportError(tr("<strong>Error: </strong>Common Settings: CAN receive buffer size must be specified "
                       "individually for each line."));
    else
        checkBufferSize(receive, "receivebuffersize", line);
    if (!transmit.isSet(line))
        reportError(tr("<strong>Error: </strong>Common Settings: CAN transmit buffer size must be specified "
                       "individually for each line."));
    else
        checkBufferSize(transmit, "transmitbuffersize", line);

    if (line != 0 && project.canopen.nmtMaster.at(line) == 2 && project.canopen.multiLineMasterSlave.size() < 2)
        reportError(tr("<strong>Error: </strong>General Settings: The ML master/slave settings size must be specified "
                       "individually for each line. (e.g 0,1)"));
}

// The mandatory objects and the communication objects that need others or
// entries.
void ModelChecker::checkMandatoryObjects()
{
    ObjectDataBase* db = mDatabase.data();
    const quint8 line = mLine;
    const ProjectOptions& project = options();
    const bool canFd = project.canFdSupported == 1;

    // Device type: a VARIABLE, or an ARRAY on a CAN FD line.
    ObjectDataBase::INDEX_DATA_T deviceType;
    db->getIndexData(line, 0x1000, deviceType);
    // The object codes are those of CANopen: 7 is a VARIABLE, 8 an ARRAY. The CAN FD setting of
    // the project decides which one is expected.
    if (canFd) {
        if (deviceType.objecttype != 8)
            reportError(tr("<strong>Error: </strong>Object 0x%1 (Device Type) must be an ARRAY according to the "
                           "CANopen FD specification.")
                            .arg(hex4(0x1000)));
    } else if (deviceType.objecttype != 7) {
        reportError(tr("<strong>Error: </strong>Object 0x%1 (Device Type) must be a VARIABLE according to the CANopen "
                       "specification.")
                        .arg(hex4(0x1000)));
    }

    // Mandatory objects.
    if (!db->existsIndex(line, 0x1000))
        reportError(tr("<strong>Error: </strong>Object 0x%1 (Device Type) does not exist, but it is mandatory according "
                       "to CANopen specification.")
                        .arg(hex4(0x1000)));
    if (!db->existsIndex(line, 0x1001))
        reportError(tr("<strong>Error: </strong>Object 0x%1 (Error Register) does not exist, but it is mandatory "
                       "according to CANopen specification.")
                        .arg(hex4(0x1001)));
    // Either of the two error control objects satisfies the rule, so the error needs both to be
    // missing.
    if (!db->existsIndex(line, 0x1017) && !db->existsIndex(line, 0x100C))
        reportError(tr("<strong>Error: </strong>Object 0x%1 (Producer Heartbeat) and 0x100C (Guard Time) do not exist, "
                       "but one of them is mandatory.")
                        .arg(hex4(0x1017)));

    // Slave assignment count against the entries of 0x1F81.
    if (db->existsIndex(line, 0x1F81)) {
        // A count of 0 skips the comparison. The sub-indices are taken from 1 on, so the entry
        // count in sub-index 0 is not counted: with entries 1 to 4 a setting of 4 passes and 5 is
        // an error.
        const quint16 count = quint16(project.canopen.maxSlaveAssignment);
        if (count != 0 && count > db->getSubIndices(line, 0x1F81, 1).size())
            reportError(tr("<strong>Error: </strong>Object 0x1f81: Value of 'max slave Assigment count' may not exceed "
                           "number of subindices of object 0x1f81."));
    }

    // Lists of communication objects without gaps.
    for (const quint16 index : {quint16(0x1016), quint16(0x1028), quint16(0x1F81)}) {
        if (!db->existsIndex(line, index))
            continue;
        // A list that starts at 1 and has no gaps ends with its own length: 1, 2, 3 has last 3 and
        // size 3, while 1, 2, 4 has last 4 and size 3 and is reported. This relies on ascending
        // sub-indices.
        const QList<quint8> subIndices = db->getSubIndices(line, index, 1);
        if (subIndices.isEmpty())
            reportError(tr("<strong>Error: </strong>Object 0x%1 does not contain any sub-indices.").arg(hex4(index)));
        else if (subIndices.last() != subIndices.size())
            reportError(tr("<strong>Error: </strong>Object 0x%1 may not have gaps.").arg(hex4(index)));
    }

    // A SYNC producer needs the communication cycle period.
    if ((toUnsigned(db->getSubIndexValue(line, 0x1005, 0)) & (quint64(1) << 30)) && !db->existsIndex(line, 0x1006))
        reportError(tr("<strong>Error: </strong>Object 0x1006 must be present, if SYNC producer bit is set in object "
                       "0x1005."));

    // Tested only on a CAN FD project with the USDO server enabled on this line; otherwise the
    // count may stay 0.
    if (canFd && project.canopen.usdoServerEnabled.at(line) && quint16(project.canopen.usdoServerCount.at(line)) == 0)
        reportError(tr("<strong>Error: </strong>Number of USDO server connections must be at least 1."));
}

void ModelChecker::checkStoreCommands()
{
    ObjectDataBase* db = mDatabase.data();
    const quint8 line = mLine;
    const ProjectOptions& project = options();
    // Store and restore commands.
    const qint64 autoStoreByApplication = project.canopen.autoStoreByApplication;
    // Both objects follow the same limits, and a project without them, or without some of the
    // three sub-indices, has nothing to check here.
    for (const quint16 index : {quint16(0x1010), quint16(0x1011)}) {
        if (!db->existsIndex(line, index))
            continue;
        for (const quint8 subIndex : {quint8(1), quint8(2), quint8(3)}) {
            if (!db->existsSubIndex(line, index, subIndex))
                continue;
            // An empty default value is skipped, so only a value that is written down is measured
            // against the limit.
            const QString text = db->getSubIndexValue(line, index, subIndex);
            if (text.isEmpty())
                continue;
            const quint64 value = toUnsigned(text);
            // The setting moves the limit. When the application handles storing, 3 passes and 4 is
            // an error; when it does not, 1 passes and 2 is an error. The second message names the
            // setting that would allow more.
            if (autoStoreByApplication != 0 && value >= 4)
                reportError(tr("<strong>Error: </strong>Object 0x%1:%2 only default values between 0 and 3 are "
                               "supported.")
                                .arg(hex4(index), QString::number(subIndex)));
            else if (autoStoreByApplication == 0 && value >= 2)
                reportError(tr("<strong>Error: </strong>Object 0x%1:%2 only default values between 0 and 1 are "
                               "supported. Enable CO_AUTO_STORE_HANDLED_BY_APPLICATION to support other values")
                                .arg(hex4(index), QString::number(subIndex)));
        }
    }
}

void ModelChecker::checkIdentityObject()
{
    ObjectDataBase* db = mDatabase.data();
    const quint8 line = mLine;
    // Identity object.
    const QString identity = hex4(0x1018);
    // The vendor-ID is required, so an empty text is an error. Otherwise the number is compared
    // and not the text: "0xB5A", "0x00000B5A" and "2906" all give the warning, which is not
    // counted as an error.
    const QString vendorId = db->getSubIndexValue(line, 0x1018, 1);
    if (vendorId.isEmpty())
        reportError(tr("<strong>Error: </strong>Object 0x%1-0x01: The value of subindex 1 (vendor-ID) is empty.")
                        .arg(identity));
    else if (toUnsigned(vendorId) == MakerVendorId)
        reportMessage(tr("<strong>Warning: Object 0x%1 sub-index 0x01 holds the vendor-ID 0x%2 (Brisal Systems). It is "
                         "reserved for the maker of the tool and may not be used for production.</strong>")
                          .arg(identity, QStringLiteral("%1").arg(MakerVendorId, 8, 16, QLatin1Char('0'))));
    // Sub-indices 2 and 3 may be left out; they are an error only when they exist without a value.
    if (db->existsSubIndex(line, 0x1018, 2) && db->getSubIndexValue(line, 0x1018, 2).isEmpty())
        reportError(tr("<strong>Error: </strong>Object 0x%1-0x02: The value of subindex 2 (product code) is empty.")
                        .arg(identity));
    if (db->existsSubIndex(line, 0x1018, 3) && db->getSubIndexValue(line, 0x1018, 3).isEmpty())
        reportError(tr("<strong>Error: </strong>Object 0x%1-0x03: The value of subindex 3 (revision number) is empty.")
                        .arg(identity));
    // The serial number usually differs from device to device, while a constant is the same in all
    // of them. This is a warning and leaves the error count alone.
    ObjectDataBase::SUBINDEX_DATA_T serialNumber;
    if (db->getSubIndexData(line, 0x1018, 4, serialNumber) && serialNumber.implementation == 1)
        reportMessage(tr("<strong>Warning</strong>: Object 0x%1: The implementation type of subindex 4 (serial number) "
                         "is 'Managed Const'. This is not useful in most cases.")
                          .arg(identity));
}

// The error history needs the EMCY COB-ID; EMCY consumer entries name one.
void ModelChecker::checkEmergencyObjects()
{
    ObjectDataBase* db = mDatabase.data();
    const quint8 line = mLine;
    // The error history is accepted only together with the EMCY COB-ID object; 0x1014 without
    // 0x1003 is fine.
    if (db->existsIndex(line, 0x1003) && !db->existsIndex(line, 0x1014))
        reportError(tr("<strong>Error: </strong>Object 0x%1: This object can only be used, if object 0x1014 exists as "
                       "well.")
                        .arg(hex4(0x1003)));

    // Emergency consumer entries must name a COB-ID.
    if (db->existsIndex(line, 0x1028)) {
        const QList<quint8> subIndices = db->getSubIndices(line, 0x1028, 1);
        for (const quint8 subIndex : subIndices) {
            // Node-IDs end at 127, so entries above are not looked at. Leaving the loop instead of
            // skipping relies on ascending sub-indices.
            if (subIndex > 127)
                break;
            // A text that is no number reads as 0 as well and is reported like a written 0.
            if (toUnsigned(db->getSubIndexValue(line, 0x1028, subIndex)) == 0)
                reportError(tr("<strong>Error: </strong>Object 0x%1-%2: The value of this sub index may not be "
                               "0x00000000.")
                                .arg(hex4(0x1028), QString::number(subIndex)));
        }
    }
}

void ModelChecker::checkEmcyRouting()
{
    ObjectDataBase* db = mDatabase.data();
    const ProjectOptions& project = options();
    // EMCY routing needs producers and consumers somewhere in the project.
    if (project.canopen.emcyRouting) {
        int producers = 0;
        int consumers = 0;
        const QList<quint8> nodes = db->getNodes();
        for (const quint8 node : nodes) {
            // Nodes from 250 on are left out of both counts, so an object there cannot satisfy the
            // rule.
            if (node >= 250)
                continue;
            if (db->existsIndex(node, 0x1014))
                ++producers;
            if (db->existsIndex(node, 0x1028))
                ++consumers;
        }
        // The finding concerns the project and would come up again on each CANopen line. The flag
        // lives as long as the checker, so it is reported and counted once per run.
        if (!mEmcyRoutingReported && (producers == 0 || consumers == 0)) {
            reportError(tr("<strong>Error: </strong>Both EMCY producer objects and EMCY consumer objects must be present "
                           "to use EMCY routing."));
            mEmcyRoutingReported = true;
        }
    }
}

// Reads nothing but the given rows and is static, so the helper threads can call it too. The names
// are only gathered here; comparing them needs the whole line and is left to
// checkRepeatedObjectVariables().
void ModelChecker::collectObjectVariables(quint16 index, const ProjectSnapshot::Line& records, CheckMemo::Pass& pass)
{
    for (const auto it : records.subsOf(index)) {
        const ObjectDataBase::SUBINDEX_DATA_T& data = *it;
        // Only implementation type 2, the application variables, takes part in the comparison of
        // names.
        if (data.implementation != 2)
            continue;
        // Trimmed, so that " speed" and "speed" count as the same variable; an empty name is no
        // variable and would match every other empty one.
        const QString name = data.varname.trimmed();
        if (!name.isEmpty())
            pass.variables.append(CheckMemo::Variable{index, ProjectSnapshot::subIndexOf(it.key()), name});
    }
}

// Gathers the variables of every object in pass 2 and compares them after the last one. The step
// runs at the end of the line check and gives warnings only, so it does not change the error
// count.
void ModelChecker::checkRepeatedObjectVariables()
{
    ObjectDataBase* db = mDatabase.data();
    const quint8 line = mLine;
    // Variable names of application variables used twice on the line.
    RepeatedNames variables = repeatedNames(2);
    const QList<quint16> indices = db->getIndices(line, 0x1000, 0xFFFF);
    ProjectSnapshot rows;
    // If the rows cannot be read, the empty snapshot gives units without variables and therefore
    // no warnings from them.
    if (!db->getLineRows(line, ProjectSnapshot::Objects, rows))
        rows = ProjectSnapshot();
    const ProjectSnapshot::Line& records = rows.line(line);
    for (const quint16 index : indices) {
        UnitScope unit(*this, index, 2);
        if (!unit.repeated())
            collectObjectVariables(index, records, unit.pass());
        // Repeated units are added as well, with the variables their pass holds; without them a
        // name used in one changed and one unchanged object would go unnoticed. The order of
        // adding decides which object counts as the first.
        variables.add(unit);
    }
    // With "speed" in 0x2000-0x01 and again in 0x2001-0x03, the warning is given for 0x2001-0x03
    // and names 0x2000-0x01. The two numbers of a variable are the index and sub-index that
    // collectObjectVariables() stored.
    variables.report([this](const CheckMemo::Variable& repeated, const CheckMemo::Variable& first) {
        reportMessage(tr("<strong>Warning: </strong>Object 0x%1-0x%2: Variable name '%3' is already used by "
                         "object 0x%4-0x%5.")
                          .arg(hex4(quint16(repeated.first)), hex2(quint8(repeated.second)), repeated.name,
                               hex4(quint16(first.first)), hex2(quint8(first.second))));
    });
}
