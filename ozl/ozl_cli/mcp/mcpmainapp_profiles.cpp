// Reference profile tools (list_profiles ... import_profile_indices) and the
// "codb://" resources.
#include "mcparguments.h"
#include "mcpmainapp.h"

#include "codbimporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <memory>

namespace {

// Goes out through sendError when the request itself is malformed or names an unknown resource. A
// well-formed tool call that can't be carried out answers through sendToolResult with true as its
// third argument.
constexpr int kProfilesInvalidParams = -32602;
const QString ResourceScheme = QStringLiteral("codb://");
const QString JsonMime = QStringLiteral("application/json");

QJsonObject tool(const QString& name, const QString& description, const QJsonObject& properties,
                 const QStringList& required)
{
    return QJsonObject{{QStringLiteral("name"), name},
                       {QStringLiteral("description"), description},
                       {QStringLiteral("inputSchema"),
                        MCPMainApp::makeInputSchema(properties, QJsonArray::fromStringList(required))}};
}

// Index entries of every object of a profile database (line 0).
QJsonArray profileIndexEntries(ObjectDataBase* db)
{
    QJsonArray entries;
    // The range starts at 0x1000, so entries below it, the data type area of a CANopen object
    // dictionary, are not asked for.
    for (quint16 index : db->getIndices(0, 0x1000, 0xFFFF))
        entries.append(QJsonObject{{QStringLiteral("index"), MCPMainApp::indexText(index)},
                                   {QStringLiteral("indexDec"), int(index)},
                                   {QStringLiteral("name"), db->getIndexName(0, index)}});
    return entries;
}

// One object of a profile database with its sub-objects; false when the
// profile has no such object.
bool profileIndexDetails(ObjectDataBase* db, quint16 index, QJsonObject& details)
{
    ObjectDataBase::INDEX_DATA_T data;
    // On false the caller's details object is left as it was, so the caller can go straight to its
    // own "not found" answer.
    if (!db->existsIndex(0, index) || !db->getIndexData(0, index, data))
        return false;
    QJsonArray subs;
    for (quint8 sub : db->getSubIndices(0, index, 0)) {
        ObjectDataBase::SUBINDEX_DATA_T subData;
        // A sub-object whose data cannot be read is left out; the object as a whole is still
        // reported.
        if (db->getSubIndexData(0, index, sub, subData))
            subs.append(MCPMainApp::subIndexToJson(sub, subData));
    }
    // This assignment replaces whatever details held, so extra keys such as "profile" have to be
    // inserted after the call.
    details = QJsonObject{{QStringLiteral("index"), MCPMainApp::indexText(index)},
                          {QStringLiteral("name"), data.name},
                          {QStringLiteral("objectTypeCode"), int(data.objecttype)},
                          {QStringLiteral("categoryCode"), int(data.category)},
                          {QStringLiteral("description"), data.description},
                          {QStringLiteral("subs"), subs}};
    return true;
}

// Used by both loadProfile and handleListProfileIndices, so an unknown id gets the same answer
// whichever of them finds out.
QString unknownProfileText(const QString& id)
{
    return QStringLiteral("Unknown profile \"%1\" - call list_profiles for the available ids.").arg(id);
}

} // namespace

