#pragma once

// The sizes a benchmark program runs: all of them, or with "--smallest" on
// its command line the smallest alone (as the smoke runs of the tests start
// the programs).

#include <cstring>
#include <initializer_list>
#include <vector>

namespace benchsizes {

inline bool smallestOnly(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smallest") == 0)
            return true;
    }
    return false;
}

// `all` (smallest first), or its first alone.
template <typename T>
std::vector<T> sizes(std::initializer_list<T> all, bool smallest)
{
    std::vector<T> chosen(all);
    if (smallest && chosen.size() > 1)
        chosen.resize(1);
    return chosen;
}

}  // namespace benchsizes
