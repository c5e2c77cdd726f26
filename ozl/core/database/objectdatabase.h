#ifndef OBJECTDATABASE_H
#define OBJECTDATABASE_H

#include <QAtomicInt>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QMutex>
#include <QObject>
#include <QReadWriteLock>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "udssiddefinitions.h"
#include "canopendefs.h"
#include "linetype.h"
#include "pdomapping.h"
#include "savepoint.h"

class QThread;
class ConnectionState;
class SqliteStatement;
class ProjectSnapshot;
class Sha256;
class ObjectDataBaseConnections;
class SnapshotPreread;

// The project model: one SQLite working copy of a project, read and written
// by every form, generator, importer and tool through the operations below.
//
// Threads: the SQL connection belongs to the thread that created this object.
// Any other thread gets a connection of its own to the same working file from
// connection() / newQuery(); a QSqlQuery handed to queryExec() must have been
// created on connection() of the calling thread, otherwise it is refused.
//
// SQL: text from outside goes in as bound values (the queryExec overload with
// a value list); table names are built only from the integer line number.
class ObjectDataBase : public QObject
{
    Q_OBJECT

public:
    // ---- change notification -------------------------------------------
    enum ChangeType : qint32 {
        NoChange = 0,
        IndexChanged = 1,
        SubIndexChanged = 2,
        IndexRemoved = 3,
        SubIndexRemoved = 4,
        NodeChanged = 6,
        NodeRemoved = 7,
        GeneralSettingsChanged = 9,
        DescriptionSettingsChanged = 10,
        EnergyBusSettingsChanged = 11,
        MiscSettingsChanged = 12,
        J1939SettingsChanged = 13,
        DatabaseReloaded = 14,
        PGNChanged = 15,
        PGNRemoved = 16,
        CANIDChanged = 17,
        CANIDRemoved = 18,
        SPNChanged = 19,
        SPNRemoved = 20,
        DataElementChanged = 21
    };
    Q_ENUM(ChangeType)

    struct ChangeSet
    {
        ChangeType type = NoChange;
        quint16 index = 0;
        quint8 subIndex = 0;
        quint8 line = 0;
        quint32 pgn = 0;
        quint32 spn = 0;
        quint32 canId = 0;
        quint32 dataElement = 0;
        quint8 direction = 0;

        bool operator==(const ChangeSet& other) const;
        bool operator!=(const ChangeSet& other) const { return !(*this == other); }
    };

    // ---- nodes / CAN lines -----------------------------------------------
    struct NODE_DATA_T
    {
        QString name;
        QString iconpath;
        QString edspath;
        QString dcfpath;
        QString xddpath;
        quint16 tpdocnt = 0;
        quint16 rpdocnt = 0;
        QString prefix = QStringLiteral("_");
        QString outputpath = QStringLiteral("C:/");
        bool ismaster = false;
        bool issyncproducer = false;
        bool issyncconsumer = false;
        bool ishbconsumer = false;
        bool isemergencyproducer = false;
        bool isemergencyconsumer = false;
        bool ismpdosupported = false;
        bool iscanopengateway = false;
        bool allpdosstatic = false;
        bool excludegeneration = false;
        bool generatedcf = true;
        bool isbootupmanager = false;
        bool isconfigmanager = false;
        bool excludepdolinking = false;
        quint32 multilinedata = 0;
        bool lssslave = false;
    };

    explicit ObjectDataBase(QObject* parent = nullptr);
    ~ObjectDataBase() override;

    // ---- lifecycle -------------------------------------------------------
    // Create, open and save run in the thread that created the object.
    bool createNewDataBase();
    bool openDataBase(QString path, bool flag = true);
    bool openTextDataBase(QString path);
    bool saveDatabase(QString path = QString());
    bool saveDatabaseAsSql(QString path);
    bool saveDatabaseAsText(QString path);
    void closeDataBase();
    // Creates a new, empty working file exclusively (name pattern
    // "goxdatatemp_%1_%2"), records it for removal at destruction and
    // returns its path. Write into it; a QFile::copy onto it fails.
    QString newWorkingFilePath();
    QString getLastError() const;
    QString currentPath() const;
    QString connectionName() const;
    QStringList workingFiles() const;

    bool createSubObjectsTable(int line, QSqlQuery& query);
    bool createUDSSettingsTable(int line, QSqlQuery& query);
    // Schema: the fourteen global tables in creation order, the base names
    // of the per-line tables ("Objects", "SubObjects", "PGNs", "SPNs",
    // "CANIDs", "DataElements", "UDSSettings"), the column list of a table
    // (global name or per-line base name) and the "create table if not
    // exists <base><line> (...)" statement of a per-line table.
    static QStringList globalTableNames();
    static QStringList lineTableBaseNames();
    static QString tableColumns(const QString& baseName);
    static QString createLineTableStatement(const QString& baseName, quint8 line);
    // Adds the newer PGN columns to PGNs<line> when the table lacks them.
    void ensurePGNColumns(quint8 line);
    void addPGNColumns(quint8 line);

    // ---- connections and statement execution ------------------------------
    // The connection of the calling thread (the owner's own connection in
    // the owning thread, a per-thread connection to the same file elsewhere).
    QSqlDatabase connection() const;
    // A query on connection() of the calling thread.
    QSqlQuery newQuery() const;
    // The bytes of the pages in use of the file of `database` (its pages
    // less the free ones).
    static qint64 bytesInUse(const QSqlDatabase& database);
    // Closes the calling thread's own connection (a worker that is done).
    void releaseThreadConnection() const;

    bool queryExec(QSqlQuery& query, QString statement) const;
    // Prepares `statement`, binds `values` in order (addBindValue) and runs
    // it with the same query block, counting and write notification.
    bool queryExec(QSqlQuery& query, const QString& statement, const QVariantList& values) const;
    // The first column of every row of `statement`, as numbers of type T
    // (empty when the statement fails).
    template <typename T>
    QList<T> selectNumbers(const QString& statement, const QVariantList& values = {}) const
    {
        QList<T> numbers;
        QSqlQuery query = newQuery();
        query.setForwardOnly(true);
        if (values.isEmpty() ? queryExec(query, statement) : queryExec(query, statement, values)) {
            while (query.next())
                numbers.append(T(query.value(0).toUInt()));
        }
        return numbers;
    }
    // Runs `statement` with `values` bound in order on a query prepared once
    // per connection of the calling thread and kept (same query block,
    // counting and write notification as queryExec). `rows` reads the result
    // before the query is reset; a statement that is already being read
    // further up the stack runs on a query of its own. A failure leaves the
    // statement and the driver's text in *error.
    bool execPrepared(const QString& statement, const QVariantList& values = {},
                      const std::function<void(QSqlQuery&)>& rows = {}, QString* error = nullptr) const;
    // Runs a prepared insert as execPrepared does; *rowId is the new row's
    // id, -1 when the insert failed.
    bool insertPrepared(const QString& statement, const QVariantList& values, qint64* rowId) const;
    // Runs a prepared select as execPrepared does and tells whether it
    // yields a row; false when it fails.
    bool selectsRow(const QString& statement, const QVariantList& values, bool* found, QString* error = nullptr) const;
    bool executeSql(QString statement);
    static void escapeQuotes(QString& text);
    void setBlockUpdates(bool block);
    void setBlocked(bool block);
    // True while a job blocks the writers; false on the thread of a live
    // StartWrites.
    bool isBlocked() const;
    // The writes a generator's start makes in the calling thread before its
    // job: jobs started ahead may begin meanwhile and block the writers and
    // the other threads' statements, which must not stop these writes. While
    // it lives, the calling thread is neither refused (isBlocked()) nor held
    // by the query block; SQLite's own locking still lets its writes wait
    // for the read transactions of running jobs.
    class StartWrites
    {
    public:
        explicit StartWrites(const ObjectDataBase* database);
        ~StartWrites();
        StartWrites(const StartWrites&) = delete;
        StartWrites& operator=(const StartWrites&) = delete;

