#include "model/ColumnBlock.h"

#include <sys/mman.h>

#include <cstdint>

namespace kalivor {

namespace {

// The size of a large page: a block starts on such a boundary and spans whole ones, so that the
// system can back it with large pages where it is willing to.
constexpr size_t kLargePage = size_t{2} << 20;

size_t RoundUp(size_t Value, size_t Step) { return (Value + Step - 1) / Step * Step; }

}  // namespace

std::shared_ptr<TColumnBlock> TColumnBlock::Make(size_t Bytes) {
  if (Bytes < kSmallestBlock || Bytes > SIZE_MAX / 2) return nullptr;
  const size_t length = RoundUp(Bytes, kLargePage);
  // Map a large page more than needed and give back what lies before the first boundary and
  // after the block.
  void* mapped = mmap(nullptr, length + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto first = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t aligned = RoundUp(first, kLargePage);
  if (aligned > first) munmap(mapped, aligned - first);
  const uintptr_t end = first + length + kLargePage;
  if (end > aligned + length) munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
  void* start = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
  madvise(start, length, MADV_HUGEPAGE);  // a hint: where it is refused, small pages serve
#endif
  return std::make_shared<TColumnBlock>(TMapping{start, length});
}

TColumnBlock::~TColumnBlock() { munmap(Start, Length); }

void* TColumnBlock::Take(size_t Bytes, size_t Align) {
  const size_t at = RoundUp(Used, Align);
  if (Bytes == 0 || at > Length || Bytes > Length - at) return nullptr;
  Used = at + Bytes;
  return Start + at;
}

bool TColumnBlock::Holds(const void* p) const {
  const auto address = reinterpret_cast<uintptr_t>(p);
  const auto start = reinterpret_cast<uintptr_t>(Start);
  return address >= start && address < start + Length;
}

}  // namespace kalivor
