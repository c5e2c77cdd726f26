#pragma once

// Codes shared by the CANopen records and conversions of this library.

#include "canopendatatype.h"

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
