#pragma once

#include "abstractgenerator.h"
#include "objdictmodel.h"

#include "commongeneratorhelperbase.h"
#include "objdictstorage.h"
#include "pdomapping.h"

#include <QHash>
#include <QPair>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>

class CodeWriter;

// What the classic and the V4 generators of "gen_objdict.c" share: the job,
// the head with the user header "gen_user.h", the value tables (managed
// variables, constants, application variable pointers, string defaults and
// od_data_variables) and the tables od_description and od_assign. The two
// stacks differ in a few words, given by CodeForm, and in the type columns
// of od_description and the static indication pointers, which the two
// subclasses write.
//
// A job reads the project once (ObjDictModel) and then only looks things up:
// the position maps below tell the later sections where the earlier ones
// put each value. The section writers are public, so that the multi-protocol
// generators can lend their own output (setOutput) and call them in the
// same order after prepareJob().
class ObjDictGeneratorBase : public AbstractGenerator, public ObjDictStorage
{
    Q_OBJECT

public:
    // How a stack names the things both stacks write.
    struct CodeForm
    {
        QString prefix;            // "CO" or "CORE": <prefix>_CONST, _STORAGE_CLASS, ...
        QString titleSuffix;       // after the comment head's version: "" or " (V4)"
        QString isoTpHeader;       // "iso_tp.h" or "core_isotp.h"
        bool userHeaderForCobIds;  // "overwrite_predef" asks for gen_user.h too
        bool userHeaderBlankLine;  // a blank line before the COB-ID prototype in gen_user.h
        bool commonInitPrototypes; // coCanOpenStackInit_common and _line prototypes
        bool camCoreHeaderSetting; // CAM11/CAM21: "use_core_headers" picks the data type header
        QString stackInitCall;     // "commonStackInit" or "coreStackInit"
        QString invalidParameter;  // "RET_INVALID_PARAMETER" or "RET_PARAMETER_INVALID"
        QString linePrefix;        // "CO" or "CAN": <p>_LINE_TYPE, <p>_LINE, <p>_MULTI_LINE_CNT
        bool ledNeedsDynamic;      // the LED module also needs "enable_dynamic" 1
        bool guardingNeedsBootupManager; // the guarding master also needs "bootup_manager"
        bool usdoClientPerLine;    // per-line USDO client settings, with an else branch
        bool fileLevelInitValues;  // the init values stand before the functions
        bool genLoadIndication;    // COB-IDs in genLoadIndication, not userOverwriteCobIdSettings

        QString constQualifier() const { return prefix + QStringLiteral("_CONST"); }
        QString storageClass() const { return prefix + QStringLiteral("_STORAGE_CLASS"); }
        QString constStorageClass() const { return prefix + QStringLiteral("_CONST_STORAGE_CLASS"); }
    };

    ~ObjDictGeneratorBase() override;

    bool checkOutputWritable() override;
    int start() override;

    // The CAM11/CAM21 SDO-server variant (set before start()).
    void setCam11Cam21SdoServer(bool on) { mCamServer = on; }
    bool isCam11Cam21SdoServer() const { return mCamServer; }
    bool compactArrays() const { return mCompactArrays; }

    // What the job does before it writes: reads the settings and the
    // project, decides the CANopen-line list, the multi-line flag and the
    // SRDO-mapped sub-objects and plans the description rows. False (with
    // the generator's error set) when the project cannot be read or holds
    // an object the tables cannot describe.
    bool prepareJob();
    const ObjDictModel& model() const { return *mModel; }
    QList<quint8> canopenLines() const { return mCanopenLines; }

    // Makes `out` the output of the section writers (not owned).
    void setOutput(CodeWriter* out) { mOut = out; }

    // ---- shared operations (valid after prepareJob()) ------------------------
    // The sub-index at which the object's compact tail begins; 255: none.
    quint8 compactStartSubIndex(quint8 line, quint16 index) const;
    bool isStaticSrdoMapped(quint8 line, quint16 index, quint8 subIndex) const;
    // A short ASCII text put together without the heap.
    struct ShortText
    {
        char text[160];
        qsizetype size = 0;
        QLatin1String view() const { return QLatin1String(text, size); }
    };
    // " /* 0x2000:1 */", with "<line>-" before "0x" in multi-line code.
    ShortText entryComment(quint32 key) const;
    static bool isWritableAccess(const QString& accessType);
    static ShortText attributeFlags(quint16 dataType, const QString& accessType, const PDOMapping& mapping,
                                    bool defaultInEds, bool limitInEds, bool nvStorage, bool compact);
    // The position column of a sub-object that is no Managed Const.
    int tablePosition(quint8 line, quint16 index, quint8 subIndex) const;
    // The kind suffix of the type code: "_SYNC", "_VAR", ... (`v4`: the
    // data-specification rules).
    QString kindSuffix(const ObjDictModel::SubRecord& sub, quint8 line, quint16 index, quint8 subIndex, bool v4) const;
    // The communication service that owns a sub-object ("_SYNC", "_RPDO",
    // ...); empty for none.
    static QString serviceSuffix(quint16 index, quint8 subIndex);
    // The data type name in the codes: "U8", "BOOL", "DOMAIN", "VS" ...;
    // TIME_OF_DAY is described as UNSIGNED48.
    static QString typeCodeName(quint16 dataType);

