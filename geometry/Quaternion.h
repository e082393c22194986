#pragma once

// Vector and quaternion arithmetic in double precision: pure functions, no state, no errors.
// Degenerate inputs have fixed results (a zero axis is (0, 0, 1), a null quaternion the identity).

namespace kalivor {

struct TVec3 {
  double x = 0, y = 0, z = 0;
};

// Imaginary part first, real part last. Default-constructed it is the identity rotation.
struct TQuaternion {
  double x = 0, y = 0, z = 0, w = 1;
};

// The one threshold of this unit.
inline constexpr double GeometryEpsilon = 1e-30;
inline constexpr double kDegToRadFactor = 0.017453292519943295;
inline constexpr double kRadToDegFactor = 57.29577951308232;

TVec3 Vec3Make(double x, double y, double z);
TVec3 Vec3Scale(const TVec3& v, double factor);
double Vec3Length(const TVec3& v);
double Vec3SquaredLength(const TVec3& v);
// Unit length in place; a zero-length (or NaN-length) vector becomes (0, 0, 1).
void Vec3Normalise(TVec3& v);

TQuaternion QuatIdentity();
double QuatModulus(const TQuaternion& q);
// Multiplies by the reciprocal of the modulus; a modulus at or below 1e-30 (or NaN) gives the identity.
void QuatNormalise(TQuaternion& q);
// Angle in radians; the axis is normalised on a copy (zero axis counts as (0, 0, 1)).
TQuaternion QuatFromAxisAngle(const TVec3& axis, double angle);
TQuaternion QuatFromAxisAngleDeg(const TVec3& axis, double angleDeg);
// The first three numbers are the axis, the fourth the angle in degrees.
TQuaternion QuatFromAxisAngleDegXYZ(double x, double y, double z, double angleDeg);
// Axis of unit length, angle in radians within [0, 2 pi]; the identity gives angle 0, axis (0, 0, 1).
void QuatToAxisAngle(const TQuaternion& q, TVec3& axis, double& angle);
void QuatToAxisAngleXYZ(const TQuaternion& q, double& x, double& y, double& z, double& angle);
// As above with the angle in degrees, within [0, 360].
void QuatToAxisAngleDegXYZ(const TQuaternion& q, double& x, double& y, double& z, double& angleDeg);
// Spherical interpolation from source to dest at t (not clamped; callers pass 0..1). Takes the
// shorter arc by negating dest when the two point apart; blends linearly when they are parallel.
// The result is normalised.
TQuaternion QuatSlerp(const TQuaternion& source, const TQuaternion& dest, double t);

double DegToRad(double x);
double RadToDeg(double x);
// value reduced into [0, period); 0 and NaN give 0. A tiny negative remainder may yield period.
double WrapAngle(double value, double period);

}  // namespace kalivor
