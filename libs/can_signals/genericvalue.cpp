/*
 * Defines the special members of a signal sample and rereads its integer bits as a float.
 */
#include "genericvalue.h"

#include <cstring>

GenericValue::GenericValue() = default;
GenericValue::GenericValue(const GenericValue&) = default;
GenericValue::GenericValue(GenericValue&&) noexcept = default;
GenericValue& GenericValue::operator=(const GenericValue&) = default;
GenericValue& GenericValue::operator=(GenericValue&&) noexcept = default;
GenericValue::~GenericValue() = default;

float GenericValue::valueToFloat(bool scaled) const
{
    // For 0x3F800000 the result is 1.0; a variant that cannot be converted gives 0 and so 0.0.
    const quint32 bits = (scaled ? scaledValue : value).toUInt();
    float result;
    static_assert(sizeof(result) == sizeof(bits), "float is an IEEE 754 single");
    std::memcpy(&result, &bits, sizeof(result));
    return result;
}