    private:
        const ObjectDataBase* mPrevious;
    };
    void setWriteNotification(bool on);
    bool writeNotification() const;
    bool isQueryBlocked() const;
    int runningStatements() const;
    // The number of statements through queryExec that failed since the
    // object was made. A bulk operation built from writers whose results
    // do not tell a failure from "nothing to do" compares it before and after.
    int failedStatementCount() const;
    // The number of statements run through queryExec and execPrepared since
    // the object was made, on every thread (tests watch how a job's count
    // grows with the project).
    int executedStatementCount() const;

    // Project snapshot: while attached, the readers of nodes, settings,
    // objects and sub-objects, PGNs and SPNs, CAN-IDs and data elements
    // answer from plain records (ProjectSnapshot) instead of one statement per
    // call. Each part (a line's objects, J1939 or raw CAN tables; the nodes;
    // the settings) is read on first use, one statement per table, on the
    // calling thread's connection. The writers of this class keep the records
    // they change current; any other write through queryExec drops the parts
    // of the tables it names, which are read again when next used, and a
    // reload of the database drops all. Attachments nest; the snapshot goes
    // with the last detach. Any thread may read; the records are guarded.
    void attachSnapshot();
    void detachSnapshot();
    bool snapshotAttached() const;
    // For a process that ends after one run (the console program): the
    // records of a detached snapshot stay in memory until the process ends,
    // which takes them back at once, instead of being freed one by one.
    static void keepDetachedSnapshotsUntilExit();
    // Reads every part of the attached snapshot now (all lines), in one read
    // transaction; false when no snapshot is attached or a part cannot be read.
    bool loadSnapshot();
    // For a caller that loads the snapshot right after opening a project
    // file (a console generation): the next opens make the records of the
    // line tables from the rows their content hash reads anyway, and the
    // first loadSnapshot() after such an open takes those of the tables that
    // nothing changed in between instead of reading them again. The records
    // not taken are freed by that load.
    void setSnapshotFollowsOpen(bool follows);
    // Reads `part` (a ProjectSnapshot::Part; `line` for the line parts) now
    // rather than after the reads that would go to SQL first, for a reader
    // of many of its rows; true when it is loaded or the line has no such
    // tables, false without a snapshot or when it cannot be read.
    bool loadSnapshotPartNow(int part, quint8 line = 0);
    // Reads the Strings table into the text cache unless the cache holds as
    // many texts as the table already.
    void cacheStringsUnlessComplete();
    // The records of `parts` (ProjectSnapshot line parts) of one line into
    // `rows.lines[line]`, for readers that go through whole tables: shared
    // with the attached snapshot when it holds them (no copy; later writes
    // leave them as they were), otherwise read now, one statement per table.
    // A line without the tables reads as empty. False when a statement fails.
    bool getLineRows(quint8 line, int parts, ProjectSnapshot& rows);
    // Whether every stored number of `parts` (ProjectSnapshot::J1939,
    // RawCan) of one line fits the field its record reads it into, as the
    // attached snapshot's loaded parts tell; false in *known when no loaded
    // part answers (the caller reads SQL).
    bool snapshotNumbersFit(quint8 line, int parts, bool* known) const;
    // Change counters of an attached snapshot: `line` counts every write that
    // touches the rows of that line, the project counter every other write
    // (nodes, settings, tables the snapshot does not hold, whole reloads).
    // While both stay as they were, what the readers of the line answer
    // stays as it was. `rows` counts those project changes that may have
    // touched the rows of every line (attaching, whole reloads, rollbacks,
    // unknown tables): while it and the line counter stay, the line's rows
    // are as they were, whatever changed in nodes and settings. Zero
    // without a snapshot.
    struct ChangeCount
    {
        quint64 project = 0;
        quint64 line = 0;
        quint64 rows = 0;
        bool operator==(const ChangeCount& other) const
        {
            return project == other.project && line == other.line && rows == other.rows;
        }
        bool operator!=(const ChangeCount& other) const { return !(*this == other); }
    };
    ChangeCount snapshotChanges(quint8 line) const;
    // Objects, sub-objects, PGNs, SPNs, CAN-IDs and data elements of `line`
    // in the snapshot (the loaded parts only; 0 without a snapshot): a size
    // hint, it reads no SQL.
    int snapshotRowCount(quint8 line) const;
    // The units of a line part a write touched: Objects units are object
    // indices, J1939 and RawCan units the groups (ProjectSnapshot::groupKey)
    // of a PGN or CAN-ID with its SPNs or data elements. Each count is the
    // line count (ChangeCount::line) of the unit's last change; `whole` that
    // of the last change of the line not tied to one unit. What the readers
    // answer about a unit stays as it was while the project count and these
    // stay at or below the line count seen then.
    struct UnitChanges
    {
        quint64 whole = 0;
        QHash<quint64, quint64> units;
        bool unchangedSince(quint64 unit, quint64 lineCount) const
        {
            return whole <= lineCount && units.value(unit) <= lineCount;
        }
    };
    UnitChanges snapshotUnitChanges(int part, quint8 line) const;

    // Read scopes (ReadTransaction): while the calling thread has one open,
    // its reads share one SQL read transaction, begun at the first read. A
    // statement that is no read ends that transaction first, so writes,
    // savepoints and journal switches run as they would without a scope.
    void beginReadScope() const;
    void endReadScope() const;
    // Commits the scope's open read transaction of the calling thread (for
    // statements that bypass queryExec and must not run inside it).
    void suspendReadTransaction() const;

    QStringList mSqlResult;

    // ---- Strings table ---------------------------------------------------
    void cacheStrings();
    QString getString(uint id);
    int getStringId(QString text);
    // Gives each text a row of the Strings table unless it has one, the new
    // rows in the order of the texts in multi-row inserts; getStringId then
    // finds every one in the cache. `ids`, when given, receives the id of
    // each text in the order given (-1 where it could not be stored).
    void addStrings(const QStringList& texts, QList<int>* ids = nullptr);
    // The same for `count` texts given by address.
    void addStrings(const QString* const* texts, qsizetype count, QList<int>* ids = nullptr);
    // Makes room in the string caches for `more` texts, so that adding
    // them later does not grow the caches.
    void reserveStrings(qsizetype more);
    void cleanupStrings();

    // ---- file hash -------------------------------------------------------
    QString computeFileHash() const;
    // An open hashes a project file of at least this size on threads of
    // their own, beside the open's other steps.
    static constexpr qint64 kFileHashAsideBytes = 256 * 1024;
    void checkFileHash();
    bool mFileHashMismatch = false;
    // The outcome of a comparison made at open: sets mFileHashMismatch and,
    // for a difference, records it in "TamperLog".
    void recordFileHashCheck(bool matches);
    // The stored "FileHash", or an empty text when there is none.
    QString storedFileHash();

    // ---- nodes -----------------------------------------------------------
    bool addNode(quint8 nodeId, NODE_DATA_T data);
    bool deleteNode(quint8 nodeId);
    bool getNodeData(quint8 nodeId, NODE_DATA_T& out);
    QList<quint8> getNodes();
    bool existsNode(quint8 nodeId);

    // ---- settings tables -------------------------------------------------
    static QStringList perLineSettingItems();
    // The items of a settings table ("GeneralSettings", ...) with their
    // values as an attached snapshot holds them (stored names, the
    // description items with their line suffixes); false when no snapshot
    // holds the settings.
    bool snapshotSettingItems(const QString& table, QHash<QString, QString>& items) const;

    QString getGeneralSetting(QString item);
    QString getGeneralSettingForLine(QString item, quint8 line);
    QStringList getGeneralSettingItems();
    bool existsGeneralSetting(QString item);
    // Stores `value` unchanged (bound), quotes included: callers pass plain text.
    bool setGeneralSetting(QString item, QString value);
    bool setGeneralSettingForLine(QString item, QString value, quint8 line);
    // The protocol of a line (GeneralSettings "line%1type"); None when the
    // item is missing or holds no line type.
    LineType getLineType(quint8 line);
    bool setLineType(quint8 line, LineType type);

    QString getJ1939Setting(QString item);
    QString getJ1939SettingForLine(QString item, quint8 line);
    QStringList getJ1939SettingItems();
    bool setJ1939Setting(QString item, QString value);
    bool setJ1939SettingForLine(QString item, QString value, quint8 line);

