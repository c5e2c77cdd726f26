#pragma once

#include "projectoptions.h"

#include <QList>
#include <QString>
#include <QStringList>

class AbstractGenerator;
class CodeWriter;
class ObjDictGeneratorBase;
class ObjDictModel;
class PGNGeneratorBase;

// The one C source that configures the stack of a project with J1939 or raw
// CAN lines: "gen_mp.c" (object dictionary, PGN and CAN-ID tables and the
// initialisation of all lines), "gen_rawcan.c" (a project that carries raw
// CAN and neither CANopen nor J1939) or "gen_uds.c" (a single-line project
// set up as UDS boot loader, V4 stack).
//
// The writer is the part the classic and the V4 generator share. The stacks
// differ in words (Form) and in what their generators contribute (Stack):
// the object dictionary sections come from the generator itself (an
// ObjDictGeneratorBase), the J1939 and raw CAN mapping tables from the PGN
// section writer it owns.
//
// Lines: the generated lines are the nodes 0 to 31. A line has a function
// of its own in multi-line code only when the stack knows its type, and
// only such functions are declared and called.
class MultiProWriter
{
public:
    enum class FileKind { MultiProtocol, RawCanOnly, UdsOnly };

    // How a stack names the things both stacks write.
    struct Form
    {
        ProjectOptions::Stack stack;
        const char* prefix;            // "CO" / "CORE": <prefix>_HANDLE_WATCHDOG
        const char* protocolType;      // C type of a protocol set
        const char* protocolPrefix;    // "MP_PROT_TYPE_" / "CORE_PROT_TYPE_"
        const char* invalidParameter;  // result of a missing protocol list
        const char* notInitialized;    // result of a protocol that is not served
        const char* commonInitCall;    // the stack's common initialisation
        const char* isoTpHeader;       // included with UDS

        // Lines that combine raw CAN with another protocol get code (a
        // CANopen part, a line function); the classic stack serves neither.
        bool combinedRawCanLines;
        // The common initialisation is a function of its own, and the
        // service values are its locals; otherwise both stand inline / at
        // file level.
        bool commonFunction;
        // A raw-CAN-only project without CAN-IDs gets no configuration.
        bool omitsEmptyRawCanConfig;
        // The J1939 line function head closes with a tab.
        bool tabbedJ1939LineHead;
        // Raw CAN receive rows carry a monitoring time.
        bool rxMonitoringTime;
        // The multi-line raw-CAN-only function takes the CAN FD modes.
        bool rawCanMultiLineModes;
        // UDS static indications are written.
        bool udsStaticIndications;
        // The core headers are always included (else per project setting).
        bool coreHeaders;
        // The stack also knows the older initialisation structures.
        bool olderInitForm;
        // The object dictionary generator writes the CANopen service
        // sequences; otherwise this writer does.
        bool canopenSequences;
        // The PGN generator writes the J1939 service values.
        bool pgnServiceValues;
        // A single-line UDS boot loader gets a file of its own.
        bool udsOnlyFile;

        const char* rawCanValuesLead;  // up to the type of the raw CAN service values
        const char* rawCanStem;        // functions of a raw-CAN-only file
        const char* rawCanCommonPrototype;
        const char* rawCanInitHead;    // before the raw-CAN-only function
        const char* rawCanHeadOpen;    // the brace after its head
        const char* stackInitHead;     // before the initialisation
        const char* mainParameters;    // of mpStackInit, then the CAN FD modes
        const char* mainModesParameter;
        const char* multiLineLocal;    // the local of the multi-line main function
        const char* lineParameters;    // behind canLine in a line prototype
        const char* lineParametersFd;
        const char* lineHeadParameters; // of a line function head
        const char* lineHeadParametersFd;
        const char* mainLoadGuard;     // the condition of mpStackInit's pLoadFunction, or null
        const char* lineProtocolParameter; // of a line function besides canLine, or null
        const char* lineModesParameter; // of a line function with CAN FD
        const char* multiLineEnd;      // the end of the multi-line main function
        const char* emptyFinish;       // a finish function without PDO routing
        const char* objectsHead;       // before the object counts
        const char* canopenObjectsHead; // before the object counts, with objects
        const char* rawCanConfigHead;  // before a raw CAN configuration
        const char* ignoredLoadFunction; // without parameter storage, or null
        const char* lineCallArguments; // behind the line in a line function call ($line$)
        const char* lineCallArgumentsFd;
    };
    static const Form& form(ProjectOptions::Stack stack);

