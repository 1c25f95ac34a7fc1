// A global operator new that can be told to fail, for out-of-memory paths.
#pragma once

// The next `successes` allocations succeed; every one after them throws std::bad_alloc.
void FailAllocationAfter(long successes);
void StopFailingAllocations();
