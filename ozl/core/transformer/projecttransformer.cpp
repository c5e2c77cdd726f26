/*
 * Builds a new project database from a master database, steered by a configuration INI file. The
 * stages run in a fixed order: open both databases, copy the selected objects, apply the info
 * settings, import the CSV files, check the output path and save. Each stage returns a result
 * code, and the first one that is not NoError keeps the later ones from running, so nothing is
 * saved after a failure. The stages share the two open databases, a table of the master's
 * sub-index names, and a list of input files that is compared with the output before saving.
 */
#include "projecttransformer.h"

#include "csvimporter.h"
#include "regularfile.h"
#include "transformerinifile.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kProjectGroup = QStringLiteral("Project");
const QString kIncludesGroup = QStringLiteral("Includes");
const QString kInfoGroup = QStringLiteral("Info");
const QString kSubIniGroup = QStringLiteral("Includes_Sub_INI");
const QString kObjIniGroup = QStringLiteral("Includes_Obj_INI");
const QString kSubSelectionGroup = QStringLiteral("SUB_AUSWAHL");
// Metadata keys looked up in the master: the first is compared with the section name of an object
// file, the second with the names in a sub-index selection.
const QString kGroupTag = QStringLiteral("Group_obj");
const QString kNameTag = QStringLiteral("Name_sub");

// Reading from the master and writing to the output both use this one line.
constexpr quint8 kTransformLine = 0;
constexpr quint16 kIdentityIndex = 0x1018;

// Gives bare digits without padding; the messages put "0x" in front themselves.
QString transformerHex(quint16 index)
{
    return QString::number(index, 16);
}

}  // namespace

ProjectTransformer::ProjectTransformer(QObject* parent) : QObject(parent) {}

ProjectTransformer::~ProjectTransformer() = default;

// The setters only store the path; checks wait until transform(). Relative master and output paths
// are resolved against the folder of the configuration file, not the working directory.
void ProjectTransformer::setConfigFile(QString path)
{
    mConfigPath = path;
}

void ProjectTransformer::setMasterFile(QString path)
{
    mMasterPath = path;
}

void ProjectTransformer::setOutputFile(QString path)
{
    mOutputPath = path;
}

// A code without a case gives a null string, which errorString() takes as "nothing to report".
QString ProjectTransformer::resultMessage(int result)
{
    switch (result) {
    case NoError:
        return tr("No error");
    case MasterNotFound:
        return tr("Master file not found.");
    case MasterNotSet:
        return tr("Master file not set.");
    case ConfigNotFound:
        return tr("Config file not found.");
    case ConfigNotSet:
        return tr("Config file not set.");
    case ConfigMalformed:
        return tr("Config file malformated.");
    case OutputNotSet:
        return tr("Output file not set.");
    case MasterDatabaseError:
        return tr("Master database error.");
    case OutputDatabaseError:
        return tr("Output database error.");
    case IniMalformed:
        return tr("INI file malformated");
    case CsvNotFound:
        return tr("CSV file not found.");
    case CsvImportFailed:
        return tr("CSV file not imported.");
    case OutputIsInput:
        return tr("Output file is a file the transformation reads.");
    case OutputIsLink:
        return tr("Output file is a link to another file.");
    default:
        return QString();
    }
}

QString ProjectTransformer::errorString() const
{
    const QString message = resultMessage(mResult);
    if (message.isEmpty() || mErrorDetail.isEmpty())
        return message;
    return QStringLiteral("%1 (%2)").arg(message, mErrorDetail);
}

// Needs mConfigFolder, so transform() sets that first. An empty path stays empty, as it would
// otherwise turn into the folder itself. With the folder /p/cfg, "../master/a.ini" becomes
// /p/master/a.ini.
QString ProjectTransformer::inConfigFolder(const QString& path) const
{
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return path;
    return QDir::cleanPath(QDir(mConfigFolder).absoluteFilePath(path));
}

// A read error is only announced by signal; a caller that must react to it checks file.error().
// Paths found in nested INI files are also resolved against the configuration folder, not against
// the file that names them.
void ProjectTransformer::readIni(const QString& path, TransformerIniFile& file)
{
    const QString resolved = inConfigFolder(path);
    noteInput(resolved);
    file.read(resolved);
    if (!file.error().isEmpty())
        emit newError(tr("%1 cannot be read: %2").arg(QDir::toNativeSeparators(resolved), file.error()));
}

// Returns the code it is given so that callers can leave in one statement. It does not set
// mResult; transform() does that from the returned value.
int ProjectTransformer::fail(int result, const QString& detail)
{
    mErrorDetail = detail;
    return result;
}

