#include "objdictstorage.h"

namespace {

struct TypeNames
{
    const char* name;
    const char* cType;
};

const TypeNames kNames[ObjDictStorage::NoValueType] = {
    { "u8", "UNSIGNED8" },   { "u16", "UNSIGNED16" }, { "u24", "UNSIGNED24" }, { "u32", "UNSIGNED32" },
    { "u40", "UNSIGNED40" }, { "u48", "UNSIGNED48" }, { "u64", "UNSIGNED64" }, { "i8", "INTEGER8" },
    { "i16", "INTEGER16" },  { "i24", "INTEGER24" },  { "i32", "INTEGER32" },  { "r32", "REAL32" },
};

} // namespace

ObjDictStorage::ValueType ObjDictStorage::valueTypeOf(quint16 dataType)
{
    switch (dataType) {
    case 1: case 5:
    case 100: case 101: case 102: case 103: case 104: case 105:
        return U8;
    case 6: return U16;
    case 22: return U24;
    case 7: return U32;
    case 24: return U40;
    case 12: case 25: return U48;
    case 27: return U64;
    case 2: return I8;
    case 3: return I16;
    case 16: return I24;
    case 4: return I32;
    case 8: return R32;
    default: return NoValueType;
    }
}

QString ObjDictStorage::valueTypeName(ValueType type)
{
    return type < NoValueType ? QString::fromLatin1(kNames[type].name) : QString();
}

QString ObjDictStorage::cTypeName(ValueType type)
{
    return type < NoValueType ? QString::fromLatin1(kNames[type].cType) : QString();
}

bool ObjDictStorage::isStringOrDomain(quint16 dataType)
{
    return dataType == 9 || dataType == 10 || dataType == 15 || dataType == 124;
}