// The names listed here must match the strings compared in callProfileTool; a tool missing there
// would be offered but not carried out. The schemas tell the client the rules, and the handlers
// check the arguments again themselves.
QJsonArray MCPMainApp::profileTools() const
{
    const QJsonObject profile = schemaProperty(
        QStringLiteral("string"),
        QStringLiteral("Profile id as returned by list_profiles, e.g. \"402\", \"402_v3\" or \"454-2\""));
    const QJsonObject line = integerProperty(QStringLiteral("Line id (0-253)"), 0, McpRange::LineMax);
    const QJsonObject index = integerProperty(
        QStringLiteral("Object dictionary index, decimal (e.g. 24641 for 0x6041)"), 0, McpRange::U16Max);
    // Not const like its neighbours, because the element type and the minimum length are inserted
    // afterwards.
    QJsonObject indices = schemaProperty(QStringLiteral("array"),
                                   QStringLiteral("Indices to copy from the profile, decimal. Indices that already "
                                                  "exist on the line are skipped."));
    indices.insert(QStringLiteral("items"), QJsonObject{{QStringLiteral("type"), QStringLiteral("integer")},
                                                        {QStringLiteral("minimum"), 0},
                                                        {QStringLiteral("maximum"), McpRange::U16Max}});
    // Matches handleImportProfileIndices, which refuses an empty array.
    indices.insert(QStringLiteral("minItems"), 1);
    const QString P = QStringLiteral("profile"), L = QStringLiteral("line"), I = QStringLiteral("index"),
                  N = QStringLiteral("indices");

    return QJsonArray{
        tool(QStringLiteral("list_profiles"),
             QStringLiteral("List the indices of the built-in reference profile databases. These are read-only "
                            "internal profile databases shipped with this tool - they are not projects, cannot be "
                            "opened, edited or saved, and are addressed by their id only. "),
             {}, {}),
        tool(QStringLiteral("list_profile_indices"),
             QStringLiteral("List the object dictionary indices a reference profile database defines. Read-only "
                            "lookup in an internal profile database - it does not touch the currently open project."),
             {{P, profile}}, {P}),
        tool(QStringLiteral("get_profile_index"),
             QStringLiteral("Get one object dictionary index of a reference profile database, including its "
                            "subindices. Read-only lookup in an internal profile database - it does not touch the "
                            "currently open project."),
             {{P, profile}, {I, index}}, {P, I}),
        tool(QStringLiteral("import_profile_indices"),
             QStringLiteral("Copy objects from a reference profile database into a CANopen line of the currently "
                            "open project. The objects keep the definitions the profile provides; indices that "
                            "already exist on the target line are skipped, never overwritten."),
             {{P, profile}, {L, line}, {N, indices}}, {P, L, N}),
    };
}

// True means that the name belongs to this group and its handler ran, even if the handler answered
// with an error. False means that nothing has been answered yet, so the caller still has to deal
// with the request.
bool MCPMainApp::callProfileTool(const QString& name, const QJsonValue& id, const QJsonObject& args)
{
    if (name == QLatin1String("list_profiles"))
        handleListProfiles(id);
    else if (name == QLatin1String("list_profile_indices"))
        handleListProfileIndices(id, args);
    else if (name == QLatin1String("get_profile_index"))
        handleGetProfileIndex(id, args);
    else if (name == QLatin1String("import_profile_indices"))
        handleImportProfileIndices(id, args);
    else
        return false;
    return true;
}

// ---- profile files -------------------------------------------------------------

QString MCPMainApp::profileIdFromFileName(const QString& fileName)
{
    // Cuts the five characters of ".codb". The name must carry that ending, which holds for the
    // names profileFiles returns.
    QString id = fileName.left(fileName.size() - 5);
    // One leading "v" goes: "v402.codb" becomes "402", while "402_v3.codb" stays "402_v3". The
    // rest keeps its spelling.
    if (id.startsWith(QLatin1Char('v')) || id.startsWith(QLatin1Char('V')))
        id.remove(0, 1);
    return id;
}

// Reads the folder anew on each call, so files added or removed show up without a restart. A
// missing folder gives an empty list.
QStringList MCPMainApp::profileFiles() const
{
    const QDir dir(mCodbPath);
    QStringList names;
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files)) {
        if (info.fileName().endsWith(QLatin1String(".codb"), Qt::CaseInsensitive))
            names.append(info.fileName());
    }
    // Sorts by character code, upper case before lower case. This fixes the order in which clients
    // see the profiles and also decides which file findProfileFile takes when two names lead to
    // the same id.
    std::sort(names.begin(), names.end());
    QStringList paths;
    paths.reserve(names.size());
    for (const QString& name : qAsConst(names))
        paths.append(dir.filePath(name));
    return paths;
}

// The id is compared with the ids of the files found and is not itself made into a path. The first
// match in sorted order wins: with both "402.codb" and "v402.codb" present, "402" means the
// former, since "4" sorts before "v". An empty result means unknown.
QString MCPMainApp::findProfileFile(const QString& id) const
{
    for (const QString& path : profileFiles()) {
        if (profileIdFromFileName(QFileInfo(path).fileName()).compare(id, Qt::CaseInsensitive) == 0)
            return path;
    }
    return QString();
}

