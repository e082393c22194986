/*
 * Computes a figure's pose at time T from its key index. The three ...At helpers read a joint's
 * local rotation and the figure's location and rotation, applying MirrorZ and NoFigureRotation.
 * EvaluatePose then walks the joints in index order. It composes each root with the figure's
 * transform and then Turn, and each other joint with its parent's global rotation and position.
 * Since it reads Pose.Joints[Parent] during the walk, each parent must stand before its children.
 */
#include "motion/PoseEvaluator.h"

#include "motion/QuatAlgebra.h"

namespace kalivor {

namespace {

// 180 degrees about y.
constexpr TQuaternion kTurn{0, 1, 0, 0};

// Negates x and y only, as MirrorZ requires: (0.1, 0.2, 0.3, 0.9) becomes (-0.1, -0.2, 0.3, 0.9).
TQuaternion Mirrored(const TQuaternion& q) { return {-q.x, -q.y, q.z, q.w}; }

}  // namespace

TQuaternion LocalRotationAt(const TKeyIndex& Keys, int AnimationJoint, double T, const TPoseConventions& Conventions) {
  // A negative index returns the default quaternion, the identity, without reading Keys.
  if (AnimationJoint < 0) return {};
  const TQuaternion q = Keys.JointRotation(AnimationJoint).At(T);
  return Conventions.MirrorZ ? Mirrored(q) : q;
}

TVec3 FigureLocationAt(const TKeyIndex& Keys, double T, const TPoseConventions& Conventions) {
  const double z = Keys.FigureLocation(2).At(T);
  return {Keys.FigureLocation(0).At(T), Keys.FigureLocation(1).At(T), Conventions.MirrorZ ? -z : z};
}

TQuaternion FigureRotationAt(const TKeyIndex& Keys, double T, const TPoseConventions& Conventions) {
  // Returning the identity here makes the root's rotation in EvaluatePose equal its local rotation
  // alone.
  if (Conventions.NoFigureRotation) return {};
  const TQuaternion q = Keys.FigureRotation().At(T);
  return Conventions.MirrorZ ? Mirrored(q) : q;
}

void EvaluatePose(const TFigure& Figure, const TKeyIndex& Keys, double T, const TPoseConventions& Conventions,
                  TPose& Pose) {
  const int count = Figure.Count();
  Pose.Time = T;
  // resize keeps existing storage, so a TPose reused across frames allocates only when it must
  // grow.
  Pose.Joints.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const TFigureJoint& joint = Figure.Joint(i);
    TJointPose& out = Pose.Joints[static_cast<size_t>(i)];
    out.Local = LocalRotationAt(Keys, joint.AnimationJoint, T, Conventions);
    if (joint.Parent < 0) {
      // The figure rotation is on the left, so the root's local rotation applies first.
      TQuaternion rotation = QuatMultiply(FigureRotationAt(Keys, T, Conventions), out.Local);
      TVec3 position = Vec3Add(joint.Offset, FigureLocationAt(Keys, T, Conventions));
      // kTurn is applied after mirroring and to the position too, mapping (x, y, z) to (-x, y,
      // -z).
      if (Conventions.Turn) {
        rotation = QuatMultiply(kTurn, rotation);
        position = QuatRotate(kTurn, position);
      }
      out.Rotation = rotation;
      out.Position = position;
    } else {
      // Valid only when Parent < i, because only earlier entries have been filled in this call.
      const TJointPose& parent = Pose.Joints[static_cast<size_t>(joint.Parent)];
      out.Rotation = QuatMultiply(parent.Rotation, out.Local);
      out.Position = Vec3Add(parent.Position, QuatRotate(parent.Rotation, joint.Offset));
    }
    out.End = joint.HasEnd ? Vec3Add(out.Position, QuatRotate(out.Rotation, joint.EndOffset)) : out.Position;
  }
}

}  // namespace kalivor
