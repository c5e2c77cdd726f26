#pragma once

// Snapshot loads, text forms and generation runs build and drop tens of
// megabytes of records at a time. By default the heap hands such memory back
// to the system at once (and serves large blocks by fresh mappings), so that
// the next load pays a page fault for every page again. After this call the
// process keeps what it freed, up to kKeptFreedHeap. Called once or often.
namespace HeapRetention {

constexpr unsigned long kKeptFreedHeap = 512ul * 1024 * 1024;

void keepFreedHeap();

// Asks for huge pages for the heap of the calling thread, when malloc serves
// it from a heap of its own (another thread than the main one): its fresh
// memory then faults in once per 2 MB instead of once per 4 KB. Called at the
// start of a worker's job; the heap is advised once, whichever threads use it.
void adviseThreadHeap();

// For runs over large projects, where the peak of memory counts more than
// the page faults: while lean, adviseThreadHeap() leaves the heaps as they
// are (whole 2 MB pages and a heap grown ahead keep more memory than a large
// run's workers use side by side) and releaseFreedHeap() hands what the
// heaps hold free back to the system. Off at first.
void setLean(bool lean);
bool isLean();
// Whether a run over a project whose working file holds `bytes` in its pages
// in use runs lean, from the snapshot load on: beyond about two and a half
// times the large bench project, the memory that its jobs keep side by side
// would grow faster than the project.
constexpr bool leanFor(long long bytes)
{
    return bytes > 9ll * 1024 * 1024;
}
// While lean: the free memory of every heap goes back to the system (called
// at the end of a job, whose heap the next job would otherwise find filled
// to the height of this one). Nothing otherwise.
void releaseFreedHeap();

// Faults in up to `bytes` of the calling thread's heap ahead of use: a
// thread that waits anyway (for a file to be read, say) spends the wait on
// the page faults its next allocations up to that size would pay. It stops
// early, between steps of 256 KB, once `done` returns true. Needs
// keepFreedHeap(), which keeps the memory when it is freed again.
void warmThreadHeap(unsigned long bytes, bool (*done)(void* context) = nullptr, void* context = nullptr);

// Fresh memory of one thread's heap that another thread can fault in while
// the first one works: grown by growThreadHeap() on the thread that will
// use it (no page touched), faulted in by populate() on another thread,
// which changes no byte of it, so that the two may run side by side.
struct Pages
{
    unsigned long begin = 0;
    unsigned long end = 0;
};
// Grows the calling thread's heap by about `bytes` that its next
// allocations take; the pages of that memory (empty when nothing could be
// grown). Needs keepFreedHeap().
Pages growThreadHeap(unsigned long bytes);
// Faults `pages` in from their end down, in steps of 256 KB, until `done`
// returns true; the end of what is left.
unsigned long populate(Pages pages, bool (*done)(void* context) = nullptr, void* context = nullptr);

} // namespace HeapRetention
