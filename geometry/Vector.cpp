/*
 * Implements the vector helpers. Each call recomputes the length from the components.
 */
#include "geometry/Vector.h"

#include <cmath>

namespace kalivor {

TVec3 Vec3Make(double x, double y, double z) { return TVec3{x, y, z}; }

TVec3 Vec3Scale(const TVec3& v, double factor) { return TVec3{v.x * factor, v.y * factor, v.z * factor}; }

double Vec3Length(const TVec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

double Vec3SquaredLength(const TVec3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

void Vec3Normalise(TVec3& v) {
  const double len = Vec3Length(v);
  // Any positive length divides, even one below GeometryEpsilon, whereas QuatNormalise treats
  // moduli at or below it as zero.
  if (len > 0) {
    v.x /= len;
    v.y /= len;
    v.z /= len;
  } else {
    v = TVec3{0, 0, 1};
  }
}

}  // namespace kalivor
