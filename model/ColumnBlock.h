#pragma once

// One block of memory shared by the columns of many timelines: a big binary file's rotations and
// flags are carved out of it in one go, so that the first touch of the store costs a few large
// pages instead of thousands of small ones, and freeing it at the end is one unmapping.

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace kalivor {

class TColumnBlock {
 public:
  // Blocks below this size are not worth a mapping of their own: the columns come from the heap.
  static constexpr size_t kSmallestBlock = size_t{2} << 20;

  // A block of at least Bytes, zero-filled; nullptr when Bytes is below kSmallestBlock or the
  // system gives no mapping (the columns then come from the heap as usual).
  static std::shared_ptr<TColumnBlock> Make(size_t Bytes);

  // For Make only (a mapping of Length bytes at Start, owned from then on).
  struct TMapping {
    void* Start;
    size_t Length;
  };
  explicit TColumnBlock(TMapping Mapping) : Start(static_cast<std::byte*>(Mapping.Start)), Length(Mapping.Length) {}
  TColumnBlock(const TColumnBlock&) = delete;
  TColumnBlock& operator=(const TColumnBlock&) = delete;
  ~TColumnBlock();

  // Bytes aligned to Align from the part not yet handed out; nullptr when it does not fit (or for
  // no bytes). The
  // memory is zero-filled and stays in the block until the block goes.
  void* Take(size_t Bytes, size_t Align);
  bool Holds(const void* p) const;
  size_t Size() const { return Length; }

 private:
  std::byte* Start;
  size_t Length;
  size_t Used = 0;
};

// The allocator of a timeline's large columns: storage from a shared block while it has room,
// from the heap otherwise. A column keeps its block alive; a copy of a column goes to the heap.
// Values are default-initialised (a float column grown by resize(n) is not written), so whoever
// grows a column that way writes every value before reading it.
template <class T>
class TColumnAllocator {
 public:
  using value_type = T;
  using propagate_on_container_move_assignment = std::true_type;
  using propagate_on_container_swap = std::true_type;
  using propagate_on_container_copy_assignment = std::false_type;

  TColumnAllocator() = default;
  explicit TColumnAllocator(std::shared_ptr<TColumnBlock> Block) : Block(std::move(Block)) {}
  // Moving copies: an allocator moved from must keep its value (and its block).
  TColumnAllocator(const TColumnAllocator&) = default;
  TColumnAllocator& operator=(const TColumnAllocator&) = default;
  template <class U>
  TColumnAllocator(const TColumnAllocator<U>& Other) : Block(Other.SharedBlock()) {}

  T* allocate(size_t n) {
    if (Block)
      if (void* p = Block->Take(n * sizeof(T), alignof(T))) return static_cast<T*>(p);
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, size_t n) {
    if (Block && Block->Holds(p)) return;  // the block goes as a whole
    std::allocator<T>().deallocate(p, n);
  }
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... Values) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(Values)...);
  }
  TColumnAllocator select_on_container_copy_construction() const { return TColumnAllocator(); }

  const std::shared_ptr<TColumnBlock>& SharedBlock() const { return Block; }
  bool UsesBlock() const { return Block != nullptr; }

  template <class U>
  bool operator==(const TColumnAllocator<U>& Other) const {
    return Block == Other.SharedBlock();
  }

 private:
  std::shared_ptr<TColumnBlock> Block;
};

}  // namespace kalivor
