/*
 * Registers the library's value types with Qt and answers questions about CANopen data types from
 * constant tables. The look-ups can be chained: a bit length and a sign give a type code, and that
 * code gives a byte count or a signedness. The tables are function-local statics, built at the
 * first call and only read afterwards, so concurrent calls need no lock.
 */
#include "quellis.h"

#include "canbitratedesc.h"
#include "candefinitions.h"
#include "canmessage.h"
#include "canrxmessage.h"
#include "cantimestamp.h"

#include <QHash>
#include <QMetaType>
#include <QSet>

using namespace CAN;

Quellis::Quellis()
{
    // Registering a type again under the same name is harmless, so more than one object may be
    // created.
    qRegisterMetaType<CAN::CanRxMessage>("CAN::CanRxMessage");
    qRegisterMetaType<CAN::CanMessage>("CAN::CanMessage");
    qRegisterMetaType<CAN::CanState>("CAN::CanState");
    qRegisterMetaType<CAN::CyclicState>("CAN::CyclicState");
    qRegisterMetaType<CAN::CANBitrateDesc>("CAN::CANBitrateDesc");
    qRegisterMetaType<CAN::RetType>("CAN::RetType");
    qRegisterMetaType<CanTimeStamp>("CanTimeStamp");
}

Quellis& Quellis::operator=(const Quellis&)
{
    // There are no data members to copy.
    return *this;
}

Quellis& Quellis::operator=(Quellis&&) noexcept
{
    return *this;
}

quint16 Quellis::getAPIVersion()
{
    // Returns the value compiled into the library, while a caller that reads mVersion gets the one
    // from its own header.
    return mVersion;
}

size_t Quellis::getSizeOfCanStruct()
{
    // Counts padding but not memory that members hold elsewhere.
    return sizeof(CAN::CanRxMessage);
}

CANopenDataType Quellis::bitLengthToDataType(uchar bitLength, bool isSigned)
{
    if (bitLength > 64)
        return TYPE_OCTET_STRING;
    // key: bit length * 2 + signed
    static const QHash<int, CANopenDataType> table = {
        {0 * 2, TYPE_VIS_STRING_ASTERIKS},
        {1 * 2, TYPE_BOOLEAN},
        {2 * 2, TYPE_UNSIGNED2},
        {3 * 2, TYPE_UNSIGNED3},
        {4 * 2, TYPE_UNSIGNED4},
        {5 * 2, TYPE_UNSIGNED5},
        {6 * 2, TYPE_UNSIGNED6},
        {7 * 2, TYPE_UNSIGNED7},
        {8 * 2, TYPE_UNSIGNED8},
        {8 * 2 + 1, TYPE_INTEGER8},
        {10 * 2, TYPE_UNSIGNED10},
        {11 * 2, TYPE_UNSIGNED11},
        {12 * 2, TYPE_UNSIGNED12},
        {13 * 2, TYPE_UNSIGNED13},
        {14 * 2, TYPE_UNSIGNED14},
        {16 * 2, TYPE_UNSIGNED16},
        {16 * 2 + 1, TYPE_INTEGER16},
        {18 * 2, TYPE_UNSIGNED18},
        {19 * 2, TYPE_UNSIGNED19},
        {21 * 2, TYPE_UNSIGNED21},
        {24 * 2, TYPE_UNSIGNED24},
        {29 * 2, TYPE_UNSIGNED29},
        {32 * 2, TYPE_UNSIGNED32},
        {32 * 2 + 1, TYPE_INTEGER32},
        {40 * 2, TYPE_UNSIGNED40},
        {48 * 2, TYPE_UNSIGNED48},
        {64 * 2, TYPE_UNSIGNED64},
    };
    // 16 bits signed looks up 16 * 2 + 1 = 33 and finds TYPE_INTEGER16; 12 bits signed looks up
    // 25, which has no entry, and gives TYPE_NONE.
    return table.value(bitLength * 2 + (isSigned ? 1 : 0), TYPE_NONE);
}

uchar Quellis::dataTypeToByteCount(CANopenDataType type)
{
    // Widths that are no multiple of 8 are rounded up to whole bytes: 11 bits take 2, 19 bits take
    // 3, 29 bits take 4.
    static const QHash<int, uchar> table = {
        {TYPE_NONE, 0},
        {TYPE_BOOLEAN, 1},
        {TYPE_INTEGER8, 1},
        {TYPE_UNSIGNED8, 1},
        {TYPE_INTEGER16, 2},
        {TYPE_UNSIGNED16, 2},
        {TYPE_INTEGER32, 4},
        {TYPE_UNSIGNED32, 4},
        {TYPE_REAL32, 4},
        {TYPE_INTEGER24, 3},
        {TYPE_UNSIGNED24, 3},
        {TYPE_REAL64, 8},
        {TYPE_INTEGER40, 5},
        {TYPE_INTEGER64, 8},
        {TYPE_UNSIGNED64, 8},
        {TYPE_UNSIGNED40, 5},
        {TYPE_UNSIGNED48, 6},
        {TYPE_UNSIGNED2, 1},
        {TYPE_UNSIGNED3, 1},
        {TYPE_UNSIGNED4, 1},
        {TYPE_UNSIGNED5, 1},
        {TYPE_UNSIGNED6, 1},
        {TYPE_UNSIGNED7, 1},
        {TYPE_UNSIGNED9, 2},
        {TYPE_UNSIGNED10, 2},
        {TYPE_UNSIGNED11, 2},
        {TYPE_UNSIGNED12, 2},
        {TYPE_UNSIGNED13, 2},
        {TYPE_UNSIGNED14, 2},
        {TYPE_UNSIGNED15, 2},
        {TYPE_UNSIGNED19, 3},
        {TYPE_UNSIGNED18, 3},
        {TYPE_UNSIGNED21, 3},
        {TYPE_UNSIGNED29, 4},
    };
    // A 0 stands for TYPE_NONE as well as for a code without an entry; a caller cannot tell them
    // apart.
    return table.value(type, 0);
}

bool Quellis::isSignedDatatype(CANopenDataType type)
{
    // The real types count as signed, so true alone does not mean a two's complement integer.
    static const QSet<int> table = {TYPE_INTEGER8,  TYPE_INTEGER16, TYPE_INTEGER32, TYPE_REAL32,
                                    TYPE_INTEGER24, TYPE_REAL64,    TYPE_INTEGER40, TYPE_INTEGER64};
    return table.contains(type);
}
