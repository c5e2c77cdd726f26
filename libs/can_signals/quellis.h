#pragma once

#include "canopendatatype.h"
#include "quellis_global.h"

#include <cstddef>

// Library-wide constants and data type look-ups of the CAN signal library.
// Create one object before the library's value types travel through queued
// connections or variants: its constructor registers them as meta-types.
class QUELLIS_EXPORT Quellis
{
public:
    static constexpr quint16 mVersion = 0x0102;

    Quellis();
    Quellis(const Quellis&) = default;
    Quellis& operator=(const Quellis&);
    Quellis& operator=(Quellis&&) noexcept;

    static quint16 getAPIVersion();
    // Size of one CAN::CanRxMessage in memory.
    static size_t getSizeOfCanStruct();

    // The data type of an unsigned (or signed 8/16/32-bit) field of that bit
    // length; lengths above 64 are octet strings; 0 for any other pair.
    static CAN::CANopenDataType bitLengthToDataType(uchar bitLength, bool isSigned);
    // Bytes a value of the type takes; 0 for strings, domains and unknown codes.
    static uchar dataTypeToByteCount(CAN::CANopenDataType type);
    // True for the signed integer and the real types.
    static bool isSignedDatatype(CAN::CANopenDataType type);
};
