#pragma once

// Snapshot loads, text forms and generation runs build and drop tens of
// megabytes of records at a time. By default the heap hands such memory back
// to the system at once (and serves large blocks by fresh mappings), so that
// the next load pays a page fault for every page again. After this call the
// process keeps what it freed, up to kKeptFreedHeap. Called once or often.
namespace HeapRetention {

constexpr unsigned long kKeptFreedHeap = 512ul * 1024 * 1024;

void keepFreedHeap();

} // namespace HeapRetention
