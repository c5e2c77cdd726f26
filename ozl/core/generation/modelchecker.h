#pragma once

#include "checkmemo.h"
#include "projectoptions.h"
#include "projectsnapshot.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class ObjectDataBase;

// Consistency checks of a project before generation. The driver creates one
// checker per run, calls checkProject() once and then the line checks by
// line type, and adds up the error counts they return. Every finding is
// emitted as an HTML text through newError(); errors are counted.
class ModelChecker : public QObject
{
    Q_OBJECT

public:
    // A PDO communication object whose COB-ID default follows the
    // pre-defined connection set.
    struct PredefinedCobIdEntry
    {
        quint16 index = 0;
        quint8 subIndex = 1;
        QStringList cobIds;
    };

    explicit ModelChecker(QObject* parent = nullptr);
    ~ModelChecker() override;

    // The project options of the run; the driver sets them before the
    // checks. Without them the checks read them from their database.
    void setOptions(const ProjectOptions& options);

    // Project-wide checks; must run before the line checks.
    int checkProject(ObjectDataBase* database, QString projectPath);
    int checkCANopenLine(quint8 line, ObjectDataBase* database, bool* corrected);
    int checkJ1939Line(quint8 lineCount, quint8 line, ObjectDataBase* database, QList<quint32> stackPgns);
    int checkRawCanLine(quint8 line, ObjectDataBase* database);

    // Whether a default value text converts for its CANopen data type, as
    // the value of sub-index `subIndex` of `index` (a setting: index 0).
    bool checkValueConversion(quint16 dataType, QString value, quint16 index = 0, quint8 subIndex = 0);
    // The data type's default values may name the node-ID ("$NODEID+0x180").
    static bool acceptsNodeId(quint16 dataType);
    // The COB-ID text with bit 31 (PDO not valid) set in its first
    // hexadecimal number; the text around the number stays, and a COB-ID
    // with bit 31 already set comes back unchanged.
    QString disableCobId(QString cobId);
    // Sub-index 0 of the object exists and has the access type "rw".
    bool isDynamicMapping(quint8 line, quint16 index);

    const QList<PredefinedCobIdEntry>& predefinedCobIds() const;

    // Findings of units (objects, PGNs, CAN-IDs) kept between the checks of
    // one database: the line checks repeat those of units without a change
    // since instead of checking them again (the memo is the caller's; none
    // by default).
    void setMemo(CheckMemo* memo);
    // The CANopen line check without a memo checks the objects of its line
    // on up to `helpers` threads beside the calling one before their turn,
    // from the line's rows as the check begins, and at their turn reports
    // what was found then unless the line changed since. Objects whose
    // check corrects them or evaluates a script expression are checked in
    // their turn. 0 (the default): every object is checked in its turn.
    void setObjectHelpers(int helpers);
    // Whether the last line check went through the memo to its end and
    // every unit it visited holds findings of the unit alone (no script
    // expression, no correction).
    bool memoSteady() const { return mMemoSteady; }
    // Everything the checks of a line of `type` read besides the line's
    // rows: the options they look at (the line's elements and the few
    // project-wide values), the auto-correction switch, the project folder
    // and the stack folder's feature files; after checkProject(). While these and the line's rows stay as
    // they were, a steady check of the line finds what it found then,
    // whatever changed in other lines. A setting a line check comes to read
    // belongs here.
    QByteArray lineInputs(quint8 line, LineType type);

signals:
    void newError(QString errorText);

protected:
    // Message plumbing of the checks.
    // An error: emitted and counted.
    void reportError(const QString& text);
    // A warning, hint or information: emitted, not counted.
    void reportMessage(const QString& text);
    // An automatic correction: emitted, and the caller's flag set.
    void reportCorrection(const QString& text, bool* corrected);
    bool autoCorrectionAllowed() const;
    // User setting General/disableautocorrection.
    static bool readDisableAutoCorrection();
    // Whether the CAN buffer size of the line is written as the stack reads
    // it: empty (the default) or decimal digits alone.
    static bool bufferSizeValid(const PerLine<CLiteral>& setting, quint8 line);
    // The error of a buffer size ("receivebuffersize", "transmitbuffersize")
    // of the line that is not valid, naming the line, the value and the range.
    void checkBufferSize(const PerLine<CLiteral>& setting, const char* key, quint8 line);

