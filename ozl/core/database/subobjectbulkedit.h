#pragma once

#include <QtGlobal>

class ObjectDataBase;

// Sets one field of every sub-object of a line at once: one statement and
// one change notice however many objects the line has.
class SubObjectBulkEdit
{
public:
    enum class Field { DefaultInEds, LimitInEds, WriteDefaultToEds, Implementation };

    // Sets `field` of every sub-object of every object of the line to
    // `value` and sends one change notice (DatabaseReloaded of the line)
    // when a row changed. Implementation leaves sub-index 0 of ARRAY and
    // RECORD objects as it is. The number of sub-objects changed; -1 when
    // the database refuses (blocked, no database) or the statement fails,
    // which changes none.
    static int setForLine(ObjectDataBase* database, quint8 line, Field field, int value);
};
