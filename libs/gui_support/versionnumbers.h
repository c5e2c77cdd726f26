#pragma once

#include <QString>
#include <QStringList>

// Dotted version texts of the update checkers, compared part by part.
namespace VersionNumbers {

// Whether newest is greater than current, comparing the first three parts
// as unsigned numbers (a part that is no number counts as 0). Both must have
// at least three parts.
inline bool isNewer(const QStringList& newest, const QStringList& current)
{
    for (int i = 0; i < 3; ++i) {
        const uint a = newest.value(i).toUInt();
        const uint b = current.value(i).toUInt();
        if (a != b)
            return a > b;
    }
    return false;
}

} // namespace VersionNumbers