    // Why the tables cannot describe a sub-object of the data type: an
    // unknown code, or (`needsStorage`) a type without a value table; empty
    // when they can.
    static QString dataTypeRefusal(quint8 line, quint16 index, quint8 subIndex, quint16 dataType, bool needsStorage);

    // A sub-object whose value is a variable of the application.
    struct ApplicationVariable
    {
        quint8 line = 0;
        quint16 index = 0;
        quint8 subIndex = 0;
        const ObjDictModel::SubRecord* data = nullptr;
        // The variable as the pointer tables name it (a reference, or a call
        // that yields its address); empty when the name is no variable.
        QString name;
    };
    // The application variables of the model's lines in the order of the
    // pointer tables, those `skip` names left out; without `names`, their
    // names are left empty (variableName() makes one).
    static QList<ApplicationVariable> applicationVariables(
        const ObjDictModel& model, const std::function<bool(const ApplicationVariable&)>& skip = {},
        bool names = true);
    static QString variableName(const ApplicationVariable& variable);
    // The objects of `db`, null when a table cannot be read.
    static std::shared_ptr<const ObjDictModel> readModel(ObjectDataBase& db);
    // The application variables of a model with their names, with the
    // model they point into.
    struct NamedVariables
    {
        std::shared_ptr<const ObjDictModel> model;
        QList<ApplicationVariable> list;
    };
    static std::shared_ptr<const NamedVariables> nameVariables(std::shared_ptr<const ObjDictModel> model);
    // The keys of the two in a run's share.
    static constexpr const char* SharedModel = "object dictionary model";
    static constexpr const char* SharedVariables = "object dictionary variables";
    // Whether a sub-object of the model's lines is an application variable.
    static bool hasApplicationVariables(const ObjDictModel& model);

    // Rows of od_description and od_assign the job writes.
    int descriptionRowCount() const { return mDescriptionRows.size(); }
    int assignRowCount() const;

    // The default definitions of the storage-class macros.
    QString storageClassDefines() const;

    // ---- section writers (in the order of the job) ---------------------------
    bool prepareOutputFile();
    bool writeManagedVariables();
    bool writeConstants();
    bool writeStringDefaultValues();
    bool writeApplicationVariables();
    bool writeObjectDescription();
    bool writeOdAssign();
    bool writeOdDataVariables();
    bool writeUserOverwriteStringDefaultValues();
    bool writePdoMappingTables();
    // The stack initialisation: j1939OdInit for the CAM11/CAM21 server,
    // else the single-line or the multi-line functions.
    bool writeStackInitialisation();
    virtual bool writeStackInit() = 0;
    bool writeMultiLineStackInit();
    void writeJ1939OdInit();
    // userOverwriteCobIdSettings (classic) or genLoadIndication (V4).
    bool writeCobIdOverwrite();
    bool writeSingleLineCobIdOverwrite();
    bool writeMultiLineCobIdOverwrite();

