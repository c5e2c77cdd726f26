#ifndef MCPMAINAPP_H
#define MCPMAINAPP_H

#include "checkmemo.h"
#include "edition.h"
#include "consoleprojectoperations.h"
#include "generatormainhandler.h"
#include "mcpjsontext.h"
#include "objectdatabase.h"
#include "projectoptions.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class MCPOutputHandler;
class MCPStdinReader;
class QIODevice;

// The Model Context Protocol server of ozl_cli: reads JSON-RPC 2.0 requests,
// one per line, from standard input (in a reader thread) and answers each
// one on standard output. All tools run in the main thread on the one
// project held by the generation handler.
class MCPMainApp : public QObject
{
    Q_OBJECT

public:
    explicit MCPMainApp(QStringList arguments, QObject* parent = nullptr);
    ~MCPMainApp() override;

    // Where responses go: standard output by default. Tests pass their own
    // device (the server does not own it).
    void setOutputDevice(QIODevice* device);
    // Whether the project's post-generation command may run ("-allowpostgen").
    bool allowPostGenCommand() const;

    // Dispatches one request object (a message with an "id").
    void handleRequest(const QJsonObject& request);

    // Response envelopes. Each writes one compact JSON line and flushes.
    void sendResult(const QJsonValue& id, const QJsonValue& result);
    void sendError(const QJsonValue& id, int code, const QString& message);
    void sendToolResult(const QJsonValue& id, const QString& text, bool isError);
    // A "notifications/progress" of the request being handled, when its
    // "_meta" holds a "progressToken"; `total` 0: not known yet.
    void sendProgress(qint64 progress, qint64 total, const QString& message);
    bool progressWanted() const;
    // Answers a list tool of `rows` rows: `write(out)` writes the list
    // through a McpJsonText writer, once straight into the response line,
    // and only when a text is not all printable ASCII once more for
    // sendToolResult.
    template <typename Write>
    void sendToolList(const QJsonValue& id, qsizetype rows, Write write)
    {
        McpJsonText::AnswerWriter answer(id, rows);
        if (answer.plain())
            write(answer);
        if (answer.plain()) {
            answer.endList();
            writeLine(answer.takeLine());
            return;
        }
        McpJsonText::TextWriter text(rows);
        write(text);
        text.endList();
        sendToolResult(id, text.text(), false);
    }

    // An object of these properties and no others ("additionalProperties"
    // false: the dispatcher refuses any other argument).
    static QJsonObject makeInputSchema(const QJsonObject& properties, const QJsonArray& required);
    // {"name", "description", "inputSchema"} of one tools/list entry.
    static QJsonObject makeTool(const QString& name, const QString& description, const QJsonObject& properties,
                                const QJsonArray& required = {});

    // False, with an answer already sent, while no project is open: the
    // JSON-RPC error of an argument of the call that its schema refuses, or
    // else the tool error.
    bool projectGuard(const QJsonValue& id);
    // Which line types this edition serves (decided by the application name).
    bool buildSupportsLineType(ProjectOptions::LineType type) const;

    // "check_model: OK (0 errors)." or the error count and messages; appended
    // by every changing tool after two line breaks.
    QString checkSummary();
    // The model checks without generation; returns the error count. The
    // findings of a line are taken over from the last check while the
    // snapshot counts no change of the line or the project since then.
    uint checkModel(QStringList& messages);
    // Whether line findings are taken over (on by default; tests compare).
    void setCheckReuse(bool reuse);

    // Object dictionary helpers shared by the line and profile tools.
    // "0X" and four upper-case hexadecimal digits: 24641 -> "0X6041".
    static QString indexText(quint16 index);
    static QJsonObject subIndexToJson(quint8 sub, const ObjectDataBase::SUBINDEX_DATA_T& data);
    // (lineTypeCode, schemaProperty and compactJson: j1939 group section.)
    // False, with the tool error already sent, when the edition has no
    // CANopen tools or the line is not a CANopen line.
    bool requireCanopenLine(const QJsonValue& id, ObjectDataBase* database, quint8 line);

    GeneratorMainHandler* generationHandler() const;
    ObjectDataBase* database() const;
    MCPOutputHandler* outputHandler() const;
    QString codbPath() const;
    bool projectOpen() const { return mProjectOpen; }

    // The tool objects of tools/list, in list order.
    QJsonArray toolList() const;
    // The arguments of a call of `tool` that its schema does not name (none
    // for a tool that does not exist).
    QStringList unknownArguments(const QString& tool, const QJsonObject& args) const;
    // The "properties" of the input schema of `tool` (empty for a tool that
    // does not exist).
    QJsonObject toolProperties(const QString& tool) const;

signals:
    void finished();

public slots:
    void start();
    void onLineReceived(QByteArray line);
    void onGeneratorFinished(GeneratorMainHandler::GeneratorResult result);

private slots:
    void onReaderFinished();

private:
    void writeMessage(const QJsonObject& message);
    void writeLine(QByteArray bytes);
    void handleLine(const QByteArray& line);
    void processPending();
    // Emits finished() once everything the server started has ended.
    void end();

public:
    // The tool groups. Public so that the helpers in each group's anonymous
    // namespace can use them; the dispatcher is the only caller of call*.
    void handleToolCall(const QJsonValue& id, const QJsonObject& params);

