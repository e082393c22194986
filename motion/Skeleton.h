#pragma once

// A skeleton in its rest pose (every rotation the identity): y up, the figure facing +z, its right
// side towards -x, lengths in metres. Each joint names its candidate parents; the first is its
// table parent, from which its offset is measured. Which candidate an animation's joint hangs from
// depends on the joints that the animation has (Figure.h).

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "geometry/Quaternion.h"

namespace kalivor {

// A skeleton that cannot be built as asked; what() is the user's text.
class ESkeletonError : public std::runtime_error {
 public:
  explicit ESkeletonError(const std::string& Message) : std::runtime_error(Message) {}
};

struct TSkeletonJoint {
  std::string Name;
  // Positions of earlier joints, in order of preference; empty for the root only.
  std::vector<int> Parents;
  // From the table parent (Parents[0]) to this joint; for the root, from the ground's origin.
  TVec3 Offset;
};

class TSkeleton {
 public:
  // Joints in table order: the root first, every parent before its children.
  const std::vector<TSkeletonJoint>& Joints() const { return Items; }
  int Count() const { return static_cast<int>(Items.size()); }
  const TSkeletonJoint& Joint(int i) const { return Items[static_cast<size_t>(i)]; }
  // Position of the joint named Name (ASCII case folding), or -1.
  int IndexOf(std::string_view Name) const;
  // Where joint i stands in the rest pose: the offsets summed along its table parents.
  TVec3 RestPosition(int i) const;
  // The first joint whose table parent is joint i (where a bone that ends in i points in the rest
  // pose), or -1 when i ends the skeleton.
  int FirstChild(int i) const { return FirstChildren[static_cast<size_t>(i)]; }

  // Appends a joint. The first joint is the root and has no parents; every later one has at least
  // one, each already in the skeleton. Raises ESkeletonError (an empty or repeated name, a parent
  // that is not defined yet, a missing or unexpected parent list, an offset that is not finite or
  // that puts the joint out of the range of numbers).
  void AddJoint(std::string_view Name, const std::vector<std::string>& ParentNames, const TVec3& Offset);

 private:
  std::vector<TSkeletonJoint> Items;
  std::vector<TVec3> RestPositions;
  std::vector<int> FirstChildren;
  // Names folded to upper case -> position.
  std::unordered_map<std::string, int> Positions;
};

// The offset of the first child of skeleton joint SkeletonJoint (TSkeleton::FirstChild), or nothing
// when it has no child.
std::optional<TVec3> SkeletonLeafDirection(const TSkeleton& Skeleton, int SkeletonJoint);

// The built-in humanoid skeleton of the 42 joint tags. motion/default-skeleton.txt holds the same
// table in the skeleton file format.
const TSkeleton& DefaultSkeleton();

}  // namespace kalivor
