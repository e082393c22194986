#pragma once

// A whole body as an animator poses it, and the joint rotations that give that pose on a skeleton:
// the pelvis where it stands and as it is turned, the spine, the head and the arms by their own
// turns, and the legs reaching down to wherever the feet are (FootRoll.h). A leg is solved so that
// its knee bends about its own x axis, forwards only, and faces the way the foot points (+z); the
// ankle and the toes then take the foot's pitches. What the rig writes is an ordinary animation:
// one rotation key per joint and frame, and the figure's location.

#include <cstdint>
#include <string>
#include <vector>

#include "examples/FootRoll.h"
#include "geometry/Quaternion.h"
#include "model/SeqAnimation.h"
#include "motion/Skeleton.h"

namespace kalivor::examples {

// Sides, as the joint names have them.
enum ESide { kRight = 0, kLeft = 1 };

// The turns of one arm, each relative to the joint it hangs from.
struct TArmPose {
  TQuaternion Collar, Shoulder, Elbow, Wrist;
};

struct TBodyPose {
  // Where the pelvis stands and how it is turned, in the figure's world.
  TVec3 Pelvis{0, 1, 0};
  TQuaternion PelvisTurn;
  // Relative to the joint each hangs from.
  TQuaternion Back, Neck, Head;
  TArmPose Arms[2];
  TFootPose Feet[2];
};

// A turn about y by Yaw, then about the new x by Pitch, then about the new z by Roll, in degrees:
// with the figure facing +z, a turn to its left, a bow, a lean to its right.
TQuaternion Turn(double Yaw, double Pitch, double Roll = 0);

class TBodyRig {
 public:
  explicit TBodyRig(const TSkeleton& Skeleton);

  // The joints that the rig keys, in the order the files list them: pelvis, spine, head, both
  // arms from the collar to the wrist, both legs from the hip to the toes.
  static const std::vector<std::string>& Joints();

  const TFootShape& Foot() const { return FootShape; }
  // Where the ankle stands, above the ground, when the foot lies flat on it.
  double AnkleHeight() const { return -FootShape.Heel.y; }
  // The pelvis's place in the rest pose (the figure's location is measured from it).
  const TVec3& PelvisRest() const { return RootRest; }
  // Where a hip stands when the pelvis is at Pelvis turned by PelvisTurn.
  TVec3 HipAt(ESide Side, const TVec3& Pelvis, const TQuaternion& PelvisTurn) const;
  // The most a hip can be from its ankle, the knee bent by MinimumKnee degrees.
  double LegReach(double MinimumKnee) const;

  // Keys frame Frame of Anim with Pose: a rotation key for every joint of Joints() and the figure's
  // location (x, y and z). Raises std::runtime_error when a foot is out of its leg's reach, so that
  // a pose that the legs cannot take never reaches a file.
  void Key(TSeqAnimation& Anim, int32_t Frame, const TBodyPose& Pose) const;

 private:
  // The hip's turn in the world and the knee's bend that put the ankle at Ankle.
  void SolveLeg(ESide Side, const TVec3& Hip, const TVec3& Ankle, TQuaternion& HipTurn, double& Knee) const;

  TVec3 RootRest;
  TVec3 HipOffset[2];
  // The knee from the hip and the ankle from the knee, as the skeleton has them.
  TVec3 Thigh, Shin;
  TFootShape FootShape;
};

}  // namespace kalivor::examples
