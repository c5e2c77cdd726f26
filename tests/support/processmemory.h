#pragma once

// The memory figures of this process (Linux /proc), for tests that bound
// what an operation may take beyond the process's idle size.

#include <QByteArray>
#include <QFile>
#include <QList>

namespace processmemory {

#if defined(__SANITIZE_ADDRESS__)
#define OZL_PROCESSMEMORY_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OZL_PROCESSMEMORY_ASAN 1
#endif
#endif

// How many times the memory of many small blocks the same allocations take
// in this build: under AddressSanitizer every block carries red zones and
// its shadow, which about doubles blocks of a few dozen bytes.
#ifdef OZL_PROCESSMEMORY_ASAN
constexpr int kSmallBlockFactor = 2;
#else
constexpr int kSmallBlockFactor = 1;
#endif

// What freed memory may still take in this build, in kB: under
// AddressSanitizer the quarantine of a test with MEMORY_BOUNDS in its
// ozl_add_test (4 MB) holds freed blocks back from reuse.
#ifdef OZL_PROCESSMEMORY_ASAN
constexpr qint64 kQuarantineKb = 4 * 1024;
#else
constexpr qint64 kQuarantineKb = 0;
#endif
#undef OZL_PROCESSMEMORY_ASAN

// A figure of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when unknown.
inline qint64 statusKb(const QByteArray& key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Starts the peak figure (VmHWM) anew from the present size; false when the
// system cannot.
inline bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// The largest size since resetPeak() (the present one when that failed).
inline qint64 peakKb(bool reset)
{
    return reset ? statusKb("VmHWM") : statusKb("VmRSS");
}

} // namespace processmemory
