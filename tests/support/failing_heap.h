// A heap that can be told to fail, for out-of-memory paths.
#pragma once

// The next `successes` allocations succeed; every one after them fails (operator new throws
// std::bad_alloc, malloc returns null).
void FailAllocationAfter(long successes);
void StopFailingAllocations();
// Heap blocks allocated and not yet freed.
long LiveHeapBlocks();
