#pragma once
// Heap allocations made by this program so far, counted by the global
// operator new that AllocationCounter.cpp puts in its place. A benchmark that
// links that file reads the count before and after what it measures.

namespace benchsupport {

unsigned long allocationCount();

}  // namespace benchsupport
