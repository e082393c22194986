#include "motion/RigScene.h"

#include <algorithm>
#include <cmath>

namespace kalivor {

namespace {

TVec3 Blend(const TVec3& a, const TVec3& b, double t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// The Hermite curve from value P0 (out-tangent M0) to P1 (in-tangent M1) over Span seconds at the
// fraction S; glTF's tangents are per second, so they are scaled by the span.
template <typename T, typename Combine>
T Hermite(const T& P0, const T& M0, const T& P1, const T& M1, double Span, double S, Combine Sum) {
  const double s2 = S * S, s3 = s2 * S;
  return Sum({2 * s3 - 3 * s2 + 1, (s3 - 2 * s2 + S) * Span, -2 * s3 + 3 * s2, (s3 - s2) * Span}, {P0, M0, P1, M1});
}

TVec3 SumVec(const double (&w)[4], const TVec3 (&v)[4]) {
  TVec3 r{0, 0, 0};
  for (int i = 0; i < 4; ++i) r = {r.x + w[i] * v[i].x, r.y + w[i] * v[i].y, r.z + w[i] * v[i].z};
  return r;
}

TQuaternion SumQuat(const double (&w)[4], const TQuaternion (&q)[4]) {
  TQuaternion r{0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) r = {r.x + w[i] * q[i].x, r.y + w[i] * q[i].y, r.z + w[i] * q[i].z, r.w + w[i] * q[i].w};
  QuatNormalise(r);
  return r;
}

// Where Time falls among the keys: the key at or before it and the fraction towards the next; the
// ends hold. Times and Values agree in size (the readers see to it).
struct TSpan {
  size_t Key = 0;
  double Fraction = 0;
  double Length = 0;
};

template <typename T>
TSpan Locate(const TRigKeys<T>& Keys, double Time) {
  const std::vector<double>& times = Keys.Times;
  if (!(Time > times.front())) return {0, 0, 0};
  if (Time >= times.back()) return {times.size() - 1, 0, 0};
  const size_t next = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), Time) - times.begin());
  const size_t key = next - 1;
  const double length = times[next] - times[key];
  return {key, length > 0 ? std::clamp((Time - times[key]) / length, 0.0, 1.0) : 0.0, length};
}

template <typename T, typename Blender, typename Combine>
T Sample(const TRigKeys<T>& Keys, double Time, Blender Mix, Combine Sum) {
  const bool cubic = Keys.Interpolation == ERigInterpolation::CubicSpline;
  // A cubic key's value is the middle of its three.
  auto value = [&](size_t k) { return Keys.Values[cubic ? 3 * k + 1 : k]; };
  const TSpan span = Locate(Keys, Time);
  if (span.Fraction == 0 || Keys.Interpolation == ERigInterpolation::Step) return value(span.Key);
  if (!cubic) return Mix(value(span.Key), value(span.Key + 1), span.Fraction);
  return Hermite(value(span.Key), Keys.Values[3 * span.Key + 2], value(span.Key + 1), Keys.Values[3 * (span.Key + 1)],
                 span.Length, span.Fraction, Sum);
}

}  // namespace

TQuaternion TurnOfMatrix(const double (&M)[3][3]) {
  double c[3][3];
  for (int j = 0; j < 3; ++j) {
    const double length = std::sqrt(M[0][j] * M[0][j] + M[1][j] * M[1][j] + M[2][j] * M[2][j]);
    for (int i = 0; i < 3; ++i) c[i][j] = length > 0 ? M[i][j] / length : (i == j ? 1 : 0);
  }
  const double det = c[0][0] * (c[1][1] * c[2][2] - c[1][2] * c[2][1]) - c[0][1] * (c[1][0] * c[2][2] - c[1][2] * c[2][0]) +
                     c[0][2] * (c[1][0] * c[2][1] - c[1][1] * c[2][0]);
  if (det < 0)
    for (int i = 0; i < 3; ++i) c[i][0] = -c[i][0];
  // The largest of the four diagonal sums first, for precision.
  const double trace = c[0][0] + c[1][1] + c[2][2];
  TQuaternion q;
  if (trace > 0) {
    const double r = std::sqrt(1 + trace) * 2;
    q = {(c[2][1] - c[1][2]) / r, (c[0][2] - c[2][0]) / r, (c[1][0] - c[0][1]) / r, r / 4};
  } else if (c[0][0] > c[1][1] && c[0][0] > c[2][2]) {
    const double r = std::sqrt(1 + c[0][0] - c[1][1] - c[2][2]) * 2;
    q = {r / 4, (c[0][1] + c[1][0]) / r, (c[0][2] + c[2][0]) / r, (c[2][1] - c[1][2]) / r};
  } else if (c[1][1] > c[2][2]) {
    const double r = std::sqrt(1 + c[1][1] - c[0][0] - c[2][2]) * 2;
    q = {(c[0][1] + c[1][0]) / r, r / 4, (c[1][2] + c[2][1]) / r, (c[0][2] - c[2][0]) / r};
  } else {
    const double r = std::sqrt(1 + c[2][2] - c[0][0] - c[1][1]) * 2;
    q = {(c[0][2] + c[2][0]) / r, (c[1][2] + c[2][1]) / r, r / 4, (c[1][0] - c[0][1]) / r};
  }
  QuatNormalise(q);
  return q;
}

TVec3 SampleKeys(const TRigKeys<TVec3>& Keys, double Time) { return Sample(Keys, Time, Blend, SumVec); }

TQuaternion SampleKeys(const TRigKeys<TQuaternion>& Keys, double Time) {
  return Sample(Keys, Time, QuatSlerp, SumQuat);
}

}  // namespace kalivor
