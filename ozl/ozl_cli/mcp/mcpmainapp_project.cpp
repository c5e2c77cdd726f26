// Project tools: open_project, import_file, generate, save_project, check_model.
#include "clioutputhandler.h"
#include "mcparguments.h"
#include "mcpmainapp.h"
#include "mcpoutputhandler.h"
#include "mcpstdinreader.h"

#include "modelchecker.h"
#include "postgenprocessor.h"
#include "scriptbudget.h"
#include "objectdatabase.h"
#include "projectoptions.h"
#include "readtransaction.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

namespace {

// The canonical path of an existing regular file (folder: false) or folder
// (true); empty when the path names nothing of that kind. A FIFO or a device
// is no file: reading one would block the server.
QString existingPath(const QString& path, bool folder)
{
    // Without this test an empty path would resolve to the current folder and pass as an existing
    // one.
    if (path.isEmpty())
        return {};
    // Relative paths count from the current folder. Symbolic links are followed, both by the kind
    // test and by the canonical path returned.
    const QFileInfo info(QDir::current(), path);
    if (folder ? !info.isDir() : !info.isFile())
        return {};
    return info.canonicalFilePath();
}

// The "path" argument, required and not empty; false once answered.
bool readPath(MCPMainApp* app, const QJsonValue& id, const QJsonObject& args, QString* path)
{
    if (!mcpReadString(app, id, args, QStringLiteral("path"), true, path))
        return false;
    // An empty string passes mcpReadString, so it is caught here and answered like a missing
    // argument.
    if (path->isEmpty()) {
        app->sendError(id, -32602, mcpMissingText({QStringLiteral("path")}));
        return false;
    }
    return true;
}

// Messages of a file tool: a missing file, or a path that names no regular
// file, is named first.
QString fileMessages(const QString& path, const QString& file, QString messages)
{
    // Expects file to be the result of existingPath for the same path. If it is empty although
    // something exists there, the path names a folder, a FIFO or the like, and the message says
    // so.
    if (file.isEmpty()) {
        const QFileInfo info(QDir::current(), path);
        messages.prepend(info.exists() ? QStringLiteral("Not a regular file: %1\n").arg(info.absoluteFilePath())
                                       : QStringLiteral("No such file: %1\n").arg(info.absoluteFilePath()));
    }
    return messages;
}

// The PGNs the stack itself serves, handed to the J1939 line check.
const QList<quint32> StackPgns{0xEA00, 0xEE00, 0xEC00, 0xEB00, 0xE800, 0x0E00, 0xFED8, 0x2500};

} // namespace

QJsonArray MCPMainApp::projectTools() const
{
    // Function pointers carry no default arguments, so calls through this name have to give both
    // type and description.
    const auto property = &MCPMainApp::schemaProperty;
    // Wraps makeTool to make the required list optional; tools that can be called without
    // arguments leave it out.
    const auto tool = [](const QString& name, const QString& description, const QJsonObject& properties,
                         const QJsonArray& required = {}) { return makeTool(name, description, properties, required); };
    const QJsonObject path = property(QStringLiteral("string"), QStringLiteral("Absolute file path"));
    const QJsonArray pathRequired{QStringLiteral("path")};
    return QJsonArray{
        tool(QStringLiteral("open_project"), QStringLiteral("Open a .pxap project file"),
             QJsonObject{{QStringLiteral("path"), path}}, pathRequired),
        tool(QStringLiteral("import_file"),
             QStringLiteral("Import a file into the currently open project. Format is auto-detected: .csv, .eds, "
                            ".dcf, a .txt file whose name contains \"doc\" (text documentation), or .pxap (merges "
                            "matching-line-type entities from another native project). XDD/DBC/CODB/J1939-XLSX "
                            "import exist in the source tree but are not compiled into this build (see "
                            "pxa_cli/MCP_PLAN.md Phase 6)."),
             QJsonObject{{QStringLiteral("path"), path}}, pathRequired),
        tool(QStringLiteral("generate"),
             QStringLiteral("Run the generator pipeline on the currently open project - always generates every "
                            "output applicable to the project's line type(s), there is no per-format selection."),
             QJsonObject{
                 {QStringLiteral("disableCheck"),
                  property(QStringLiteral("boolean"), QStringLiteral("Skip model consistency check (default: false)"))},
                 {QStringLiteral("outputPath"),
                  property(QStringLiteral("string"),
                           QStringLiteral("Absolute directory to write generated files into (default: the open "
                                          "project's own directory)"))}}),
        tool(QStringLiteral("save_project"), QStringLiteral("Save the currently open project to disk"), QJsonObject{}),
        tool(QStringLiteral("check_model"),
             QStringLiteral("Run the model consistency check on the currently open project, without generating "
                            "output"),
             QJsonObject{}),
    };
}