    // What the stack's generator adds to what its object dictionary
    // generator (an ObjDictGeneratorBase) writes for both stacks: the
    // object dictionary sections, the PDO calls, the CANopen service
    // sequences and, through its stack helper (CommonGeneratorHelper or
    // CommonGeneratorHelperV4), the common and UDS texts.
    class Stack
    {
    public:
        virtual ~Stack() = default;
        // The constants that bind static indications to application functions.
        virtual QString indicationPointers() = 0;
        // serviceInitVars: the instance counts of the CANopen services.
        virtual QString canopenServiceValues() = 0;
        // The static UDS indications (V4).
        virtual QString udsStaticIndications() = 0;
        // Fills the zero CAN-IDs of the boot loader's UDS line (V4).
        virtual QString udsCanIdSetupCode() = 0;
    };

    // The kind of file a project gets on the stack, and its name.
    static FileKind fileKind(const ProjectOptions& options, ProjectOptions::Stack stack);
    static QString fileName(FileKind kind);
    static QString fileName(const ProjectOptions& options, ProjectOptions::Stack stack)
    {
        return fileName(fileKind(options, stack));
    }

    // The file holds the object dictionary tables (and so refers to the
    // application variables of the objects).
    static bool hasObjectDictionary(const ProjectOptions& options, const ObjDictModel& model, ProjectOptions::Stack stack);

    // The address claim the PGN section writer declares in the project,
    // with the database's writers allowed; runs in the caller's thread
    // before the job.
    static void declareAddressClaim(PGNGeneratorBase& pgn, AbstractGenerator& generator, ProjectOptions::Stack stack);

    MultiProWriter(ObjDictGeneratorBase& objDict, PGNGeneratorBase& pgn, Stack& stack, const Form& form);

    // Writes the file into the generator's output folder, replacing it only
    // when it is complete. The object dictionary generator has its options
    // and database set; the PGN writer has its database. False with
    // errorText() when the project cannot be turned into the file or the
    // file cannot be written.
    bool writeFile();
    // The same into `out`.
    bool write(CodeWriter& out, const QString& outputDirectory);
    QString errorText() const { return mError; }

    // Code for several lines: the project's multi-line setting counts for
    // the V4 stack only, as it does for gen_define.h.
    static bool multiLineCode(const ProjectOptions& options, ProjectOptions::Stack stack);

private:
    QString wd() const;
    QString retValCheck(int indent) const;
    // The check of retVal after a call and the watchdog, at the writer's indentation.
    void writeRetValCheck(CodeWriter& out) const;
    QString protocol(const char* name) const;
    ProjectOptions::LineType type(quint8 line) const;
    bool hasLineFunction(quint8 line) const;

    // ---- presence ----
    void decidePresence();
    static bool isCanopenLine(const ProjectOptions::Line& line, ProjectOptions::Stack stack);
    bool canopenLine(quint8 line) const;
    bool j1939Line(quint8 line) const;
    bool rawCanLine(quint8 line) const;

    // ---- frame ----
    void writeFileHeader(const QString& outputDirectory);
    void writeUserHeader(const QString& outputDirectory);
    void writePrototypes() const;
    QString file() const { return fileName(fileKind(mOptions, mForm.stack)); }
    void writeObjectCounts() const;

    // ---- sections ----
    // The J1939 and raw CAN tables (PGN section writer), and the object
    // dictionary sections.
    void writePgnSections();
    void writeCanopenSections();
    void writeRawCanConfig();
    void writeRawCanRow(quint8 line, quint32 canId, quint8 direction, const QString& prefix) const;

    // ---- service values ----
    void writeServiceValues(CodeWriter& out);
    void writeJ1939ServiceValues(CodeWriter& out);
    void writeRawCanServiceValues(CodeWriter& out);
    void writeServiceInitCalls(bool rawCan, const char* rawCanLead) const;