    // The check families. Each adds its errors to mErrorCount. They are
    // virtual so that a test can put a checker with known findings in place.
    // Project-wide: UDS server and client, static indication callbacks,
    // stack files of older projects, SDO block size, timer interval, NMT
    // master of multi-protocol projects; ends with checkSettingValues().
    virtual void checkProjectSettings();
    // Numeric GeneralSettings items hold numbers only; ends with
    // checkSettingLimits().
    virtual void checkSettingValues();
    // Every setting whose value reaches the generated C holds what its
    // catalogue limit allows (settingscatalogue.h), and every setting read
    // as a decimal number holds no number in another C notation; each
    // element of a per-line setting named with its line.
    void checkSettingLimits();
    // The CANopen line: default values, stack installation, per-line stack
    // settings, mandatory and communication objects, EMCY routing, unique
    // variable names; calls the object and PDO/SRDO checks at their steps.
    virtual void checkCANopenLineContent(bool* corrected);
    // Every object and sub-object of the line, predefined COB-IDs.
    virtual void checkCANopenObjects(bool* corrected);
    // PDO mapping and communication objects, SRDOs, granularity.
    virtual void checkPdoSrdoConsistency(bool* corrected);
    // The J1939 line: driver settings, node identity, stack PGNs, PGNs and SPNs.
    virtual void checkJ1939LineContent(quint8 lineCount, const QList<quint32>& stackPgns);
    // The raw CAN line: CAN-IDs and data elements.
    virtual void checkRawCanLineContent();

    // The options set by the driver, or those of mDatabase.
    const ProjectOptions& options();

    // One pass of the line check over one unit of the current line: the
    // findings the memo holds for it are reported again (repeated()), or
    // what the caller reports while the scope lives is recorded there. The
    // pass record carries what later steps take from the unit either way.
    class UnitScope
    {
    public:
        UnitScope(ModelChecker& checker, quint64 key, int pass);
        ~UnitScope();
        UnitScope(const UnitScope&) = delete;
        UnitScope& operator=(const UnitScope&) = delete;
        bool repeated() const { return mRepeated; }
        CheckMemo::Pass& pass() { return *mPass; }
        quint64 key() const { return mKey; }

    private:
        ModelChecker& mChecker;
        CheckMemo::Pass* mPass = nullptr;
        quint64 mKey = 0;
        bool mRepeated = false;
    };
    // The variables of a line's units, added in line order; report() calls
    // `report` for each variable whose name an earlier one has, with the
    // first of them, in the order they were added. With `held` (the memo's
    // findings of the pass) the names are compared only when the variables
    // differ from those the held findings came from, and then only the
    // names of the units whose variables differ.
    class RepeatedNames
    {
    public:
        explicit RepeatedNames(CheckMemo::NameFindings* held = nullptr);
        void add(UnitScope& unit);
        void report(const std::function<void(const CheckMemo::Variable& repeated,
                                             const CheckMemo::Variable& first)>& report);

    private:
        void compare(const QList<CheckMemo::Variable>& variables);
        // The held places and findings from the units added: all of them,
        // or (updateHeld) those of the units that differ; false when the
        // held ones cannot be updated (units in another order).
        void rebuildHeld();
        bool updateHeld();
        void collectHeldRepeats();

        struct First
        {
            quint32 first = 0;
            quint32 second = 0;
            bool used = false;
        };
        CheckMemo::NameFindings* mHeld = nullptr;
        quint64 mHash = 0;
        QList<std::pair<quint64, QList<CheckMemo::Variable>>> mUnits;  // (key, variables) of units with any
        QHash<QString, First> mFirst;
        QList<std::pair<CheckMemo::Variable, CheckMemo::Variable>> mRepeats;
    };
    // RepeatedNames for pass `pass` of the line being checked.
    RepeatedNames repeatedNames(int pass);

    quint8 mLine = 0;
    QPointer<ObjectDataBase> mDatabase;
    int mErrorCount = 0;
    bool mLimitCheck = false;
    bool mDisableAutoCorrection = false;
    bool mEmcyRoutingReported = false;
    quint8 mGranularity = 0;
    QList<PredefinedCobIdEntry> mPredefinedCobIds;
    QString mProjectPath;

    // ---- check helpers (checks) ----
public:
    // Vendor-ID (0x1018 sub-index 1) and J1939 manufacturer code reserved for
    // the maker of the tool; devices may not go to production with them.
    static constexpr quint32 MakerVendorId = 0x00000B5Au;
    static constexpr quint16 MakerJ1939ManufacturerCode = 1450;

