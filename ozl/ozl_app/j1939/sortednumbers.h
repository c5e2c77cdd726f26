#pragma once

#include <QtGlobal>

// The place of `number` among `count` entries whose numbers ascend
// (numberAt(i) is the number of entry i): its index when an entry has it
// (*found true), otherwise the index where it would go (*found false).
template <typename NumberAt>
int findSortedNumber(int count, NumberAt numberAt, quint32 number, bool* found)
{
    int low = 0;
    int high = count - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const quint32 at = numberAt(middle);
        if (at == number) {
            *found = true;
            return middle;
        }
        if (at < number)
            low = middle + 1;
        else
            high = middle - 1;
    }
    *found = false;
    return low;
}
