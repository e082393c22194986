/*
 * Replaces every unaligned form of global operator new and delete with versions that keep running
 * counts in the atomics below. Each block is taken from malloc with a header in front that holds
 * the requested size, so that Release can subtract exactly that size from the live bytes. The
 * throwing forms go through Allocation, which turns a null result of CountedAllocation into
 * std::bad_alloc, while the nothrow forms return that null directly.
 */
#include "support/AllocationCounter.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace kalivor::test {

std::atomic<size_t> gAllocations{0};
std::atomic<size_t> gRequestedBytes{0};
std::atomic<size_t> gLiveBytes{0};
std::atomic<size_t> gPeakBytes{0};
// Starts at the largest size_t, so no request is refused until a test lowers it.
std::atomic<size_t> gRefusedSize{~size_t{0}};

}  // namespace kalivor::test

namespace {

using kalivor::test::gAllocations;
using kalivor::test::gLiveBytes;
using kalivor::test::gPeakBytes;
using kalivor::test::gRefusedSize;
using kalivor::test::gRequestedBytes;

// Each block starts with its size, in a header that keeps the alignment of new.
constexpr size_t kBlockHeader = alignof(std::max_align_t);

void* CountedAllocation(std::size_t Size) noexcept {
  // The second test keeps Size + kBlockHeader from wrapping around: with a 16-byte header, a Size
  // of the largest value minus 1 would otherwise wrap to 14 bytes.
  if (Size > gRefusedSize.load() || Size > ~size_t{0} - kBlockHeader) return nullptr;
  void* block = std::malloc(Size + kBlockHeader);
  if (!block) return nullptr;
  // The size sits at the start of the header; the caller gets the address past the whole header,
  // which keeps malloc's alignment because the header is alignof(std::max_align_t) long.
  std::memcpy(block, &Size, sizeof Size);
  gAllocations.fetch_add(1);
  gRequestedBytes.fetch_add(Size);
  // fetch_add returns the value before the addition, so adding Size gives the live total that
  // includes this block.
  const size_t live = gLiveBytes.fetch_add(Size) + Size;
  size_t peak = gPeakBytes.load();
  // Only ever raises the peak: a failed exchange reloads peak with the current value, and the loop
  // ends once the store succeeds or another thread has stored a peak at least as high.
  while (live > peak && !gPeakBytes.compare_exchange_weak(peak, live)) {
  }
  return static_cast<char*>(block) + kBlockHeader;
}

void* Allocation(std::size_t Size) {
  if (void* block = CountedAllocation(Size)) return block;
  throw std::bad_alloc();
}

// Not inlined: GCC would otherwise see free() of a block that it takes for the built-in new's.
[[gnu::noinline]] void Release(void* Pointer) noexcept {
  if (!Pointer) return;
  char* block = static_cast<char*>(Pointer) - kBlockHeader;
  size_t size = 0;
  std::memcpy(&size, block, sizeof size);
  // Only the live bytes drop; gAllocations and gRequestedBytes stay cumulative.
  gLiveBytes.fetch_sub(size);
  std::free(block);
}

}  // namespace

void* operator new(std::size_t Size) { return Allocation(Size); }
void* operator new[](std::size_t Size) { return Allocation(Size); }
void* operator new(std::size_t Size, const std::nothrow_t&) noexcept { return CountedAllocation(Size); }
void* operator new[](std::size_t Size, const std::nothrow_t&) noexcept { return CountedAllocation(Size); }
void operator delete(void* Pointer) noexcept { Release(Pointer); }
void operator delete[](void* Pointer) noexcept { Release(Pointer); }
// The size argument is ignored because the header already holds the block's size.
void operator delete(void* Pointer, std::size_t) noexcept { Release(Pointer); }
void operator delete[](void* Pointer, std::size_t) noexcept { Release(Pointer); }
void operator delete(void* Pointer, const std::nothrow_t&) noexcept { Release(Pointer); }
void operator delete[](void* Pointer, const std::nothrow_t&) noexcept { Release(Pointer); }
