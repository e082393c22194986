#include "examples/BodyRig.h"

#include <cmath>
#include <stdexcept>

#include "model/NumberText.h"
#include "motion/Figure.h"
#include "motion/QuatAlgebra.h"

namespace kalivor::examples {

namespace {

// The knee never straightens quite fully: a leg locked straight looks stiff, and a solver at full
// reach turns the thigh by any amount for the smallest change of the foot's place.
constexpr double kLeastKnee = 2;
constexpr double kMostKnee = 160;

constexpr const char* kSidePrefix[2] = {"rt", "lf"};

TQuaternion About(const TVec3& Axis, double Degrees) { return QuatFromAxisAngleDeg(Axis, Degrees); }
TQuaternion Inverse(const TQuaternion& q) { return {-q.x, -q.y, -q.z, q.w}; }
TVec3 Cross(const TVec3& a, const TVec3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(const TVec3& a, const TVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
TVec3 Unit(TVec3 v) {
  Vec3Normalise(v);
  return v;
}

// The rotation whose matrix has the columns X, Y, Z (orthonormal, right-handed).
TQuaternion FromAxes(const TVec3& X, const TVec3& Y, const TVec3& Z) {
  const double trace = X.x + Y.y + Z.z;
  TQuaternion q;
  if (trace > 0) {
    const double s = 2 * std::sqrt(trace + 1);
    q = {(Y.z - Z.y) / s, (Z.x - X.z) / s, (X.y - Y.x) / s, s / 4};
  } else if (X.x > Y.y && X.x > Z.z) {
    const double s = 2 * std::sqrt(1 + X.x - Y.y - Z.z);
    q = {s / 4, (Y.x + X.y) / s, (Z.x + X.z) / s, (Y.z - Z.y) / s};
  } else if (Y.y > Z.z) {
    const double s = 2 * std::sqrt(1 + Y.y - X.x - Z.z);
    q = {(Y.x + X.y) / s, s / 4, (Z.y + Y.z) / s, (Z.x - X.z) / s};
  } else {
    const double s = 2 * std::sqrt(1 + Z.z - X.x - Y.y);
    q = {(Z.x + X.z) / s, (Z.y + Y.z) / s, s / 4, (X.y - Y.x) / s};
  }
  return QuatUnitOrIdentity(q);
}

// The rotation that carries the frame (a, b, a x b) onto (c, d, c x d); a and c unit, b and d unit
// and at right angles to them.
TQuaternion Carrying(const TVec3& a, const TVec3& b, const TVec3& c, const TVec3& d) {
  const TQuaternion from = FromAxes(a, b, Cross(a, b)), to = FromAxes(c, d, Cross(c, d));
  return QuatMultiply(to, Inverse(from));
}

const TVec3& OffsetOf(const TSkeleton& Skeleton, const std::string& Name) {
  const int i = Skeleton.IndexOf(Name);
  if (i < 0) throw std::runtime_error("the skeleton has no joint " + Name);
  return Skeleton.Joint(i).Offset;
}

void SetKey(TSeqAnimation& Anim, int32_t Frame, const std::string& Joint, const TQuaternion& q) {
  TSeqJoint sample = Anim.FindFrameJoint(Frame, Joint).value_or(TSeqJoint());
  sample.SetRotation(QuatUnitOrIdentity(q));
  sample.HasRotation = true;
  Anim.SetFrameJoint(Frame, Joint, sample);
}

}  // namespace

TQuaternion Turn(double Yaw, double Pitch, double Roll) {
  return QuatMultiply(QuatMultiply(About({0, 1, 0}, Yaw), About({1, 0, 0}, Pitch)), About({0, 0, 1}, Roll));
}

const std::vector<std::string>& TBodyRig::Joints() {
  static const std::vector<std::string> joints = {
      "pelvis",    "back",       "neck",    "head",    "rtsternum", "rtshoulder", "rtelbow", "rtwrist",
      "lfsternum", "lfshoulder", "lfelbow", "lfwrist", "rthip",     "rtknee",     "rtankle", "rttoes",
      "lfhip",     "lfknee",     "lfankle", "lftoes"};
  return joints;
}

TBodyRig::TBodyRig(const TSkeleton& Skeleton) {
  RootRest = Skeleton.Joint(0).Offset;
  for (const ESide side : {kRight, kLeft}) HipOffset[side] = OffsetOf(Skeleton, std::string(kSidePrefix[side]) + "hip");
  Thigh = OffsetOf(Skeleton, "rtknee");
  Shin = OffsetOf(Skeleton, "rtankle");
  FootShape.Ball = OffsetOf(Skeleton, "rttoes");
  // The end of the toes' bone as the figure draws it.
  const TFigure figure(Skeleton, Joints());
  const TFigureJoint& toes = figure.Joint(figure.IndexOf("rttoes"));
  FootShape.Tip = toes.EndOffset;
  // The heel stands on the ground below the ankle, a little behind it.
  const double ankleHeight = Skeleton.RestPosition(Skeleton.IndexOf("rtankle")).y;
  FootShape.Heel = {0, -ankleHeight, -0.05};
}

TVec3 TBodyRig::HipAt(ESide Side, const TVec3& Pelvis, const TQuaternion& PelvisTurn) const {
  return Vec3Add(Pelvis, QuatRotate(PelvisTurn, HipOffset[Side]));
}

double TBodyRig::LegReach(double MinimumKnee) const {
  return Vec3Length(Vec3Add(Thigh, QuatRotate(About({1, 0, 0}, MinimumKnee), Shin)));
}

void TBodyRig::SolveLeg(ESide Side, const TVec3& Hip, const TVec3& Ankle, TQuaternion& HipTurn, double& Knee) const {
  const TVec3 reach = Vec3Subtract(Ankle, Hip);
  const double distance = Vec3Length(reach);
  const double longest = LegReach(kLeastKnee), shortest = LegReach(kMostKnee);
  if (distance > longest + 1e-9 || distance < shortest)
    throw std::runtime_error(std::string("the ") + (Side == kRight ? "right" : "left") + " foot is " +
                             FormatFixed(distance, 3) + " m from its hip, out of the leg's reach (" +
                             FormatFixed(shortest, 3) + " to " + FormatFixed(longest, 3) + " m)");
  // The hip-to-ankle distance shrinks as the knee bends: halve the range of bends until it fits.
  double low = kLeastKnee, high = kMostKnee;
  for (int i = 0; i < 60; ++i) {
    const double middle = (low + high) / 2;
    (LegReach(middle) > distance ? low : high) = middle;
  }
  Knee = (low + high) / 2;
  // The leg in the hip's frame: thigh and shin in its y-z plane, the knee's axis x. Turn it so that
  // the hip-to-ankle line meets the ankle and the knee's axis lies as near the foot's x as it can.
  const TVec3 leg = Unit(Vec3Add(Thigh, QuatRotate(About({1, 0, 0}, Knee), Shin)));
  const TVec3 towards = Unit(reach);
  const TVec3 side{1, 0, 0};
  const TVec3 axis = Unit(Vec3Subtract(side, Vec3Scale(towards, Dot(side, towards))));
  HipTurn = Carrying(leg, side, towards, axis);
}

void TBodyRig::Key(TSeqAnimation& Anim, int32_t Frame, const TBodyPose& Pose) const {
  SetKey(Anim, Frame, "pelvis", Pose.PelvisTurn);
  SetKey(Anim, Frame, "back", Pose.Back);
  SetKey(Anim, Frame, "neck", Pose.Neck);
  SetKey(Anim, Frame, "head", Pose.Head);
  for (const ESide side : {kRight, kLeft}) {
    const std::string prefix = kSidePrefix[side];
    const TArmPose& arm = Pose.Arms[side];
    SetKey(Anim, Frame, prefix + "sternum", arm.Collar);
    SetKey(Anim, Frame, prefix + "shoulder", arm.Shoulder);
    SetKey(Anim, Frame, prefix + "elbow", arm.Elbow);
    SetKey(Anim, Frame, prefix + "wrist", arm.Wrist);

    const TFootPose& foot = Pose.Feet[side];
    TQuaternion hip;
    double knee = 0;
    SolveLeg(side, HipAt(side, Pose.Pelvis, Pose.PelvisTurn), foot.Ankle, hip, knee);
    const TQuaternion shin = QuatMultiply(hip, About({1, 0, 0}, knee));
    const TQuaternion ankle = About({1, 0, 0}, foot.Pitch), toes = About({1, 0, 0}, foot.ToePitch);
    SetKey(Anim, Frame, prefix + "hip", QuatMultiply(Inverse(Pose.PelvisTurn), hip));
    SetKey(Anim, Frame, prefix + "knee", About({1, 0, 0}, knee));
    SetKey(Anim, Frame, prefix + "ankle", QuatMultiply(Inverse(shin), ankle));
    SetKey(Anim, Frame, prefix + "toes", QuatMultiply(Inverse(ankle), toes));
  }
  TSeqFrame& frame = *Anim.FindFrame(Frame);
  const TVec3 location = Vec3Subtract(Pose.Pelvis, RootRest);
  frame.LocationX = static_cast<float>(location.x);
  frame.LocationY = static_cast<float>(location.y);
  frame.LocationZ = static_cast<float>(location.z);
  frame.HasLocationX = frame.HasLocationY = frame.HasLocationZ = true;
}

}  // namespace kalivor::examples