// False means that the name is not a project tool and nothing has been answered. Otherwise the
// chosen handler sends the answer, also when it fails.
bool MCPMainApp::callProjectTool(const QString& name, const QJsonValue& id, const QJsonObject& args)
{
    if (name == QLatin1String("open_project"))
        handleOpenProject(id, args);
    else if (name == QLatin1String("import_file"))
        handleImportFile(id, args);
    else if (name == QLatin1String("generate"))
        handleGenerate(id, args);
    else if (name == QLatin1String("save_project"))
        handleSaveProject(id);
    else if (name == QLatin1String("check_model"))
        handleCheckModel(id);
    else
        return false;
    return true;
}

// Opens the file, then resets what was remembered about the project before and fills the snapshot
// the other tools read. Once the path argument has been accepted, a failure leaves no project
// open, not even the earlier one.
void MCPMainApp::handleOpenProject(const QJsonValue& id, const QJsonObject& args)
{
    QString path;
    if (!readPath(this, id, args, &path))
        return;
    mProjectOpen = false;
    // Drops text left over from earlier calls, so that the answer carries the messages of this one
    // alone.
    mOutputHandler->takeText();
    const QString file = existingPath(path, false);
    const bool opened = !file.isEmpty() && mGenerator->openProject(file);
    QString messages = fileMessages(path, file, mOutputHandler->takeText());
    if (opened && !mOperations.tamperWarning().isEmpty())
        messages += mOperations.tamperWarning() + QLatin1Char('\n');
    // A missing file has already been named by fileMessages, so a reason is looked up just for a
    // file that exists but was refused. The fixed sentence stands in when the database gives none.
    if (!opened && !file.isEmpty()) {
        const QString reason = database() ? database()->getLastError() : QString();
        messages += (reason.isEmpty() ? QStringLiteral("The file is not a project of this tool, or it is damaged.")
                                      : reason)
            + QLatin1Char('\n');
    }
    mProjectOpen = opened;
    // Nothing checked before belongs to this project.
    mLineChecks.clear();
    mCheckMemo.clear();
    mHeldOptions = HeldOptions();
    // The tools read the project from its snapshot, which the writers keep
    // current; an open replaces all of it.
    if (opened) {
        // Attaching is needed once per database object, loading after each successful open.
        // Without the reload the tools would go on showing the rows of the project before.
        if (!database()->snapshotAttached())
            database()->attachSnapshot();
        database()->loadSnapshot();
    }
    if (opened)
        sendToolResult(id, QStringLiteral("Project opened: ") + path + QLatin1Char('\n') + messages, false);
    else
        sendToolResult(id, QStringLiteral("Failed to open project: ") + path + QLatin1Char('\n') + messages, true);
}

