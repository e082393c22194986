#pragma once

// Three-component vectors in double precision: pure functions, no state, no errors. A zero
// vector has a fixed direction where one is needed ((0, 0, 1)).

namespace kalivor {

struct TVec3 {
  double x = 0, y = 0, z = 0;
};

// The one threshold of the geometry: lengths and moduli at or below it count as zero.
inline constexpr double GeometryEpsilon = 1e-30;

TVec3 Vec3Make(double x, double y, double z);
TVec3 Vec3Scale(const TVec3& v, double factor);
double Vec3Length(const TVec3& v);
double Vec3SquaredLength(const TVec3& v);
// Unit length in place; a zero-length (or NaN-length) vector becomes (0, 0, 1).
void Vec3Normalise(TVec3& v);

}  // namespace kalivor