// Takes the title from the comment lines at the top of the file without importing it. An empty
// result covers both an unreadable file and one without a usable comment; the caller then leaves
// the description out.
QString MCPMainApp::readProfileTitle(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream in(&file);
    QString line;
    // The limit counts lines read, not comment lines, so blank and data lines use it up too.
    for (int n = 0; n < 15 && in.readLineInto(&line); ++n) {
        line = line.trimmed();
        if (!line.startsWith(QLatin1Char('#')))
            continue;
        const QString text = line.mid(1).trimmed();
        if (!text.isEmpty() && !text.contains(QLatin1String("pragma"), Qt::CaseInsensitive)
            && text.count(QLatin1Char('-')) <= text.size() / 2)
            return text;
    }
    return QString();
}

// Keeps one profile in memory, the last one loaded. The returned database belongs to this object
// and must not be deleted by the caller; it stays valid until another profile is loaded. errorText
// is set when the result is null.
ObjectDataBase* MCPMainApp::loadProfile(const QString& id, QString& errorText)
{
    // This comparison is case-sensitive, unlike the file search. "402_V3" after "402_v3" finds the
    // same file but imports it again and replaces the cached copy.
    if (mCachedProfileDb && mCachedProfileId == id)
        return mCachedProfileDb;

    const QString path = findProfileFile(id);
    if (path.isEmpty()) {
        errorText = unknownProfileText(id);
        return nullptr;
    }

    auto db = std::make_unique<ObjectDataBase>();
    if (!db->createNewDataBase() || !db->addNode(0, ObjectDataBase::NODE_DATA_T())) {
        errorText = QStringLiteral("Loading profile \"%1\" failed: no working database.").arg(id);
        return nullptr;
    }
    {
        // The importer works on a plain pointer to the database. This block ends its life before
        // the snapshot is attached, and on the failing returns it is destroyed before the database
        // as well.
        CODBImporter importer;
        importer.setDatabase(db.get());
        importer.setCurrentLine(0);
        importer.setFile(path);
        if (!importer.start()) {
            errorText = QStringLiteral("Loading profile \"%1\" failed.").arg(id);
            return nullptr;
        }
        // start() runs the import in a thread of its own, so its outcome and error text may be
        // read only after this wait.
        importer.wait();
        // The import thread's own connection to the profile database ends
        // with the thread; an import that failed leaves nothing usable.
        if (!importer.succeeded()) {
            errorText = QStringLiteral("Loading profile \"%1\" failed: %2").arg(id, importer.errorString());
            return nullptr;
        }
    }
    // Nothing writes a profile: its rows are read once, into a snapshot
    // that every later read takes them from.
    db->attachSnapshot();
    db->loadSnapshotPartNow(ProjectSnapshot::Objects, 0);

    // The old profile goes only once the new one is complete, so a failed load leaves the cache
    // usable. Pointers handed out for the old profile are invalid from here on.
    delete mCachedProfileDb;
    mCachedProfileDb = db.release();
    mCachedProfileId = id;
    return mCachedProfileDb;
}

// Null means that the error has already been sent to the client; the caller must just return, or
// the request would be answered twice.
ObjectDataBase* MCPMainApp::loadProfileForTool(const QJsonValue& id, const QString& profile)
{
    QString error;
    ObjectDataBase* db = loadProfile(profile, error);
    if (!db)
        sendToolResult(id, error, true);
    return db;
}

// Sends the refusal itself when the build lacks CANopen, so a handler that gets false returns
// without answering.
bool MCPMainApp::requireProfileSupport(const QJsonValue& id)
{
    if (buildSupportsLineType(ProjectOptions::LineType::CANopen))
        return true;
    sendToolResult(id,
                   QStringLiteral("This build (%1) does not support the CANopen reference profiles.")
                       .arg(EditionInfo::current().displayName()),
                   true);
    return false;
}

// ---- tools ---------------------------------------------------------------------

void MCPMainApp::handleListProfiles(const QJsonValue& id)
{
    if (!requireProfileSupport(id))
        return;
    // The ids come from the file names alone. No profile is opened, so a file that fails to import
    // is still listed.
    QJsonArray ids;
    for (const QString& path : profileFiles())
        ids.append(profileIdFromFileName(QFileInfo(path).fileName()));
    sendToolResult(id, compactJson(ids), false);
}

