#pragma once

// Enumerations of the CAN signal library. CanState and OccurrenceType are
// known to the meta-object system by name; CyclicState and RetType are only
// registered as meta-types (see Quellis).

#include "quellis_global.h"

#include <QMetaType>
#include <QObject>

namespace CAN {
Q_NAMESPACE_EXPORT(QUELLIS_EXPORT)

enum CanState {
    CAN_UNKNOWN = 0,
    CAN_ACTIVE = 1,
    CAN_PASSIVE = 2,
    CAN_BUSOFF = 3,
    CAN_DISCONNECTED = 4
};
Q_ENUM_NS(CanState)

// Where a network, device or signal was seen.
enum class OccurrenceType {
    Reference = 0,
    Actual = 1,
    Both = 2,
    Offline = 3,
    Undefined = 4
};
Q_ENUM_NS(OccurrenceType)

// Result of a CyclicOccurrenceTester.
enum CyclicState {
    CS_Undefined = 0, // nothing learned yet (new, reset, or expired before an interval was established)
    CS_NotCyclic = 1, // gaps are counted, none is established
    CS_Cyclic = 2,    // one interval is established and no hold-off runs
    CS_Irregular = 3, // a hold-off after an irregularity is running
    CS_Lost = 4       // every interval expired after the item was cyclic or irregular
};

// General result code for tools that build on the library.
enum RetType {
    RET_OK = 0,
    RET_ERROR = 1
};

} // namespace CAN

Q_DECLARE_METATYPE(CAN::CyclicState)
Q_DECLARE_METATYPE(CAN::RetType)