    void setDescriptionLine(quint8 line);
    quint8 descriptionLine() const;
    QString getDescriptionSetting(QString item);
    QStringList getDescriptionSettingItems();
    bool existsDescriptionSetting(QString item);
    bool setDescriptionSetting(QString item, QString value);
    void addDefaultDescriptionSettings(quint8 line);
    bool addDescriptionSettingIfMissing(QString item, QString value);

    QString getEnergyBusSetting(QString item);
    QStringList getEnergyBusSettingItems();
    bool existsEnergyBusSetting(QString item);
    bool setEnergyBusSetting(QString item, QString value);
    bool removeEnergyBusSetting(QString item);

    QString getMiscSetting(QString item);
    bool existsMiscSetting(QString item);
    bool setMiscSetting(QString item, QString value);

    void removeLineDescriptionSettings(quint8 line);
    // The line's type goes; every other line keeps the element of its id in
    // each per-line list, which loses only the elements past the highest
    // line kept.
    void removeLineGeneralSettings(quint8 line);
    void removeLineJ1939Settings(quint8 line);

    // ---- UDS settings --------------------------------------------------------
    bool isUDSServiceActive(quint8 line, UDS::SID sid);
    QString getUDSServiceSessions(quint8 line, UDS::SID sid);
    QString getUDSServiceUserLevels(quint8 line, UDS::SID sid);
    QString getUDSAuthentication(quint8 line, UDS::SID sid);
    quint8 getUDSServiceActiveCount(quint8 line);
    void setUDSServiceActive(quint8 line, UDS::SID sid, bool active);
    void setUDSServiceSessions(quint8 line, UDS::SID sid, QString sessions);
    void setUDSServiceUserLevels(quint8 line, UDS::SID sid, QString userlevels);
    void setUDSAuthentication(quint8 line, UDS::SID sid, QString authentication);

    // Held around prepared statements that bypass queryExec.
    mutable QMutex mMutex;

public:
    // ==== objects: BEGIN ====
public:
    // ---- CANopen objects and sub-objects -------------------------------------
    // Names, descriptions, denotations and device classes are texts here and
    // Strings ids in the rows; the object index and the sub-index are the row
    // keys and travel beside the records.

    // One object of a line (a row of Objects<line>).
    struct INDEX_DATA_T
    {
        QString name = QStringLiteral("unnamed object");
        quint16 datatype = 5;
        CANopen::ObjectCode objecttype = CANopen::Variable;
        QString description;
        CANopen::ObjectCategory category = CANopen::Optional;
        QString device_class;
        bool fwsupported = false;
        QMap<QString, QString> metadata;
    };

    // One sub-object of an object (a row of SubObjects<line>).
    struct SUBINDEX_DATA_T
    {
        QString name = QStringLiteral("unnamed subindex");
        quint16 datatype = 5;
        QString accesstype = QStringLiteral("ro");
        QString defaultvalue;
        QString currentvalue;
        PDOMapping pdomapping;
        QString lowlimit = QStringLiteral("0");
        QString uplimit = QStringLiteral("0");
        quint32 size = 0;
        bool defaultineds = true;
        bool limitineds = false;
        bool refuseread = false;
        bool refusewrite = false;
        bool dcfcomponent = false;
        bool cyclicread = false;
        QString allowedaccesstypes = QStringLiteral("const,ro,rw,wo,rww,rwr");
        quint8 implementation = 0;  // 0 managed variable, 1 managed constant, 2 variable, 3 virtual
        QString description;
        QString varname;
        CANopen::ObjectCategory category = CANopen::Optional;
        quint8 writedefaulttoeds = 1;  // 0 never, 1 when defaultineds, 2 always
        bool changedbyuser = false;
        quint16 wizardsource = 0;
        bool sharedlines = false;
        QString denotation;
        bool managedbytql = false;
        quint32 signalid = 0;
        bool nvstorage = false;
        QMap<QString, QString> metadata;

        // allowedaccesstypes, denotation, managedbytql and signalid take no
        // part; varname is compared after QString::simplified().
        bool operator==(const SUBINDEX_DATA_T& other) const;
        bool operator!=(const SUBINDEX_DATA_T& other) const { return !(*this == other); }
    };

    // A sub-object with its address, for addSubIndices().
    struct SubEntry
    {
        quint8 line = 0;
        quint16 index = 0;
        quint8 subIndex = 0;
        SUBINDEX_DATA_T data;
    };

    // One row of getAllSubIndexMetaData().
    struct SubIndexMetaData
    {
        quint16 index = 0;
        quint8 subIndex = 0;
        QMap<QString, QString> metadata;
    };

    using IndexSubIndex = QPair<quint16, quint8>;

    // Writers refuse (false, nothing written, nothing sent) while isBlocked().
    bool addIndex(quint8 line, quint16 index, INDEX_DATA_T data);
    bool addSubIndex(quint8 line, quint16 index, quint8 sub, SUBINDEX_DATA_T data);
    // All entries or none: one transaction, rolled back when any row fails.
    // Sends no change notice.
    bool addSubIndices(QList<SubEntry> entries);
    bool existsIndex(quint8 line, quint16 index);
    bool existsSubIndex(quint8 line, quint16 index, quint8 sub);
    bool getIndexData(quint8 line, quint16 index, INDEX_DATA_T& data);
    QString getIndexName(quint8 line, quint16 index);
    bool getSubIndexData(quint8 line, quint16 index, quint8 sub, SUBINDEX_DATA_T& data);
    QString getSubIndexName(quint8 line, quint16 index, quint8 sub, bool preferDenotation = false);
    quint16 getSubIndexDataType(quint8 line, quint16 index, quint8 sub);
    QString getSubIndexValue(quint8 line, quint16 index, quint8 sub);
    QList<quint16> getIndices(quint8 line, quint16 firstIndex = 0x1000, quint16 lastIndex = 0xFFFF);
    QList<quint8> getSubIndices(quint8 line, quint16 index, quint8 firstSub = 0);
    bool deleteIndex(quint8 line, quint16 index, bool keepConnections = false);
    bool deleteSubIndex(quint8 line, quint16 index, quint8 sub, bool keepConnections = false);
    bool removeConnections(quint8 line, quint16 index);
    bool removeConsumerConnection(quint8 line, quint16 index, quint8 sub);
    void setIndexName(quint8 line, quint16 index, QString name);
    void setSubIndexName(quint8 line, quint16 index, quint8 sub, QString name);
    bool setSubIndexValue(quint8 line, quint16 index, quint8 sub, QString value);

    // One object of a line with its sub-objects (whole-line reads).
    struct LineObject
    {
        quint16 index = 0;
        INDEX_DATA_T data;
        QList<QPair<quint8, SUBINDEX_DATA_T>> subs;  // ascending sub-index
    };
    // Every object of the line in ascending index order, each with its
    // sub-objects in ascending sub-index order, in two statements; rows of
    // sub-objects without an object are left out. An empty list for a line
    // without tables; false when a statement fails.
    bool getLineObjects(quint8 line, QList<LineObject>& objects);

    // What a tree of a line's objects shows: per object (ascending index) its
    // name and device class, and its sub-objects (ascending sub-index) in
    // subs[firstSub, firstSub + subCount), each with its denotation, or its
    // name where the denotation is empty. Two statements of four columns at
    // most; sub-objects without an object are left out. Empty lists for a
    // line without tables; false when a statement fails.
    struct ObjectName
    {
        quint16 index = 0;
        QString name;
        QString deviceClass;
        int firstSub = 0;
        int subCount = 0;
    };
    struct SubObjectName
    {
        quint8 subIndex = 0;
        QString name;
    };
    bool getLineObjectNames(quint8 line, QList<ObjectName>& objects, QList<SubObjectName>& subs);

    // Read caches of whole sub-object records and of display names (index 0:
    // every object of the line). The writers above keep cached entries current;
    // clearSubCache() (the end of a generation run) empties both caches.
    void cacheAllSubs(quint8 line, quint16 index);
    void cacheAllSubDenotations(quint8 line, quint16 index);
    void clearSubCache();
    void clearLineSubCache(quint8 line);
    void clearSubDenotationCache();

