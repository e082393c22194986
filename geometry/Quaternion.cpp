/*
 * Builds, converts and interpolates rotation quaternions. Each conversion normalises its input
 * through QuatNormalise or Vec3Normalise first, so a null quaternion, a zero axis or NaN falls
 * back to the identity or the (0, 0, 1) axis rather than spreading NaN.
 */
#include "geometry/Quaternion.h"

#include <cmath>

namespace kalivor {

namespace {

// Arc cosine through atan2, which stays accurate near c = +-1 where acos loses digits.
double ArcCos(double c) { return std::atan2(std::sqrt(1.0 - c * c), c); }

}  // namespace

TQuaternion QuatIdentity() { return TQuaternion{0, 0, 0, 1}; }

double QuatModulus(const TQuaternion& q) {
  return std::sqrt(Vec3SquaredLength(TVec3{q.x, q.y, q.z}) + q.w * q.w);
}

void QuatNormalise(TQuaternion& q) {
  const double m = QuatModulus(q);
  // A NaN modulus fails this test too, so it yields the identity rather than NaN components.
  if (m > GeometryEpsilon) {
    const double f = 1.0 / m;
    const TVec3 v = Vec3Scale(TVec3{q.x, q.y, q.z}, f);
    q = TQuaternion{v.x, v.y, v.z, q.w * f};
  } else {
    q = QuatIdentity();
  }
}

TQuaternion QuatFromAxisAngle(const TVec3& axis, double angle) {
  TVec3 a = axis;
  Vec3Normalise(a);
  const double s = std::sin(angle * 0.5);
  const double c = std::cos(angle * 0.5);
  // After Vec3Normalise the length is 1 up to rounding, so k stays close to s. For example, axis
  // (0, 0, 2) with angle pi gives (0, 0, 1, cos(pi/2)), which is about (0, 0, 1, 0).
  const double k = s / Vec3Length(a);
  return TQuaternion{k * a.x, k * a.y, k * a.z, c};
}

TQuaternion QuatFromAxisAngleDeg(const TVec3& axis, double angleDeg) {
  return QuatFromAxisAngle(axis, DegToRad(angleDeg));
}

TQuaternion QuatFromAxisAngleDegXYZ(double x, double y, double z, double angleDeg) {
  return QuatFromAxisAngleDeg(Vec3Make(x, y, z), angleDeg);
}

void QuatToAxisAngle(const TQuaternion& q, TVec3& axis, double& angle) {
  TQuaternion c = q;
  QuatNormalise(c);
  // After normalisation w lies in [-1, 1], so the angle lies in [0, 2 pi]. For example, w = 0
  // gives pi.
  angle = 2.0 * ArcCos(c.w);
  double s = std::sqrt(1.0 - c.w * c.w);
  // Identity or a full turn: the axis is undefined, so divide by 1 and let the normalisation decide.
  if (!(std::fabs(s) >= GeometryEpsilon)) s = 1.0;
  axis = TVec3{c.x / s, c.y / s, c.z / s};
  Vec3Normalise(axis);
}

void QuatToAxisAngleXYZ(const TQuaternion& q, double& x, double& y, double& z, double& angle) {
  TVec3 axis;
  QuatToAxisAngle(q, axis, angle);
  x = axis.x;
  y = axis.y;
  z = axis.z;
}

void QuatToAxisAngleDegXYZ(const TQuaternion& q, double& x, double& y, double& z, double& angleDeg) {
  double angle = 0;
  QuatToAxisAngleXYZ(q, x, y, z, angle);
  angleDeg = RadToDeg(angle);
}

TQuaternion QuatSlerp(const TQuaternion& source, const TQuaternion& dest, double t) {
  double cosom = source.x * dest.x + source.y * dest.y + source.z * dest.z + source.w * dest.w;
  TQuaternion to = dest;
  // q and -q are the same rotation, so a negative dot product flips dest onto the shorter arc:
  // -0.5 becomes 0.5. Written as a negated >=, so a NaN dot product also takes this branch.
  if (!(cosom >= 0)) {
    cosom = -cosom;
    to = TQuaternion{-dest.x, -dest.y, -dest.z, -dest.w};
  }
  double scale0 = 1.0 - t;
  double scale1 = t;
  // Near parallel, sin(omega) tends to zero and the division would blow up, so the weights stay 1
  // - t and t. Equal inputs give cosom = 1 and a plain linear blend.
  if ((1.0 - cosom) > GeometryEpsilon) {
    const double omega = ArcCos(cosom);
    const double sinom = std::sin(omega);
    scale0 = std::sin((1.0 - t) * omega) / sinom;
    scale1 = std::sin(t * omega) / sinom;
  }
  TQuaternion r{scale0 * source.x + scale1 * to.x, scale0 * source.y + scale1 * to.y,
                scale0 * source.z + scale1 * to.z, scale0 * source.w + scale1 * to.w};
  // Renormalising removes the rounding and the shortening that the weighted sum can leave.
  QuatNormalise(r);
  return r;
}

}  // namespace kalivor
