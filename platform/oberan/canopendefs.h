#pragma once

// Codes shared by the CANopen records and conversions of this library.

namespace CAN {

// CiA 301 data type indices and the program's own codes (unsigned bit
// fields from 100, string kinds from 120).
enum CANopenDataType : int {
    TYPE_NONE = 0,
    TYPE_BOOLEAN = 1,
    TYPE_INTEGER8 = 2,
    TYPE_INTEGER16 = 3,
    TYPE_INTEGER32 = 4,
    TYPE_UNSIGNED8 = 5,
    TYPE_UNSIGNED16 = 6,
    TYPE_UNSIGNED32 = 7,
    TYPE_REAL32 = 8,
    TYPE_VISIBLE_STRING = 9,
    TYPE_OCTET_STRING = 10,
    TYPE_UNICODE_STRING = 11,
    TYPE_TIME_OF_DAY = 12,
    TYPE_TIME_DIFFERENCE = 13,
    TYPE_DOMAIN = 15,
    TYPE_INTEGER24 = 16,
    TYPE_REAL64 = 17,
    TYPE_INTEGER40 = 18,
    TYPE_INTEGER48 = 19,
    TYPE_INTEGER56 = 20,
    TYPE_INTEGER64 = 21,
    TYPE_UNSIGNED24 = 22,
    TYPE_UNSIGNED40 = 24,
    TYPE_UNSIGNED48 = 25,
    TYPE_UNSIGNED56 = 26,
    TYPE_UNSIGNED64 = 27,
    TYPE_UNSIGNED2 = 100,
    TYPE_UNSIGNED3 = 101,
    TYPE_UNSIGNED4 = 102,
    TYPE_UNSIGNED5 = 103,
    TYPE_UNSIGNED6 = 104,
    TYPE_UNSIGNED7 = 105,
    TYPE_UNSIGNED9 = 106,
    TYPE_UNSIGNED10 = 107,
    TYPE_UNSIGNED11 = 108,
    TYPE_UNSIGNED12 = 109,
    TYPE_UNSIGNED13 = 110,
    TYPE_UNSIGNED14 = 111,
    TYPE_UNSIGNED15 = 112,
    TYPE_UNSIGNED19 = 117,
    TYPE_UNSIGNED18 = 118,
    TYPE_UNSIGNED21 = 119,
    TYPE_VIS_STRING_NULL = 120,
    TYPE_VIS_STRING_ASTERIKS = 121,
    TYPE_UTF8_STRING = 124,
    TYPE_UNSIGNED29 = 129
};

} // namespace CAN

namespace CANopen {

// CiA 301 object codes.
enum ObjectCode : int {
    Null = 0,
    Domain = 2,
    DefType = 5,
    DefStruct = 6,
    Variable = 7,
    Array = 8,
    Record = 9
};

enum ObjectCategory : int {
    Mandatory = 0,
    Optional = 1,
    Conditional = 2
};

} // namespace CANopen
