#ifndef SUBADDRESS_H
#define SUBADDRESS_H

#include <QtGlobal>

// The address of an object or of one of its sub-objects in a copy or
// delete instruction of an object table.
struct SubAddress
{
    quint16 index = 0;
    quint8 subIndex = 0;   // 0 for a whole object
    bool wholeObject = false;

    bool operator==(const SubAddress& other) const
    {
        return index == other.index && subIndex == other.subIndex && wholeObject == other.wholeObject;
    }
};

#endif // SUBADDRESS_H