void ProjectTransformer::noteInput(const QString& path)
{
    // The canonical path resolves links and "..", so one file reached by two names is listed once.
    // It is empty for a file that does not exist, which is then not listed.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (!canonical.isEmpty() && !mInputs.contains(canonical))
        mInputs << canonical;
}

// An output that does not exist yet passes: it is no link and its canonical path is empty.
int ProjectTransformer::checkOutput(const QString& output)
{
    const QFileInfo info(output);
    if (info.isSymLink())
        return fail(OutputIsLink, QStringLiteral("%1 -> %2").arg(QDir::toNativeSeparators(info.absoluteFilePath()),
                                                               QDir::toNativeSeparators(info.symLinkTarget())));
    // Saving replaces the output and makes the file it replaces the backup.
    for (const QString& written : {output, output + QStringLiteral(".bak")}) {
        const QString canonical = QFileInfo(written).canonicalFilePath();
        if (!canonical.isEmpty() && mInputs.contains(canonical))
            return fail(OutputIsInput, QDir::toNativeSeparators(canonical));
    }
    return NoError;
}

// The early returns assign mResult as well, so errorString() matches the outcome whichever way the
// run ends.
int ProjectTransformer::transform()
{
    mErrorDetail.clear();
    mInputs.clear();
    if (mConfigPath.isEmpty())
        return mResult = ConfigNotSet;
    if (mOutputPath.isEmpty())
        return mResult = OutputNotSet;
    if (!RegularFile::check(mConfigPath))
        return mResult = ConfigNotFound;

    const QFileInfo configInfo(mConfigPath);
    // absolutePath() does not follow links: a configuration opened through a link takes relative
    // paths from the folder of the link.
    mConfigFolder = configInfo.absolutePath();
    noteInput(configInfo.absoluteFilePath());
    TransformerIniFile config;
    config.read(configInfo.absoluteFilePath());
    if (!config.error().isEmpty())
        return mResult = fail(ConfigNotFound, config.error());

    mResult = openProjects(config);
    if (mResult == NoError) {
        // Has to come before the includes, because findSubIndexByName() searches this table to
        // turn selection names into sub-indices.
        mMaster->getAllSubIndexMetaData(kTransformLine, mSubNames);
        mResult = handleIncludes(config);
    }
    if (mResult == NoError)
        mResult = handleInfo(config);
    if (mResult == NoError)
        mResult = handleProjectCsv(config);
    // The check waits until here because the list of inputs is complete only after the CSV stage,
    // and it must precede saving, which replaces files.
    const QString output = inConfigFolder(mOutputPath);
    if (mResult == NoError)
        mResult = checkOutput(output);
    if (mResult == NoError) {
        if (!mOutput->saveDatabase(output))
            mResult = fail(OutputDatabaseError,
                           QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(output), mOutput->getLastError()));
    }
    mSubNames.clear();
    mInputs.clear();
    return mResult;
}

int ProjectTransformer::openProjects(const TransformerIniFile& config)
{
    // A master set through setMasterFile() takes precedence; the configuration is asked only when
    // there is none.
    if (mMasterPath.isEmpty()) {
        bool named = false;
        // `named` separates a missing key, reported as not set, from a key that is empty or points
        // to no file, reported as not found.
        const QString master = config.value(kProjectGroup, QStringLiteral("masterproject"), &named);
        if (!named)
            return MasterNotSet;
        const QString resolved = inConfigFolder(master);
        if (master.isEmpty() || !QFileInfo::exists(resolved))
            return MasterNotFound;
        mMasterPath = QFileInfo(resolved).absoluteFilePath();
    }

    // Dropping both first means the old databases are closed before new ones are created;
    // assigning directly would construct the new object while the old one still exists.
    mMaster.reset();
    mOutput.reset();
    mMaster = std::make_unique<ObjectDataBase>();
    noteInput(inConfigFolder(mMasterPath));
    if (!mMaster->openDataBase(inConfigFolder(mMasterPath)))
        return fail(MasterDatabaseError, mMaster->getLastError());
    mOutput = std::make_unique<ObjectDataBase>();
    if (!mOutput->createNewDataBase())
        return fail(OutputDatabaseError, mOutput->getLastError());
    // Done before the info files are handled, so that their settings are applied on top of the
    // master's.
    mOutput->copyGeneralSettings(mMaster.get());
    return NoError;
}

int ProjectTransformer::handleIncludes(const TransformerIniFile& config)
{
    if (!config.hasGroup(kIncludesGroup))
        return ConfigMalformed;
    int result = NoError;
    for (const TransformerIniFile::Entry& entry : config.entries(kIncludesGroup)) {
        // A value that names no INI file ends the stage at once. A malformed include is only
        // remembered and the loop goes on, so its messages still appear; the error detail names
        // the last such file.
        if (!TransformerIniFile::isIniReference(entry.second))
            return fail(ConfigMalformed, tr("%1 is not an INI file").arg(entry.second));
        if (!handleIncludeFile(entry.second)) {
            result = IniMalformed;
            mErrorDetail = entry.second;
        }
    }
    return result;
}