    // ---- object copies and the copy buffer (object 0xF000 of line 254) --------
    // A copy reads the whole source first and replaces the target in one
    // transaction: on any failure the target stays as it was.
    bool copyIndex(quint8 srcLine, quint16 srcIndex, quint8 dstLine, quint16 dstIndex);
    bool copyIndexFrom(ObjectDataBase* src, quint8 srcLine, quint16 srcIndex, quint8 dstLine, quint16 dstIndex,
                       bool withSubs = true);
    bool copySubIndex(quint8 line, quint16 index, quint8 srcSub, quint8 dstSub);
    bool copySubIndexFrom(ObjectDataBase* src, quint8 srcLine, quint16 srcIndex, quint8 srcSub, quint8 dstLine,
                          quint16 dstIndex, quint8 dstSub);
    bool copyIndexToBuffer(quint8 line, quint16 index);
    bool pasteIndex(quint8 line, quint16 index);
    bool getCopiedIndexData(INDEX_DATA_T& data);
    void copyMetaDataEntry(QString key, QString value);
    QPair<QString, QString> getCopiedMetaDataEntry() const;

    // ---- object metadata (QDataStream Qt_5_6 blob of a QMap) ---------------
    static QByteArray encodeMetaData(const QMap<QString, QString>& metadata);
    // Leaves `metadata` untouched for an empty or NULL column; a blob that
    // cannot be read gives an empty map.
    static void decodeMetaData(const QVariant& column, QMap<QString, QString>& metadata);
    bool saveIndexMetaData(quint8 line, quint16 index, QMap<QString, QString> metadata);
    bool saveSubIndexMetaData(quint8 line, quint16 index, quint8 sub, QMap<QString, QString> metadata);
    bool getAllIndexMetaData(quint8 line, QList<QMap<QString, QString>>& maps);
    bool getAllSubIndexMetaData(quint8 line, QList<SubIndexMetaData>& entries);

    // ---- PDO mapping and free-index queries -----------------------------------
    QList<IndexSubIndex> getMappableSubIndices(quint8 line, quint16 firstIndex = 0x1000);
    // (mapping object, entry sub-index) of every mapping entry of (index, sub).
    QList<IndexSubIndex> getMappingEntries(quint8 line, quint16 index, quint8 sub);
    bool isPDOMapped(quint8 line, quint16 index, quint8 sub);
    // The first free index from `start` on; when every index from `start` to
    // 0xFFFF is used, *ok becomes false and the result is 0.
    quint16 getNextFreeIndex(quint8 line, quint16 start, bool* ok = nullptr);
    // 255: no free sub-index follows `start`.
    quint8 getNextFreeSubIndex(quint8 line, quint16 index, quint8 start);
    // `column` must be a column of the table (or a number); `value` is bound.
    QList<quint16> getIndicesWhere(quint8 line, QString column, QString value);
    QList<IndexSubIndex> getSubIndicesWhere(quint8 line, QString column, QString value);

private:
    using SubObjectMap = QHash<quint32, SUBINDEX_DATA_T>;
    struct ObjectStringIds
    {
        int name = -1;
        int description = -1;
        int third = -1;  // device_class of an object, denotation of a sub-object
        bool valid() const { return name >= 0 && description >= 0 && third >= 0; }
    };
    struct ObjectsTransaction
    {
        std::unique_ptr<Savepoint> savepoint;
    };

    ObjectStringIds internIndexStrings(const INDEX_DATA_T& data);
    ObjectStringIds internSubIndexStrings(const SUBINDEX_DATA_T& data);
    bool writeIndexRow(quint8 line, quint16 index, const INDEX_DATA_T& data, const ObjectStringIds& ids,
                       const char* function);
    bool writeSubIndexRow(quint8 line, quint16 index, quint8 sub, const SUBINDEX_DATA_T& data,
                          const ObjectStringIds& ids, const char* function);
    bool deleteIndexRows(quint8 line, quint16 index, bool keepConnections);
    // Row is a QSqlQuery or a SqliteStatement on its current row; `texts` a
    // copy of the text cache (stringCacheCopy()).
    template <typename Row>
    void readIndexRecord(const Row& row, INDEX_DATA_T& data, const QHash<quint32, QString>& texts);
    template <typename Row>
    void readSubIndexRecord(const Row& row, SUBINDEX_DATA_T& data, const QHash<quint32, QString>& texts);
    // The same in two steps: every field but the texts, whose Strings ids
    // come back, and the texts of those ids later.
    struct ObjectTextIds
    {
        uint name = 0;
        uint description = 0;
        uint third = 0;  // device_class of an object, denotation of a sub-object
    };
    template <typename Row>
    static ObjectTextIds readIndexFields(const Row& row, INDEX_DATA_T& data);
    template <typename Row>
    static ObjectTextIds readSubIndexFields(const Row& row, SUBINDEX_DATA_T& data);
    void resolveIndexTexts(const ObjectTextIds& ids, INDEX_DATA_T& data, const QHash<quint32, QString>& texts);
    void resolveSubIndexTexts(const ObjectTextIds& ids, SUBINDEX_DATA_T& data, const QHash<quint32, QString>& texts);
    // The text cache as it is now, shared rather than copied, for readers of
    // many rows (threads among them) that look texts up without the lock.
    QHash<quint32, QString> stringCacheCopy() const;
    // The text of `id` from such a copy, or from getString() when it lacks it.
    QString cachedString(const QHash<quint32, QString>& texts, uint id);
    // Calls row(r) for each row, r a SqliteStatement where the driver allows
    // it, else a QSqlQuery.
    template <typename RowFunction>
    bool forEachRow(const QString& statement, const QVariantList& values, RowFunction row);
    bool queryRowsDirectly(const QString& statement, const QVariantList& values,
                           const std::function<void(const SqliteStatement&)>& row) const;
    bool readSubObjects(quint8 line, quint16 index, bool wholeLine, SubObjectMap& subs);
    bool replaceIndex(quint8 dstLine, quint16 dstIndex, const INDEX_DATA_T& data, const SubObjectMap* subs);
    void emitObjectChange(ChangeType type, quint8 line, quint16 index, quint8 sub = 0);

    // Cache upkeep after a successful write (data null: the sub-object is gone).
    void updateCachedSubIndex(quint8 line, quint16 index, quint8 sub, const SUBINDEX_DATA_T* data);
    void forgetCachedIndex(quint8 line, quint16 index);

    void watchReloadsForSubCaches();
    bool beginObjectsTransaction(ObjectsTransaction& transaction);
    bool endObjectsTransaction(ObjectsTransaction& transaction, bool commit);

    QString objectColumn(const QString& table, const QString& column);
    QList<IndexSubIndex> findMappingEntries(quint8 line, quint16 index, quint8 sub, bool firstOnly);

    mutable QMutex mSubCacheMutex;  // guards the two caches and the write serial
    QHash<quint8, SubObjectMap> mSubCache;
    QHash<quint32, QString> mSubDenotationCache;
    quint64 mSubCacheWrites = 0;
    bool mSubCacheWatchesReloads = false;
    QString mCopiedMetaDataKey;
    QString mCopiedMetaDataValue;
    // ==== objects: END ====
public:
    // ==== j1939: BEGIN ====
    // ---- J1939 and raw CAN records ----------------------------------------
    // Direction codes of PGNs, SPNs, CAN-IDs and data elements.
    static constexpr quint8 DirectionTransmit = 0x55;
    static constexpr quint8 DirectionReceive = 0x77;

    // One row of PGNs<line>: a J1939 parameter group.
    struct PGN
    {
        QString name;
        QString desc;
        quint32 number = 0;
        quint8 edp_dp_key = 0;
        quint8 priority = 0;
        quint16 cycletime_ms = 0;
        quint16 inhibittime_ms = 0;
        quint16 mappingcount = 0;
        quint8 direction = 0;
        quint16 srvt_ms = 0;
        quint8 issafe = 0;
        quint8 FD_TrailerFormat = 0;
        quint8 FD_AssuranceType = 0;
        quint8 FD_AssuranceDataSize = 0;
        quint8 multisourceaddress = 0;
        quint8 safetytype = 0;
        quint32 FD_DataId = 0;

        bool operator==(const PGN& other) const;
        bool operator!=(const PGN& other) const { return !(*this == other); }
    };

