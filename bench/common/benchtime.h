#pragma once

// Times of the benchmark programs: the CPU time of the whole process (all
// threads) and the median of a phase's runs.

#include <algorithm>
#include <ctime>
#include <vector>

namespace benchtime {

inline double processCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

} // namespace benchtime
