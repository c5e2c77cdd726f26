#pragma once

// Times of the benchmark programs: the CPU time of the whole process (all
// threads) and the median of a phase's runs.

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace benchtime {

// The load average of the last minute (Linux; -1 elsewhere): the wall
// times of a goal are told beside it.
inline double loadAverage()
{
    double load = -1;
    if (FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1)
            load = -1;
        std::fclose(file);
    }
    return load;
}

// "goal <what> <= <limit> <unit>: <figure> <unit>, met|MISSED (load average L)"
inline bool printGoal(const char* what, double figure, double limit, const char* unit)
{
    const bool met = figure <= limit;
    const char* space = *unit ? " " : "";
    std::printf("goal %s <= %g%s%s: %.4g%s%s, %s (load average %.2f)\n", what, limit, space, unit, figure, space, unit,
                met ? "met" : "MISSED", loadAverage());
    return met;
}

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
