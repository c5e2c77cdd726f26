/*
 * Answers JSON-RPC requests that arrive as lines from a reader thread. Each line is queued in
 * mPending, and processPending() handles one at a time: handleLine() parses it, handleRequest()
 * picks the method, and handleToolCall() offers a tool call to the tool groups until one takes it.
 * Answers and progress messages leave through writeLine(), one line each. mBusy keeps a line that
 * arrives in the middle of a request from starting a second one, and mInputEnded puts off
 * finished() until the queue is empty. An output device other than standard output has to be set
 * before start().
 */
#include "mcpmainapp.h"

#include "mcparguments.h"
#include "mcpoutputhandler.h"
#include "mcpstdinreader.h"
#include "objectdatabase.h"
#include "postgenprocessor.h"
#include "readtransaction.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QScopeGuard>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int ParseError = -32700;
constexpr int InvalidRequest = -32600;
constexpr int MethodNotFound = -32601;
constexpr int McpInvalidParams = -32602;

const char* const ProtocolVersion = "2024-11-05";

// The server goes by the program's own name (its edition's).
QString serverName()
{
    return EditionInfo::current().displayName();
}

QString instructions()
{
    return QStringLiteral(
        "%1 MCP server. Send one request at a time and wait for its response before sending the next "
        "one: all tools work on one shared project database, and generate or import_file may run for minutes.\n"
        "Call open_project before any tool that reads or writes project data. Changes stay in memory until "
        "save_project is called.\n"
        "The reference profiles behind list_profiles, list_profile_indices, get_profile_index and "
        "import_profile_indices are read-only internal CANopen profile databases, not projects: they are addressed "
        "by a profile id such as \"402\" or \"454-2\", they cannot be opened, edited or saved, and single objects "
        "are taken out of them with import_profile_indices.\n")
        .arg(serverName());
}

} // namespace

// Members are initialised in the order the class declares them, not in the order of this list:
// mOutputHandler has to stay declared before mGenerator, and mGenerator before mOperations, since
// each is passed to the next.
MCPMainApp::MCPMainApp(QStringList arguments, QObject* parent)
    : QObject(parent)
    , mArguments(std::move(arguments))
    , mOutputHandler(new MCPOutputHandler(this))
    , mGenerator(new GeneratorMainHandler(mOutputHandler, nullptr, this))
    , mOperations(mGenerator)
{
#ifdef OZL_HAVE_CODB_QRC
    // Qt resources linked in from a static library are not registered on their own, and mCodbPath
    // starts as a resource path.
    Q_INIT_RESOURCE(codb);
#endif
    // A direct connection runs the slot inside the emit, so mLastGeneratorResult is already set
    // when the emit returns.
    connect(mGenerator, &GeneratorMainHandler::finished, this, &MCPMainApp::onGeneratorFinished,
            Qt::DirectConnection);
    mAllowPostGen = mArguments.contains(QStringLiteral("-allowpostgen"));
    mGenerator->setAllowProjectPostGenCommand(mAllowPostGen);
    // The path is the argument after "-codbpath". When that is missing or empty, the default path
    // stays.
    const int codb = mArguments.indexOf(QStringLiteral("-codbpath"));
    if (codb >= 0 && codb + 1 < mArguments.size() && !mArguments.at(codb + 1).isEmpty())
        mCodbPath = mArguments.at(codb + 1);
}

MCPMainApp::~MCPMainApp()
{
    // The reader only ends with its input; start() is never followed by a
    // destruction before that in the program.
    if (mReader)
        mReader->wait();
    // Both may still be null, which delete accepts. mStdout is set only for the file that start()
    // made, so a device passed to setOutputDevice() is left to its owner.
    delete mCachedProfileDb;
    delete mStdout;
}

// Call this before start(), which opens standard output when no device is set.
void MCPMainApp::setOutputDevice(QIODevice* device)
{
    mOut = device;
}

bool MCPMainApp::allowPostGenCommand() const
{
    return mAllowPostGen;
}