// Merges a file into the open project. Unlike a failed open, a failed import leaves the project
// marked as open.
void MCPMainApp::handleImportFile(const QJsonValue& id, const QJsonObject& args)
{
    if (!projectGuard(id))
        return;
    QString path;
    if (!readPath(this, id, args, &path))
        return;
    mOutputHandler->takeText();
    const QString file = existingPath(path, false);
    const bool imported = !file.isEmpty() && mOperations.importFile(file);
    QString messages = fileMessages(path, file, mOutputHandler->takeText());
    if (!file.isEmpty()) {
        // The report is added after a failed import as well, since it can tell how far the import
        // got.
        for (const QString& line : mOperations.importReport())
            messages += line + QLatin1Char('\n');
    }
    // The error text may contain markup meant for display, so the tags are removed before it goes
    // to the client.
    if (!file.isEmpty() && !imported && !mOperations.lastError().isEmpty())
        messages += CLIOutputHandler::stripTags(mOperations.lastError()) + QLatin1Char('\n');
    if (imported)
        sendToolResult(id, QStringLiteral("Import successful: ") + path + QLatin1Char('\n') + messages, false);
    else
        sendToolResult(id, QStringLiteral("Import failed: ") + path + QLatin1Char('\n') + messages, true);
}

// Runs the generators and the post-generation and answers once both have ended. All arguments are
// checked before the output folder, the reader or the last result is touched, so the early returns
// have nothing to restore.
void MCPMainApp::handleGenerate(const QJsonValue& id, const QJsonObject& args)
{
    if (!projectGuard(id))
        return;
    bool disableCheck = false;
    if (!mcpReadBool(this, id, args, QStringLiteral("disableCheck"), false, &disableCheck))
        return;
    QString outputPath;
    if (!mcpReadString(this, id, args, QStringLiteral("outputPath"), false, &outputPath))
        return;
    // Asks whether the argument was given, not whether it has a value. An empty outputPath is thus
    // refused as "(empty)" and does not silently fall back to the project's folder.
    const bool ownFolder = args.contains(QLatin1String("outputPath"));
    QString folder;
    if (ownFolder) {
        folder = existingPath(outputPath, true);
        if (folder.isEmpty()) {
            sendToolResult(id,
                           QStringLiteral("Generation failed.\nOutput folder does not exist: %1")
                               .arg(outputPath.isEmpty() ? QStringLiteral("(empty)") : outputPath),
                           true);
            return;
        }
    }

    // Remembered because a folder given by the caller holds for this run alone; it is put back
    // after the post-generation, which still belongs to the run. A return added in between would
    // leave the project writing to the wrong folder.
    const QString projectFolder = mGenerator->outputDirectory();
    if (ownFolder)
        mGenerator->mOutputDirectory = folder;
    mOutputHandler->takeText();
    // Unset results (a run that ends without reporting) count as failure.
    mLastGeneratorResult = -1;
    // The reader is marked as not ready for the length of the run and must be set back on the way
    // out.
    if (mReader)
        mReader->setReady(false);
    // Progress: the generators that have ended, then the post-generation.
    qint64 ended = 0;
    QMetaObject::Connection progress;
    if (progressWanted()) {
        sendProgress(0, 0, QStringLiteral("Check of model consistency"));
        // The lambda holds a reference to the local counter, so the connection has to be cut
        // before this method returns. The total is sent as 0 until it is known: three generators
        // report 1, 2 and 3, then the post-generation ends with 4 of 4.
        progress = connect(mGenerator, &GeneratorMainHandler::generatorEnded, this,
                           [this, &ended](const QString& name) { sendProgress(++ended, 0, name); });
    }
    mGenerator->generate(disableCheck);
    // The answer comes after the post-generation (EDS checkers, line
    // endings, closing message) and tells its outcome.
    PostGenProcessor* postGeneration = mGenerator->postGenProcessor();
    postGeneration->waitUntilDone(false);
    if (progress) {
        disconnect(progress);
        sendProgress(ended + 1, ended + 1, QStringLiteral("Post-generation ended"));
    }
    if (mReader)
        mReader->setReady(true);
    // Taken after the wait, so the messages of the post-generation are part of the answer.
    const QString messages = mOutputHandler->takeText();
    if (ownFolder)
        mGenerator->mOutputDirectory = projectFolder;

    // The generator result is looked at first; the post-generation decides between failure and
    // success only after a finished run.
    if (mLastGeneratorResult != GeneratorMainHandler::GenerationFinished)
        sendToolResult(id, QStringLiteral("Generation failed.\n") + messages, true);
    else if (postGeneration->failed())
        sendToolResult(id, QStringLiteral("Post-generation failed.\n") + messages, true);
    else
        sendToolResult(id, QStringLiteral("Generation completed.\n") + messages, false);
}