    // Project tools (1-5).
    QJsonArray projectTools() const;
    bool callProjectTool(const QString& name, const QJsonValue& id, const QJsonObject& args);
    void handleOpenProject(const QJsonValue& id, const QJsonObject& args);
    void handleImportFile(const QJsonValue& id, const QJsonObject& args);
    void handleGenerate(const QJsonValue& id, const QJsonObject& args);
    void handleSaveProject(const QJsonValue& id);
    void handleCheckModel(const QJsonValue& id);

    // Line and object dictionary tools (6-20).
    QJsonArray lineTools() const;
    bool callLineTool(const QString& name, const QJsonValue& id, const QJsonObject& args);

    // BEGIN j1939 group
    QJsonArray j1939Tools() const;
    bool callJ1939Tool(const QString& name, const QJsonValue& id, const QJsonObject& args);

    // Identity of a PGN or CAN-ID request: line, number, direction code and,
    // for an SPN or data element, the item number.
    struct LineKey
    {
        quint8 line = 0;
        quint32 number = 0;
        quint8 direction = 0;
        quint32 item = 0;
    };
    // The line check of a tool group; false once it has answered.
    using LineCheck = bool (MCPMainApp::*)(const QJsonValue& id, ObjectDataBase* db, quint8 line);
    // The common steps of the J1939 and raw CAN tools: project guard,
    // required arguments, "line" and, when named, the number, "direction" and
    // the item number, the database, with `lineMustExist` the line's node,
    // and the line check. The database, or null once answered.
    // "pgn" of the add tools: at most 18 bits.
    bool readPgnNumber(const QJsonValue& id, const QJsonObject& args, qint64* number);
    ObjectDataBase* beginLineTool(const QJsonValue& id, const QJsonObject& args, const QStringList& required,
                                  const QString& numberName, const QString& itemName, LineCheck check,
                                  bool lineMustExist, LineKey* key);
    // A change tool's answer: `doneText`, two line breaks and the check
    // summary, or the tool error `failText`.
    void answerChange(const QJsonValue& id, bool done, const QString& doneText, const QString& failText);
    // The optional "direction" filter of the list tools (0 when absent).
    bool readDirectionFilter(const QJsonValue& id, const QJsonObject& args, quint8* filter);
    // "bitPosition" and "bitSize" (0: the data type's size) of an SPN or a
    // data element, which must end within the `frameBits` of `frame`;
    // false once it has answered.
    bool readBitLayout(const QJsonValue& id, qint64 dataType, qint64 bitSize, qint64 bitPosition, quint32 frameBits,
                       const QString& frame);
    bool requireJ1939Line(const QJsonValue& id, ObjectDataBase* db, quint8 line);

    // "Transmit" 0x55, "Receive" 0x77, "Invalid" 0; any other text is none.
    static bool parseDirection(const QString& text, quint8& code);
    static QString directionText(quint8 code);
    // The "line%1type" setting of a line; 0 when missing or not a number.
    static int lineTypeCode(ObjectDataBase* db, quint8 line);
    // Schema pieces shared by the J1939 and raw CAN tools.
    static QJsonObject schemaProperty(const QString& type, const QString& description);
    // An "integer" property with its "minimum" and "maximum".
    static QJsonObject integerProperty(const QString& description, qint64 minimum, qint64 maximum);
    static QJsonObject directionProperty(bool filter);
    // `properties` with the named properties that J1939 and raw CAN tools
    // share ("line", "description", "cycleTimeMs", "dataType", ...).
    static QJsonObject withLineToolProperties(QJsonObject properties, const QStringList& names);
    static QString compactJson(const QJsonObject& object);
    static QString compactJson(const QJsonArray& array);
    // "directions" of a list entry: "Transmit" and then "Receive" for the
    // rows that exist.
    static QJsonArray listDirections(bool transmit, bool receive);

    void handleListPgns(const QJsonValue& id, const QJsonObject& args);
    void handleGetPgn(const QJsonValue& id, const QJsonObject& args);
    void handleAddPgn(const QJsonValue& id, const QJsonObject& args);
    void handleDeletePgn(const QJsonValue& id, const QJsonObject& args);
    void handleListSpns(const QJsonValue& id, const QJsonObject& args);
    void handleGetSpn(const QJsonValue& id, const QJsonObject& args);
    void handleAddSpn(const QJsonValue& id, const QJsonObject& args);
    void handleDeleteSpn(const QJsonValue& id, const QJsonObject& args);
    // END j1939 group

