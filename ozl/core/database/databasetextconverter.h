#ifndef DATABASETEXTCONVERTER_H
#define DATABASETEXTCONVERTER_H

#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <QVariant>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSettings>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

class ObjectDataBase;

// The project text form ".pxat": an INI file (QSettings::IniFormat) with
// one top-level group per table, one sub-group per row (named by the row's
// key) and one key per column. Texts that the database keeps as Strings ids
// are written as the texts themselves.
//
// Writer: setSqlDatabase + setOutputFile, then convertSqlToText.
// Reader: setDataBase + setSqlDatabase + setInputFile, then convertTextToSql;
// it lays the file over the database (normally a new, empty project).
//
// Rows whose key occurs twice in a table (a PGN, SPN, CAN-ID or data
// element number held in both directions) get the sub-group name
// "<number>_<direction>" for the second row; the reader takes the number in
// front of the "_".
//
// The MiscSettings item "FileHash" of a written file is the hash of the
// file's own bytes (contentHash), so that a reader can tell whether the
// file was changed after it was written.
class DatabaseTextConverter : public QObject
{
    Q_OBJECT

public:
    explicit DatabaseTextConverter(QObject* parent = nullptr);
    ~DatabaseTextConverter() override;

    void setDataBase(ObjectDataBase* database);
    void setSqlDatabase(QSqlDatabase connection);
    // Removes a file at the path first, so nothing of an earlier file survives.
    void setOutputFile(QString path);
    void setInputFile(QString path);

    // False only without a settings object; check status() for the outcome
    // of writing the file.
    bool convertSqlToText();
    // False without a settings object or database, for a file that is not
    // valid INI text, or for a file without any group.
    bool convertTextToSql();

    // The settings object's status after the last conversion
    // (AccessError without a settings object).
    QSettings::Status status() const;
    // The input file's "FileHash" item equals the hash of its content.
    bool fileHashMatches() const;

    // SHA-256 (hex) of the file's bytes without the value of its
    // MiscSettings item "FileHash".
    static QString contentHash(const QByteArray& content);
    // Where the value of the "FileHash" line of the MiscSettings section is.
    static bool locateFileHash(const QByteArray& content, qsizetype* start, qsizetype* length);

private:
    struct Column
    {
        QString name;
        QString type;  // declared type, lower case
    };

    // ---- writer ----
    void normalizeEmptyValues();
    void loadStrings();
    QString lookupString(uint id) const;
    QList<Column> tableColumns(const QString& table) const;
    void exportSettingsTable(const QString& table);
    // Writes the rows of `statement` on `table` as sub-groups of the table's
    // group: `path` names a row's sub-group, the key columns are left out and
    // every other column is written as cellValue() gives it.
    void exportRows(const QString& table, const QString& statement, const QStringList& keyColumns,
                    const std::function<QString(const QSqlQuery& query, const QList<int>& keys)>& path);
    QVariant cellValue(const QString& table, const QString& column, const QVariant& value) const;
    void exportNodes(const QString& table);
    void exportObjects(const QString& table);
    void exportSubObjects(const QString& table);
    // PGNs, SPNs, CAN-IDs and data elements: nested sub-groups by the key
    // columns, a "_<direction>" suffix on a repeated key.
    void exportNumberedRows(const QString& table, const QStringList& keyColumns);
    void exportKeyedTable(const QString& table);
    // Any other table: one sub-group per row, numbered from 1.
    void exportGenericTable(const QString& table);
    void stampFileHash();

    // ---- reader ----
    void loadTableNames();
    // Puts every text of the file that becomes a Strings id into the table
    // at once, so that the rows below find their ids in the string cache.
    void internTexts();
    void importNodes();
    void importSettingsGroup(const QString& group);
    void importObjects(const QString& group);
    void importSubObjects(const QString& group);
    void importNumberedRows(const QString& group, const QStringList& keyColumns);
    void importUDSSettings(const QString& group);
    void importGenericTable(const QString& group);
    // Inserts (or replaces) one row; `values` are texts, bound by the
    // declared column types (a number column takes numbers only). Reports
    // and skips a row it cannot bind or insert.
    void insertRow(const char* function, const QString& table, const QStringList& columns,
                   const QStringList& values);

    QSqlDatabase mConnection;
    QPointer<ObjectDataBase> mDatabase;
    QPointer<QSettings> mSettings;

    QHash<uint, QString> mStrings;
    QSet<QString> mTables;
    QHash<QString, QList<Column>> mColumnCache;
    bool mHashMatches = false;
    bool mStampFailed = false;
};

#endif // DATABASETEXTCONVERTER_H