void MCPMainApp::handleSaveProject(const QJsonValue& id)
{
    if (!projectGuard(id))
        return;
    mOutputHandler->takeText();
    const bool saved = mOperations.saveProject();
    QString messages = mOutputHandler->takeText();
    if (saved) {
        sendToolResult(id, QStringLiteral("Project saved.\n") + messages, false);
        return;
    }
    if (!mOperations.lastError().isEmpty())
        messages += CLIOutputHandler::stripTags(mOperations.lastError()) + QLatin1Char('\n');
    // The messages are appended after arg() has run, so percent signs in them stay as they are.
    sendToolResult(id, QStringLiteral("Failed to save project: %1\n").arg(mGenerator->projectFilePath()) + messages,
                   true);
}

void MCPMainApp::handleCheckModel(const QJsonValue& id)
{
    if (!projectGuard(id))
        return;
    QStringList messages;
    const uint errors = checkModel(messages);
    const QJsonObject result{{QStringLiteral("errorCount"), qint64(errors)},
                             {QStringLiteral("errors"), QJsonArray::fromStringList(messages)}};
    // The error flag follows the count, not the list. A line without a type adds a warning to
    // "errors" but leaves errorCount at 0, so the result is not flagged.
    sendToolResult(id, QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Compact)), errors != 0);
}