    // One row of SPNs<line>: a parameter of a parameter group.
    struct SPN
    {
        quint8 pos = 0;
        QString name;
        QString desc;
        QString defaultvalue = QStringLiteral("0");
        quint16 datatype = 0;
        quint32 pgnnumber = 0;
        quint8 direction = 0;
        quint32 spnnumber = 0;
        quint8 implementation = 2;
        QString varname;
        quint16 bitsize = 0;
        quint16 slot_df = 0;
        quint16 bitposition = 0;

        bool operator==(const SPN& other) const;
        bool operator!=(const SPN& other) const { return !(*this == other); }
    };

    // One row of CANIDs<line>: a raw CAN identifier (bit 29 marks a 29-bit id).
    struct CANID
    {
        quint32 id = 0;
        QString name;
        QString desc;
        quint16 cycletime_ms = 0;
        quint16 inhibittime_ms = 0;
        quint16 mappingcount = 0;
        quint8 direction = 0;

        bool operator==(const CANID& other) const;
        bool operator!=(const CANID& other) const { return !(*this == other); }
    };

    // One row of DataElements<line>: a signal of a raw CAN identifier.
    struct DataElement
    {
        quint8 pos = 0;
        QString name;
        QString desc;
        QString defaultvalue = QStringLiteral("0");
        quint16 datatype = 0;
        quint32 canid = 0;
        quint8 direction = 0;
        quint32 number = 0;
        quint8 implementation = 2;
        QString varname;
        quint16 bitsize = 0;
        quint16 bitpos = 0;

        bool operator==(const DataElement& other) const;
        bool operator!=(const DataElement& other) const { return !(*this == other); }
    };

    // ---- PGNs and SPNs ----------------------------------------------------
    bool addPGN(quint8 line, quint32 number, PGN data);
    bool addSPN(quint8 line, quint32 pgn, quint8 direction, quint32 spn, SPN data);
    // addSPN for a number the group does not use (the caller knows it): the
    // row is inserted without looking for it first.
    bool addNewSPN(quint8 line, quint32 pgn, quint8 direction, quint32 spn, const SPN& data);
    // addNewSPN for each of `spns` (numbers in spnnumber), in multi-row inserts.
    bool addNewSPNs(quint8 line, quint32 pgn, quint8 direction, const QList<SPN>& spns);
    // One group of addPGNGroups: its PGN row and the SPNs added to it.
    struct PGNGroupRows
    {
        quint32 number = 0;
        PGN data;
        QList<SPN> spns;
    };
    // addPGN and addNewSPNs for each group in turn (the same rows, texts,
    // caches and notices) in one pass: the texts interned together, the
    // groups there already read once, the SPNs of all groups in multi-row
    // inserts. Stops at the first failed write. With `notices` the change
    // notices are appended there for the caller to send, not sent.
    bool addPGNGroups(quint8 line, const QList<PGNGroupRows>& groups, QList<ChangeSet>* notices = nullptr);
    // What addPGNGroups needs on `line` made ahead of it, beside other work
    // of the caller: the columns and key indexes of the line's tables, the
    // statements of texts, groups and SPNs prepared on the calling thread's
    // connection. True when it changed the schema; after taking that back
    // (a rollback), forgetJ1939Schema() tells that the line needs it again.
    bool prepareJ1939Writes(quint8 line);
    void forgetJ1939Schema(quint8 line);
    // The SPN numbers of every group of one direction of a line, by PGN.
    QHash<quint32, QList<quint32>> getSPNsOfLine(quint8 line, quint8 direction);
    bool deletePGN(quint8 line, quint32 pgn, quint8 direction);
    bool deleteSPN(quint8 line, quint32 pgn, quint8 direction, quint32 spn);
    bool existsPGN(quint8 line, quint32 pgn, quint8 direction);
    bool existsSPN(quint8 line, quint32 pgn, quint32 spn, quint8 direction);
    bool getPGNData(quint8 line, quint32 pgn, quint8 direction, PGN& data);
    // "-" when the group does not exist, "--" when the query failed.
    QString getPGNName(quint8 line, quint32 pgn, quint8 direction);
    // The stored count, not cut to eight bits; 0 when missing.
    quint16 getPGNMappingCount(quint8 line, quint32 pgn, quint8 direction);
    // Direction 0 lists both directions (a number defined for both twice).
    QList<quint32> getPGNs(quint8 line, quint8 direction, bool nonSafetyOnly = false);
    bool getSPNData(quint8 line, quint32 pgn, quint8 direction, quint32 spn, SPN& data);
    int getSPNDataType(quint8 line, quint32 pgn, quint32 spn, quint8 direction);
    bool getSPNName(quint8 line, quint32 pgn, quint8 direction, quint32 spn, QString& name);
    // SPN numbers of a group in ascending position.
    QList<quint32> getSPNs(quint8 line, quint32 pgn, quint8 direction);
    // Reads every SPN of a line into the SPN caches (one line at a time).
    // The writers of this class keep the cached line current; a cache
    // filled while the query block is set is dropped when the block lifts.
    bool cacheAllSPNs(quint8 line);
    void clearSPNCache();
    // Copies run on the target database, in one transaction: the target
    // group is replaced only when every write succeeded.
    bool copyPGN(ObjectDataBase* source, quint8 sourceLine, quint8 targetLine, quint32 pgn,
                 quint8 sourceDirection, quint8 targetDirection, quint8 implementationMode);
    bool copyPGNs(ObjectDataBase* source, quint8 sourceLine, quint8 targetLine, quint32 firstPgn,
                  quint32 lastPgn, quint8 direction);
    void updateSPNPositions(quint8 line, quint8 direction, quint32 pgn, bool force);
    void updatePGNMappingCounts();
    bool isSafetyTypeUsed(quint8 type);
    // Project corrections: folds edp_dp_key into the PGN number; gives safe
    // groups without a safety type the type 1.
    void updatePGNDataPageNumbers();
    void updatePGNSafetyTypes();

    // ---- CAN-IDs and data elements ----------------------------------------
    bool addCANID(quint8 line, quint32 id, CANID data);
    bool addDataElement(quint8 line, quint32 canId, quint8 direction, quint32 number, DataElement data);
    bool deleteCANID(quint8 line, quint32 id, quint8 direction);
    bool deleteDataElement(quint8 line, quint32 canId, quint8 direction, quint32 number);
    bool existsCANID(quint8 line, quint32 id, quint8 direction);
    bool getCANIDData(quint8 line, quint32 id, quint8 direction, CANID& data);
    QString getCANIDName(quint8 line, quint32 id, quint8 direction);
    QList<quint32> getCANIDs(quint8 line, quint8 direction);
    bool getDataElementData(quint8 line, quint32 canId, quint8 direction, quint32 number, DataElement& data);
    bool getDataElementName(quint8 line, quint32 canId, quint8 direction, quint32 number, QString& name);
    QList<quint32> getDataElements(quint8 line, quint32 canId, quint8 direction);
    bool copyCANID(ObjectDataBase* source, quint8 sourceLine, quint8 targetLine, quint32 id,
                   quint8 sourceDirection, quint8 targetDirection, quint8 implementationMode);
    void updateDataElementPositions(quint8 line, quint8 direction, quint32 canId);

    // ---- migrations and repairs at open ----------------------------------
    void migrationExec(QSqlQuery* query, const QString& statement) const;
    bool addUniqueColumnsToSubDatabase(int line, QSqlQuery& query);
    bool addUDSAuthenticationColumn(quint8 line, QSqlQuery& query, uint fromVersion);
    bool repairSPNDirections(quint8 line);
    void makeEdsPathsAbsolute();
    void updateAllDataElementPositions();
    void updateAllSPNPositions();
    void trimPerLineSettings();
    void trimPerLineSetting(QString item, quint8 lastLine);