    // ---- static PDO mapping tables (valid after writePdoMappingTables()) ----
    // One entry of a PDO mapping table.
    struct PdoMappingEntry
    {
        QString pointer;
        quint8 length = 0;
        quint32 value = 0;
        bool operator==(const PdoMappingEntry& other) const
        {
            return pointer == other.pointer && length == other.length && value == other.value;
        }
    };
    // The entries of one receive mapping table.
    struct PdoMappingTable
    {
        quint8 mappedCount = 0;  // low 8 bits of sub-index 0
        QList<PdoMappingEntry> entries;
        bool operator==(const PdoMappingTable& other) const
        {
            return mappedCount == other.mappedCount && entries == other.entries;
        }
    };
    // False only when sub-index 0 of the PDO's mapping object exists with
    // the access type "rw".
    bool isStaticMapping(quint8 line, quint16 commIndex) const;
    // The C expression of a mapped sub-object's variable; "NULL" for a
    // sub-object that does not exist.
    QString mappedVariablePointer(quint8 line, quint16 index, quint8 subIndex);
    // The number of the line's TPDO that maps `value` (the last one); 0: none.
    quint16 routingTpdoNumber(quint8 line, quint32 value) const;
    // Replaces `reference` by the shared receive table of the RPDO, when
    // there is one.
    bool rpdoMapTableReference(quint8 line, quint16 commIndex, QString& reference) const;
    // The letter after "mapTableTPDO"/"mapTableRPDO": empty in single-line
    // code, "a" to "z" for lines 0 to 25, "B" to "G" for lines 26 to 31.
    QString lineLetter(quint8 line) const;
    // The receive mapping tables of a line, in the order of their numbers.
    QList<PdoMappingTable> receiveTables(quint8 line) const { return mReceiveTables.value(line); }

    // ---- service initialisation ----------------------------------------------
    // The return check of a call, each line after `indent` blanks.
    // The stack's emitter of the common and UDS initialisation texts, on
    // the project, for one text.
    virtual std::unique_ptr<CommonGeneratorHelperBase> stackHelper() const = 0;
    QString retValCheck(int indent) const;
    // The check of retVal after a call and the watchdog, at the writer's indentation.
    void writeRetValCheck(CodeWriter& out) const;
    // The statement template, then the check.
    void writeChecked(CodeWriter& out, const char* statement,
                      std::initializer_list<QPair<const char*, QString>> variables = {}) const;
    // The rows of od_assign and od_description a line has.
    void lineRowCounts(quint8 line, int* assignRows, int* descriptionRows) const;
    // "od_const_<type>[n]": the row of a sub-object's default value in its
    // constant array (valid after writeConstants()); row 0 when it has none.
    QString constantReference(const char* type, quint8 line, quint16 index, quint8 subIndex) const;
    // The PDO init calls a block in; the write forms at the writer's indentation.
    QString tpdoInit(quint8 line, quint16 commIndex) const;
    QString rpdoInit(quint8 line, quint16 commIndex) const;
    void writeTpdoInit(CodeWriter& out, quint8 line, quint16 commIndex) const;
    void writeRpdoInit(CodeWriter& out, quint8 line, quint16 commIndex) const;
    // The services of the generator's line in the one init function.
    QString singleLineSequence() const;
    void writeSingleLineSequence(CodeWriter& out) const;
    // The (U)SDO server start of a single-line CAN FD device.
    QString fdSdoServerInit() const;
    // The services of a line in its own init function; advances both
    // counters by the line's od_assign and od_description rows.
    QString lineSequence(quint8 line, quint16& odAssignStart, quint16& odDescriptionTotal, bool dynamicNmt) const;
    void writeLineSequence(CodeWriter& out, quint8 line, quint16& odAssignStart, quint16& odDescriptionTotal,
                           bool dynamicNmt) const;
    // The lines with an init function in multi-line code, ascending.
    QList<quint8> initLines() const;
    // The text of gen_user.h: the prototypes of the user functions, the one
    // of a line with `lineFunction`; a blank line after the includes with
    // `blankLine`.
    static void writeUserHeaderText(CodeWriter& header, const QString& base, const QString& application,
                                    const QString& version, bool blankLine, bool lineFunction);

public slots:
    void doJob() override;

protected:
    ObjDictGeneratorBase(bool compactArrayDescription, const CodeForm& form);

    // Writes the type column(s) of an od_description row, without the ", "
    // after it.
    virtual void writeTypeColumns(CodeWriter& out, const ObjDictModel::SubRecord& sub, quint8 line, quint16 index,
                                  quint8 subIndex) const = 0;
    // The block of constants that bind indications to application functions.
    virtual QString staticIndicationPointers() const = 0;
    QString commonInitBlock() const;
    QString udsInitValues() const;
    QString udsCommonInitCall() const;
    QString udsLineInitCall(quint8 line, bool multiLine) const;
    quint8 canopenStructVersion() const;
    // serviceInitVars at file level (the V4 stack); the classic stack
    // declares it inside its init functions.
    virtual QString serviceInitValues() const { return QString(); }
    // The third column of a mapping table row (`transmit`: of a TPDO
    // table) and of a filler row.
    virtual QString mappingTypeColumn(quint8 line, quint16 index, quint8 subIndex, bool transmit) const = 0;
    virtual QString fillerTypeColumn() const = 0;

