#pragma once

#include "genericvalue.h"
#include "morvane_global.h"

#include <QDataStream>
#include <QMetaType>

// A sample of a CANopen object. The four tag fields are carried along,
// compared and streamed; a new value holds 0 in each of them.
class MORVANE_EXPORT CANopenObjectValue : public GenericValue
{
public:
    qint8 tagByteA = 0;
    qint8 tagByteB = 0;
    double tagRealA = 0.0;
    double tagRealB = 0.0;

    CANopenObjectValue();
    CANopenObjectValue(const CANopenObjectValue& other);
    CANopenObjectValue& operator=(const CANopenObjectValue& other);
    ~CANopenObjectValue();

    // value, the four tag fields and tagNumber; not scaledValue, tagReal or
    // keepScaled. A NaN tag never compares equal.
    bool operator==(const CANopenObjectValue& other) const;
};

// Version 1: qint16 mark 1, value, scaledValue (QVariant), tagByteA,
// tagByteB (qint8), tagRealA, tagRealB (double), tagNumber (qint32).
MORVANE_EXPORT QDataStream& operator<<(QDataStream& stream, const CANopenObjectValue& value);
// Reads version 1 in place. Any other mark reads nothing more, leaves the
// record unchanged and sets ReadCorruptData.
MORVANE_EXPORT QDataStream& operator>>(QDataStream& stream, CANopenObjectValue& value);

Q_DECLARE_METATYPE(CANopenObjectValue)
