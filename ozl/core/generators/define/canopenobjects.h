#pragma once

#include "objectdatabase.h"
#include "projectsnapshot.h"

#include <QList>
#include <QString>

#include <map>

// The CANopen objects of the project's lines as the configuration header
// counts them: each line's rows are taken once, at its first use
// (ObjectDataBase::getLineRows: the attached snapshot's rows without a copy,
// else read in two statements); every question after that is answered from
// them. A line without tables has no objects.
//
// Used by one thread at a time, during one generation job.
class CanopenObjects
{
public:
    using Sub = ObjectDataBase::SUBINDEX_DATA_T;
    // An object with its sub-objects in ascending sub-index order (those
    // without an object row are left out), pointing into the kept rows.
    struct Object
    {
        quint16 index = 0;
        const ObjectDataBase::INDEX_DATA_T* data = nullptr;
        QList<QPair<quint8, const Sub*>> subs;
    };

    explicit CanopenObjects(ObjectDataBase* db);

    // The objects of the line in ascending index order.
    const QList<Object>& objects(quint8 line);
    // The objects with an index in [first, last], ascending.
    QList<const Object*> objects(quint8 line, quint16 first, quint16 last);
    // The number of objects with an index in [first, last].
    int count(quint8 line, quint16 first, quint16 last);
    bool exists(quint8 line, quint16 index);
    // The object, or nullptr.
    const Object* object(quint8 line, quint16 index);

    // The number of sub-objects of the object from `firstSub` on (0 for a
    // missing object).
    int subCount(quint8 line, quint16 index, quint8 firstSub = 0);
    // The sub-object, or nullptr.
    const Sub* sub(quint8 line, quint16 index, quint8 subIndex);
    bool hasSub(quint8 line, quint16 index, quint8 subIndex) { return sub(line, index, subIndex) != nullptr; }
    // The default value of the sub-object; empty when it is missing.
    QString value(quint8 line, quint16 index, quint8 subIndex);

    // Number of sub-objects of an object from `firstSub` on.
    static int subCount(const Object& object, quint8 firstSub = 0);
    static const Sub* sub(const Object& object, quint8 subIndex);

private:
    struct Line
    {
        // Read through const access only, so that the records stay where
        // they are (a copy of the snapshot's rows shares them).
        ProjectSnapshot rows;
        QList<Object> objects;
        QList<quint16> indices;  // of `objects`, for the range searches
    };
    const Line& line(quint8 id);

    ObjectDataBase* mDb;
    std::map<quint8, Line> mLines;  // stable: callers keep pointers into it
};
