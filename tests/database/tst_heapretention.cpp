// Heap memory faulted in ahead of use: a worker's fresh heap grown on its
// own thread and faulted in by another, and a thread's own heap warmed
// while it waits. Measured by the page faults the worker's own allocations
// then pay (getrusage of the thread).

#include "heapretention.h"

#include <QFile>
#include <QScopeGuard>
#include <QTest>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <sys/resource.h>

namespace {

constexpr unsigned long kBytes = 4ul * 1024 * 1024;
constexpr unsigned long kPage = 4096;

long threadFaults()
{
    rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// The page faults of allocating `bytes` and writing each page of it.
long faultsOfUse(unsigned long bytes)
{
    const long before = threadFaults();
    auto* block = static_cast<volatile unsigned char*>(std::malloc(bytes));
    for (unsigned long at = 0; at < bytes; at += kPage)
        block[at] = 1;
    const long faults = threadFaults() - before;
    std::free(const_cast<unsigned char*>(block));
    return faults;
}

// Workers stay until the end of the test: a worker that ended would hand
// its heap to the next one, which then is not fresh.
struct ParkedWorkers
{
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    std::vector<std::thread> threads;

    void park()
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return released; });
    }
    void release()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            released = true;
        }
        changed.notify_all();
        for (std::thread& thread : threads)
            thread.join();
        threads.clear();
    }
};

ParkedWorkers parked;

// A fresh thread (with a heap of its own): `prepare` runs first, `between`
// on the calling thread while the new one waits, then the new one measures
// the use of 3/4 of kBytes.
long faultsAfter(const std::function<HeapRetention::Pages()>& prepare,
                 const std::function<void(HeapRetention::Pages)>& between)
{
    struct Exchange
    {
        std::mutex mutex;
        std::condition_variable changed;
        HeapRetention::Pages pages;
        bool prepared = false;
        bool go = false;
        bool measured = false;
        long faults = -1;
    };
    auto exchange = std::make_shared<Exchange>();
    parked.threads.emplace_back([exchange, prepare] {
        const HeapRetention::Pages grown = prepare();
        {
            std::unique_lock<std::mutex> lock(exchange->mutex);
            exchange->pages = grown;
            exchange->prepared = true;
            exchange->changed.notify_all();
            exchange->changed.wait(lock, [&] { return exchange->go; });
        }
        const long faults = faultsOfUse(kBytes / 4 * 3);
        {
            const std::lock_guard<std::mutex> lock(exchange->mutex);
            exchange->faults = faults;
            exchange->measured = true;
        }
        exchange->changed.notify_all();
        parked.park();
    });
    HeapRetention::Pages grown;
    {
        std::unique_lock<std::mutex> lock(exchange->mutex);
        exchange->changed.wait(lock, [&] { return exchange->prepared; });
        grown = exchange->pages;
    }
    between(grown);
    std::unique_lock<std::mutex> lock(exchange->mutex);
    exchange->go = true;
    exchange->changed.notify_all();
    exchange->changed.wait(lock, [&] { return exchange->measured; });
    return exchange->faults;
}

long residentBytes()
{
    long size = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &size, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * long(kPage);
}

// Whether the mapping that holds `address` is advised for huge pages.
bool hugePagesAdvised(const void* address)
{
    FILE* smaps = std::fopen("/proc/self/smaps", "r");
    if (!smaps)
        return false;
    char line[512];
    bool inside = false;
    bool advised = false;
    const auto at = reinterpret_cast<unsigned long>(address);
    while (std::fgets(line, sizeof line, smaps)) {
        unsigned long begin = 0;
        unsigned long end = 0;
        if (std::sscanf(line, "%lx-%lx ", &begin, &end) == 2 && std::strchr(line, ' ') < std::strchr(line, ':')
            && begin < end) {
            inside = begin <= at && at < end;
            continue;
        }
        if (inside && std::strncmp(line, "VmFlags:", 8) == 0) {
            advised = std::strstr(line, " hg") != nullptr;
            break;
        }
    }
    std::fclose(smaps);
    return advised;
}

bool kernelPopulates()
{
#if defined(MADV_POPULATE_WRITE)
    void* probe = mmap(nullptr, kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (probe == MAP_FAILED)
        return false;
    const bool populates = madvise(probe, kPage, MADV_POPULATE_WRITE) == 0;
    munmap(probe, kPage);
    return populates;
#else
    return false;
#endif
}

bool sanitizedHeap()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return true;
#endif
#endif
    return false;
}

} // namespace

class TestHeapRetention : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void grownHeapFaultedInByAnotherThread();
    void populateStopsWhenDone();
    void warmedHeapServesTheNextAllocations();
    void leanHeapsHandFreedMemoryBack_data();
    void leanHeapsHandFreedMemoryBack();
};

void TestHeapRetention::initTestCase()
{
    if (sanitizedHeap())
        QSKIP("the sanitizer's allocator has no heaps of glibc");
    HeapRetention::keepFreedHeap();
}

void TestHeapRetention::cleanupTestCase()
{
    parked.release();
}

