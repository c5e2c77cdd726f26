#ifndef PROJECTSNAPSHOT_H
#define PROJECTSNAPSHOT_H

#include "objectdatabase.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The rows of a project database as plain records, so that a run reads each
// table once instead of row by row. ObjectDataBase fills it part by part, one
// statement per table (see ObjectDataBase::attachSnapshot), serves its
// readers from it and keeps it current when it writes.
//
// A part holds exactly what the readers would read from SQL: the texts of
// the Strings table are resolved, and the tables without a key constraint
// (PGNs, SPNs, CAN-IDs, data elements) keep every row with its rowid, so that
// the readers of one record take the first row and the number lists count
// each row, as the statements do.
class ProjectSnapshot
{
public:
    enum Part {
        Objects = 0x01,   // Objects<line>, SubObjects<line>
        J1939 = 0x02,     // PGNs<line>, SPNs<line>
        RawCan = 0x04,    // CANIDs<line>, DataElements<line>
        AllLineParts = Objects | J1939 | RawCan,
        Nodes = 0x10,     // Nodes (the numbers)
        Settings = 0x20,  // the five settings tables
        AllParts = AllLineParts | Nodes | Settings
    };

    struct ObjectRow
    {
        ObjectDataBase::INDEX_DATA_T data;
        bool hasMetadata = false;  // the column held a blob
    };
    // numbersFit: every stored number of the row fits its record's field.
    struct PgnRow
    {
        qint64 rowid = 0;
        ObjectDataBase::PGN data;
        bool numbersFit = true;
    };
    struct SpnRow
    {
        qint64 rowid = 0;
        qint64 position = 0;  // the pos column as stored, which orders the group
        ObjectDataBase::SPN data;
        bool numbersFit = true;
    };
    struct CanIdRow
    {
        qint64 rowid = 0;
        ObjectDataBase::CANID data;
        bool numbersFit = true;
    };
    struct ElementRow
    {
        qint64 rowid = 0;
        ObjectDataBase::DataElement data;
        bool numbersFit = true;
    };

    static quint32 subKey(quint16 index, quint8 sub) { return (quint32(index) << 8) | sub; }
    static quint8 subIndexOf(quint32 subKey) { return quint8(subKey & 0xFF); }

    // The sub-objects of one object in sub-index order. Iterating yields the
    // iterators of Line::subs: key() is the sub-object key, * the record.
    class SubRange
    {
    public:
        using Map = QMap<quint32, ObjectDataBase::SUBINDEX_DATA_T>;
        struct Iterator
        {
            Map::const_iterator at;
            Map::const_iterator operator*() const { return at; }
            Iterator& operator++()
            {
                ++at;
                return *this;
            }
            bool operator!=(const Iterator& other) const { return at != other.at; }
        };
        SubRange(const Map& subs, quint16 index, quint8 first)
            : mBegin{subs.lowerBound(subKey(index, first))}, mEnd{subs.upperBound(subKey(index, 0xFF))}
        {
        }
        Iterator begin() const { return mBegin; }
        Iterator end() const { return mEnd; }

    private:
        Iterator mBegin;
        Iterator mEnd;
    };
    static quint64 groupKey(quint32 number, quint8 direction) { return (quint64(number) << 8) | direction; }

    struct Line
    {
        int loaded = 0;  // Part flags
        int absent = 0;  // parts whose tables are missing
        // Reads of parts that are not loaded, by part, since their last drop.
        QHash<int, int> missedReads;
        QMap<quint16, ObjectRow> objects;
        // Also the sub-objects of a missing object row, as SubObjects holds them.
        QMap<quint32, ObjectDataBase::SUBINDEX_DATA_T> subs;
        // Rows of one (number, direction) in rowid order.
        QMap<quint64, QList<PgnRow>> pgns;
        // Rows of one group in the order of their position, then rowid.
        QHash<quint64, QList<SpnRow>> spns;
        QMap<quint64, QList<CanIdRow>> canIds;
        // Rows of one CAN-ID in the order of their number, then rowid.
        QHash<quint64, QList<ElementRow>> elements;

        // ---- readers (the part must be loaded) ----
        QList<quint16> indices(quint16 first, quint16 last) const;
        QList<quint8> subIndices(quint16 index, quint8 first) const;
        SubRange subsOf(quint16 index, quint8 first = 0) const { return SubRange(subs, index, first); }
        const ObjectDataBase::SUBINDEX_DATA_T* sub(quint16 index, quint8 sub) const;
        QList<quint32> pgnNumbers(quint8 direction, bool nonSafetyOnly) const;
        const ObjectDataBase::PGN* pgn(quint32 number, quint8 direction) const;
        QList<quint32> spnNumbers(quint32 pgn, quint8 direction) const;
        const ObjectDataBase::SPN* spn(quint32 pgn, quint8 direction, quint32 number) const;
        QList<quint32> canIdNumbers(quint8 direction) const;
        const ObjectDataBase::CANID* canId(quint32 id, quint8 direction) const;
        QList<quint32> elementNumbers(quint32 canId, quint8 direction) const;
        const ObjectDataBase::DataElement* element(quint32 canId, quint8 direction, quint32 number) const;
        // Whether every row of `parts` (J1939, RawCan) holds numbers that fit.
        bool numbersFit(int parts) const;

        // Sort orders of the group lists.
        static void sortSpns(QList<SpnRow>& rows);
        static void sortElements(QList<ElementRow>& rows);
    };

    QHash<quint8, Line> lines;
    // An empty line without loaded parts when there is none.
    const Line& line(quint8 number) const;

    int loaded = 0;  // Nodes and Settings flags
    QHash<int, int> missedReads;  // of Nodes and Settings
    // A part is read once this many reads have missed it since it was
    // dropped: a bulk write that drops it again and again between single
    // reads (an import) is not answered by reading whole tables each time.
    static constexpr int ReadsBeforeLoad = 64;
    QList<quint8> nodes;  // ascending
    // Table name -> item -> value; a missing item reads as a null text.
    QHash<QString, QHash<QString, QString>> settings;
    static const QStringList& settingsTables();
};

#endif // PROJECTSNAPSHOT_H
