#pragma once

#include "objectdatabase.h"
#include "projectsnapshot.h"

#include <QHash>
#include <QList>

// The CANopen objects that one object dictionary job writes, read once per
// job from the project's snapshot (or with whole-table reads), so that the
// section writers never query the project per row. The records are those of
// the rows the model keeps: they are not copied. Lines 0 to 31; the objects of
// the dictionary proper (0x1000 to 0xFFFF) are kept in index order, each
// with its sub-objects in sub-index order. The objects below 0x1000 (type
// definitions, dummy mapping entries) are only found by sub().
class ObjDictModel
{
public:
    using SubRecord = ObjectDataBase::SUBINDEX_DATA_T;

    struct Sub
    {
        quint8 subIndex = 0;
        const SubRecord* data = nullptr;  // never null once read
    };

    struct Object
    {
        quint16 index = 0;
        int objectCode = 7;
        QList<Sub> subs;  // ascending sub-index

        // The record of sub-index 0, nullptr when the object has none.
        const SubRecord* subZero() const;
    };

    static constexpr int MaxLines = 32;

    // Reads the lines 0 to 31 of `db` that are nodes. False when a table
    // of an existing line cannot be read (the model is then empty).
    bool read(ObjectDataBase& db);

    // The objects 0x1000 to 0xFFFF of a line, ascending; empty for a line
    // without objects or a line number above 31.
    const QList<Object>& objects(quint8 line) const;
    // The lines 0 to 31, ascending, with at least `minimum` objects from
    // 0x1000 to 0xFFFF.
    QList<quint8> linesWithObjects(int minimum = 1) const;

    // nullptr when the object or sub-object does not exist.
    const Object* object(quint8 line, quint16 index) const;
    const SubRecord* sub(quint8 line, quint16 index, quint8 subIndex) const;
    // The number of sub-objects of all lines.
    qsizetype subCount() const { return mSubIndex.size(); }

    // The key of the position maps: (line << 24) | (index << 8) | sub-index.
    static constexpr quint32 subKey(quint8 line, quint16 index, quint8 subIndex)
    {
        return (quint32(line) << 24) | (quint32(index) << 8) | subIndex;
    }
    // The key of an object: (line << 24) | index.
    static constexpr quint32 objectKey(quint8 line, quint16 index) { return (quint32(line) << 24) | index; }

private:
    void clear();
    void index();

    // The rows the records belong to, one entry per line read.
    QList<ProjectSnapshot> mRows;
    QList<Object> mObjects[MaxLines];
    QList<Object> mLowObjects[MaxLines];  // below 0x1000
    QHash<quint32, const Object*> mObjectIndex;
    QHash<quint32, const SubRecord*> mSubIndex;
    QList<Object> mEmpty;
};
