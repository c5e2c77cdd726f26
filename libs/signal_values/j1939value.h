#pragma once

#include "genericvalue.h"
#include "morvane_global.h"

#include <QDataStream>
#include <QMetaType>

// A sample of a signal decoded from J1939 traffic. The tag bytes are carried
// along with every copy but neither streamed nor compared.
class MORVANE_EXPORT J1939Value : public GenericValue
{
public:
    quint8 tagByteA = 0;
    quint8 tagByteB = 0;

    J1939Value();
    J1939Value(const J1939Value& other);
    J1939Value(J1939Value&& other) noexcept;
    J1939Value& operator=(const J1939Value& other);
    J1939Value& operator=(J1939Value&& other) noexcept;
    ~J1939Value();
};

// Version 2: qint16 mark 2, value, scaledValue (QVariant), tagNumber
// (qint32), tagReal (double).
MORVANE_EXPORT QDataStream& operator<<(QDataStream& stream, const J1939Value& value);
// Reads version 1 (without tagReal, which keeps its value) and version 2 in
// place. Any other mark reads nothing more, leaves the record unchanged and
// sets ReadCorruptData, so that later data is not misread.
MORVANE_EXPORT QDataStream& operator>>(QDataStream& stream, J1939Value& value);

Q_DECLARE_METATYPE(J1939Value)
