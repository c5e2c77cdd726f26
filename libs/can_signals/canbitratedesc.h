#pragma once

#include "quellis_global.h"

#include <QDataStream>
#include <QMetaType>
#include <QString>

namespace CAN {

// A bit rate with a display name. A detail of 0 means "not given": two
// values then compare by bit rate only. The name never takes part in
// comparisons or in the stream form.
struct QUELLIS_EXPORT CANBitrateDesc
{
    QString name;
    quint16 bitrate = 0;
    double detail = 0.0;

    bool operator==(const CANBitrateDesc& other) const;
    bool operator!=(const CANBitrateDesc& other) const { return !(*this == other); }
    bool operator<(const CANBitrateDesc& other) const;
};

// bitrate (16 bit), then detail (double); the name is neither written nor read.
QUELLIS_EXPORT QDataStream& operator<<(QDataStream& stream, const CANBitrateDesc& desc);
QUELLIS_EXPORT QDataStream& operator>>(QDataStream& stream, CANBitrateDesc& desc);

} // namespace CAN

Q_DECLARE_METATYPE(CAN::CANBitrateDesc)
