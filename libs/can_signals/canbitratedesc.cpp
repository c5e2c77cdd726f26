/*
 * Compares, orders and streams bit rate descriptions, with the bit rate as the leading key.
 */
#include "canbitratedesc.h"

namespace CAN {

bool CANBitrateDesc::operator==(const CANBitrateDesc& other) const
{
    if (bitrate != other.bitrate)
        return false;
    // A bit rate of 500 with detail 0 equals 500 with detail 87.5, while 500 and 250 differ
    // whatever their details.
    if (detail == 0.0 || other.detail == 0.0)
        return true;
    return detail == other.detail;
}

bool CANBitrateDesc::operator<(const CANBitrateDesc& other) const
{
    if (bitrate != other.bitrate)
        return bitrate < other.bitrate;
    return detail < other.detail;
}

QDataStream& operator<<(QDataStream& stream, const CANBitrateDesc& desc)
{
    stream << desc.bitrate << desc.detail;
    return stream;
}

QDataStream& operator>>(QDataStream& stream, CANBitrateDesc& desc)
{
    stream >> desc.bitrate >> desc.detail;
    return stream;
}

} // namespace CAN
