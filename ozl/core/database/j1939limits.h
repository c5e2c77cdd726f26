#ifndef J1939LIMITS_H
#define J1939LIMITS_H

#include <QtGlobal>

// What a J1939 parameter group can be.
namespace J1939Limits {

// The largest PGN: 18 bits (extended data page, data page, PDU format and
// PDU specific).
constexpr quint32 PgnMax = 0x3FFFF;
// The largest priority: 3 bits of the CAN identifier.
constexpr quint32 PriorityMax = 7;
// The largest SPN: 19 bits.
constexpr quint32 SpnMax = 0x7FFFF;
// The longest message, what the transport protocols carry: 1785 bytes.
constexpr quint32 MessageBits = 1785 * 8;

} // namespace J1939Limits

#endif // J1939LIMITS_H