void MCPMainApp::handleListProfileIndices(const QJsonValue& id, const QJsonObject& args)
{
    QString profile;
    if (!requireProfileSupport(id) || !mcpReadString(this, id, args, QStringLiteral("profile"), true, &profile))
        return;
    // A cached profile is used without searching the folder again.
    const bool loaded = mCachedProfileDb && mCachedProfileId == profile;
    if (!loaded && findProfileFile(profile).isEmpty()) {
        sendToolResult(id, unknownProfileText(profile), true);
        return;
    }
    ObjectDataBase* db = loadProfileForTool(id, profile);
    if (!db)
        return;
    ProjectSnapshot rows;
    if (!db->getLineRows(0, ProjectSnapshot::Objects, rows)) {
        sendToolResult(id, QStringLiteral("Loading profile \"%1\" failed.").arg(profile), true);
        return;
    }
    // A reference into rows, which therefore has to outlive the sendToolList call below. The map
    // is ordered by key, so the entries come out by ascending index.
    const QMap<quint16, ProjectSnapshot::ObjectRow>& objects = rows.line(0).objects;
    sendToolList(id, objects.size(), [&](auto& out) {
        // The predicate accepts each name, so the list is not filtered.
        McpJsonText::writeIndexEntries(out, objects, [](const QString&) { return true; });
    });
}

void MCPMainApp::handleGetProfileIndex(const QJsonValue& id, const QJsonObject& args)
{
    if (!requireProfileSupport(id)
        || !mcpCheckRequired(this, id, args, {QStringLiteral("profile"), QStringLiteral("index")}))
        return;
    QString profile;
    qint64 index = 0;
    // The range check up to U16Max is what makes the later casts of index to quint16 lossless.
    if (!mcpReadString(this, id, args, QStringLiteral("profile"), true, &profile)
        || !mcpReadInt(this, id, args, QStringLiteral("index"), 0, McpRange::U16Max, true, &index))
        return;
    ObjectDataBase* db = loadProfileForTool(id, profile);
    if (!db)
        return;
    QJsonObject details;
    if (!profileIndexDetails(db, quint16(index), details)) {
        sendToolResult(id,
                       QStringLiteral("Index %1 is not defined in profile %2.")
                           .arg(indexText(quint16(index)), profile),
                       true);
        return;
    }
    // Gives back the id as the caller wrote it, which may differ in case from the file name.
    details.insert(QStringLiteral("profile"), profile);
    sendToolResult(id, compactJson(details), false);
}

// Copies index by index and keeps going after a failure; nothing is rolled back. Arguments,
// project and target line are checked before the profile is loaded, so a wrong line does not cost
// an import.
void MCPMainApp::handleImportProfileIndices(const QJsonValue& id, const QJsonObject& args)
{
    if (!projectGuard(id) || !requireProfileSupport(id)
        || !mcpCheckRequired(this, id, args,
                             {QStringLiteral("profile"), QStringLiteral("line"), QStringLiteral("indices")}))
        return;
    QString profile;
    quint8 line = 0;
    if (!mcpReadString(this, id, args, QStringLiteral("profile"), true, &profile)
        || !mcpReadLine(this, id, args, QStringLiteral("line"), true, &line))
        return;
    const QJsonValue indicesValue = args.value(QStringLiteral("indices"));
    if (!indicesValue.isArray() || indicesValue.toArray().isEmpty()) {
        sendError(id, kProfilesInvalidParams, QStringLiteral("Argument indices must be a non-empty array of index numbers"));
        return;
    }
    QList<qint64> indices;
    if (!mcpReadIntList(this, id, args, QStringLiteral("indices"), 0, McpRange::U16Max, true, &indices))
        return;

    ObjectDataBase* project = database();
    if (!project) {
        sendToolResult(id, QStringLiteral("Internal error: no database available."), true);
        return;
    }
    if (!requireCanopenLine(id, project, line))
        return;
    ObjectDataBase* db = loadProfileForTool(id, profile);
    if (!db)
        return;

    QStringList imported;
    QStringList skipped;
    for (qint64 value : qAsConst(indices)) {
        const auto index = quint16(value);
        const QString text = indexText(index);
        // The order of the tests picks the reason reported. An index given twice is copied the
        // first time and then found on the line: for [24641, 24641] on a line without it, the
        // report has one imported and one skipped as already existing. A copy counts as imported
        // only if the object is really there afterwards.
        if (!db->existsIndex(0, index)) {
            skipped.append(QStringLiteral("%1 (not defined in profile %2)").arg(text, profile));
        } else if (project->existsIndex(line, index)) {
            skipped.append(QStringLiteral("%1 (already exists on line %2)").arg(text).arg(line));
        } else if (project->copyIndexFrom(db, 0, index, line, index) && project->existsIndex(line, index)) {
            imported.append(text);
        } else {
            skipped.append(QStringLiteral("%1 (copy failed)").arg(text));
        }
    }

    // The three-argument form of arg() fills the places in one pass, so a percent sign in the
    // profile id is not taken for a further place marker. It needs strings, hence the number
    // conversions.
    QString report = QStringLiteral("Imported %1 object(s) from profile %2 into line %3")
                         .arg(QString::number(imported.size()), profile, QString::number(line));
    if (!imported.isEmpty())
        report += QStringLiteral(": ") + imported.join(QStringLiteral(", "));
    report += QLatin1Char('.');
    if (!skipped.isEmpty())
        report += QStringLiteral("\nSkipped %1: %2.").arg(QString::number(skipped.size()),
                                                         skipped.join(QStringLiteral(", ")));
    // Checks the whole project, not just the target line, and does so even if nothing was copied.
    report += QStringLiteral("\n\n") + checkSummary();
    // A partial import counts as success and the skipped list tells the rest; the error flag is
    // set when no object was copied.
    sendToolResult(id, report, imported.isEmpty());
}