// Supports two layouts: an include that lists object files in its own group, or one that holds the
// object sections itself. False means that a selection entry names no INI file.
bool ProjectTransformer::handleIncludeFile(const QString& path)
{
    TransformerIniFile include;
    readIni(path, include);
    // readIni() has already announced the error, so the file counts as handled and the
    // transformation continues without it.
    if (!include.error().isEmpty())
        return true;
    SubSelection selection;
    const bool selected = readSubSelection(include, selection);
    if (!include.hasGroup(kObjIniGroup)) {
        // The include is its own object file here; handleObjectFile() takes a path and therefore
        // reads it a second time.
        if (selected)
            handleObjectFile(path, selection);
        return selected;
    }
    if (!selected)
        return false;
    for (const TransformerIniFile::Entry& entry : include.entries(kObjIniGroup)) {
        // Entries that name no INI file are skipped here, whereas in the selection group they make
        // the include malformed.
        if (TransformerIniFile::isIniReference(entry.second))
            handleObjectFile(entry.second, selection);
    }
    return true;
}

bool ProjectTransformer::readSubSelection(const TransformerIniFile& file, SubSelection& selection)
{
    // When this group exists, the selection comes from the listed files alone and the file's own
    // selection group is not read. Entries of several files are appended in file order.
    if (file.hasGroup(kSubIniGroup)) {
        for (const TransformerIniFile::Entry& entry : file.entries(kSubIniGroup)) {
            if (!TransformerIniFile::isIniReference(entry.second))
                return false;
            TransformerIniFile subFile;
            readIni(entry.second, subFile);
            readSubSelectionGroup(subFile, selection);
        }
        return true;
    }
    readSubSelectionGroup(file, selection);
    return true;
}

void ProjectTransformer::readSubSelectionGroup(const TransformerIniFile& file, SubSelection& selection) const
{
    for (const TransformerIniFile::Entry& entry : file.entries(kSubSelectionGroup)) {
        // "Sub" removed, the rest a signed 16-bit number (0 when it is none);
        // its low byte is the destination sub-index.
        QString position = entry.first;
        position.remove(QStringLiteral("Sub"));
        // "Sub3" gives 3 and "Sub300" gives 300 & 0xFF = 44.
        const quint8 destination = quint8(position.toShort(nullptr, 10) & 0xFF);
        quint8 source = 0;
        // Packs the pair into one number, source in the high byte and destination in the low one:
        // source 5 and destination 3 give 0x0503. copyObject() unpacks it the same way. A name
        // that is not found adds nothing.
        if (findSubIndexByName(entry.second, source))
            selection.append(quint16(quint16(source) << 8 | destination));
    }
}

// The first record with the name wins, whichever object it belongs to; only its sub-index is
// returned and then used for all objects copied with the selection. `subIndex` stays unchanged
// when nothing matches.
bool ProjectTransformer::findSubIndexByName(const QString& name, quint8& subIndex) const
{
    for (const ObjectDataBase::SubIndexMetaData& record : mSubNames) {
        if (record.metadata.value(kNameTag) == name) {
            subIndex = record.subIndex;
            return true;
        }
    }
    return false;
}

void ProjectTransformer::handleObjectFile(const QString& path, const SubSelection& selection)
{
    TransformerIniFile objects;
    readIni(path, objects);
    for (const QString& group : objects.groups()) {
        // An include that serves as its own object file can hold its selection group as well, and
        // the keys there are no object indices.
        if (group.contains(kSubSelectionGroup))
            continue;
        for (const TransformerIniFile::Entry& entry : objects.entries(group)) {
            bool ok = false;
            // Base 0 lets the prefix decide: "0x1018" is hexadecimal, "4120" the same index in
            // decimal, and a leading 0 means octal. Keys that are no number, or 0, are skipped.
            const quint16 index = entry.first.toUShort(&ok, 0);
            if (!ok || index == 0)
                continue;
            ObjectDataBase::INDEX_DATA_T object;
            mMaster->getIndexData(kTransformLine, index, object);
            // The section name must equal the group stored in the master's metadata. A mismatch is
            // reported and only that object is left out.
            if (object.metadata.value(kGroupTag) != group) {
                emit newError(QStringLiteral("Faulty object description 0x%1").arg(transformerHex(index)));
                continue;
            }
            copyObject(index, selection);
        }
    }
}

