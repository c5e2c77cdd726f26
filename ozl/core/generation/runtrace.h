#pragma once

// A timeline of a generation run on standard error, one line per mark:
// milliseconds since the process started, the CPU milliseconds the thread
// has used so far (steadier than the wall time on a loaded machine), the
// thread and the mark. Off unless OZL_RUN_TRACE is set in the environment;
// then a mark costs two clock reads and one write.

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <sys/syscall.h>
#include <unistd.h>

namespace RunTrace {

inline bool enabled()
{
    static const bool on = std::getenv("OZL_RUN_TRACE") != nullptr;
    return on;
}

// Milliseconds since the process was started, from the kernel's start time.
inline double sinceStart()
{
    static const double startMs = []() {
        double ms = 0;
        if (FILE* stat = std::fopen("/proc/self/stat", "r")) {
            char buffer[1024] = {};
            const size_t read = std::fread(buffer, 1, sizeof buffer - 1, stat);
            std::fclose(stat);
            // Field 22 (start time in clock ticks since boot) follows the
            // command name, which ends at the last ')'.
            const QByteArray line(buffer, int(read));
            const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 19)
                ms = fields.at(19).toDouble() * 1000.0 / double(sysconf(_SC_CLK_TCK));
        }
        return ms;
    }();
    timespec now {};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6 - startMs;
}

inline void mark(const char* what, const char* detail = "")
{
    if (!enabled())
        return;
    timespec cpu {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        long size = 0;
        if (std::fscanf(statm, "%ld %ld", &size, &pages) != 2)
            pages = 0;
        std::fclose(statm);
    }
    std::fprintf(stderr, "trace %8.2f ms  cpu %8.2f ms  rss %7.1f MB  tid %-6ld %s %s\n", sinceStart(),
                 double(cpu.tv_sec) * 1000.0 + double(cpu.tv_nsec) / 1e6, double(pages) * 4096.0 / 1048576.0,
                 long(syscall(SYS_gettid)), what, detail);
}

// The detail is converted only when tracing is on.
inline void mark(const char* what, const QString& detail)
{
    if (enabled())
        mark(what, detail.toLocal8Bit().constData());
}

} // namespace RunTrace
