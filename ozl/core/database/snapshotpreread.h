#ifndef SNAPSHOTPREREAD_H
#define SNAPSHOTPREREAD_H

#include "projectsnapshot.h"
#include "sqlitestatement.h"
#include "sqlitewritewatch.h"

#include <QMutex>
#include <QSqlDatabase>
#include <QString>

#include <deque>
#include <memory>
#include <vector>

class ObjectDataBase;

// Records of the snapshot's line tables made from the rows that the open's
// content hash steps anyway (on its copy of the working file), so that a
// snapshot load right after the open need not read those tables again. The
// records hold the Strings ids of their texts until they are taken: the
// texts are looked up then, in the text cache of the working file, as a
// load looks them up. A table's records are taken only when every row of it
// was read and the write watch, started on the working connection when the
// copy was made, finds the table unchanged since.
class SnapshotPreread
{
public:
    // The rows of one hash statement over a line table, made by one thread.
    class Piece
    {
    public:
        // Finds the reader's columns among the statement's (SELECT * and
        // the row id last); false when the table lacks one of them.
        bool begin(const SqliteStatement& rows);
        // The current row of `rows`, whose cells are `cells` (one for each
        // column of the statement).
        void add(const SqliteStatement& rows, const SqliteStatement::Cell* cells);
        // Room for about `rows` rows, before the first is added.
        void reserve(qint64 rows);
        void finish(bool complete);

    private:
        friend class SnapshotPreread;
        enum Kind { Objects, SubObjects, Pgns, Spns, CanIds, Elements };
        struct Texts
        {
            quint64 key = 0;  // of the record in its map
            int at = 0;       // in the key's list (PGN, SPN, CAN-ID, data element rows)
            uint ids[3] = {};
        };
        Kind mKind = Objects;
        quint8 mLine = 0;
        std::vector<int> mColumns;
        bool mComplete = false;
        ProjectSnapshot::Line mRows;
        std::vector<Texts> mTexts;
    };

    // Starts the write watch on `working`, the connection whose file is
    // about to be copied.
    explicit SnapshotPreread(const QSqlDatabase& working);
    ~SnapshotPreread();
    SnapshotPreread(const SnapshotPreread&) = delete;
    SnapshotPreread& operator=(const SnapshotPreread&) = delete;

    // A piece for the rows of hashed table `table`, null for a table that is
    // not a line table of the snapshot. Called before the pieces are read.
    Piece* addPiece(const QString& table);
    // Whether addPiece() would give pieces for `table`.
    bool wouldRead(const QString& table) const;

    // Ends the write watch, on the working connection's thread, before
    // anything is taken.
    void settle();
    // Moves the records of `part` (one of the line parts) of `line` into
    // `into`, their texts looked up by `database` as a load would, when both
    // tables of the part were read whole and are unchanged; false leaves
    // `into` as it was. Each part is taken once; parts may be taken by
    // several threads side by side.
    bool take(ObjectDataBase& database, int part, quint8 line, ProjectSnapshot& into);

private:
    static bool tableKind(const QString& table, Piece::Kind* kind, quint8* line);
    static void resolve(ObjectDataBase& database, Piece& piece, const QHash<quint32, QString>& texts);
    static void merge(std::vector<Piece*>& pieces, ProjectSnapshot::Line& target);

    SqliteWriteWatch mWatch;
    bool mSettled = false;
    QMutex mMutex;  // guards the taking
    std::deque<Piece> mPieces;
    std::vector<QString> mTables;  // of each piece
    std::vector<bool> mTaken;
};

#endif // SNAPSHOTPREREAD_H