    // The application version cut to "major.minor" as the stack's
    // feature information names it.
    static QString cutToolVersion(const QString& version);

protected:
    // Default values that do not convert for their data type; returns the
    // number of failures (each one emitted as an error).
    int checkValueConversions();
    // The stack installation's feature information against the tool version.
    void checkStackVersion(const QString& stackPath);
    // The stack folder of the setting (a relative one below the project
    // folder) and the feature information files in it, as
    // checkStackVersion() reads them.
    QString stackFolder(const QString& stackPath) const;
    static QFileInfoList featureFiles(const QString& folder);
    // All checks of one object and of its sub-objects.
    void checkIndex(quint16 index, bool* corrected);
    // Sub-index 0 of the object holds a count that the configuration fixes.
    bool hasStaticEntryCount(quint16 index);
    void checkSubIndex(quint16 index, quint8 subIndex, int objectCode);
    // The value checks of one object's sub-objects (unit pass 0) and the
    // application variables of its sub-objects (unit pass 2), from `records`.
    void checkObjectValues(quint16 index, const ProjectSnapshot::Line& records, CheckMemo::Pass& pass);
    static void collectObjectVariables(quint16 index, const ProjectSnapshot::Line& records, CheckMemo::Pass& pass);
    // The expressions in the names and variable names of the line's objects
    // on a line the CANopen check does not see: the generators name them
    // all the same.
    void checkObjectNameExpressions();
    // Warnings for COB-IDs outside the pre-defined connection set; 0.
    int checkPredefinedCobIds(quint8 line);

    // The text as the generators write it (Helper::substituteVariables with
    // these numbers); a script expression in it that fails is an error that
    // names `what` ("Object 0x2000-0x01", "PGN 65280", ...).
    QString substitutedText(const QString& text, quint16 index, quint8 subIndex, quint8 line, const QString& what);
    // Whether the text may hold a script expression: substitutedText() reads
    // `what` for such a text only.
    static bool mayHoldExpression(const QString& text);
    // A variable name that the generated code can refer to (after the
    // substitution); otherwise an error naming `what`. Empty names are left
    // to the callers' own messages.
    // `allowCall`: the name may be a call that yields the address.
    void checkVariableName(const QString& name, const QString& what, bool allowCall = false);
    // Whether checkVariableName() finds nothing to report on the name.
    static bool variableNameFits(const QString& name, bool allowCall = false);

    // Steps of checkProjectSettings() (modelchecker_project.cpp).
    void checkUdsLines(const QList<quint8>& lines);
    void checkUdsStaticIndication();
    void checkOlderProjectFiles();
    void checkCodeTexts();
    // Steps of the PDO and SRDO check (modelchecker_pdo.cpp): one PDO
    // mapping object (noting bitwise and dynamic mapping), an object it
    // maps (`staticTable`, when not 0, the mapping object whose table the
    // generator writes: the mapped value must be one a table can point to),
    // the communication objects and their COB-IDs, TPDO timing, SRDOs.
    void checkPdoMapping(quint16 mapping, QString& mappingAccess, bool& bitwiseMapping, bool& dynamicMapping,
                         bool* corrected);
    void checkPdoMappedObject(const QString& mappingText, quint16 index, quint8 subIndex, quint8 length, bool transmit,
                              quint16 staticTable);
    void checkPdoCommunications();
    void checkTpdoTiming();
    void checkSrdos();
    // Steps of the CANopen line check (modelchecker_canopen.cpp).
    void checkCANopenLineSettings();
    void checkMandatoryObjects();
    void checkStoreCommands();
    void checkIdentityObject();
    void checkEmergencyObjects();
    void checkEmcyRouting();
    void checkRepeatedObjectVariables();
    // Steps of the J1939 line check (modelchecker_j1939.cpp): driver
    // settings, the node's NAME fields and address, PGNs the stack handles,
    // one PGN's record and SPNs (their bits), the SPNs' definitions and
    // bit layout of one PGN.
    void checkJ1939Driver();
    void checkJ1939Identity();
    void checkStackHandledPgns(const QList<quint32> (&pgnsOf)[2], const QList<quint32>& stackPgns);
    void checkPgnContent(quint8 direction, quint32 pgn, const QList<quint32>& stackPgns, UnitScope& unit);
    quint32 checkPgnSpns(quint8 direction, quint32 pgn, const QList<quint32>& spns, bool safe);
    void checkSpnLayout(quint8 direction, quint32 pgn, UnitScope& unit);

