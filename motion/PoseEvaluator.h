#pragma once

// The pose of a figure at a time: every drawn joint's local and global rotation and its position.
//
// Times are frame numbers as the viewer shows them (after its rebasing), fractions allowed.
// - A joint's local rotation comes from its rotation keys (TRotationTrack::At).
// - The figure's location: each axis linear between the frames that key that axis, held outside,
//   0 without keys (a key that is not finite counts as 0). The figure's rotation: from its keys like a joint's, identity without keys.
// - The root: position = its rest offset + the figure's location; rotation = the figure's rotation
//   x the root's local rotation. Any other joint: rotation = parent's rotation x its local rotation;
//   position = parent's position + the parent's rotation applied to its offset. Hamilton products.
// - A joint's end bone (TFigureJoint::HasEnd) ends at its position + its rotation applied to its
//   end offset.

#include <vector>

#include "geometry/Quaternion.h"
#include "motion/Figure.h"
#include "motion/KeyIndex.h"

namespace kalivor {

// How to read the file's values, which the formats leave open. Every one is off by default.
struct TPoseConventions {
  // The values come from the other handedness (as text files may): every rotation key (x, y, z, w)
  // is read as (-x, -y, z, w) and the figure's location z as -z. The skeleton's rest geometry is
  // the table's own and is not mirrored, so the right side stays the right side.
  bool MirrorZ = false;
  // The whole figure, its location included, turned 180 degrees about y (for files whose figure
  // faces -z). Applied after MirrorZ.
  bool Turn = false;
  // The figure's rotation is ignored (the root's rotation is then its local rotation alone).
  bool NoFigureRotation = false;
};

struct TJointPose {
  TVec3 Position;
  TQuaternion Rotation;  // global, in the figure's world
  TQuaternion Local;     // relative to the parent, after the conventions
  // Where the joint's end bone ends; its Position when it has none.
  TVec3 End;
};

struct TPose {
  double Time = 0;
  // Parallel to TFigure::Joints().
  std::vector<TJointPose> Joints;
};

// The local rotation of the AnimationJoint-th joint at T, after the conventions; the identity for
// -1 (a root that the animation lacks).
TQuaternion LocalRotationAt(const TKeyIndex& Keys, int AnimationJoint, double T, const TPoseConventions& Conventions);
// The figure's location and rotation at T, after MirrorZ and NoFigureRotation (not Turn).
TVec3 FigureLocationAt(const TKeyIndex& Keys, double T, const TPoseConventions& Conventions);
TQuaternion FigureRotationAt(const TKeyIndex& Keys, double T, const TPoseConventions& Conventions);

// Fills Pose with the pose of Figure at T. Reads only the key index; allocates only when Pose has
// fewer joints than the figure.
void EvaluatePose(const TFigure& Figure, const TKeyIndex& Keys, double T, const TPoseConventions& Conventions,
                  TPose& Pose);

}  // namespace kalivor
