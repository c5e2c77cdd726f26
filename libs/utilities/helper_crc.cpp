/*
 * Computes two 32-bit CRCs, highest bit first: one bit by bit in a single call, with all ones as
 * start value and final XOR, the other through a table built at compile time.
 */
#include "helper.h"

#include <array>

namespace {

constexpr quint32 shm2Polynomial = 0x3AFF2FAD;
constexpr quint32 safetyPolynomial = 0x6938392D;

constexpr std::array<quint32, 256> makeSafetyTable()
{
    std::array<quint32, 256> table{};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 reg = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            reg = (reg & 0x80000000u) ? (reg << 1) ^ safetyPolynomial : reg << 1;
        table[i] = reg;
    }
    return table;
}

constexpr std::array<quint32, 256> safetyTable = makeSafetyTable();
// Entry 1 meets the polynomial only at the eighth shift and so equals it; entry 2 meets it one
// shift earlier and is the polynomial doubled.
static_assert(safetyTable[1] == 0x6938392D && safetyTable[2] == 0xD270725A, "CRC table");

} // namespace

quint32 Helper::getSHM2CRC(const QByteArray& data)
{
    quint32 reg = 0xFFFFFFFFu;
    for (char byte : data) {
        reg ^= static_cast<quint32>(static_cast<quint8>(byte)) << 24;
        for (int bit = 0; bit < 8; ++bit)
            reg = (reg & 0x80000000u) ? (reg << 1) ^ shm2Polynomial : reg << 1;
    }
    return reg ^ 0xFFFFFFFFu;
}

// Start value and any final XOR are up to the caller; passing the returned value back in continues
// the CRC over the next piece.
quint32 Helper::j1939SafetyCrcUpdate(quint32 crc, const quint8* data, quint32 length)
{
    for (quint32 i = 0; i < length; ++i) {
        const quint8 index = static_cast<quint8>((crc >> 24) ^ data[i]);
        crc = (crc << 8) ^ safetyTable[index];
    }
    return crc;
}
