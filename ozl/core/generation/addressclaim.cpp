/*
 * Describes the address claiming PGN with its NAME fields and recognises a stored copy that still
 * matches the description. record() is the single source for the PGN's own values, and
 * isGenerated() compares the stored PGN with it and then each stored SPN with nameFields. A single
 * difference makes the result false.
 */
#include "addressclaim.h"

#include <algorithm>

// A field reaches up to the next one's bit position, so order and positions must agree:
// Manufacturer Code covers bits 21 to 31, 11 bits, and the last field is bit 63 of 64.
const std::array<AddressClaim::NameField, 10> AddressClaim::nameFields = { {
    { "Identity Number", 2837, 119, 0, &ProjectOptions::J1939Name::identityNumber },
    { "Manufacturer Code", 2838, 108, 21, &ProjectOptions::J1939Name::manufacturerCode },
    { "ECU Instance", 2840, 101, 32, &ProjectOptions::J1939Name::ecuInstance },
    { "Function Instance", 2839, 103, 35, &ProjectOptions::J1939Name::functionInstance },
    { "Function", 2841, 5, 40, &ProjectOptions::J1939Name::function },
    { "reserved", 0, 1, 48, nullptr },
    { "Vehicle System", 2842, 105, 49, &ProjectOptions::J1939Name::vehicleSystem },
    { "Vehicle System Instance", 2843, 102, 56, &ProjectOptions::J1939Name::vehicleInstance },
    { "Industry Group", 2846, 101, 60, &ProjectOptions::J1939Name::industryGroup },
    { "Addr Claiming Supported", 2844, 1, 63, nullptr },
} };

ObjectDataBase::PGN AddressClaim::record()
{
    ObjectDataBase::PGN pgn;
    pgn.name = QStringLiteral("Address Claiming");
    pgn.desc = QStringLiteral("This PGN is used to send the Address Claiming.");
    pgn.number = Pgn;
    pgn.priority = 6;
    pgn.inhibittime_ms = 250;
    pgn.direction = ObjectDataBase::DirectionTransmit;
    return pgn;
}

bool AddressClaim::isGenerated(ObjectDataBase* database, quint8 line)
{
    constexpr quint8 transmit = ObjectDataBase::DirectionTransmit;
    ObjectDataBase::PGN stored;
    if (!database || !database->getPGNData(line, Pgn, transmit, stored))
        return false;
    // Cycle time and safety flag are not set by record(), so they are compared with the defaults
    // of a new PGN.
    const ObjectDataBase::PGN written = record();
    if (stored.name != written.name || stored.desc != written.desc || stored.priority != written.priority
        || stored.cycletime_ms != written.cycletime_ms || stored.inhibittime_ms != written.inhibittime_ms
        || stored.issafe != written.issafe)
        return false;
    const QList<quint32> spns = database->getSPNs(line, Pgn, transmit);
    // A PGN without SPNs would pass the loop below unchecked, so it is refused here.
    if (spns.isEmpty())
        return false;
    for (const quint32 number : spns) {
        ObjectDataBase::SPN spn;
        if (!database->getSPNData(line, Pgn, transmit, number, spn))
            return false;
        // Number and name must both match, so an SPN renamed by hand no longer counts; the
        // reserved bit matches as number 0 with the name "reserved".
        const auto field = std::find_if(nameFields.cbegin(), nameFields.cend(), [&](const NameField& f) {
            return f.spn == number && spn.name == QLatin1String(f.name);
        });
        if (field == nameFields.cend())
            return false;
    }
    return true;
}
