#include "heapretention.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <set>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#endif

void HeapRetention::keepFreedHeap()
{
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, int(kKeptFreedHeap));
        mallopt(M_TOP_PAD, 16 * 1024 * 1024);
    });
#endif
}

void HeapRetention::adviseThreadHeap()
{
#if defined(__GLIBC__)
    // glibc marks a chunk of an arena other than the main one in its size
    // word (NON_MAIN_ARENA); such an arena's heaps are mappings of 64 MB
    // (twice the largest mmap threshold), aligned to their size.
    constexpr uintptr_t kNonMainArena = 0x4;
    constexpr uintptr_t kHeapSize = 64ul * 1024 * 1024;
    constexpr size_t kGrownThreadHeap = 30ul * 1024 * 1024;  // below the mmap threshold
    void* probe = std::malloc(1);
    if (!probe)
        return;
    const uintptr_t sizeWord = reinterpret_cast<const uintptr_t*>(probe)[-1];
    const uintptr_t heap = uintptr_t(probe) & ~(kHeapSize - 1);
    std::free(probe);
    if (!(sizeWord & kNonMainArena))
        return;
    static std::mutex mutex;
    static std::set<uintptr_t> advised;
    const std::lock_guard<std::mutex> lock(mutex);
    if (!advised.insert(heap).second)
        return;
    madvise(reinterpret_cast<void*>(heap), kHeapSize, MADV_HUGEPAGE);
    // Grown at once (the freed block stays as the heap's top): huge pages
    // need the whole 2 MB within the heap's usable part, which otherwise
    // grows in 4 KB steps.
    void* volatile block = std::malloc(kGrownThreadHeap);  // volatile: kept from being optimised away
    std::free(block);
#endif
}
