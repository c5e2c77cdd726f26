#ifndef DATABASETEXTCONVERTER_H
#define DATABASETEXTCONVERTER_H

#include "inireader.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <future>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

class ObjectDataBase;
class SqliteStatement;

// The project text form ".pxat": INI text as QSettings::IniFormat writes it
// (QSettings reads our files, and we read the files that QSettings wrote),
// with one section per table, one sub-group per row (named by the row's
// key) and one key per column. Texts that the database keeps as Strings ids
// are written as the texts themselves.
//
// Writer: setSqlDatabase, convertSqlToText, then text() holds the file. The
// sections and keys come in the order QSettings gives them (sorted by name),
// so a project saved twice gives the same bytes.
// Reader: setDataBase + setSqlDatabase + setInput, then convertTextToSql;
// it lays the file over the database (normally a new, empty project).
//
// Rows whose key occurs twice in a table (a PGN, SPN, CAN-ID or data
// element number held in both directions) get the sub-group name
// "<number>_<direction>" for the second row; the reader takes the number in
// front of the "_".
//
// The MiscSettings item "FileHash" of a written file is the hash of the
// file's own bytes (contentHash), so that a reader can tell whether the
// file was changed after it was written. The file starts with a comment
// line that announces the comment line it ends with; a file that starts
// with the first and lacks the second was cut short.
//
// The writer is in databasetextconverter_writer.cpp; the reader in
// databasetextconverter_reader.cpp, the rows it makes of the file's sections
// in databasetextconverter_rows.cpp and its direct inserts of plain rows in
// databasetextconverter_fill.cpp; what both directions know of the tables
// in textformlayout.h.
class DatabaseTextConverter : public QObject
{
    Q_OBJECT

public:
    explicit DatabaseTextConverter(QObject* parent = nullptr);
    ~DatabaseTextConverter() override;

    void setDataBase(ObjectDataBase* database);
    void setSqlDatabase(QSqlDatabase connection);
    // The file to read; `name` is used in messages.
    void setInput(const QByteArray& text, const QString& name);

    // Writes the project into text(); false only when the table list
    // cannot be read.
    bool convertSqlToText();
    const QByteArray& text() const { return mText; }

    // False without a database, for a file that is not a project text (no
    // known table, a missing settings table, a line that is no INI, a value
    // that cannot be stored) and for a file that was cut short;
    // errorString() says why.
    bool convertTextToSql();
    QString errorString() const { return mError; }
    // The input's "FileHash" item equals the hash of its content.
    bool fileHashMatches() const { return mHashMatches; }

    // SHA-256 (hex) of the file's bytes without the value of its
    // MiscSettings item "FileHash", which takes `length` bytes from `start`.
    static QString contentHash(const QByteArray& content, qsizetype start, qsizetype length);

    // The first and the last line of a file that the writer made.
    static const QByteArray& headerLine();
    static const QByteArray& endLine();

private:
    struct Column
    {
        QString name;
        QString type;  // declared type, lower case
    };
    // One row of a section: its sub-group path and its lines.
    struct RowText
    {
        QString path;
        QByteArray lines;
    };