    // ---- initialisation ----
    void writeStackInit();
    void writeMainHead() const;
    void writeMultiLineMain();
    void writeRawCanOnlyMain();
    void writeClassicCommonFunction();
    void writeLineFunctions();
    QString lineFunctionHead(quint8 line, bool closeWithTab) const;
    // The parameters of a line function and of the main function.
    QStringList lineParameters(quint8 line) const;
    QStringList mainParameters() const;
    // "(void)<name>;" for each of `parameters` that `body` does not use (the
    // main function's pLoadFunction under its condition), so that the
    // compiler sees every parameter used.
    QString unusedParameters(const QStringList& parameters, const QString& body) const;
    // `function` (up to the end of its declarations at `bodyStart`, then
    // its statements) with those casts between the two.
    QString withUnusedParameters(const QString& function, qsizetype bodyStart, const QStringList& parameters) const;
    void writeCombinedLineBody(CodeWriter& body, quint8 line, quint16 assignOffset, quint16 descriptionOffset);
    // "retVal = <stem>StackInit_line(canLine, &<stem>Config_l<line>);" and
    // its check, `indent` blanks in.
    void writeLineInitCall(CodeWriter& out, const char* stem, quint8 line, int indent) const;
    // The UDS line initialisation, the return and the closing brace of a line function.
    void writeLineEnd(CodeWriter& out, quint8 line);
    void writeFinishFunction() const;
    void writeSingleLineBody();
    bool writeProtocolBlock(ProjectOptions::LineType type);
    void writeProtocolCheck() const;
    void writeProtocolStart(const char* title, const char* name) const;
    void writeProtocolEnd(const char* name) const;
    void writeCanopenPart();
    void writeJ1939Part();
    void writeRawCanPart() const;
    void writeJ1939SingleLineBlock();
    void writeCam510Block(CodeWriter& out, quint8 line, quint16* assignOffset, quint16* descriptionOffset) const;
    void writeIsoTpBlock(CodeWriter& out) const;
    void writeLoadParameterBlock(CodeWriter& out, int indent) const;
    QString udsLineCall(quint8 line, bool multiLine);
    QString udsCommonCall();
    quint8 initStructVersion(int kind) const;

    // ---- classic CANopen service initialisation ----
    enum class CanopenForm { Single, Line, Combined };
    struct ClassicCanopen;
    // The statements of the form, without the declaration of a line function.
    void classicCanopenInit(CodeWriter& out, quint8 line, CanopenForm form, quint16* assignOffset);
    void classicCanopenOpening(const ClassicCanopen& init);
    void classicOdInit(const ClassicCanopen& init, quint16* assignOffset);
    void classicSdoInit(const ClassicCanopen& init);
    void classicCall(const ClassicCanopen& init, const char* function, const QString& arguments,
                     const char* comment = nullptr);
    void classicErrorControl(const ClassicCanopen& init);
    void classicEmergencySyncTime(const ClassicCanopen& init);
    void classicPdoInit(const ClassicCanopen& init);
    void classicSrdGfcSrdo(const ClassicCanopen& init);
    void classicLedLss(const ClassicCanopen& init);
    void classicIsoTpIdNegotiation(const ClassicCanopen& init);
    void classicNmt(const ClassicCanopen& init);
    void classicCanopenClosing(const ClassicCanopen& init);

    // ---- object dictionary layout ----
    const ObjDictModel& model() const;
    bool odTablesWritten() const { return mOdTables; }
    // Rows of od_assign and od_description of a line, as the tables hold them.
    int assignRows(quint8 line) const;
    int descriptionRows(quint8 line) const;
    // The first rows of a line: the rows of all lines below it.
    quint16 assignStart(quint8 line) const;
    quint16 descriptionStart(quint8 line) const;

    ObjDictGeneratorBase& mObjDict;
    PGNGeneratorBase& mPgn;
    Stack& mStack;
    const Form& mForm;
    ProjectOptions mOptions;
    CodeWriter* mOut = nullptr;

    QList<quint8> mLines;       // generated lines, in the database's order
    bool mMultiLine = false;
    bool mCanopen = false;
    bool mJ1939 = false;
    bool mRawCan = false;
    bool mRawCanOnly = false;
    bool mUdsOnly = false;
    bool mNoCanIds = false;
    bool mOdTables = false;     // the object dictionary tables are in the file
    int mOverwrite = 0;         // 1: the project asks for the COB-ID overwrite function
    QString mError;
};