// ---- resources -------------------------------------------------------------------

void MCPMainApp::handleResourcesList(const QJsonValue& id, const QJsonObject& /*params*/)
{
    QJsonArray resources;
    for (const QString& path : profileFiles()) {
        const QString profile = profileIdFromFileName(QFileInfo(path).fileName());
        QJsonObject entry{{QStringLiteral("uri"), ResourceScheme + profile},
                          {QStringLiteral("name"), QStringLiteral("DS-") + profile},
                          {QStringLiteral("mimeType"), JsonMime}};
        // Opens each file for its first lines, which is much less work than importing the profile.
        const QString title = readProfileTitle(path);
        if (!title.isEmpty())
            entry.insert(QStringLiteral("description"), title);
        resources.append(entry);
    }
    sendResult(id, QJsonObject{{QStringLiteral("resources"), resources}});
}

void MCPMainApp::handleResourcesRead(const QJsonValue& id, const QJsonObject& params)
{
    // A missing or non-string uri becomes an empty string here and is refused by the scheme test
    // that follows.
    const QString uri = params.value(QStringLiteral("uri")).toString();
    if (!uri.startsWith(ResourceScheme)) {
        sendError(id, kProfilesInvalidParams,
                  QStringLiteral("Unsupported resource URI (only codb://... is implemented): ") + uri);
        return;
    }
    const QString rest = uri.mid(ResourceScheme.size());
    const int slash = rest.indexOf(QLatin1Char('/'));
    const QString profile = slash < 0 ? rest : rest.left(slash);

    QString error;
    // Calls loadProfile directly, because a resource request must fail through sendError and not
    // with a tool result.
    ObjectDataBase* db = loadProfile(profile, error);
    if (!db) {
        sendError(id, kProfilesInvalidParams, QStringLiteral("Unknown codb resource: ") + uri);
        return;
    }

    QString text;
    if (slash < 0) {
        text = compactJson(profileIndexEntries(db));
    } else {
        const QString indexString = rest.mid(slash + 1);
        bool ok = false;
        // C notation: "0x" hexadecimal, a leading "0" octal, else decimal.
        const uint index = indexString.toUInt(&ok, 0);
        QJsonObject details;
        if (!ok || index > 0xFFFF || !profileIndexDetails(db, quint16(index), details)) {
            sendError(id, kProfilesInvalidParams,
                      QStringLiteral("Index %1 not found in codb profile %2").arg(indexString, profile));
            return;
        }
        text = compactJson(details);
    }
    // The profile data travels as a string that itself holds JSON, so the client has to parse it a
    // second time.
    sendResult(id, QJsonObject{{QStringLiteral("contents"),
                                QJsonArray{QJsonObject{{QStringLiteral("uri"), uri},
                                                       {QStringLiteral("mimeType"), JsonMime},
                                                       {QStringLiteral("text"), text}}}}});
}