    // The statement of insertRows for `rows` rows.
    static QString rowsInsertStatement(const QString& head, int columns, qsizetype rows);
    // The rows of the next multi-row insert when `left` rows are left and
    // an insert takes at most `most`: `most`, or the first of its quarter,
    // sixteenth, ... that `left` fills, at least one. A rest of n rows
    // takes a few statements instead of n.
    static qsizetype rowsOfNextInsert(qsizetype left, qsizetype most)
    {
        while (most > 1 && left < most)
            most /= 4;
        return most > 1 ? most : 1;
    }
    // Every row count rowsOfNextInsert gives for `most`, largest first.
    static QList<qsizetype> insertSizes(qsizetype most)
    {
        QList<qsizetype> sizes{qMax<qsizetype>(most, 1)};
        while (sizes.last() > 1)
            sizes.append(rowsOfNextInsert(sizes.last() - 1, sizes.last()));
        return sizes;
    }

private:
    // Calls `visit` for every PGN of every line inside one savepoint, with the
    // line's SPNs cached, unless no row of a PGN table `concerns` the visits.
    void forEachPGN(const QString& savepoint, const std::function<bool(const PGN& group)>& concerns,
                    const std::function<void(quint8 line, quint8 direction, PGN& group)>& visit);
    // Whether a row of a line's PGN table, read as a group's record is read,
    // `concerns` a pass; true as well when the rows cannot be read directly.
    bool anyPGNRow(const std::function<bool(const PGN& group)>& concerns);

    // A write of several rows: a savepoint on the calling thread's
    // connection, with a rollback journal while it is open (the working copy
    // runs without one), and the change notices held back until it commits.
    struct BulkWrite
    {
        std::unique_ptr<Savepoint> savepoint;
        bool canRollBack = false;
        bool open = false;
        QList<ChangeSet> notices;
    };
    bool beginBulkWrite(BulkWrite& bulk, const QString& name);
    // Releases (ok) or rolls back the savepoint; notices are sent on success.
    bool endBulkWrite(BulkWrite& bulk, bool ok);

    // The text of `pattern` (a literal) with the line for %1, made once per
    // thread and line: the connection finds its prepared statement again by
    // the text's buffer, and no text is composed per row.
    static const QString& lineStatement(const char* pattern, quint8 line);

    // Row writers without blocked test, cache update or notice; `error`
    // receives the failed statement and the SQL error text.
    // `exists`: whether the group has its row already, when the caller knows.
    bool writePGNRow(quint8 line, quint32 number, const PGN& data, QString* error, const bool* exists = nullptr);
    // New SPN rows, each of its group, in bound multi-row inserts; the ids
    // of name and description when the caller has them (-1: looked up).
    struct SPNRowRef
    {
        quint32 pgn = 0;
        quint8 direction = 0;
        const SPN* data = nullptr;
        int nameId = -1;
        int descId = -1;
    };
    bool insertSPNRows(quint8 line, const QList<SPNRowRef>& rows);
    // Prepares the statements of insertSPNRows on the calling thread's connection.
    void prepareSPNInserts(quint8 line) const;
    // `knownNew`: the group does not use the number; the row is inserted
    // without looking for it.
    bool writeSPNRow(quint8 line, quint32 pgn, quint8 direction, quint32 spn, const SPN& data, QString* error,
                     bool knownNew = false);
    bool storeSPN(quint8 line, quint32 pgn, quint8 direction, quint32 spn, const SPN& data, bool knownNew);
    bool deletePGNRows(quint8 line, quint32 pgn, quint8 direction);
    bool writeCANIDRow(quint8 line, quint32 id, const CANID& data, QString* error);
    bool writeDataElementRow(quint8 line, quint32 canId, quint8 direction, quint32 number,
                             const DataElement& data, bool logStatement, QString* error);
    bool deleteCANIDRows(quint8 line, quint32 id, quint8 direction);
    // Bit length of a data type; the stored bit size for 10, 120 and 121.
    static quint16 signalLengthBits(quint16 datatype, quint16 bitsize);
    uint databaseVersion();
    // Key indexes of PGNs, SPNs, CAN-IDs and data elements of a line, made
    // once per line and database (the tables declare no key of their own).
    void ensureJ1939Indexes(quint8 line);
    // Connects the cache and index bookkeeping to reloads and line removals.
    void installJ1939Hooks();
    mutable QMutex mJ1939IndexMutex;
    QHash<quint8, bool> mJ1939IndexedLines;
    // Lines whose PGN table is known to have every column (same lock).
    QHash<quint8, bool> mPGNColumnLines;

    // SPN caches of one line: records and position-ordered number lists per
    // group (key: pgn << 8 | direction). mSpnCacheMutex guards all four.
    static quint64 spnGroupKey(quint32 pgn, quint8 direction) { return (quint64(pgn) << 8) | direction; }
    void spnCacheStore(quint8 line, quint32 pgn, quint8 direction, quint32 spn, const SPN& record);
    void spnCacheRemove(quint8 line, quint32 pgn, quint8 direction, quint32 spn);
    void spnCacheRemoveGroup(quint8 line, quint32 pgn, quint8 direction);
    void onBlockStateForSPNCache(bool blocked);
    mutable QMutex mSpnCacheMutex;
    int mSpnCacheLine = -1;
    QHash<quint64, QHash<quint32, SPN>> mSpnRecordCache;
    QHash<quint64, QList<quint32>> mSpnListCache;
    bool mSpnCacheFromBlockedRun = false;
    QAtomicInt mSpnCacheHooked;
    // ==== j1939: END ====
public:
    // ==== textform-undo: BEGIN ====
    // ---- column setters of the text form (".pxat" reader) -----------------
    // One named column of one row; table and column must belong to the
    // schema, keys and values are bound. Index and sub-index are "0x" hex or
    // decimal. The object and sub-object setters refuse while isBlocked(),
    // create a missing row with placeholders, store name, description (and a
    // sub-object's denotation) as Strings ids and decode "metadata" (a blob)
    // into the metadata map. No change notice is sent.
    void setNodeSqlValue(QString nodeId, QString column, QString value);
    void setObjectIndexSqlValue(QString table, QString index, QString column, QVariant value);
    void setSubindexSqlValue(QString table, QString index, QString subIndex, QString column, QVariant value);
    // Every column of one object row (a null `subIndex`) or sub-object row at
    // once, stored as the two setters above store them one by one.
    void setTextFormRowValues(const QString& table, const QString& index, const QString& subIndex,
                              const QList<QPair<QString, QVariant>>& values);
    // The reader wrote these sub-objects (index * 256 + sub-index) of a line
    // itself: their cached records go, as after the setters.
    void forgetTextFormSubs(quint8 line, const QList<quint32>& keys);

    // ---- undo snapshots -----------------------------------------------------
    // Both hold the query block for the calling thread while they work and
    // refuse (false, getLastError() tells why) while another thread holds it.
    bool createSnapshot(const QString& path);
    bool restoreSnapshot(const QString& path);
    // The query block is set by a thread other than the calling one.
    bool isQueryBlockedByOtherThread() const;

    // ---- line copy and EnergyBus device take-over ---------------------------
    bool copyLine(ObjectDataBase* source, quint8 sourceLine, quint8 targetLine, quint16 firstIndex,
                  quint16 lastIndex);
    bool copyGeneralSettings(ObjectDataBase* source);
    bool takeOverEnergyBusDevice(ObjectDataBase* source, quint8 line);
    bool copyIndexKeepingUserValues(ObjectDataBase* source, quint8 sourceLine, quint16 sourceIndex,
                                    quint8 targetLine, quint16 targetIndex);