    // ---- writer ----
    // What makes the empty values of one table uniform: NULL (or an empty
    // text) becomes 0 in an integer column, NULL the empty text in a text
    // column. Per column: the condition of a value that changes, its
    // assignment and the update of that column alone.
    struct Normalization
    {
        QString table;
        QStringList conditions;
        QStringList assignments;
        QStringList single;
    };
    QList<Normalization> normalizations(const QStringList& tables) const;
    // The columns of `columns` (all when empty) made uniform in one
    // statement, else column by column.
    void normalize(const Normalization& normalization, const QList<int>& columns = {});
    void normalizeEmptyValues(const QStringList& tables);
    void loadStrings();
    QString lookupString(uint id) const;
    QList<Column> tableColumns(const QString& table) const;
    void exportSettingsTable(const QString& table, QByteArray& section);
    // The rows of a statement, read straight from SQLite where it can be.
    class TableRows;
    using RowPath = std::function<QString(const TableRows& rows, const QList<int>& keys)>;
    // Rows as written: each one's sub-group path and its bytes in the text.
    struct PlacedRow
    {
        QString path;
        qsizetype start;
        qsizetype end;
    };
    struct WrittenRows
    {
        QList<PlacedRow> rows;
        bool inOrder = true;  // the paths came in order
    };
    // The rows of `statement` on `table` as sub-groups, appended to `out` in
    // the order the statement gives them: `path` names a row's sub-group,
    // the key columns are left out and every other column is written as
    // cellValue() gives it.
    WrittenRows writeRows(const QSqlDatabase& on, const QString& table, const QString& statement,
                          const QStringList& keyColumns, const RowPath& path, QByteArray& out) const;
    // The rows of one part of a table, written into a text of their own.
    struct WrittenPart
    {
        QByteArray text;
        WrittenRows rows;
    };
    // The object indices that split an objects or sub-objects table of
    // `rows` rows into parts of about kRowsPerPart rows; none for a table
    // of one part.
    QList<int> partBounds(const QString& table, qint64 rows) const;
    // The section of `table` from its parts, the rows in the order of their
    // paths, appended to the text (nothing for a table without rows).
    void placeParts(const QString& table, std::vector<WrittenPart>& parts);
    // writeRows(), then the rows put in the order of their paths.
    void exportRows(const QSqlDatabase& on, const QString& table, const QString& statement,
                    const QStringList& keyColumns, const RowPath& path, QByteArray& out) const;
    // The section body of a table that is neither a settings table nor Strings.
    void exportTable(const QSqlDatabase& on, const QString& table, QByteArray& out) const;
    // The statement and row path of an objects or sub-objects table; the
    // statement takes the rows of object indices [first, end) when given.
    static QString objectRowsStatement(const QString& table, bool subObjects, int first = -1, int end = -1);
    static RowPath objectRowPath(bool subObjects);
    // Rows of each table and the lines they make in the text (rows times
    // columns).
    struct TableSize
    {
        qint64 rows = 0;
        qint64 lines = 0;
    };
    QHash<QString, TableSize> tableSizes(const QStringList& tables) const;
    // Room for the whole text, from the sizes of the tables written.
    void reserveText(const QHash<QString, TableSize>& sizes);
    // The section of a settings table appended to the text; `hashAt` gets
    // the place of the hash value when it is the MiscSettings section.
    void appendSettingsSection(const QString& table, qsizetype* hashAt);
    // How a column is written: a Strings id as its text, the metadata of
    // objects and sub-objects as described in databasetextconverter_writer.cpp,
    // everything else as is.
    enum class CellKind { Plain, StringId, ObjectMetadata, SubObjectMetadata };
    static CellKind cellKind(const QString& table, const QString& column);
    QVariant cellValue(CellKind kind, const QVariant& value) const;
    void exportNumberedRows(const QSqlDatabase& on, const QString& table, const QStringList& keyColumns,
                            QByteArray& section) const;
    void exportKeyedTable(const QSqlDatabase& on, const QString& table, QByteArray& section) const;
    // The writer with the tables read side by side on connections of their
    // own, the hash taken while they are read (see
    // databasetextconverter_writer.cpp).
    bool convertSideBySide(const QStringList& tables);
    // The tables' values made uniform where a search side by side finds
    // that they need it.
    void normalizeSideBySide(const QStringList& tables, const QHash<QString, TableSize>& sizes);
    // The smallest and largest rowid of a table (0 and -1 when it has no rows).
    std::pair<qint64, qint64> rowidRange(const QString& table) const;
    struct SectionJobs;
    // The jobs that write the sections of `tables` that are not settings.
    void addSectionJobs(const QStringList& tables, const QHash<QString, TableSize>& sizes, SectionJobs& jobs) const;
    // Runs the jobs and appends every section of `tables` to the text in
    // order as it is ready, then the end line, with the file's hash.
    void writeSections(const QStringList& tables, SectionJobs& jobs);

    // ---- reader ----
    // The entries of one section split into rows: a row's path (the key
    // without its last level) and the entries of its columns, in order.
    struct Row
    {
        QStringList path;
        QList<QPair<QString, const IniReader::Entry*>> columns;
        const IniReader::Entry* first = nullptr;
    };
    // The rows of a section whose keys are all plain (nothing to decode, "\\"
    // between the levels), each row's keys together and the rows in
    // ascending order of their paths, as the writer writes them. A row's
    // keys are kept by their distinct spellings, a key given twice in a row
    // by its place and later value, as in Row.
    struct PlainRows
    {
        struct Row
        {
            QByteArrayView path;  // the key without its last level
            int first = 0;        // entry of its first key
            int begin = 0;        // its cells
            int end = 0;
        };
        struct Cell
        {
            int name = 0;   // of names
            int entry = 0;  // of the section
        };
        std::vector<Row> rows;
        std::vector<Cell> cells;
        QList<QByteArray> names;
    };
    // False for a section not of that form; reads the file only.
    bool buildPlainRows(const IniReader::Section& section, int depth, PlainRows& rows) const;
    // The plain rows of an objects, sub-objects or numbered section, made by
    // takeRows; null for any other section and where they could not be made.
    const PlainRows* plainRowsOf(const IniReader::Section& section) const;
    // Whether a section's rows are written from its plain rows.
    static bool takesPlainRows(const QString& section);
    // The texts of the rows' Strings id columns, each once, in the order the
    // rows give them; those given as ASCII bytes of the file with their
    // place among them.
    struct RowTexts
    {
        QStringList texts;
        std::vector<std::pair<QByteArrayView, qsizetype>> ascii;
        bool hasNull = false;
    };
    RowTexts plainRowTexts(const IniReader::Section& section, const PlainRows& rows) const;
    // The id of a Strings text given as ASCII bytes of the file: from the
    // ids internTexts() gave, else from the database.
    int textId(QByteArrayView ascii) const;

