#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "geometry/Quaternion.h"

namespace kalivor {
namespace {

constexpr double kPi = 3.14159265358979323846;

void ExpectQuat(const TQuaternion& q, double x, double y, double z, double w, double tol = 1e-12) {
  EXPECT_NEAR(q.x, x, tol);
  EXPECT_NEAR(q.y, y, tol);
  EXPECT_NEAR(q.z, z, tol);
  EXPECT_NEAR(q.w, w, tol);
}

struct TNormaliseCase {
  TQuaternion In;
  TQuaternion Out;
};

TEST(Quaternion, QuatNormaliseFallsBackToIdentityBelowThreshold) {
  const TNormaliseCase cases[] = {
      {{0, 0, 0, 0}, {0, 0, 0, 1}},
      {{0, 0, 0, 2}, {0, 0, 0, 1}},
      {{0, 0, 0, -1e-31}, {0, 0, 0, 1}},  // not (0, 0, 0, -1): the modulus is below the threshold
      {{0, 3, 0, 4}, {0, 0.6, 0, 0.8}},
      {{std::nan(""), 0, 0, 1}, {0, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    TQuaternion q = c.In;
    QuatNormalise(q);
    ExpectQuat(q, c.Out.x, c.Out.y, c.Out.z, c.Out.w);
  }
}

TEST(Quaternion, QuatToAxisAngleOfDegenerateRotations) {
  struct TCase {
    TQuaternion In;
    double Angle;
  };
  const TCase cases[] = {{{0, 0, 0, 1}, 0}, {{0, 0, 0, -1}, 2 * kPi}, {{0, 0, 0, 0}, 0}};
  for (const auto& c : cases) {
    TVec3 axis;
    double angle = -1;
    QuatToAxisAngle(c.In, axis, angle);
    EXPECT_NEAR(angle, c.Angle, 1e-12);
    EXPECT_EQ(axis.x, 0);
    EXPECT_EQ(axis.y, 0);
    EXPECT_EQ(axis.z, 1);
  }
}

TEST(Quaternion, AxisAngleRoundTripsInDegrees) {
  const TQuaternion zeroAxis = QuatFromAxisAngleDegXYZ(0, 0, 0, 90);
  ExpectQuat(zeroAxis, 0, 0, std::sin(kPi / 4), std::cos(kPi / 4));

  struct TCase {
    double X, Y, Z, Deg;
    double OutX, OutY, OutZ;
  };
  const TCase cases[] = {
      {1, 0, 0, 90, 1, 0, 0},
      {0, 2, 0, 45, 0, 1, 0},
      {0, 0, -5, 300, 0, 0, -1},
      {1, 1, 0, 10, std::sqrt(0.5), std::sqrt(0.5), 0},
  };
  for (const auto& c : cases) {
    double x, y, z, deg;
    QuatToAxisAngleDegXYZ(QuatFromAxisAngleDegXYZ(c.X, c.Y, c.Z, c.Deg), x, y, z, deg);
    EXPECT_NEAR(deg, c.Deg, 1e-9) << c.Deg;
    EXPECT_NEAR(x, c.OutX, 1e-9);
    EXPECT_NEAR(y, c.OutY, 1e-9);
    EXPECT_NEAR(z, c.OutZ, 1e-9);
  }
}

TEST(Quaternion, SlerpEndsAndShortestPath) {
  // Opposite signs of one rotation are parallel after the negation: the blend stays there.
  ExpectQuat(QuatSlerp({0, 0, 0, 1}, {0, 0, 0, -1}, 0.5), 0, 0, 0, 1);

  const TQuaternion a{0, 0, 0, 2};
  const TQuaternion b{0, 0, -std::sin(kPi / 4), -std::cos(kPi / 4)};  // 90 degrees about z, negated
  ExpectQuat(QuatSlerp(a, b, 0), 0, 0, 0, 1);
  ExpectQuat(QuatSlerp(a, b, 1), 0, 0, std::sin(kPi / 4), std::cos(kPi / 4));
  // Halfway takes the short arc: 45 degrees about +z, not 135 about -z.
  ExpectQuat(QuatSlerp({0, 0, 0, 1}, b, 0.5), 0, 0, std::sin(kPi / 8), std::cos(kPi / 8));
  // A source longer than unit makes the dot product exceed 1: a plain linear blend, normalised.
  const TQuaternion blend = QuatSlerp(a, b, 0.5);
  const double len = std::hypot(std::sin(kPi / 4) * 0.5, 1 + std::cos(kPi / 4) * 0.5);
  ExpectQuat(blend, 0, 0, std::sin(kPi / 4) * 0.5 / len, (1 + std::cos(kPi / 4) * 0.5) / len);
}

TEST(Quaternion, SlerpStaysUnitAndMonotoneOnRandomPairs) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int i = 0; i < 200; ++i) {
    TQuaternion p{u(rng), u(rng), u(rng), u(rng)}, q{u(rng), u(rng), u(rng), u(rng)};
    QuatNormalise(p);
    QuatNormalise(q);
    const TQuaternion m = QuatSlerp(p, q, 0.25);
    EXPECT_NEAR(QuatModulus(m), 1.0, 1e-12);
    // The result lies on the short arc: no further from p than q is.
    const double dotPQ = std::fabs(p.x * q.x + p.y * q.y + p.z * q.z + p.w * q.w);
    const double dotPM = std::fabs(p.x * m.x + p.y * m.y + p.z * m.z + p.w * m.w);
    EXPECT_GE(dotPM + 1e-12, dotPQ);
  }
}

}  // namespace
}  // namespace kalivor
