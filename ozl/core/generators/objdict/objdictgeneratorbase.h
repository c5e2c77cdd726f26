#pragma once

#include "abstractgenerator.h"
#include "objdictmodel.h"

#include "pdomapping.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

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
class ObjDictGeneratorBase : public AbstractGenerator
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

        QString constQualifier() const { return prefix + QStringLiteral("_CONST"); }
        QString storageClass() const { return prefix + QStringLiteral("_STORAGE_CLASS"); }
        QString constStorageClass() const { return prefix + QStringLiteral("_CONST_STORAGE_CLASS"); }
    };

    // The value types of the variable and constant arrays.
    enum ValueType { U8, U16, U24, U32, U40, U48, U64, I8, I16, I24, I32, R32, NoValueType };
    static ValueType valueTypeOf(quint16 dataType);
    static QString valueTypeName(ValueType type);  // "u8" ...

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
    const ObjDictModel& model() const { return mModel; }
    QList<quint8> canopenLines() const { return mCanopenLines; }

    // The message of a run of this build, which writes no static PDO
    // mapping tables, stack initialisation or COB-ID overwrite functions.
    static QString notAvailableText();

    // Makes `out` the output of the section writers (not owned).
    void setOutput(CodeWriter* out) { mOut = out; }

    // ---- shared operations (valid after prepareJob()) ------------------------
    // The sub-index at which the object's compact tail begins; 255: none.
    quint8 compactStartSubIndex(quint8 line, quint16 index) const;
    bool isStaticSrdoMapped(quint8 line, quint16 index, quint8 subIndex) const;
    // " /* 0x2000:1 */", with "<line>-" before "0x" in multi-line code.
    QString entryComment(quint32 key) const;
    static bool isWritableAccess(const QString& accessType);
    static QString attributeFlags(quint16 dataType, const QString& accessType, const PDOMapping& mapping,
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
    // Not in this build: the static PDO mapping tables, the stack
    // initialisation (single line, multi-line or CAM11/CAM21 server) and
    // the COB-ID overwrite functions. Each marks the job incomplete, which
    // the run reports with notAvailableText(); false.
    bool writePdoMappingTables();
    bool writeStackInitialisation();
    bool writeCobIdOverwrite();

public slots:
    void doJob() override;

protected:
    ObjDictGeneratorBase(bool compactArrayDescription, const CodeForm& form);

    // The type column(s) of an od_description row, without the ", " after it.
    virtual QString typeColumns(const ObjDictModel::SubRecord& sub, quint8 line, quint16 index,
                                quint8 subIndex) const = 0;
    // The block of constants that bind indications to application functions.
    virtual QString staticIndicationPointers() const = 0;
    const CodeForm mForm;
    // The project's options, taken at the start of the job.
    ProjectOptions mProject;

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

    void takeOptions();
    void decideCanopenLines();
    void collectSrdoMappedSubObjects();
    void planDescription();
    bool checkObjectCodes();
    void writeSections();
    void progressStep(quint8 percent);

    void writeUserHeader(bool wanted);
    QString initPrototypes() const;

    QString describeRow(const DescriptionRow& row) const;
    QString constantRow(ValueType type, quint64 bits) const;
    QString managedRow(ValueType type, const QString& text) const;
    // Appends the value to the constant array (once per value); its row.
    int addConstant(ValueArray& array, ValueType type, quint64 bits);
    void writeValueArray(const QString& head, const ValueArray& array, const QString& separator);

    QString dataVariableMember(const QString& name, const QString& mark, bool first = false) const;

    bool mCompactArrays = false;
    bool mCamServer = false;
    bool mIncomplete = false;  // a section of the file is not in this build
    bool mLimitCheck = false;
    int mOverwritePredefined = 0;  // the whole setting, else the sum of the lines' values
    QStringList mApplicationHeaders;
    QString mApplicationName;
    bool mStaticSrdo = false;
    ObjDictModel mModel;
    QList<quint8> mCanopenLines;
    QSet<quint32> mSrdoMapped;  // sub-object keys named by the SRDO mapping entries
    QList<DescriptionRow> mDescriptionRows;
    QList<ObjectRows> mObjectRows;
    QHash<quint32, int> mObjectRowsOf;  // object key -> mObjectRows entry
    QHash<quint32, quint8> mCompactStart;

    CodeWriter* mOut = nullptr;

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