    // The SPNs and data elements of the line as the J1939 and raw CAN
    // checks read them: from the rows of the line taken when the check
    // began (useGroupRows()), else from the database; null: none
    // (`storage` holds a record read from the database).
    void useGroupRows(int part, ProjectSnapshot& rows);
    QList<quint32> groupSpns(quint32 pgn, quint8 direction);
    const ObjectDataBase::SPN* spnRecord(quint32 pgn, quint8 direction, quint32 spn, ObjectDataBase::SPN& storage);
    QList<quint32> groupElements(quint32 canId, quint8 direction);
    const ObjectDataBase::DataElement* elementRecord(quint32 canId, quint8 direction, quint32 number,
                                                     ObjectDataBase::DataElement& storage);
    const ProjectSnapshot::Line* mGroupRows = nullptr;

    // "%04x" and "%02x" of an index and a sub-index.
    static QString hex4(quint16 value);
    static QString hex2(quint8 value);
    // A number in C notation; text that is no number reads as 0.
    static quint64 toUnsigned(const QString& text);

    // Largest PDO in bits (512 on a CAN FD line) and the low byte of the
    // "bitwise_mapping" setting, read by the CANopen line check.
    quint16 mMaxPdoBits = 64;
    quint8 mBitwiseMappingSetting = 0;
    // ---- end check helpers ----

private:
    // Lets the caller's events run between objects: at the first object of
    // a check and then every few milliseconds, not per object.
    void letEventsRun(bool first);
    QElapsedTimer mEventsTimer;
    // The memo while a line check uses it, the unit being recorded.
    CheckMemo* mMemo = nullptr;
    bool mMemoLine = false;
    bool mMemoSteady = false;
    bool mInputsAutoCorrection = false;
    bool mInputsAutoCorrectionRead = false;
    CheckMemo::Unit* mRecordedUnit = nullptr;
    QList<CheckMemo::Finding>* mRecording = nullptr;
    CheckMemo::Unit mScratch;

    // ---- object checks ahead of their turn (modelchecker_ahead.cpp) ----
    struct ObjectAhead
    {
        CheckMemo::Pass passes[CheckMemo::PassCount];
        bool ready[CheckMemo::PassCount] = {};
    };
    // Checks the objects of the line side by side into mAhead, when there
    // are helpers, no memo and a snapshot that counts the changes.
    void checkObjectsAhead();
    // The checks of objects [from, to) of `indices` by this checker, which
    // reads them from `rows`.
    void checkObjectsOf(const QList<quint16>& indices, int from, int to, const ProjectSnapshot::Line& rows,
                        std::vector<ObjectAhead>& results);
    // The pass found ahead for unit `key` while the line is as it was
    // then, else null.
    CheckMemo::Pass* aheadPass(quint64 key, int pass);
    // The object record, its sub-indices and sub-object `sub` (null when
    // there is none; `storage` holds a record read from the database) as
    // the object checks read them: from mObjectRows ahead, else from the
    // database.
    ObjectDataBase::INDEX_DATA_T objectRecord(quint16 index);
    QList<quint8> objectSubIndices(quint16 index);
    const ObjectDataBase::SUBINDEX_DATA_T* objectSub(quint16 index, quint8 sub,
                                                     ObjectDataBase::SUBINDEX_DATA_T& storage);
    QString objectSubValue(quint16 index, quint8 sub);
    // Whether the check may write a correction now; ahead it may not, and
    // the object is left to its turn.
    bool mayCorrect();
    int mObjectHelpers = 0;
    const ProjectSnapshot::Line* mObjectRows = nullptr;  // while checking ahead
    bool mTurnNeeded = false;                            // ahead: the object needs its turn
    QList<quint16> mAheadIndices;                        // ascending
    std::vector<ObjectAhead> mAhead;                     // by place in mAheadIndices
    ObjectDataBase::ChangeCount mAheadChanges;
    // Begins and ends the memo's line for the line check of `part` units.
    void beginMemoLine(int part, const QByteArray& context);
    void endMemoLine();
    ProjectOptions mOptions;
    bool mOptionsSet = false;   // by the driver
    bool mOptionsRead = false;  // from mDatabase, for the current check

    void beginLineCheck(quint8 line, ObjectDataBase* database);
};
