/*
 * Copies, moves and streams one sample. Each of the four copy and move members hands the base part
 * to GenericValue and then copies the two tag bytes by name, so a new field must be added to all
 * four.
 */
#include "j1939value.h"

J1939Value::J1939Value() = default;

J1939Value::J1939Value(const J1939Value& other)
    : GenericValue(other)
    , tagByteA(other.tagByteA)
    , tagByteB(other.tagByteB)
{
}

J1939Value::J1939Value(J1939Value&& other) noexcept
    : GenericValue(std::move(other))
    , tagByteA(other.tagByteA)
    , tagByteB(other.tagByteB)
{
}

J1939Value& J1939Value::operator=(const J1939Value& other)
{
    GenericValue::operator=(other);
    tagByteA = other.tagByteA;
    tagByteB = other.tagByteB;
    return *this;
}

J1939Value& J1939Value::operator=(J1939Value&& other) noexcept
{
    // The base move leaves other's tag bytes alone, so they can still be read afterwards.
    GenericValue::operator=(std::move(other));
    tagByteA = other.tagByteA;
    tagByteB = other.tagByteB;
    return *this;
}

J1939Value::~J1939Value() = default;

QDataStream& operator<<(QDataStream& stream, const J1939Value& value)
{
    // operator>> reads the fields in this order, so a changed layout needs a new mark.
    stream << qint16(2) << value.value << value.scaledValue << value.tagNumber << value.tagReal;
    return stream;
}

QDataStream& operator>>(QDataStream& stream, J1939Value& value)
{
    qint16 version = 0;
    stream >> version;
    if (version != 1 && version != 2) {
        stream.setStatus(QDataStream::ReadCorruptData);
        return stream;
    }
    stream >> value.value >> value.scaledValue >> value.tagNumber;
    if (version == 2)
        stream >> value.tagReal;
    return stream;
}