void MCPMainApp::start()
{
    const EditionInfo& edition = EditionInfo::current();
    if (!edition.mcpServer) {
        std::fprintf(stderr, "pxa_cli --mcp is not supported for %s (EBQR) builds.\n", edition.name);
        QCoreApplication::exit(1);
        return;
    }
    if (!mOut) {
        auto* file = new QFile;
        if (!file->open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered))
            std::fputs("Cannot write to standard output\n", stderr);
        mStdout = file;
        mOut = file;
    }
    // The signals are connected before the thread starts, so that no line is missed. What the
    // reader's thread emits reaches this object through its event loop in the order of emission,
    // so onReaderFinished() comes after the last line.
    mReader = new MCPStdinReader(this);
    connect(mReader, &MCPStdinReader::lineReceived, this, &MCPMainApp::onLineReceived);
    connect(mReader, &QThread::finished, this, &MCPMainApp::onReaderFinished);
    mReader->start(QThread::InheritPriority);
}

// While a request is being handled this only sets the flag; processPending() then calls end() once
// the queue is empty.
void MCPMainApp::onReaderFinished()
{
    mInputEnded = true;
    if (!mBusy && mPending.isEmpty())
        end();
}

void MCPMainApp::end()
{
    // A post-generation command that is not awaited ends before the server.
    mGenerator->postGenProcessor()->waitUntilDone(true);
    emit finished();
}

void MCPMainApp::onLineReceived(QByteArray line)
{
    mPending.append(line);
    processPending();
}

// Can be entered again while handleLine() runs an event loop. If line B arrives during the
// generation that line A asked for, the inner call finds mBusy set and returns, leaving B in
// mPending; the outer loop takes B after A has been answered.
void MCPMainApp::processPending()
{
    if (mBusy)
        return;
    mBusy = true;
    while (!mPending.isEmpty())
        handleLine(mPending.takeFirst());
    mBusy = false;
    if (mInputEnded)
        end();
}

// Sorts a line into four cases: blank lines and messages without an id get no answer, text that is
// not JSON gets ParseError, JSON that is no object gets InvalidRequest, and the rest goes to
// handleRequest(). Both errors carry a null id, as no request id was read.
void MCPMainApp::handleLine(const QByteArray& raw)
{
    const QByteArray line = raw.trimmed();
    if (line.isEmpty())
        return;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    // A document holds an object or an array only: a number, a string or
    // null on its own is JSON that parses as the one element of an array.
    bool scalar = false;
    if (error.error != QJsonParseError::NoError) {
        QJsonParseError wrappedError;
        const QJsonDocument wrapped = QJsonDocument::fromJson('[' + line + ']', &wrappedError);
        scalar = wrappedError.error == QJsonParseError::NoError && wrapped.array().size() == 1;
    }
    if (error.error != QJsonParseError::NoError && !scalar) {
        sendError(QJsonValue::Null, ParseError, QStringLiteral("Parse error"));
        return;
    }
    // Valid JSON, but no request object (a batch is an array): not served.
    if (scalar || !document.isObject()) {
        sendError(QJsonValue::Null, InvalidRequest, QStringLiteral("Invalid Request"));
        return;
    }
    const QJsonObject message = document.object();
    // An id that is present but null still counts as an id, and the request is answered.
    if (!message.contains(QLatin1String("id")))
        return; // a notification: accepted silently
    handleRequest(message);
}

// A missing member or one of the wrong type reads as an empty string or object, so a request
// without a method ends in the "Method not found" answer.
void MCPMainApp::handleRequest(const QJsonObject& request)
{
    const QJsonValue id = request.value(QLatin1String("id"));
    const QString method = request.value(QLatin1String("method")).toString();
    const QJsonObject params = request.value(QLatin1String("params")).toObject();

    if (method == QLatin1String("initialize")) {
        // The protocol version a client names in `params` is not read; the answer holds
        // ProtocolVersion in any case.
        const QJsonObject capabilities{{QStringLiteral("resources"), QJsonObject{}},
                                       {QStringLiteral("tools"), QJsonObject{}}};
        const QJsonObject serverInfo{{QStringLiteral("name"), serverName()},
                                     {QStringLiteral("version"), QCoreApplication::applicationVersion()}};
        sendResult(id, QJsonObject{{QStringLiteral("capabilities"), capabilities},
                                   {QStringLiteral("instructions"), instructions()},
                                   {QStringLiteral("protocolVersion"), QLatin1String(ProtocolVersion)},
                                   {QStringLiteral("serverInfo"), serverInfo}});
    } else if (method == QLatin1String("ping")) {
        sendResult(id, QJsonObject{});
    } else if (method == QLatin1String("tools/list")) {
        sendResult(id, QJsonObject{{QStringLiteral("tools"), toolList()}});
    } else if (method == QLatin1String("tools/call")) {
        handleToolCall(id, params);
    } else if (method == QLatin1String("resources/list")) {
        handleResourcesList(id, params);
    } else if (method == QLatin1String("resources/read")) {
        handleResourcesRead(id, params);
    } else {
        sendError(id, MethodNotFound, QStringLiteral("Method not found: ") + method);
    }
}

