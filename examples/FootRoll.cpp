#include "examples/FootRoll.h"

#include <cmath>
#include <numbers>

#include "motion/QuatAlgebra.h"

namespace kalivor::examples {

namespace {

TVec3 Plus(const TVec3& a, const TVec3& b) { return Vec3Add(a, b); }
TVec3 Minus(const TVec3& a, const TVec3& b) { return Vec3Subtract(a, b); }
TVec3 Times(const TVec3& v, double f) { return Vec3Scale(v, f); }

// v turned about x by Degrees (positive turns +z towards -y: the toes down).
TVec3 Pitched(double Degrees, const TVec3& v) { return QuatRotate(QuatFromAxisAngleDeg({1, 0, 0}, Degrees), v); }

// The foot on the ground, planted flat with its ankle at Plant, from the strike to the lift.
TFootPose Stance(const TFootShape& Shape, const TFootRoll& Roll, const TVec3& Plant, double u) {
  TFootPose foot;
  if (u < Roll.Flat) {
    // Turning down about the heel, toes in line with the foot, slowing to rest as it lands flat.
    const double s = 1 - u / Roll.Flat;
    foot.Pitch = foot.ToePitch = Roll.StrikePitch * s * s;
    foot.Ankle = Minus(Plus(Plant, Shape.Heel), Pitched(foot.Pitch, Shape.Heel));
    return foot;
  }
  foot.Ankle = Plant;
  if (u < Roll.HeelOff) return foot;
  // The heel rises ever faster, first about the ball with the toes flat, then about the tips of
  // the toes as they bend too.
  const double s = (u - Roll.HeelOff) / (Roll.Lift - Roll.HeelOff);
  foot.Pitch = Roll.LiftPitch * s * s;
  TVec3 ball = Plus(Plant, Shape.Ball);
  if (u >= Roll.BallOff) {
    const double t = (u - Roll.BallOff) / (Roll.Lift - Roll.BallOff);
    foot.ToePitch = Roll.LiftToePitch * t * t;
    const TVec3 tip = Plus(ball, Shape.Tip);
    ball = Minus(tip, Pitched(foot.ToePitch, Shape.Tip));
  }
  foot.Ankle = Minus(ball, Pitched(foot.Pitch, Shape.Ball));
  return foot;
}

TFootPose Blend(const TFootPose& a, double Fa, const TFootPose& b, double Fb) {
  return {Plus(Times(a.Ankle, Fa), Times(b.Ankle, Fb)), a.Pitch * Fa + b.Pitch * Fb, a.ToePitch * Fa + b.ToePitch * Fb};
}

}  // namespace

TFootPose FootAt(const TFootShape& Shape, const TFootRoll& Roll, const TVec3& Plant, const TVec3& Stride,
                 double Phase) {
  const double cycle = std::floor(Phase);
  const double u = Phase - cycle;
  const TVec3 here = Plus(Plant, Times(Stride, cycle));
  if (u < Roll.Lift) return Stance(Shape, Roll, here, u);

  // The swing: from the lift to the next strike along a cubic that leaves and arrives with the
  // stance's own speeds (so the toes leave the ground and the heel meets it without a jolt), lifted
  // by the clearance on the way.
  const TVec3 next = Plus(here, Stride);
  constexpr double kStep = 1e-6;
  const TFootPose from = Stance(Shape, Roll, here, Roll.Lift), to = Stance(Shape, Roll, next, 0);
  const TFootPose leaving = Blend(from, 1 / kStep, Stance(Shape, Roll, here, Roll.Lift - kStep), -1 / kStep);
  const TFootPose arriving = Blend(Stance(Shape, Roll, next, kStep), 1 / kStep, to, -1 / kStep);
  const double length = 1 - Roll.Lift;
  const double s = (u - Roll.Lift) / length, s2 = s * s, s3 = s2 * s;
  TFootPose foot = Blend(Blend(from, 2 * s3 - 3 * s2 + 1, leaving, (s3 - 2 * s2 + s) * length), 1,
                         Blend(to, -2 * s3 + 3 * s2, arriving, (s3 - s2) * length), 1);
  const double peak = std::sin(std::numbers::pi * std::pow(s, std::log(0.5) / std::log(Roll.ClearancePeak)));
  foot.Ankle.y += Roll.Clearance * peak * peak;
  return foot;
}

TVec3 BallOf(const TFootShape& Shape, const TFootPose& Pose) {
  return Plus(Pose.Ankle, Pitched(Pose.Pitch, Shape.Ball));
}

TVec3 TipOf(const TFootShape& Shape, const TFootPose& Pose) {
  return Plus(BallOf(Shape, Pose), Pitched(Pose.ToePitch, Shape.Tip));
}

}  // namespace kalivor::examples
