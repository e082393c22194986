#pragma once

// Where a foot is over a stride: how a walking or running foot meets the ground, rolls over it and
// leaves it, and how it swings to its next place. The foot stays where it was planted for as long
// as any part of it bears on the ground: it turns about its heel, then stands flat, then turns
// about its ball and last about the tips of its toes, each of which stays put meanwhile.

#include "geometry/Quaternion.h"

namespace kalivor::examples {

// A foot of the skeleton, standing flat (the rest pose).
struct TFootShape {
  // From the ankle to the toes' joint, in the ankle's frame.
  TVec3 Ball;
  // From the toes' joint to the end of the toes' bone, in the toes' frame.
  TVec3 Tip;
  // From the ankle to where the heel meets the ground (the skeleton has no heel joint).
  TVec3 Heel;
};

// Where a foot is: its ankle, and how far the foot (the ankle's bone to the ball) and the toes are
// turned about x from lying flat, in degrees. Positive lifts the heel (and points the toes down).
struct TFootPose {
  TVec3 Ankle;
  double Pitch = 0;
  double ToePitch = 0;
};

// How a foot rolls over one stride, in phases of its cycle: 0 when the heel strikes, 1 when it
// strikes again one stride on.
struct TFootRoll {
  // The foot comes down flat, the heel leaves the ground, the ball leaves it (the foot turns on
  // the tips of its toes), the toes leave it.
  double Flat = 0.1, HeelOff = 0.35, BallOff = 0.5, Lift = 0.6;
  // The foot's pitch when the heel strikes (negative: the toes up) and when the toes leave the
  // ground; the toes' pitch then.
  double StrikePitch = -15, LiftPitch = 45, LiftToePitch = 30;
  // How high the swing carries the foot above a smooth path from where it leaves to where it
  // strikes, and when it is highest (a part of the swing, 0 to 1).
  double Clearance = 0.05, ClearancePeak = 0.4;
};

// The foot at Phase (0 and on) when it strikes first with its ankle at Plant once it stands flat,
// and each later time Stride further.
TFootPose FootAt(const TFootShape& Shape, const TFootRoll& Roll, const TVec3& Plant, const TVec3& Stride,
                 double Phase);

// Where the ball (the toes' joint) and the tips of the toes (the end of their bone) are when the foot is
// at Pose.
TVec3 BallOf(const TFootShape& Shape, const TFootPose& Pose);
TVec3 TipOf(const TFootShape& Shape, const TFootPose& Pose);

}  // namespace kalivor::examples