// Checks the project settings and then line by line, taking over the earlier findings of a line
// where nothing its check reads has changed. messages is replaced, not extended. The result is the
// number of errors; warnings appear in messages only.
uint MCPMainApp::checkModel(QStringList& messages)
{
    messages.clear();
    ObjectDataBase* db = database();
    if (!db) {
        messages.append(QStringLiteral("No project open."));
        return 1;
    }
    ScriptBudget scripts;
    // Held until the method returns, so it spans the checks of all lines.
    const ReadTransaction read(db);
    ModelChecker checker;
    if (mCheckReuse)
        checker.setMemo(&mCheckMemo);
    // Plain text, as the console prints it.
    QStringList* found = &messages;
    // The lambda captures the pointer by reference, so pointing found elsewhere redirects later
    // messages: those of the project check go to the caller's list, those of a line to that line's
    // findings.
    connect(&checker, &ModelChecker::newError, this,
            [&found](const QString& text) { found->append(CLIOutputHandler::stripTags(text).trimmed()); });

    QList<quint8> lines;
    for (quint8 line : db->getNodes()) {
        if (line < 254)
            lines.append(line);
    }
    mCheckMemo.keepLines(lines);
    // Forgets lines that no longer exist, so a line created later under the same id does not meet
    // old findings.
    for (auto it = mLineChecks.begin(); it != mLineChecks.end();) {
        if (!lines.contains(it.key()))
            it = mLineChecks.erase(it);
        else
            ++it;
    }
    // The options stay while the project (settings, lines) counts no change.
    const bool counted = mCheckReuse && db->snapshotAttached();
    const quint64 projectChanges = db->snapshotChanges(0).project;
    // The options are read again if the database or its project count differs. With reuse switched
    // off or no snapshot attached they are read on each call, as there is no change count to rely
    // on.
    if (!counted || !mHeldOptions.held || mHeldOptions.database != db
        || mHeldOptions.projectChanges != projectChanges)
        mHeldOptions = HeldOptions{db, projectChanges, counted, ProjectOptions::read(db)};
    const ProjectOptions& options = mHeldOptions.options;
    checker.setOptions(options);
    // Runs on each call; its findings are not kept, unlike those of the lines.
    int errors = checker.checkProject(db, mGenerator->outputDirectory());
    bool corrected = false;
    for (quint8 line : lines) {
        const ProjectOptions::Line entry = options.line(line);
        const bool canopen = entry.isCANopen();
        const bool j1939 = entry.isJ1939();
        const bool rawCan = entry.isRawCan();
        if (!canopen && !j1939 && !rawCan) {
            messages.append(QStringLiteral("Warning: line type not set for line %1.").arg(line));
            continue;
        }
        // EMCY routing looks at the objects of every line, once per check.
        const bool reuse = mCheckReuse && db->snapshotAttached()
                           && !options.canopen.emcyRouting;
        // Taken before the check, to be compared with the counts after it.
        const ObjectDataBase::ChangeCount changes = db->snapshotChanges(line);
        const auto cached = mLineChecks.constFind(line);
        // The line's rows as they were: its findings stay while the project
        // counts no change, or, after changes of other lines and settings,
        // while what its check reads besides its rows stays too.
        QByteArray inputs;
        bool inputsRead = false;
        if (reuse && cached != mLineChecks.cend() && cached->changes.line == changes.line
            && cached->changes.rows == changes.rows) {
            // The number of lines matters because checkJ1939Line is given it as an argument.
            bool same = cached->changes.project == changes.project && cached->lineCount == lines.size();
            // Second chance when the project count moved. If a setting of another line raises it
            // from 7 to 8 while this line's own counts stand still, the inputs are compared, and
            // equal inputs let the old findings stand. Findings not marked steady are checked
            // again instead.
            if (!same && cached->steady) {
                inputs = checker.lineInputs(line, entry.type);
                inputsRead = true;
                same = inputs == cached->inputs;
            }
            if (same) {
                // The stored errors and messages are added as a fresh check would add them, so
                // count and list agree either way.
                errors += cached->errors;
                messages += cached->messages;
                continue;
            }
        }
        // Computed before the check runs, so that it describes what the check was given; a value
        // already read for the comparison above is used again.
        if (reuse && !inputsRead)
            inputs = checker.lineInputs(line, entry.type);
        LineFindings check;
        bool steady = true;
        found = &check.messages;
        // The line types are tested independently of each other. steady ends up true only if
        // memoSteady() held after each check that ran.
        if (canopen) {
            check.errors += checker.checkCANopenLine(line, db, &corrected);
            steady = steady && checker.memoSteady();
        }
        if (j1939) {
            check.errors += checker.checkJ1939Line(quint8(lines.size()), line, db, StackPgns);
            steady = steady && checker.memoSteady();
        }
        if (rawCan) {
            check.errors += checker.checkRawCanLine(line, db);
            steady = steady && checker.memoSteady();
        }
        // Must be set back within this pass of the loop: check is a local of the loop body, and
        // found would otherwise point to a destroyed list.
        found = &messages;
        errors += check.errors;
        messages += check.messages;
        // A check that corrected the line finds something else next time.
        check.changes = changes;
        check.lineCount = int(lines.size());
        check.inputs = inputs;
        check.steady = steady;
        // Findings are stored only if the counts are the same as before the check. If the check
        // itself changed the line, the entry is removed and the next call checks the line afresh.
        if (reuse && db->snapshotChanges(line) == changes)
            mLineChecks.insert(line, check);
        else
            mLineChecks.remove(line);
    }
    // Cut off at 0 before the cast, since a count of -1 would turn into 4294967295.
    return uint(qMax(errors, 0));
}

// Clears the stored findings whichever way the switch goes, so reuse starts from an empty store
// and a full check does not lean on older results.
void MCPMainApp::setCheckReuse(bool reuse)
{
    mCheckReuse = reuse;
    mLineChecks.clear();
    mCheckMemo.clear();
    mHeldOptions = HeldOptions();
}

// Gives other tools a closing check text, as after an import of profile objects. With 0 errors the
// messages are dropped, so warnings do not show here.
QString MCPMainApp::checkSummary()
{
    QStringList messages;
    const uint errors = checkModel(messages);
    if (errors == 0)
        return QStringLiteral("check_model: OK (0 errors).");
    // The messages go in last, so place markers that happen to be in them are not filled.
    return QStringLiteral("check_model: %1 error(s):\n%2").arg(errors).arg(messages.join(QLatin1Char('\n')));
}
