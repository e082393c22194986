#include "motion/EulerAngles.h"

#include <cmath>

#include "motion/QuatAlgebra.h"

namespace kalivor {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTurn = 2 * kPi;
// Below this cosine of X the rotation is taken as locked: Y then keeps its previous value. Z is
// solved exactly for the chosen X and Y, so the triple is off by at most this times the change of
// Y, far below what any file keeps.
constexpr double kLockCosine = 1e-9;

// Angle plus the whole turns that bring it nearest to Near.
double NearestTurn(double Angle, double Near) { return Angle + kTurn * std::round((Near - Angle) / kTurn); }

double Distance(const TEulerZXY& a, const TEulerZXY& b) {
  const double z = a.Z - b.Z, x = a.X - b.X, y = a.Y - b.Y;
  return z * z + x * x + y * y;
}

// The Z that completes X and Y to q: the rotation q x Ry(-Y) x Rx(-X) is about z alone.
double SolveZ(const TQuaternion& q, double X, double Y) {
  const TQuaternion rest =
      QuatMultiply(QuatMultiply(q, QuatAboutAxis(EAxis::Y, -Y)), QuatAboutAxis(EAxis::X, -X));
  return 2 * std::atan2(rest.z, rest.w);
}

TEulerZXY Near(double X, double Y, const TQuaternion& q, const TEulerZXY& Previous) {
  TEulerZXY e;
  e.X = NearestTurn(X, Previous.X);
  e.Y = NearestTurn(Y, Previous.Y);
  e.Z = NearestTurn(SolveZ(q, e.X, e.Y), Previous.Z);
  return e;
}

}  // namespace

TQuaternion QuatAboutAxis(EAxis Axis, double Angle) {
  const double s = std::sin(Angle / 2), c = std::cos(Angle / 2);
  switch (Axis) {
    case EAxis::X: return {s, 0, 0, c};
    case EAxis::Y: return {0, s, 0, c};
    case EAxis::Z: break;
  }
  return {0, 0, s, c};
}

TQuaternion QuatFromEuler(const std::array<EAxis, 3>& Axes, const std::array<double, 3>& Angles) {
  return QuatMultiply(QuatMultiply(QuatAboutAxis(Axes[0], Angles[0]), QuatAboutAxis(Axes[1], Angles[1])),
                      QuatAboutAxis(Axes[2], Angles[2]));
}

TEulerZXY QuatToEulerZXY(const TQuaternion& Rotation, const TEulerZXY& Previous) {
  const TQuaternion q = QuatUnitOrIdentity(Rotation);
  // The entries of the matrix Rz Rx Ry that hold X and Y: m21 = sin X, (m20, m22) = cos X (-sin Y,
  // cos Y), (m01, m11) = cos X (-sin Z, cos Z).
  const double m21 = 2 * (q.y * q.z + q.w * q.x);
  const double m20 = 2 * (q.x * q.z - q.w * q.y);
  const double m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
  const double m01 = 2 * (q.x * q.y - q.w * q.z);
  const double m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
  // The cosine of X from all four entries that carry it: atan2 keeps X exact near +-90 degrees,
  // where an arc sine of m21 would lose half the digits.
  const double cosX = std::sqrt((m20 * m20 + m22 * m22 + m01 * m01 + m11 * m11) / 2);
  const double x = std::atan2(m21, cosX);
  if (cosX < kLockCosine) return Near(x, Previous.Y, q, Previous);
  const double y = std::atan2(-m20, m22);
  // The other triple of the same rotation: X mirrored about 90 degrees, Y and Z half a turn on.
  const TEulerZXY first = Near(x, y, q, Previous);
  const TEulerZXY second = Near(kPi - x, y + kPi, q, Previous);
  return Distance(second, Previous) < Distance(first, Previous) ? second : first;
}

}  // namespace kalivor