    // A value as the object setters take it: bytes as they are, else text.
    QVariant textOrBytes(const IniReader::Entry& entry) const;
    // Made once per section and depth.
    const QList<Row>& rowsOf(const IniReader::Section& section, int depth) const;
    // The rows themselves; reads the file only, from any thread.
    QList<Row> buildRows(const IniReader::Section& section, int depth) const;
    // The texts of the rows' Strings id columns, each once, in the order
    // the rows give them; reads the file only, from any thread.
    QStringList stringTexts(const QString& table, const QList<Row>& rows) const;
    // The depth of the row paths of a table's section.
    static int rowDepth(const QString& section);
    bool checkStructure();
    void loadTableNames();
    // The rows of a table section and the texts of its Strings id columns,
    // made from the file alone: a large section's on a thread of its own
    // from the start of the import, while the sections before it are
    // written; any other's when it is taken.
    struct SectionRows
    {
        const IniReader::Section* section = nullptr;
        QString cacheKey;  // of its rows in mRows
        bool plainWanted = false;
        QList<Row> rows;
        QStringList texts;
        std::shared_ptr<PlainRows> plain;  // instead of rows and texts
        RowTexts plainTexts;
        std::future<void> ahead;
    };
    void makeRows(SectionRows& rows) const;
    void startRows();
    // Waits for the threads still making rows and drops what they made.
    void finishRows();
    // The rows of a section for its import (in mRows or mPlainRows), and
    // its texts in the Strings table so that the rows find their ids.
    void takeRows(const IniReader::Section& section);
    // Each text once in the Strings table, the new ones with consecutive
    // ids in the order given; `asciiTexts` (bytes of the file and their
    // place in `texts`) get their ids for textId(). A null text is stored
    // as NULL, by statements of their own.
    void internTexts(const QStringList& texts, const std::vector<std::pair<QByteArrayView, qsizetype>>& asciiTexts,
                     bool hasNull);
    void importNodes();
    void importSettingsGroup(const IniReader::Section& section);
    void importObjects(const IniReader::Section& section);
    void importSubObjects(const IniReader::Section& section);
    // One row as importObjects / importSubObjects take it (a null `sub` for an
    // object); false when the reading ends.
    bool importObjectRow(const IniReader::Section& section, const QString& object, const QString& sub,
                         const QList<QPair<QString, const IniReader::Entry*>>& columns, const IniReader::Entry* first);
    // The plain rows of an objects or sub-objects section, each stored as
    // the setters store it, bound straight from the text into one insert of
    // every column; a row that cannot be taken so (a key or value to decode,
    // an existing row) goes through the setters. False when the section
    // cannot be written so at all (and nothing was written).
    bool fillObjectRows(const IniReader::Section& section, const PlainRows& rows, bool subObjects);
    class ObjectRowFill;
    void importNumberedRows(const IniReader::Section& section, const QStringList& keyColumns);
    // The same for numbered rows, as importNumberedRows stores them.
    bool fillNumberedRows(const IniReader::Section& section, const PlainRows& rows, const QStringList& keyColumns);
    class NumberedRowFill;
    void importUDSSettings(const IniReader::Section& section);
    void importGenericTable(const IniReader::Section& section);
    // Inserts (or replaces) one row; `values` are texts, bound by the
    // declared column types. A value that a number column cannot take
    // fails the reading.
    void insertRow(const QString& table, const QStringList& columns, const QStringList& types,
                   const QStringList& values, const IniReader::Entry* where);
    // Name and declared type of every column of a table.
    QList<QPair<QString, QString>> columnTypes(const QString& table) const;
    // The first unreadable place of the file ends the reading.
    void failAt(const IniReader::Entry* entry, const QString& text);
    bool failed() const { return !mError.isEmpty(); }

    QSqlDatabase mConnection;
    QPointer<ObjectDataBase> mDatabase;

    QByteArray mText;
    QString mInputName;
    IniReader mReader;

    QHash<uint, QString> mStrings;
    QSet<QString> mTables;
    mutable QHash<QString, QList<Column>> mColumnCache;
    mutable QHash<QString, QList<Row>> mRows;
    QHash<QString, std::shared_ptr<const PlainRows>> mPlainRows;  // by section
    std::vector<std::unique_ptr<SectionRows>> mSectionRows;
    QHash<QString, SectionRows*> mSectionRowsByName;
    bool mStringsCached = false;
    std::unordered_map<std::string_view, int> mTextIds;         // see textId()
    QHash<QString, QSqlQuery> mInserts;                    // by table and columns
    QHash<QString, std::shared_ptr<SqliteStatement>> mDirectInserts;  // the same, run on SQLite directly
    std::shared_ptr<SqliteStatement> mLastInsert;  // the direct insert of the last row
    QString mLastInsertTable;
    QStringList mLastInsertColumns;
    qsizetype mHashOffset = -1;  // of the "FileHash" value, within the MiscSettings section
    bool mHashMatches = false;
    QString mError;
};

#endif // DATABASETEXTCONVERTER_H
