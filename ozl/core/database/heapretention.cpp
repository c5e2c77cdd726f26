#include "heapretention.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#endif

// Under a sanitizer the blocks come from the sanitizer's allocator, which has
// none of glibc's heaps.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define OZL_SANITIZED_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define OZL_SANITIZED_HEAP 1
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

namespace {

std::atomic<bool> gLean{false};

} // namespace

void HeapRetention::setLean(bool lean)
{
    gLean = lean;
}

bool HeapRetention::isLean()
{
    return gLean;
}

void HeapRetention::releaseFreedHeap()
{
#if defined(__GLIBC__) && !defined(OZL_SANITIZED_HEAP)
    if (gLean)
        malloc_trim(0);
#endif
}

void HeapRetention::adviseThreadHeap()
{
    if (gLean)
        return;
#if defined(__GLIBC__) && !defined(OZL_SANITIZED_HEAP)
    // glibc marks a chunk of an arena other than the main one in its size
    // word (NON_MAIN_ARENA); such an arena's heaps are mappings of 64 MB
    // (twice the largest mmap threshold), aligned to their size.
    constexpr uintptr_t kNonMainArena = 0x4;
    constexpr uintptr_t kHeapSize = 64ul * 1024 * 1024;
    constexpr size_t kGrownThreadHeap = 30ul * 1024 * 1024;  // below the mmap threshold
    constexpr size_t kHugePage = 2ul * 1024 * 1024;
#ifdef MADV_COLLAPSE
    constexpr int kCollapse = MADV_COLLAPSE;
#else
    constexpr int kCollapse = 25;  // Linux 6.1
#endif
    void* probe = std::malloc(1);
    if (!probe)
        return;
    // The word before the block; the pointer is passed through an empty asm
    // so that the compiler does not take the read for one outside the block.
    const unsigned char* block = static_cast<const unsigned char*>(probe);
    asm("" : "+r"(block));
    uintptr_t sizeWord = 0;
    std::memcpy(&sizeWord, block - sizeof sizeWord, sizeof sizeWord);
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
    // The first 2 MB hold the arena's head, written before any advice, and
    // so would fault in per 4 KB: made one huge page now where the kernel
    // can (a kernel without the advice refuses it, and the pages stay).
    madvise(reinterpret_cast<void*>(heap), kHugePage, kCollapse);
    // Grown at once (the freed block stays as the heap's top): huge pages
    // need the whole 2 MB within the heap's usable part, which otherwise
    // grows in 4 KB steps.
    void* volatile grown = std::malloc(kGrownThreadHeap);  // volatile: kept from being optimised away
    std::free(grown);
#endif
}

void HeapRetention::warmThreadHeap(unsigned long bytes, bool (*done)(void*), void* context)
{
#if defined(__GLIBC__) && !defined(OZL_SANITIZED_HEAP)
    constexpr unsigned long kPage = 4096;
    constexpr unsigned long kStep = 256 * 1024;
    constexpr int kMaxSteps = 64;
    // The steps stay allocated until the end, so that each takes fresh
    // memory from the top of the heap; freed, they become that top again.
    volatile unsigned char* steps[kMaxSteps] = {};
    int taken = 0;
    for (unsigned long warmed = 0; warmed < bytes && taken < kMaxSteps; warmed += kStep) {
        if (done && done(context))
            break;
        auto* block = static_cast<volatile unsigned char*>(std::malloc(kStep));
        if (!block)
            break;
        steps[taken++] = block;
        for (unsigned long at = 0; at < kStep; at += kPage)
            block[at] = 0;
    }
    while (taken > 0)
        std::free(const_cast<unsigned char*>(steps[--taken]));
#else
    (void)bytes;
    (void)done;
    (void)context;
#endif
}

HeapRetention::Pages HeapRetention::growThreadHeap(unsigned long bytes)
{
    Pages pages;
#if defined(__GLIBC__) && !defined(OZL_SANITIZED_HEAP)
    constexpr unsigned long kPage = 4096;
    bytes = std::min(bytes, 16ul * 1024 * 1024);
    void* block = std::malloc(bytes);
    if (!block)
        return pages;
    const auto at = reinterpret_cast<unsigned long>(block);
    pages.begin = (at + kPage - 1) & ~(kPage - 1);
    pages.end = (at + bytes) & ~(kPage - 1);
    if (pages.end <= pages.begin)
        pages = Pages();
    std::free(block);
#else
    (void)bytes;
#endif
    return pages;
}

unsigned long HeapRetention::populate(Pages pages, bool (*done)(void*), void* context)
{
#if defined(__GLIBC__) && !defined(OZL_SANITIZED_HEAP) && defined(MADV_POPULATE_WRITE)
    constexpr unsigned long kStep = 256 * 1024;
    while (pages.end > pages.begin && !(done && done(context))) {
        const unsigned long from = pages.end - std::min(kStep, pages.end - pages.begin);
        // A kernel without the advice, or memory no longer mapped: stop.
        if (madvise(reinterpret_cast<void*>(from), pages.end - from, MADV_POPULATE_WRITE) != 0)
            break;
        pages.end = from;
    }
#else
    (void)done;
    (void)context;
#endif
    return pages.end;
}

#undef OZL_SANITIZED_HEAP