    // ---- comparison of two project databases --------------------------------
    // A missing item (or a null database) compares as the default record.
    bool compareIndex(ObjectDataBase* other, quint8 line, quint8 otherLine, quint16 index, quint16 otherIndex);
    bool compareIndexReduced(ObjectDataBase* other, quint8 line, quint8 otherLine, quint16 index,
                             quint16 otherIndex);
    bool compareIndexReducedExpert(ObjectDataBase* other, quint8 line, quint8 otherLine, quint16 index,
                                   quint16 otherIndex);
    bool comparePGN(ObjectDataBase* other, quint8 line, quint8 otherLine, quint32 pgn, quint32 otherPgn,
                    quint8 direction);
    static bool compareCANID(ObjectDataBase* first, ObjectDataBase* second, quint8 firstLine, quint8 secondLine,
                             quint32 id, quint32 secondId, quint8 direction);

private:
    // While a text project is read, the object and sub-object setters
    // collect the columns of one row and write it with one statement when
    // the next row begins (or the session ends); table layouts are read once.
    struct TextFormRow
    {
        QString table;
        quint8 line = 0;
        quint16 index = 0;
        int subIndex = -1;  // -1: an object row
        QStringList columns;
        QVariantList values;
        QMap<QString, QString> metadata;
    };
    struct TextFormStatements
    {
        QString update;
        QString insert;
        int placeholders = 0;  // the 0 values after the keys of an insert
    };
    struct TextFormSession
    {
        QHash<QString, QStringList> tableColumns;
        QHash<QString, TextFormStatements> rowStatements;  // by table, kind and columns
        struct Key
        {
            QString key;
            QString column;  // the table's spelling; empty when there is none
            int place = -1;  // of the column in the table
            // How its values are stored, found once from the column's name.
            enum Kind : quint8 { Rejected, Metadata, StringId, Plain } kind = Rejected;
        };
        QHash<QString, QList<Key>> columnSpelling;  // by table
        bool lastObject = false;  // the statements of the last row
        QString lastTable;
        QStringList lastColumns;
        TextFormStatements lastStatements;
        TextFormRow row;
        bool pending = false;
    };
    void beginTextFormSession(TextFormSession& session);
    void endTextFormSession();
    void flushTextFormRow();
    // The columns of a table of this schema (empty when there is no such table).
    QStringList textFormTableColumns(const QString& table);
    bool textFormRowExists(const TextFormRow& row);
    void writeTextFormRow(const TextFormRow& row);
    TextFormStatements textFormStatements(const TextFormRow& row);
    // A statement of the setters: in a session prepared once and run on the
    // connection like the reader's own statements, else through queryExec.
    // `hasRow`: it gave a row; `error`: why it failed.
    bool textFormRun(const QString& statement, const QVariantList& values, bool* hasRow, QString* error);
    void setTextFormValue(const char* function, const QString& table, const QString& index, int subIndex,
                          const QString& column, const QVariant& value);
    TextFormSession* mTextFormSession = nullptr;

    // The snapshot operations take the query block only when no other
    // thread holds it; releasing it leaves a block of other threads in place.
    bool acquireSnapshotBlock();
    void releaseSnapshotBlock();
    bool mSnapshotAddedBlock = false;  // guarded by mBlockMutex
    bool copyUdsSettings(ObjectDataBase* source, quint8 sourceLine, quint8 targetLine);
    // ==== textform-undo: END ====
public:

signals:
    void updateNotify(ObjectDataBase::ChangeSet modification);
    void wrongTool();
    void blockStateChanged(bool blockupdates);
    void databaseWriteExecuted();

private:
    // Hooks into the open and save of a project, implemented with the
    // migrations and the text form:
    // runMigrations: schema completion and column migrations of an opened
    //   project file (before the wrong-tool check);
    // runOpenRepairs: the data repairs after it (line types, UDS defaults,
    //   description defaults, string cache, positions, per-line trimming);
    // readTextForm / writeTextForm: a ".pxat" project into / out of the
    //   current working database; `hashMatches`: the file's own hash fits.
    bool runMigrations();
    bool runOpenRepairs();
    bool readTextForm(const QString& path, bool* hashMatches);
    bool writeTextForm(const QString& path);

    void notify(ChangeType type, quint8 line = 0);
    // Points the connection at a working file; the working file it used
    // before is removed unless `retirePrevious` is false.
    bool openWorkingConnection(const QString& filePath, bool retirePrevious = true);
    // Removes one of this object's working files with its lock.
    void retireWorkingFile(const QString& path);
    bool createWorkingFile(const QString& sourcePath, QString* createdPath);
    void runPragmas(int cacheSize);
    // VACUUM, when enough of the working copy is free pages.
    void compactWhenItPays();
    bool createGlobalTables();
    bool tableExists(const QString& table) const;
    void waitForQueryBlock() const;
    bool queryIsOnThreadConnection(const QSqlQuery& query) const;
    bool runCounted(QSqlQuery& query, const QString& statement, bool prepared) const;
    // The bookkeeping of runCounted after a statement ran.
    bool finishCounted(const QString& statement, bool ok, int rowsChanged) const;
    // Runs `run` on the connection's direct SQLite statement with `values`
    // bound, counted as executed and running; false when no direct
    // statement serves (`failure` says why, if it failed).
    template <typename Run>
    bool runDirect(ConnectionState* state, const QSqlDatabase& db, const QString& statement,
                   const QVariantList& values, QString* failure, Run&& run) const;
    // The values of one row of insertRows in column order, bound straight
    // on SQLite or gathered for QSqlQuery.
    class RowValues
    {
    public:
        virtual void integer(qint64 value) = 0;
        // A null text is stored as "".
        virtual void text(const QString& value) = 0;

    protected:
        ~RowValues() = default;
    };
    // A row's values gathered for QSqlQuery.
    class GatheredRow final : public RowValues
    {
    public:
        void integer(qint64 value) override { values.append(value); }
        void text(const QString& value) override { values.append(value.isNull() ? QStringLiteral("") : value); }
        QVariantList values;
    };
    // A row of PGNs<line> and of SPNs<line> in the tables' column order, for
    // the single-row and the multi-row inserts alike.
    static void putPGNRow(RowValues& values, quint32 number, const PGN& data, qint64 nameId, qint64 descId);
    static void putSPNRow(RowValues& values, quint32 pgn, quint8 direction, quint32 spn, const SPN& data,
                          qint64 nameId, qint64 descId);
    // Inserts `count` rows of `columns` values with `head` ("insert into T
    // values") in statements of `rowsPerInsert` rows, what is left in
    // statements of a quarter of that, of a sixteenth, ..., of one row
    // (rowsOfNextInsert); `row(values, i)` gives row i. Stops at the first
    // failed statement; *written (if given) counts the rows of those that ran.
    // With "insert or fail" a failed statement keeps the rows it wrote
    // (SQLite then keeps no statement journal); the caller's transaction
    // is what takes a failed write back.
    bool insertRows(const QString& head, int columns, qsizetype count, qsizetype rowsPerInsert,
                    const std::function<void(RowValues&, qsizetype)>& row, qsizetype* written = nullptr) const;
    // The keys (spnGroupKey) of the groups in PGNs<line>.
    bool readGroupKeys(quint8 line, QSet<quint64>* keys) const;
    // Prepares the statements of insertRows on the calling thread's
    // connection ahead of the rows.
    void prepareRowInserts(const QString& head, int columns, qsizetype rowsPerInsert) const;
    // Prepares the statements of addStrings on the calling thread's connection.
    void prepareStringInserts() const;
    // Prepares each statement for the direct paths on the calling thread's
    // connection (ConnectionState::direct), ahead of its runs.
    void prepareDirect(const QStringList& statements) const;
    // Runs a statement without result rows through runDirect and finishes its
    // count; false in *handled when no direct statement serves. A failure is
    // logged under `where`; *rowId (if given) is the inserted row's id.
    bool execDirect(ConnectionState* state, const QSqlDatabase& db, const QString& statement,
                    const QVariantList& values, const char* where, QString* error, qint64* rowId, bool* handled) const;
    // The state of the calling thread's connection (`open`: open a worker
    // thread's connection when it has none).
    ConnectionState* connectionState(bool open = true) const;
    // Begins or ends the read transaction of a scope before `statement`.
    void prepareReadScope(const QString& statement) const;
    void prepareReadScope(ConnectionState* state, const QString& statement) const;

