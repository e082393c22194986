#pragma once

// Quaternion arithmetic in double precision: pure functions, no state, no errors. Degenerate
// inputs have fixed results (a zero axis is (0, 0, 1), a null quaternion the identity).

#include "geometry/Angles.h"
#include "geometry/Vector.h"

namespace kalivor {

// Imaginary part first, real part last. Default-constructed it is the identity rotation.
struct TQuaternion {
  double x = 0, y = 0, z = 0, w = 1;
};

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

}  // namespace kalivor
