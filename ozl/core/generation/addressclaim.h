#pragma once

#include "objectdatabase.h"
#include "projectoptions.h"

#include <array>

// The transmit PGN 60928 "Address Claiming" with the NAME SPNs, which the
// J1939 generators write into the project themselves.
class AddressClaim
{
public:
    static constexpr quint32 Pgn = 60928;

    // One field of the J1939 NAME.
    struct NameField
    {
        const char* name;
        quint32 spn;
        quint16 dataType;
        quint16 bitPosition;
        // The setting of the field; nullptr for the reserved bit (SPN 0) and
        // for the address capability (SPN 2844, a flag of its own).
        PerLine<QString> ProjectOptions::J1939Name::*setting;
    };
    // The fields of the NAME in its bit order, the reserved bit included.
    static const std::array<NameField, 10> nameFields;

    // The record of the PGN as the generators write it.
    static ObjectDataBase::PGN record();

    // Whether the line's transmit PGN 60928 is the generators' own: the
    // record's name, description, timing and safety flag as written, and
    // only NAME SPNs. Values a generation refreshes (defaults, variables)
    // are not compared.
    static bool isGenerated(ObjectDataBase* database, quint8 line);
};