QJsonArray MCPMainApp::toolList() const
{
    QJsonArray tools;
    for (const QJsonArray& group : {projectTools(), lineTools(), profileTools(), j1939Tools(), rawCanTools()}) {
        for (const QJsonValue& tool : group)
            tools.append(tool);
    }
    return tools;
}

QJsonObject MCPMainApp::toolProperties(const QString& tool) const
{
    // Filled on first use and kept, so the schemas must not change while the server runs. If two
    // tools had the same name, the later one in toolList() would win.
    if (mToolProperties.isEmpty()) {
        for (const QJsonValue& entry : toolList()) {
            const QJsonObject object = entry.toObject();
            mToolProperties.insert(
                object.value(QLatin1String("name")).toString(),
                object.value(QLatin1String("inputSchema")).toObject().value(QLatin1String("properties")).toObject());
        }
    }
    return mToolProperties.value(tool);
}

QStringList MCPMainApp::unknownArguments(const QString& tool, const QJsonObject& args) const
{
    QStringList unknown;
    const QJsonObject known = toolProperties(tool);
    // An empty result has two meanings. A tool that exists but has no properties refuses every
    // argument; a name not in the table returns nothing here, so that handleToolCall() can go on
    // to answer "Unknown tool". toolProperties() must run first, as it fills the table.
    if (known.isEmpty() && !mToolProperties.contains(tool))
        return unknown;
    for (auto it = args.constBegin(); it != args.constEnd(); ++it) {
        if (!known.contains(it.key()))
            unknown.append(it.key());
    }
    return unknown;
}

void MCPMainApp::handleToolCall(const QJsonValue& id, const QJsonObject& params)
{
    const QString name = params.value(QLatin1String("name")).toString();
    const QJsonObject args = params.value(QLatin1String("arguments")).toObject();
    // Every tool takes the arguments its schema names and no others.
    const QStringList unknown = unknownArguments(name, args);
    if (!unknown.isEmpty()) {
        sendError(id, McpInvalidParams,
                  (unknown.size() == 1 ? QStringLiteral("Unknown argument: ") : QStringLiteral("Unknown arguments: "))
                      + unknown.join(QStringLiteral(", ")));
        return;
    }
    const QJsonValue token = params.value(QLatin1String("_meta")).toObject().value(QLatin1String("progressToken"));
    // A token of any other type than string or number is treated as absent, and sendProgress()
    // then writes nothing.
    mProgressToken = token.isString() || token.isDouble() ? token : QJsonValue(QJsonValue::Undefined);
    mCallTool = name;
    mCallArguments = args;
    // Clears the state of the call on every way out below, so that no later progress message
    // carries the token of a call already answered.
    const auto callEnded = qScopeGuard([this] {
        mProgressToken = QJsonValue(QJsonValue::Undefined);
        mCallTool.clear();
        mCallArguments = QJsonObject();
    });
    // Project and profile tools open, import, generate and save, with
    // worker threads of their own; every other tool reads in one transaction.
    if (callProjectTool(name, id, args) || callProfileTool(name, id, args))
        return;
    {
        // The groups are asked in turn, and the first that returns true ends the search. The
        // transaction lasts until the end of this block, so it is over before the unknown tool is
        // answered.
        const ReadTransaction read(database());
        if (callLineTool(name, id, args) || callJ1939Tool(name, id, args) || callRawCanTool(name, id, args))
            return;
    }
    sendError(id, MethodNotFound, QStringLiteral("Unknown tool: ") + name);
}