    // BEGIN rawcan group
    QJsonArray rawCanTools() const;
    bool callRawCanTool(const QString& name, const QJsonValue& id, const QJsonObject& args);

    bool requireRawCanLine(const QJsonValue& id, ObjectDataBase* db, quint8 line);
    // "0X" and the value in upper-case hexadecimal, e.g. 400 -> "0X190".
    static QString canIdText(quint32 value);

    void handleListCanIds(const QJsonValue& id, const QJsonObject& args);
    void handleGetCanId(const QJsonValue& id, const QJsonObject& args);
    void handleAddCanId(const QJsonValue& id, const QJsonObject& args);
    void handleDeleteCanId(const QJsonValue& id, const QJsonObject& args);
    void handleAddDataElement(const QJsonValue& id, const QJsonObject& args);
    void handleDeleteDataElement(const QJsonValue& id, const QJsonObject& args);
    // END rawcan group

    // BEGIN profile group
    QJsonArray profileTools() const;
    bool callProfileTool(const QString& name, const QJsonValue& id, const QJsonObject& args);
    void handleResourcesList(const QJsonValue& id, const QJsonObject& params);
    void handleResourcesRead(const QJsonValue& id, const QJsonObject& params);

public:
    // Profiles are the "*.codb" files of codbPath(), in file-name order.
    // "v402_v3.codb" has the id "402_v3"; ids are looked up case-insensitively.
    static QString profileIdFromFileName(const QString& fileName);
    QStringList profileFiles() const;
    // The path of the profile with that id; empty when there is none.
    QString findProfileFile(const QString& id) const;
    // The first comment line of the file's head that reads as a title.
    static QString readProfileTitle(const QString& path);
    // The profile imported into a private database (line 0); the last one
    // loaded stays cached. Null with errorText set when loading fails.
    ObjectDataBase* loadProfile(const QString& id, QString& errorText);

private:
    bool requireProfileSupport(const QJsonValue& id);
    // loadProfile(), answering the tool error itself when it fails.
    ObjectDataBase* loadProfileForTool(const QJsonValue& id, const QString& profile);
    void handleListProfiles(const QJsonValue& id);
    void handleListProfileIndices(const QJsonValue& id, const QJsonObject& args);
    void handleGetProfileIndex(const QJsonValue& id, const QJsonObject& args);
    void handleImportProfileIndices(const QJsonValue& id, const QJsonObject& args);
    // END profile group

private:

    QStringList mArguments;
    QString mCodbPath = QStringLiteral(":/codb");
    MCPOutputHandler* mOutputHandler = nullptr;
    GeneratorMainHandler* mGenerator = nullptr;
    MCPStdinReader* mReader = nullptr;
    QIODevice* mOut = nullptr;
    QIODevice* mStdout = nullptr; // owned
    ConsoleProjectOperations mOperations;
    bool mProjectOpen = false;
    // Lines that arrived while a request was being handled (a generation
    // runs the event loop); handled in order once it has answered.
    QList<QByteArray> mPending;
    bool mBusy = false;
    bool mInputEnded = false;
    bool mAllowPostGen = false;
    // The "progressToken" of the tool call being handled (undefined: none).
    QJsonValue mProgressToken = QJsonValue(QJsonValue::Undefined);
    // The tool call being handled, for the project guard.
    QString mCallTool;
    QJsonObject mCallArguments;
    int mLastGeneratorResult = 0;

    // The line checks of the last check_model, per line.
    struct LineFindings
    {
        ObjectDataBase::ChangeCount changes;
        int lineCount = 0;
        int errors = 0;
        QStringList messages;
        // What the check read besides the line's rows
        // (ModelChecker::lineInputs), and whether its findings came from the
        // line alone (ModelChecker::memoSteady of each protocol's check).
        QByteArray inputs;
        bool steady = false;
    };
    QHash<quint8, LineFindings> mLineChecks;
    // The findings of unchanged objects, PGNs and CAN-IDs of changed lines.
    CheckMemo mCheckMemo;
    // The project options of the last check, with the project change count
    // they were read at.
    struct HeldOptions
    {
        const ObjectDataBase* database = nullptr;
        quint64 projectChanges = 0;
        bool held = false;
        ProjectOptions options;
    };
    HeldOptions mHeldOptions;
    bool mCheckReuse = true;
    // The schema properties of each tool, from toolList() on first use.
    mutable QHash<QString, QJsonObject> mToolProperties;

    // BEGIN profile group data
    QString mCachedProfileId;
    ObjectDataBase* mCachedProfileDb = nullptr; // owned
    // END profile group data
};

#endif // MCPMAINAPP_H
