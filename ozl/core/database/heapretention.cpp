#include "heapretention.h"

#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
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