void MCPMainApp::writeMessage(const QJsonObject& message)
{
    if (!mOut)
        return;
    // Compact JSON holds no raw line break, since those within strings are escaped; the one that
    // writeLine() adds is therefore the only one and marks the end of the message.
    writeLine(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

void MCPMainApp::writeLine(QByteArray bytes)
{
    if (!mOut)
        return;
    bytes += '\n';
    mOut->write(bytes);
    // Standard output is fully buffered when it is a pipe.
    if (auto* file = qobject_cast<QFileDevice*>(mOut))
        file->flush();
}

// QJsonObject sorts its keys, so the line runs id, jsonrpc, result. AnswerWriter writes this
// envelope by hand in the same order; a change here or in sendToolResult() has to be made there
// too.
void MCPMainApp::sendResult(const QJsonValue& id, const QJsonValue& result)
{
    writeMessage(QJsonObject{{QStringLiteral("id"), id},
                             {QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                             {QStringLiteral("result"), result}});
}

void MCPMainApp::sendError(const QJsonValue& id, int code, const QString& message)
{
    const QJsonObject error{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}};
    writeMessage(QJsonObject{{QStringLiteral("error"), error},
                             {QStringLiteral("id"), id},
                             {QStringLiteral("jsonrpc"), QStringLiteral("2.0")}});
}

bool MCPMainApp::progressWanted() const
{
    return !mProgressToken.isUndefined();
}

// The message has no id of its own; the client matches it to its request by the token.
void MCPMainApp::sendProgress(qint64 progress, qint64 total, const QString& message)
{
    if (!progressWanted())
        return;
    QJsonObject params{{QStringLiteral("progressToken"), mProgressToken},
                       {QStringLiteral("progress"), progress},
                       {QStringLiteral("message"), message}};
    // A total of 0 or less is left out.
    if (total > 0)
        params.insert(QStringLiteral("total"), total);
    writeMessage(QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                             {QStringLiteral("method"), QStringLiteral("notifications/progress")},
                             {QStringLiteral("params"), params}});
}

// A tool's failure is sent as a normal result marked with "isError", not through sendError(). The
// mark is left out on success, which is the shape AnswerWriter writes.
void MCPMainApp::sendToolResult(const QJsonValue& id, const QString& text, bool isError)
{
    const QJsonObject content{{QStringLiteral("text"), text.trimmed()}, {QStringLiteral("type"), QStringLiteral("text")}};
    QJsonObject result{{QStringLiteral("content"), QJsonArray{content}}};
    if (isError)
        result.insert(QStringLiteral("isError"), true);
    sendResult(id, result);
}

// "additionalProperties" only tells the client; unknownArguments() does the refusing, from the
// "properties" given here.
QJsonObject MCPMainApp::makeInputSchema(const QJsonObject& properties, const QJsonArray& required)
{
    QJsonObject schema{{QStringLiteral("type"), QStringLiteral("object")},
                       {QStringLiteral("properties"), properties},
                       {QStringLiteral("additionalProperties"), false}};
    if (!required.isEmpty())
        schema.insert(QStringLiteral("required"), required);
    return schema;
}

// toolProperties() reads "name" and "inputSchema" back out of this object, so these keys have to
// match there.
QJsonObject MCPMainApp::makeTool(const QString& name, const QString& description, const QJsonObject& properties,
                                 const QJsonArray& required)
{
    return QJsonObject{{QStringLiteral("name"), name},
                       {QStringLiteral("description"), description},
                       {QStringLiteral("inputSchema"), makeInputSchema(properties, required)}};
}

// Relies on mCallTool and mCallArguments, which handleToolCall() sets for the length of a call. A
// caller that gets false must return without sending an answer of its own.
bool MCPMainApp::projectGuard(const QJsonValue& id)
{
    if (mProjectOpen)
        return true;
    // A call its schema refuses is wrong whatever the state, as an unknown
    // argument is.
    if (!mcpCheckSchema(this, id, mCallArguments, toolProperties(mCallTool)))
        return false;
    sendToolResult(id, QStringLiteral("No project open. Call open_project first."), true);
    return false;
}

bool MCPMainApp::buildSupportsLineType(ProjectOptions::LineType type) const
{
    return EditionInfo::current().mcpSupports(type);
}

void MCPMainApp::onGeneratorFinished(GeneratorMainHandler::GeneratorResult result)
{
    mLastGeneratorResult = int(result);
}

GeneratorMainHandler* MCPMainApp::generationHandler() const
{
    return mGenerator;
}

ObjectDataBase* MCPMainApp::database() const
{
    return mGenerator->database();
}

MCPOutputHandler* MCPMainApp::outputHandler() const
{
    return mOutputHandler;
}

QString MCPMainApp::codbPath() const
{
    return mCodbPath;
}
