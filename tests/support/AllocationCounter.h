#pragma once

// Counts every operator new and delete of a program that links the library
// kalivor_allocation_counter, which replaces them: tests and benchmarks see how many allocations
// an operation makes and how many bytes it holds, independently of the machine's speed. Every
// form of new and delete that takes no alignment is replaced (the plain, the array and the
// nothrow forms), so that no block crosses from one allocator to another.

#include <atomic>
#include <cstddef>

namespace kalivor::test {

// Calls of operator new, and the bytes they asked for in all.
extern std::atomic<size_t> gAllocations;
extern std::atomic<size_t> gRequestedBytes;
// Bytes held now, and the most held at a time since the peak was last set (store gLiveBytes into
// gPeakBytes to start a measure).
extern std::atomic<size_t> gLiveBytes;
extern std::atomic<size_t> gPeakBytes;
// A single request above this fails with std::bad_alloc at once (the nothrow forms give nullptr),
// so that code that believes an absurd count fails the test instead of the machine.
extern std::atomic<size_t> gRefusedSize;

}  // namespace kalivor::test