void ProjectTransformer::copyObject(quint16 index, const SubSelection& selection)
{
    ObjectDataBase* master = mMaster.get();
    // Without a selection the object is copied by this one call; otherwise the sub-indices are
    // copied one by one below.
    if (selection.isEmpty()) {
        mOutput->copyIndexFrom(master, kTransformLine, index, kTransformLine, index, true);
        return;
    }
    mOutput->copyIndexFrom(master, kTransformLine, index, kTransformLine, index, false);
    SubSelection entries = selection;
    // The packed value 0 means source 0 to destination 0, so sub-index 0 is copied too, after the
    // selected ones. Working on a copy keeps the caller's selection unchanged for the next object.
    entries.append(0);
    for (const quint16 entry : qAsConst(entries)) {
        const quint8 source = quint8(entry >> 8);
        const quint8 destination = quint8(entry & 0xFF);
        // A sub-index that cannot be copied is reported, and the rest of the selection still goes
        // through.
        if (!mOutput->copySubIndexFrom(master, kTransformLine, index, source, kTransformLine, index, destination))
            emit newError(QStringLiteral("Cannot copy 0x%1:%2 to 0x%3:%4")
                              .arg(transformerHex(index))
                              .arg(source)
                              .arg(transformerHex(index))
                              .arg(destination));
    }
    // Sub-index 0 holds the highest sub-index, which the selection may have changed: with 0, 1 and
    // 3 present it becomes "3". This relies on getSubIndices() listing the highest one last.
    const QList<quint8> subs = mOutput->getSubIndices(kTransformLine, index, 0);
    if (!subs.isEmpty())
        mOutput->setSubIndexValue(kTransformLine, index, 0, QString::number(subs.last()));
}

int ProjectTransformer::handleInfo(const TransformerIniFile& config)
{
    for (const TransformerIniFile::Entry& entry : config.entries(kInfoGroup)) {
        if (!TransformerIniFile::isIniReference(entry.second))
            return fail(ConfigMalformed, tr("%1 is not an INI file").arg(entry.second));
        handleInfoFile(entry.second);
    }
    return NoError;
}

void ProjectTransformer::handleInfoFile(const QString& path)
{
    TransformerIniFile info;
    readIni(path, info);
    for (const TransformerIniFile::Entry& entry : info.entries(QStringLiteral("FileInfo")))
        mOutput->setDescriptionSetting(entry.first, entry.second);
    // The position in this list fixes the sub-index of the identity object: VendorNumber goes to
    // 1, ProductNumber to 2, RevisionNumber to 3. Keep the order.
    static const QStringList identity = {QStringLiteral("VendorNumber"), QStringLiteral("ProductNumber"),
                                         QStringLiteral("RevisionNumber")};
    for (const TransformerIniFile::Entry& entry : info.entries(QStringLiteral("DeviceInfo"))) {
        const int at = identity.indexOf(entry.first);
        if (at >= 0)
            mOutput->setSubIndexValue(kTransformLine, kIdentityIndex, quint8(at + 1), entry.second);
        else
            mOutput->setDescriptionSetting(entry.first, entry.second);
    }
}

int ProjectTransformer::handleProjectCsv(const TransformerIniFile& config)
{
    for (const TransformerIniFile::Entry& entry : config.entries(kProjectGroup)) {
        // The group also holds other keys such as masterproject, so only keys starting with "csv"
        // are taken. They run in entry order, and the first failure ends the stage.
        if (!entry.first.startsWith(QLatin1String("csv")))
            continue;
        const QString path = inConfigFolder(entry.second);
        if (entry.second.isEmpty() || !QFileInfo::exists(path))
            return fail(CsvNotFound, QDir::toNativeSeparators(path));
        // Noted before the import so that the output check also covers CSV files.
        noteInput(path);
        const int result = importCsvFile(QFileInfo(path).absoluteFilePath());
        if (result != NoError)
            return result;
    }
    return NoError;
}

int ProjectTransformer::importCsvFile(const QString& path)
{
    QString reason;
    if (!RegularFile::check(path, &reason))
        return fail(CsvImportFailed, reason);
    CsvImporter importer;
    importer.setCurrentLine(kTransformLine);
    importer.setDatabase(mOutput.get());
    importer.setIndexRange(0x1000, 0xBFFF);
    if (!importer.setFile(path))
        return fail(CsvImportFailed, tr("%1 cannot be read.").arg(QDir::toNativeSeparators(path)));
    if (!importer.start())
        return fail(CsvImportFailed, QDir::toNativeSeparators(path));
    // Blocks until the import has ended. Only then is succeeded() meaningful, and the importer is
    // a local object that must not go away while it still works on mOutput.
    importer.wait();
    if (!importer.succeeded())
        return fail(CsvImportFailed, importer.errorString());
    // Applied only after a successful import, to the same database and line.
    importer.applyInstructions(mOutput.get(), kTransformLine);
    return NoError;
}
