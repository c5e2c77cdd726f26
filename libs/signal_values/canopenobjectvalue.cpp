/*
 * Copies, compares and streams a CANopen sample. The copy operations leave the inherited fields to
 * GenericValue and add the four tags, so a new field must be added here, in the comparison and in
 * both stream operators.
 */
#include "canopenobjectvalue.h"

CANopenObjectValue::CANopenObjectValue() = default;

CANopenObjectValue::CANopenObjectValue(const CANopenObjectValue& other)
    : GenericValue(other)
    , tagByteA(other.tagByteA)
    , tagByteB(other.tagByteB)
    , tagRealA(other.tagRealA)
    , tagRealB(other.tagRealB)
{
}

CANopenObjectValue& CANopenObjectValue::operator=(const CANopenObjectValue& other)
{
    GenericValue::operator=(other);
    tagByteA = other.tagByteA;
    tagByteB = other.tagByteB;
    tagRealA = other.tagRealA;
    tagRealB = other.tagRealB;
    return *this;
}

CANopenObjectValue::~CANopenObjectValue() = default;

bool CANopenObjectValue::operator==(const CANopenObjectValue& other) const
{
    return value == other.value && tagByteA == other.tagByteA && tagByteB == other.tagByteB
           && tagRealA == other.tagRealA && tagRealB == other.tagRealB && tagNumber == other.tagNumber;
}

QDataStream& operator<<(QDataStream& stream, const CANopenObjectValue& value)
{
    stream << qint16(1) << value.value << value.scaledValue << value.tagByteA << value.tagByteB << value.tagRealA
           << value.tagRealB << value.tagNumber;
    return stream;
}

QDataStream& operator>>(QDataStream& stream, CANopenObjectValue& value)
{
    qint16 version = 0;
    // On an exhausted stream version is 0, so the record stays untouched; setStatus() then keeps
    // the earlier ReadPastEnd.
    stream >> version;
    if (version != 1) {
        stream.setStatus(QDataStream::ReadCorruptData);
        return stream;
    }
    // The order must mirror operator<<, since the stream carries no field names.
    stream >> value.value >> value.scaledValue >> value.tagByteA >> value.tagByteB >> value.tagRealA
        >> value.tagRealB >> value.tagNumber;
    return stream;
}
