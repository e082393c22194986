#include "motion/QuatAlgebra.h"

#include <algorithm>
#include <cmath>

namespace kalivor {

TVec3 Vec3Add(const TVec3& a, const TVec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

TVec3 Vec3Subtract(const TVec3& a, const TVec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

double QuatDot(const TQuaternion& a, const TQuaternion& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

TQuaternion QuatOpposite(const TQuaternion& q) { return {-q.x, -q.y, -q.z, -q.w}; }

bool QuatIsFinite(const TQuaternion& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

TQuaternion QuatMultiply(const TQuaternion& a, const TQuaternion& b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
          a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
          a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

TVec3 QuatRotate(const TQuaternion& q, const TVec3& v) {
  // v + w t + u x t with t = 2 (u x v): the expanded form of q v q*, without building q*.
  const double tx = 2 * (q.y * v.z - q.z * v.y);
  const double ty = 2 * (q.z * v.x - q.x * v.z);
  const double tz = 2 * (q.x * v.y - q.y * v.x);
  return {v.x + q.w * tx + (q.y * tz - q.z * ty),
          v.y + q.w * ty + (q.z * tx - q.x * tz),
          v.z + q.w * tz + (q.x * ty - q.y * tx)};
}

TQuaternion QuatUnitOrIdentity(const TQuaternion& q) {
  if (!QuatIsFinite(q)) return {};
  // Divided by the largest magnitude first, the squares cannot overflow (a single-precision file
  // cannot overflow them, but an edit in double precision can).
  const double largest = std::max({std::fabs(q.x), std::fabs(q.y), std::fabs(q.z), std::fabs(q.w)});
  if (largest == 0) return {};
  const TQuaternion s{q.x / largest, q.y / largest, q.z / largest, q.w / largest};
  const double length = std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z + s.w * s.w);
  if (largest * length <= GeometryEpsilon) return {};
  return {s.x / length, s.y / length, s.z / length, s.w / length};
}

}  // namespace kalivor
