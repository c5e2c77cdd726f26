#pragma once

#include <QString>

// The type words and macros of the stack's tables, from one table of
// rewrites of the CANopen library's short type names.
namespace StackTypeMacro {

// The table a type word is written into.
enum class Table : quint8 {
    // Object description rows of gen_objdict.c and gen_vobjdict.c (and the
    // V4 PDO mapping entries): bit fields below 8 bits as U8, BOOL, DOMAIN,
    // TIME_OF_DAY as U48.
    ObjectDescription,
    // J1939 mapping entries of the SPNs: bit fields of 9 to 15 bits as
    // U16, of 18 to 29 bits as U32, BOOLEAN as U1; the string types by the
    // way the stack ends them.
    SpnMapping,
    // Raw CAN mapping entries of the data elements: as the SPNs', without
    // the string rows.
    ElementMapping,
};

// The upper-case type word of a data type code in `table` ("U8", "BOOL",
// "OS"), as the classic "CO_DTYPE_" macros also use it.
QString word(quint16 dataType, Table table);

// The V4 type macro ("CORE_DTYPE_U8", "CORE_DTYPE_OCTET_STRING") of a data
// type code in `table`; every generator that writes one takes it from here.
QString coreMacro(quint16 dataType, Table table);

} // namespace StackTypeMacro
