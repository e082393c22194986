#pragma once

// The frames where each joint's sample holds a location key (any of its location flags), which
// the key index does not gather (a pose reads no joint locations): the dope sheet marks them.
// Built from the animation in one pass over its samples, again after each edit.

#include <cstdint>
#include <span>
#include <vector>

namespace kalivor {

class TSeqAnimation;

class TJointLocationKeys {
 public:
  TJointLocationKeys() = default;
  explicit TJointLocationKeys(const TSeqAnimation& Anim) { Rebuild(Anim); }

  void Rebuild(const TSeqAnimation& Anim);
  // By the joint's position in the animation; empty for a position out of range.
  std::span<const int32_t> Frames(int Joint) const;
  int JointCount() const { return static_cast<int>(ByJoint.size()); }

 private:
  std::vector<std::vector<int32_t>> ByJoint;
};

}  // namespace kalivor