    // Pieces of the stack initialisation both stacks write.
    bool multiLineMode() const { return mMultiLine || mGenerateML; }
    // "nmtmaster" is 2 (single line) or holds a 2 (multi-line).
    bool dynamicNmt(bool multiLine) const;
    void writeEntrySignature(CodeWriter& out, bool multiLine) const;
    void writeFdModeCopy(CodeWriter& out) const;
    void writeCommonInitCall(CodeWriter& out, bool blankReturn) const;
    void writeVariableInitCall(CodeWriter& out) const;
    // At the writer's indentation (a block in).
    void writeOdPointerCall(CodeWriter& out) const;
    // At the writer's indentation (a block in), the directives at the start of their lines.
    void writeLoadParameterBlock(CodeWriter& out) const;
    // The rows of serviceInitVars from CO_OBJECT_COUNTS on, at the writer's
    // indentation; `usdoRows`: the USDO counts; `fdRow`: the CAN FD modes.
    static void writeServiceInitRows(CodeWriter& out, bool usdoRows, bool fdRow);
    void writeLocalServiceInitValues(CodeWriter& out, const char* versionSuffix, bool fdRow) const;
    const CodeForm mForm;
    // The project's options, taken at the start of the job.
    ProjectOptions mProject;
    // The output of the section writers.
    CodeWriter* mOut = nullptr;

private:
    // One row of od_description.
    struct DescriptionRow
    {
        quint8 line = 0;
        quint16 index = 0;
        const ObjDictModel::Sub* sub = nullptr;
        bool compact = false;
    };
    // The rows of one object in od_description and its od_assign row.
    struct ObjectRows
    {
        quint8 line = 0;
        const ObjDictModel::Object* object = nullptr;
        int first = 0;
        int count = 0;
        bool assigned = false;
    };
    // One array of managed variables, constants or pointers.
    struct ValueArray
    {
        QStringList rows;
        QList<quint32> keys;
        QHash<quint64, int> rowOfValue;  // constants: the first row of each value
    };
    // The application variables of the file: pointer rows by type, and the
    // strings, octet strings and domains by their names and sizes.
    struct VariableGroup
    {
        QStringList names;
        QList<quint32> sizes;
    };
    struct ApplicationVariableTables
    {
        // The numeric variables by type, in the order of their pointer
        // rows, with their names.
        QList<ApplicationVariable> pointers[NoValueType];
        VariableGroup visStrings;
        VariableGroup utf8Strings;
        VariableGroup octetStrings;
        VariableGroup domains;
    };
    void collectApplicationVariables(ApplicationVariableTables& tables);
    void writeApplicationPointers(const ApplicationVariableTables& tables);
    void writeApplicationStrings(const ApplicationVariableTables& tables);

    void takeOptions();
    void decideCanopenLines();
    void collectSrdoMappedSubObjects();
    void planDescription();
    bool checkObjectCodes();
    bool checkDataTypes();
    void writeSections();
    void progressStep(quint8 percent);

    void writeUserHeader(bool wanted);
    QString initPrototypes() const;

    // Writes the row of od_description.
    void describeRow(const DescriptionRow& row) const;
    QString managedRow(ValueType type, const QString& text) const;
    // Appends the value to the constant array (once per value); its row.
    int addConstant(ValueArray& array, ValueType type, quint64 bits);

    // One member of od_data_variables: the array `name` when `mark` was written, else NULL.
    void writeDataVariableMember(CodeWriter& out, const QString& name, const QString& mark, bool first = false) const;

    bool mCompactArrays = false;
    bool mCamServer = false;
    // What the PDO mapping writer leaves for the init calls.
    QHash<quint8, QList<PdoMappingTable>> mReceiveTables;
    QHash<quint32, int> mReceiveTableOf;   // (line << 16) | RPDO index -> table number
    QSet<QString> mMapTables;              // names of the mapping tables written
    QString mappingError(quint8 line, quint16 mapIndex, quint16 index, quint8 subIndex) const;
    PdoMappingTable receiveTable(quint8 line, quint16 mapIndex);
    quint8 mappedCount(quint8 line, quint16 mapIndex) const;
    quint32 mappingValue(quint8 line, quint16 mapIndex, quint8 subIndex) const;
    QString lengthColumn(quint8 bits) const;
    QList<quint8> mappingLines() const;
    // Pieces of the static PDO mapping tables.
    struct MappingTableShape;
    void writeTransmitMappingTables(quint8 line, const MappingTableShape& shape);
    void writeRoutedReceiveMappingTables(quint8 line, const MappingTableShape& shape, const QList<quint8>& lines);
    void writeSharedReceiveMappingTables(quint8 line, const MappingTableShape& shape);
    void writeMappingTable(const char* type, const QString& name, quint8 count, const MappingTableShape& shape,
                           const std::function<int()>& rows);
    void writeMappingRow(const QString& pointer, const QString& length, const QString& type, quint32 value,
                         const QString& routes);

