#pragma once

// The quaternion and vector arithmetic that posing a skeleton needs beyond geometry/Quaternion.h: products,
// rotating a vector, and the one rule for rotations that cannot be normalised.

#include "geometry/Quaternion.h"

namespace kalivor {

TVec3 Vec3Add(const TVec3& a, const TVec3& b);
TVec3 Vec3Subtract(const TVec3& a, const TVec3& b);

// The four-component dot product: negative when a and b point into opposite hemispheres.
double QuatDot(const TQuaternion& a, const TQuaternion& b);
// -q: the same rotation from the other hemisphere.
TQuaternion QuatOpposite(const TQuaternion& q);
// Whether every component is finite.
bool QuatIsFinite(const TQuaternion& q);
// Hamilton product a x b: applied to a vector it rotates by b first, then by a.
TQuaternion QuatMultiply(const TQuaternion& a, const TQuaternion& b);
// v rotated by q, which must be of unit length.
TVec3 QuatRotate(const TQuaternion& q, const TVec3& v);
// q scaled to unit length. A quaternion with a component that is not finite, or whose modulus is at
// or below GeometryEpsilon (as QuatNormalise decides), is the identity. Safe for components whose
// squares would overflow.
TQuaternion QuatUnitOrIdentity(const TQuaternion& q);

}  // namespace kalivor
