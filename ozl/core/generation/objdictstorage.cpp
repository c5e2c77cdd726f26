/*
 * Answers from fixed tables where the value of a sub-object is kept: the data type code selects a
 * value type, and index and sub-index tell whether a service of the stack holds the value itself.
 * isMappable joins both answers, and unmappableText words the refusal.
 */
#include "objdictstorage.h"

namespace {

struct TypeNames
{
    const char* name;
    const char* cType;
};

// Indexed by ValueType, so the rows must follow the order of the enum; NoValueType is both the row
// count and the value the name functions keep out.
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

bool ObjDictStorage::isServiceVariable(quint16 index, quint8 sub)
{
    switch (index) {
    case 0x1005: case 0x1006: case 0x100C: case 0x100D: case 0x1012: case 0x1016: case 0x1017: case 0x1019:
    case 0x102A: case 0x1300: case 0x1F10: case 0x1F11:
        return true;
    case 0x1029:
        return sub == 1;
    case 0x1010: case 0x1011: case 0x1028: case 0x1F81: case 0x1F82:
        return sub != 0;
    default:
        break;
    }
    // Sub-index 0 stays outside the services in this range: 0x1400 sub 1 gives true, 0x1400 sub 0
    // false.
    return sub != 0 && index >= 0x1200 && index <= 0x1BFF && index != 0x1300;
}

bool ObjDictStorage::isMappable(quint8 implementation, quint16 dataType, quint16 index, quint8 sub)
{
    // Implementation 0 needs a numeric value type and a place outside the stack's services, 1 the
    // numeric type alone; the rest pass whatever their data type.
    switch (implementation) {
    case 0:
        return valueTypeOf(dataType) != NoValueType && !isServiceVariable(index, sub);
    case 1:
        return valueTypeOf(dataType) != NoValueType;
    default:
        return true;
    }
}

QString ObjDictStorage::unmappableText(quint8 line, quint16 mapIndex, quint16 index, quint8 sub)
{
    return QStringLiteral("Object 0x%1 of line %2 maps 0x%3:%4, whose value the object dictionary keeps in no "
                          "variable a mapping table can point to.")
        .arg(mapIndex, 4, 16, QLatin1Char('0'))
        .arg(line)
        .arg(index, 4, 16, QLatin1Char('0'))
        .arg(sub);
}
