#include "heapretention.h"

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

void HeapRetention::adviseThreadHeap()
{
#if defined(__GLIBC__) && !defined(OZL_SANITIZED_HEAP)
    // glibc marks a chunk of an arena other than the main one in its size
    // word (NON_MAIN_ARENA); such an arena's heaps are mappings of 64 MB
    // (twice the largest mmap threshold), aligned to their size.
    constexpr uintptr_t kNonMainArena = 0x4;
    constexpr uintptr_t kHeapSize = 64ul * 1024 * 1024;
    constexpr size_t kGrownThreadHeap = 30ul * 1024 * 1024;  // below the mmap threshold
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
    // Grown at once (the freed block stays as the heap's top): huge pages
    // need the whole 2 MB within the heap's usable part, which otherwise
    // grows in 4 KB steps.
    void* volatile grown = std::malloc(kGrownThreadHeap);  // volatile: kept from being optimised away
    std::free(grown);
#endif
}

#undef OZL_SANITIZED_HEAP