    // ---- project snapshot upkeep (objectdatabase_projectsnapshot.cpp) ----
    // Statements run while a SnapshotUpkeep lives on the calling thread are
    // written by a writer that refreshes its records itself afterwards.
    struct SnapshotUpkeep
    {
        SnapshotUpkeep();
        ~SnapshotUpkeep();
        SnapshotUpkeep(const SnapshotUpkeep&) = delete;
        SnapshotUpkeep& operator=(const SnapshotUpkeep&) = delete;
    };
    // Calls `read` with the snapshot once `part` (a ProjectSnapshot::Part;
    // `line` counts for the line parts) is loaded. False when no snapshot is
    // attached or the part cannot be read: `read` is not called and the
    // caller reads SQL.
    bool readSnapshot(int part, quint8 line, const std::function<void(const ProjectSnapshot&)>& read) const;
    // Drops parts after a write that `statement` did (no upkeep on the thread).
    void noteSnapshotWrite(const QString& statement, int rowsChanged) const;
    // Drops line parts of one line (line < 0: every line) and the global
    // parts named in `parts`.
    void dropSnapshotParts(int parts, int line) const;
    // Reads rows again (`read` into a fresh snapshot) and lets `take` move
    // them from there into the attached snapshot, whose `part` of `line` is
    // loaded; a part that cannot be kept so is dropped. The write is counted
    // as one of `unit` (see snapshotUnitChanges). False when nothing was
    // taken.
    bool refreshSnapshotRows(int part, quint8 line, quint64 unit,
                             const std::function<bool(ProjectSnapshot& fresh)>& read,
                             const std::function<void(ProjectSnapshot& target, ProjectSnapshot& fresh)>& take);
    // Reads the rows of one key again into a loaded part.
    void refreshSnapshotObject(quint8 line, quint16 index);
    void refreshSnapshotSub(quint8 line, quint16 index, quint8 sub);
    void refreshSnapshotPgn(quint8 line, quint32 pgn, quint8 direction, bool withSpns);
    void refreshSnapshotSpns(quint8 line, quint32 pgn, quint8 direction);
    void refreshSnapshotCanId(quint8 line, quint32 id, quint8 direction, bool withElements);
    void refreshSnapshotElements(quint8 line, quint32 id, quint8 direction);
    // Items of settings `table` written under a SnapshotUpkeep: those of
    // `values` hold the value given, those of `removed` are gone. When a
    // write failed (`written` false) the settings are read again.
    void keepSnapshotSettings(const QString& table, const QList<QPair<QString, QString>>& values,
                              const QStringList& removed, bool written);
    // Row readers shared by the loads and the refreshes; false when a
    // statement fails. `where` and its bound `values` (objects) or `group`
    // restrict the rows, none reads the whole tables of the line.
    struct SnapshotGroup
    {
        quint32 number = 0;
        quint8 direction = 0;
    };
    bool readSnapshotObjects(quint8 line, const QString& where, const QVariantList& values, ProjectSnapshot& into,
                             bool subs);
    bool readSnapshotSubs(quint8 line, const QString& where, const QVariantList& values, ProjectSnapshot& into);
    // All sub-objects of the line; a large table in ranges of row ids read
    // side by side by threads of their own, put together as one read would.
    bool readSnapshotSubsSideBySide(quint8 line, ProjectSnapshot& into);
    bool readSnapshotPgns(quint8 line, const SnapshotGroup* group, ProjectSnapshot& into, bool spns);
    bool readSnapshotCanIds(quint8 line, const SnapshotGroup* group, ProjectSnapshot& into, bool elements);
    enum class SnapshotLoad { Loaded, Absent, Failed };
    SnapshotLoad loadSnapshotPart(int part, quint8 line, ProjectSnapshot& into);
    // The column lists of the object and sub-object record readers.
    static const char* indexColumnList();
    static const char* subIndexColumnList();

    mutable QReadWriteLock mSnapshotLock;  // guards the three below
    std::unique_ptr<ProjectSnapshot> mSnapshot;
    int mSnapshotAttachments = 0;
    mutable quint64 mSnapshotSerial = 0;  // counts the drops
    mutable quint64 mProjectChanges = 0;
    mutable quint64 mRowChanges = 0;  // ChangeCount::rows
    mutable QHash<quint8, quint64> mLineChanges;
    // Per line: the changes of single units by part (snapshotUnitChanges).
    struct LineUnitChanges
    {
        quint64 whole = 0;
        QHash<int, QHash<quint64, quint64>> units;
    };
    mutable QHash<quint8, LineUnitChanges> mUnitChanges;
    // Texts the id cache of the Strings table holds.
    int stringCacheSize() const;
    // Counts a change (line < 0: of the project; `unit` of `part` when the
    // change touched that unit only); the lock is held.
    void countSnapshotChange(int line, int part = 0, quint64 unit = 0) const;
    QAtomicInt mSnapshotActive;

    QString readSetting(const QString& table, const QString& item);
    QStringList readSettingItems(const QString& table);
    bool settingExists(const QString& table, const QString& item);
    bool writeSetting(const QString& table, const QString& item, const QString& value, ChangeType notice, quint8 line);
    QString settingForLine(const QString& value, quint8 line) const;
    QString withSettingForLine(const QString& value, const QString& element, quint8 line);
    void removeLinePerLineValues(const QString& table, quint8 line);
    QString descriptionItem(const QString& item) const;

    QString readUDSColumn(quint8 line, UDS::SID sid, const QString& column);
    void writeUDSRow(quint8 line, UDS::SID sid, int column, const QVariant& value, const char* function);

    mutable QString mLastError;
    QSqlDatabase mDb;
    QString mConnectionName;
    QThread* mOwnerThread = nullptr;
    std::shared_ptr<ObjectDataBaseConnections> mConnections;

    mutable std::mutex mBlockMutex;  // guards mAllowedThreads and the wait below
    mutable std::condition_variable mBlockReleased;
    QList<Qt::HANDLE> mAllowedThreads;
    QAtomicInt mBlocked;
    QAtomicInt mQueryBlock;
    QAtomicInt mWriteNotification;
    mutable QAtomicInt mRunningStatements;
    mutable QAtomicInt mFailedStatements;
    mutable QAtomicInt mExecutedStatements;
    std::unique_ptr<ConnectionState> mOwnerState;
    // The last file hash computed on the owner's connection and the
    // contentStamp() it holds for, and the stamp at which the Strings table
    // held no unused text; both are cleared when the connection is opened
    // anew.
    QByteArray contentStamp() const;
    // Whether `later` differs from `earlier` only by rows that the owner's
    // connection changed itself.
    static bool onlyOwnRowChanges(const QByteArray& earlier, const QByteArray& later);
    mutable QString mHashMemo;
    mutable QByteArray mHashMemoStamp;
    // The contentStamp() after the last complete, committed pass of
    // updatePGNMappingCounts(); cleared with the connection.
    QByteArray mMappingCountsStamp;
    QByteArray mStringsCleanStamp;
    // The file hash of the working file as it is now, taken from a copy of
    // it by threads of their own while this one goes on (null for a file
    // hashed sooner than copied, or when no copy can be made). The finish
    // waits for it and keeps it as computeFileHash() would; the copy goes
    // with the last reference.
    class FileHashAside;
    std::shared_ptr<FileHashAside> startFileHashAside(const QString& workingPath);
    QString finishFileHashAside(FileHashAside& aside);
    // Records made along with the file hash of the last open for the next
    // snapshot load (setSnapshotFollowsOpen); dropped before the connection
    // is closed.
    friend class SnapshotPreread;
    bool mSnapshotFollowsOpen = false;
    std::unique_ptr<SnapshotPreread> mPreread;

    QString mCurrentPath;
    quint8 mDescriptionLine = 0;
    QStringList mWorkingFiles;
    QHash<QString, int> mWorkingFileLocks;  // the lock descriptor of each working file

    // A text of the string cache with its hash, computed once: looking a
    // text up, adding it and growing the cache do not hash it again.
    struct TextKey
    {
        explicit TextKey(const QString& value) : text(value), hash(qHash(value, QHashSeed::globalSeed())) {}
        QString text;
        size_t hash;
        bool operator==(const TextKey& other) const { return hash == other.hash && text == other.text; }
        friend size_t qHash(const TextKey& key, size_t) { return key.hash; }
    };

    // The steps of addStrings.
    struct NewTexts;
    void findNewTexts(const QString* const* texts, qsizetype count, QList<int>* ids, NewTexts& news);
    // Rows for the new texts, else (in part) by getStringId.
    void storeNewTexts(NewTexts& news);
    // The id SQLite gives the next row of Strings; -1 when it cannot be read.
    qint64 nextStringId(ConnectionState* state, const QSqlDatabase& db);
    // False at the first insert that failed or gave other ids than counted.
    bool insertTextRows(ConnectionState* state, const QSqlDatabase& db, NewTexts& news);
    void cacheInsertedTexts(NewTexts& news);
    void giveTextIds(const NewTexts& news, qsizetype count, QList<int>* ids);

    mutable QMutex mStringMutex;  // guards the two string caches
    QHash<quint32, QString> mStringCache;
    QHash<TextKey, int> mStringIdCache;

    static QAtomicInt sConnectionCounter;
};

Q_DECLARE_METATYPE(ObjectDataBase::ChangeSet)

#endif // OBJECTDATABASE_H