    // Pieces of the service sequences, at the writer's indentation;
    // `lineArgument` is "" or "canLine, ".
    QString pdoLineArgument(quint8 line) const;
    using PdoInitWriter = void (ObjDictGeneratorBase::*)(CodeWriter&, quint8, quint16) const;
    // The text of a PDO init call, a block in.
    QString pdoInitText(PdoInitWriter write, quint8 line, quint16 commIndex) const;
    void writeErrorControlInit(CodeWriter& out, quint8 line, const QString& lineArgument) const;
    void writeEmcyConsumerInit(CodeWriter& out, quint8 line, const QString& lineArgument) const;
    void writeTimeInit(CodeWriter& out, quint8 line, const QString& lineArgument) const;
    void writeSingleLineNmtInit(CodeWriter& out) const;
    void writeLineNmtInit(CodeWriter& out, quint8 line, bool dynamic) const;
    void writeUsdoClientInit(CodeWriter& out, quint8 line, bool multiLine) const;
    void writePdoInits(CodeWriter& out, quint8 line) const;
    void writeSingleLineOptionalServices(CodeWriter& out, quint8 line) const;
    void writeLineSdoInit(CodeWriter& out, quint8 line) const;
    void writeLineOptionalServices(CodeWriter& out, quint8 line) const;
    bool ledInit() const;
    // Pieces of the COB-ID overwrite functions.
    struct CobIdSection;
    // The offset of a COB-ID that names the node-ID ("$NODEID+<offset>",
    // "<offset>+$NODEID"); empty without it. A COB-ID that names it in
    // another form stops the job.
    QString cobIdNodeIdOffset(quint8 line, quint16 index, bool* hasToken);
    bool cobIdUsesNodeId(quint8 line);
    // One section of a line at the writer's indentation: `lineArgument`
    // ("" or "<line>, ") before the index, `assignment` the node-ID sum.
    void writeCobIdSection(quint8 line, const CobIdSection& range, const QString& lineArgument, const QString& assignment,
                           const char* afterToken);
    void writeV4CobIdOverwriteHead(bool nodeId);
    void writeClassicCobIdOverwriteHead(const QList<quint8>& lines, bool nodeId);
    void writeCobIdLineBlock(quint8 line, bool v4, bool nodeId);
    int objectCount(quint8 line, quint16 first, quint16 last) const;
    bool hasObject(quint8 line, quint16 index) const { return mModel->object(line, index) != nullptr; }
    QString fdModeTest() const;

    // Pieces of the multi-line functions.
    void writeMultiLineEntry();
    void writeMultiLineCommon();
    void writeMultiLineDispatcher();
    void writeMultiLineLines();
    void writeMultiLineFinish();
    bool mLimitCheck = false;
    int mOverwritePredefined = 0;  // 1 when a line overwrites the pre-defined connection set
    QStringList mApplicationHeaders;
    QString mApplicationName;
    // The edition configures CiA 454 devices (EnergyBus header files).
    bool mEnergyBus = false;
    bool mStaticSrdo = false;
    // The run's model, shared with the other jobs that read it.
    std::shared_ptr<const ObjDictModel> mModel = std::make_shared<const ObjDictModel>();
    QList<quint8> mCanopenLines;
    QSet<quint32> mSrdoMapped;  // sub-object keys named by the SRDO mapping entries
    QList<DescriptionRow> mDescriptionRows;
    QList<ObjectRows> mObjectRows;
    QHash<quint32, int> mObjectRowsOf;  // object key -> mObjectRows entry
    QHash<quint32, quint8> mCompactStart;

    // Position maps, keyed by ObjDictModel::subKey().
    QHash<quint32, int> mVariablePosition;
    QHash<quint32, int> mDefaultValuePosition;
    QHash<quint32, int> mLowLimitPosition;
    QHash<quint32, int> mHighLimitPosition;
    // First od_description row of each object, keyed by ObjDictModel::objectKey().
    QHash<quint32, int> mFirstRow;
    QMap<quint32, quint32> mStringDefaultOffset;
    QMap<quint32, quint32> mStringDefaultLength;
    // The arrays written so far, by name ("od_const_u8", "od_vis_string" ...).
    QSet<QString> mWritten;
};
