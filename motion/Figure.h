#pragma once

// The figure of an animation: which of its joints are drawn, from which parent each hangs, and
// with which rest offset. It depends only on the skeleton and the animation's joint names.
//
// - A joint that the skeleton knows (ASCII case folding) hangs from its first candidate parent
//   that the animation has; when it has none of them, the first candidate's own candidates are
//   tried, and so on upwards. Its offset is the rest geometry's: the offsets of the skipped
//   joints are summed in, so the rest pose does not change when joints are missing.
// - The skeleton's root is always drawn, also when the animation lacks it (it then has no keys).
// - A joint that the skeleton does not know hangs from the root with offset 0 and is unplaced.
// - A joint of the skeleton that the animation lacks is not drawn.
// - Every placed joint from which no drawn joint hangs ends in a bone of its own, its end bone, so
//   that a chain that the animation cuts short still shows its last bone (a shoulder without an
//   elbow shows the upper arm, a knee without an ankle the shin): it reaches to where the joint's
//   first child in the skeleton (TSkeleton::FirstChild) would stand. A joint that ends the
//   skeleton (or whose first child stands on it) gets a short end bone instead, a third of its own
//   bone from its table parent, continued. The root as the only joint of its skeleton, a joint of
//   no length and an unplaced joint have none. Every picture and the BVH export take their end
//   bones from here.

#include <string>
#include <string_view>
#include <vector>

#include "geometry/Quaternion.h"
#include "motion/Skeleton.h"

namespace kalivor {

// Which side of the figure a joint is on in the rest pose: right at x < 0, left at x > 0.
enum class EFigureSide { Centre, Right, Left };

struct TFigureJoint {
  // As the animation spells it; the skeleton's spelling for a root that the animation lacks.
  std::string Name;
  // Position of the parent in the figure's joints (always earlier); -1 for the root.
  int Parent = -1;
  // Position among the animation's joints (and so of its keys), or -1 for a root without keys.
  int AnimationJoint = -1;
  // Position in the skeleton, or -1 for an unplaced joint.
  int SkeletonJoint = -1;
  bool Placed = true;
  // From the parent, in the parent's frame, rest pose. For the root: from the ground's origin.
  TVec3 Offset;
  // Where the joint stands in the rest pose.
  TVec3 RestPosition;
  EFigureSide Side = EFigureSide::Centre;
  // Whether the joint ends in an end bone, and where it ends: from the joint, in the joint's own
  // frame, rest pose.
  bool HasEnd = false;
  TVec3 EndOffset;
};

class TFigure {
 public:
  TFigure() = default;
  // AnimationJoints are the animation's joint names in its order.
  TFigure(const TSkeleton& Skeleton, const std::vector<std::string>& AnimationJoints);

  // The root first, then the other drawn joints in skeleton order, then the unplaced joints in
  // the animation's order. Empty only for a default-constructed figure.
  const std::vector<TFigureJoint>& Joints() const { return Items; }
  int Count() const { return static_cast<int>(Items.size()); }
  const TFigureJoint& Joint(int i) const { return Items[static_cast<size_t>(i)]; }
  // Position of the joint named Name (ASCII case folding), or -1.
  int IndexOf(std::string_view Name) const;
  // Position of the figure joint of the AnimationJoint-th joint of the animation, or -1.
  int IndexOfAnimationJoint(int AnimationJoint) const;
  int UnplacedCount() const;

 private:
  // Gives every placed joint without a drawn child its end bone (the rules above); once the drawn
  // joints are known.
  void SetEndBones(const TSkeleton& Skeleton);

  std::vector<TFigureJoint> Items;
  std::vector<int> ByAnimationJoint;
};

}  // namespace kalivor
