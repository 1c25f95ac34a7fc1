// A heap that can be told to fail, for out-of-memory paths.
#pragma once

#include <cstddef>

// The next `successes` allocations succeed; every one after them fails (operator new throws
// std::bad_alloc, malloc returns null).
void FailAllocationAfter(long successes);
// Only the allocation after the next `successes` fails; those before and after it succeed: one
// block that does not fit, so that a call that notices only some of its refused allocations
// shows.
void FailOnlyAllocation(long successes);
// Every allocation of at least `bytes` fails, until StopFailingAllocations: a picture-sized block
// can fail while the small ones of the event machinery around it still succeed.
void FailAllocationsFrom(size_t bytes);
void StopFailingAllocations();
// Heap blocks allocated and not yet freed.
long LiveHeapBlocks();
// Allocations refused since the heap was last told to fail; StopFailingAllocations keeps the
// count, so that it can be read after the call that ran on the failing heap.
long RefusedAllocations();
