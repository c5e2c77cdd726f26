#pragma once

#include "quellis_global.h"

#include <QVariant>

// One sample of a decoded signal: the value as received, the value after
// scaling and fields carried along with it.
class QUELLIS_EXPORT GenericValue
{
public:
    QVariant value;
    QVariant scaledValue = QVariant(int(0));
    qint32 tagNumber = 0;
    double tagReal = 0.0;
    // Tells a value store to leave scaledValue as it is when it scales.
    bool keepScaled = false;

    GenericValue();
    GenericValue(const GenericValue& other);
    GenericValue(GenericValue&& other) noexcept;
    GenericValue& operator=(const GenericValue& other);
    GenericValue& operator=(GenericValue&& other) noexcept;
    ~GenericValue();

    // The 32 bits of toUInt() of value (scaledValue when `scaled`) read as an
    // IEEE 754 single; no numeric conversion takes place.
    float valueToFloat(bool scaled) const;
};