void TestHeapRetention::grownHeapFaultedInByAnotherThread()
{
    // Without anyone faulting the grown memory in, the worker pays for it.
    const long alone = faultsAfter([] { return HeapRetention::growThreadHeap(kBytes); }, [](HeapRetention::Pages) {});
    const long pages = long(kBytes / 4 * 3 / kPage);
    if (alone < pages / 2)
        QSKIP("the worker's heap was not fresh (a heap of an earlier thread)");
    if (!kernelPopulates())
        QSKIP("the kernel has no MADV_POPULATE_WRITE");
    unsigned long left = 1;
    HeapRetention::Pages grown;
    const long populated = faultsAfter([] { return HeapRetention::growThreadHeap(kBytes); },
                                       [&](HeapRetention::Pages pages) {
                                           grown = pages;
                                           left = HeapRetention::populate(pages);
                                       });
    QVERIFY(grown.end > grown.begin);
    QCOMPARE(grown.begin % kPage, 0ul);
    QVERIFY(grown.end - grown.begin >= kBytes - kPage);
    // Everything faulted in, down to the first page.
    QCOMPARE(left, grown.begin);
    QVERIFY2(populated < pages / 10, qPrintable(QStringLiteral("%1 faults after the populate, %2 without")
                                                     .arg(populated)
                                                     .arg(alone)));
}

void TestHeapRetention::populateStopsWhenDone()
{
    int asked = 0;
    const auto countAndStop = [](void* context) {
        ++*static_cast<int*>(context);
        return true;
    };
    faultsAfter([] { return HeapRetention::growThreadHeap(kBytes); },
                [&](HeapRetention::Pages grown) {
                    // Nothing faulted in: the end is where it was.
                    QCOMPARE(HeapRetention::populate(grown, countAndStop, &asked), grown.end);
                });
    QCOMPARE(asked, 1);
    // Nothing to fault in.
    QCOMPARE(HeapRetention::populate(HeapRetention::Pages {}), 0ul);
}

void TestHeapRetention::warmedHeapServesTheNextAllocations()
{
    const long pages = long(kBytes / 4 * 3 / kPage);
    const long alone = faultsAfter([] { return HeapRetention::Pages {}; }, [](HeapRetention::Pages) {});
    if (alone < pages / 2)
        QSKIP("the worker's heap was not fresh (a heap of an earlier thread)");
    const long warmed = faultsAfter(
        [] {
            HeapRetention::warmThreadHeap(kBytes);
            return HeapRetention::Pages {};
        },
        [](HeapRetention::Pages) {});
    QVERIFY2(warmed < pages / 10, qPrintable(QStringLiteral("%1 faults after warming, %2 without").arg(warmed).arg(alone)));
    // Warming stops at once when told so.
    int asked = 0;
    const long stopped = faultsAfter(
        [&] {
            HeapRetention::warmThreadHeap(
                kBytes,
                [](void* context) {
                    ++*static_cast<int*>(context);
                    return true;
                },
                &asked);
            return HeapRetention::Pages {};
        },
        [](HeapRetention::Pages) {});
    QCOMPARE(asked, 1);
    QVERIFY2(stopped >= pages / 2, qPrintable(QString::number(stopped)));
}

void TestHeapRetention::leanHeapsHandFreedMemoryBack_data()
{
    QTest::addColumn<bool>("lean");
    QTest::newRow("lean") << true;
    QTest::newRow("kept") << false;
}

void TestHeapRetention::leanHeapsHandFreedMemoryBack()
{
    // A lean worker's heap gets no huge pages, and what it freed goes back to
    // the system when the job ends; otherwise the heap keeps it.
    QFETCH(bool, lean);
    HeapRetention::setLean(lean);
    const auto reset = qScopeGuard([] { HeapRetention::setLean(false); });
    long released = 0;
    bool advised = false;
    std::thread worker([&] {
        HeapRetention::adviseThreadHeap();
        // Blocks below the mmap threshold, and a small one after them, so
        // that the freed ones do not join the top of the heap.
        std::vector<volatile unsigned char*> blocks;
        for (unsigned long taken = 0; taken < 4 * kBytes; taken += 64 * 1024) {
            auto* block = static_cast<volatile unsigned char*>(std::malloc(64 * 1024));
            for (unsigned long at = 0; at < 64 * 1024; at += kPage)
                block[at] = 1;
            blocks.push_back(block);
        }
        void* fence = std::malloc(64);
        advised = hugePagesAdvised(const_cast<unsigned char*>(blocks.front()));
        for (volatile unsigned char* block : blocks)
            std::free(const_cast<unsigned char*>(block));
        const long before = residentBytes();
        HeapRetention::releaseFreedHeap();
        released = before - residentBytes();
        std::free(fence);
    });
    worker.join();
    if (lean) {
        QVERIFY(!advised);
        QVERIFY2(released >= long(2 * kBytes), qPrintable(QString::number(released)));
    } else {
        QVERIFY2(released < long(kBytes / 4), qPrintable(QString::number(released)));
        QFile modes(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
        if (modes.open(QIODevice::ReadOnly) && !modes.readAll().contains("[never]"))
            QVERIFY(advised);
    }
}

QTEST_GUILESS_MAIN(TestHeapRetention)
#include "tst_heapretention.moc"
