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

} // namespace HeapRetention
