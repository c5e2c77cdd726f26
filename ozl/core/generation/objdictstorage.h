#pragma once

#include <QString>

// Where the object dictionary tables of gen_objdict.c and gen_mp.c keep the
// value of a sub-object, by its data type: one array per value type for
// the numbers (managed variables, constants, pointers to application
// variables), string and domain tables for the rest. A data type with no
// place there (REAL64, INTEGER40 to INTEGER64, UNSIGNED56, TIME_DIFFERENCE,
// the 9- to 29-bit fields, ...) cannot be described.
struct ObjDictStorage
{
    // The value types of the numeric arrays.
    enum ValueType { U8, U16, U24, U32, U40, U48, U64, I8, I16, I24, I32, R32, NoValueType };
    static ValueType valueTypeOf(quint16 dataType);
    // "u8" ... (od_u8, od_const_u8, od_ptr_u8); empty for NoValueType.
    static QString valueTypeName(ValueType type);
    // The stack's C type of the type's arrays: "UNSIGNED8" ...
    static QString cTypeName(ValueType type);

    // Visible, octet and UTF-8 strings and domains have tables of their own.
    static bool isStringOrDomain(quint16 dataType);
    // The tables have a place for a value of the data type.
    static bool hasStorage(quint16 dataType)
    {
        return valueTypeOf(dataType) != NoValueType || isStringOrDomain(dataType);
    }

    // The sub-objects whose values the stack keeps in variables of its own
    // services: they get no managed variable.
    static bool isServiceVariable(quint16 index, quint8 sub);
    // A static PDO mapping table can point to the value of a sub-object of
    // this implementation: a managed variable or constant of a numeric
    // array, an application variable, a virtual object (whose row has no
    // pointer).
    static bool isMappable(quint8 implementation, quint16 dataType, quint16 index, quint8 sub);
    // Why the mapping object `mapIndex` of `line` cannot map index:sub.
    static QString unmappableText(quint8 line, quint16 mapIndex, quint16 index, quint8 sub);
};
