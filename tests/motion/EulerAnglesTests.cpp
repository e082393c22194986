// Rotations to intrinsic Z, X, Y angles and back: exact near gimbal lock and at half turns, and
// continuous along a sequence.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "motion/EulerAngles.h"
#include "support/RotationExpect.h"

namespace kalivor {
namespace {

using test::SameRotation;

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180;
constexpr std::array<EAxis, 3> kZXY{EAxis::Z, EAxis::X, EAxis::Y};

TQuaternion FromZXY(double Z, double X, double Y) { return QuatFromEuler(kZXY, {Z * kDeg, X * kDeg, Y * kDeg}); }
TQuaternion FromEuler(const TEulerZXY& e) { return QuatFromEuler(kZXY, {e.Z, e.X, e.Y}); }

TEST(EulerAngles, ProductFollowsTheChannelOrder) {
  // Z then X then Y, intrinsic: a vector is turned by Rz Rx Ry, so by Ry first. (1, 0, 0) turned 90
  // degrees about y goes to (0, 0, -1), then about x to (0, 1, 0), then about z to (-1, 0, 0). The
  // other orders give (0, 0, 1) (X Y Z) and (1, 0, 0) (extrinsic Z X Y).
  const TQuaternion q = FromZXY(90, 90, 90);
  const TQuaternion v{1, 0, 0, 0};
  const TQuaternion conj{-q.x, -q.y, -q.z, q.w};
  auto mul = [](const TQuaternion& a, const TQuaternion& b) {
    return TQuaternion{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                       a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
  };
  const TQuaternion r = mul(mul(q, v), conj);
  EXPECT_NEAR(r.x, -1, 1e-15);
  EXPECT_NEAR(r.y, 0, 1e-15);
  EXPECT_NEAR(r.z, 0, 1e-15);
}

struct TEulerCase {
  double Z, X, Y;  // degrees
};

// Around the lock (X = +-90), exactly at it, at half turns, and ordinary angles.
const TEulerCase kCases[] = {
    {0, 0, 0},        {10, 20, 30},          {-170, 45, 120},       {30, 90, 0},          {30, 90, 40},
    {-30, -90, 40},   {0, 90, 0},            {0, -90, 0},           {12, 89.9999999, 7},  {12, -89.9999999, 7},
    {12, 89.99999999999, 7},                 {12, 90.0000001, 7},   {180, 0, 0},          {0, 180, 0},
    {0, 0, 180},      {180, 180, 180},       {90, 180, -90},        {179.9999, 0.0001, -179.9999},
    {45, 135, 45},    {-135, -45, 170},
};

TEST(EulerAngles, AnglesReproduceTheRotation) {
  for (const TEulerCase& c : kCases) {
    const TQuaternion q = FromZXY(c.Z, c.X, c.Y);
    const TEulerZXY e = QuatToEulerZXY(q);
    EXPECT_TRUE(SameRotation(FromEuler(e), q, 1e-14)) << c.Z << " " << c.X << " " << c.Y;
  }
}

TEST(EulerAngles, LockKeepsThePreviousY) {
  // At X = 90 degrees only Z + Y is fixed: Y stays where it was, Z takes the rest.
  const TQuaternion q = FromZXY(50, 90, 20);
  for (const double previousY : {0.0, 20.0, -35.0, 70.0}) {
    const TEulerZXY e = QuatToEulerZXY(q, {0, 90 * kDeg, previousY * kDeg});
    EXPECT_NEAR(e.X, 90 * kDeg, 1e-12);
    EXPECT_NEAR(e.Y, previousY * kDeg, 1e-12);
    EXPECT_NEAR(e.Z + e.Y, 70 * kDeg, 1e-12) << previousY;
  }
  // At X = -90 degrees only Z - Y is fixed.
  const TQuaternion down = FromZXY(50, -90, 20);
  const TEulerZXY e = QuatToEulerZXY(down, {0, -90 * kDeg, -10 * kDeg});
  EXPECT_NEAR(e.Y, -10 * kDeg, 1e-12);
  EXPECT_NEAR(e.Z - e.Y, 30 * kDeg, 1e-12);
  EXPECT_TRUE(SameRotation(FromEuler(e), down, 1e-14));
}

TEST(EulerAngles, HalfTurnsComeBackNearThePrevious) {
  // 180 degrees about y has two triples, (0, 0, 180) and (180, 180, 0), each up to whole turns:
  // the one nearest to the previous triple is chosen.
  const TQuaternion q = FromZXY(0, 0, 180);
  const TEulerZXY a = QuatToEulerZXY(q, {0, 0, 175 * kDeg});
  EXPECT_NEAR(a.Y, 180 * kDeg, 1e-12);
  EXPECT_NEAR(a.Z, 0, 1e-12);
  const TEulerZXY b = QuatToEulerZXY(q, {0, 0, -175 * kDeg});
  EXPECT_NEAR(b.Y, -180 * kDeg, 1e-12);
  const TEulerZXY c = QuatToEulerZXY(q, {178 * kDeg, 179 * kDeg, 2 * kDeg});
  EXPECT_NEAR(c.Z, 180 * kDeg, 1e-12);
  EXPECT_NEAR(c.X, 180 * kDeg, 1e-12);
  EXPECT_NEAR(c.Y, 0, 1e-12);
  for (const TEulerZXY& e : {a, b, c}) EXPECT_TRUE(SameRotation(FromEuler(e), q, 1e-14));
}

// A sequence through a lock, across the half turn and spinning twice about y: every step moves every
// angle by less than the rotation turned plus a little, never by a jump of a turn.
TEST(EulerAngles, SequencesStayContinuous) {
  struct TPath {
    const char* Name;
    TEulerZXY (*At)(double t);  // t from 0 to 1
  };
  const TPath paths[] = {
      {"spin about y twice", [](double t) { return TEulerZXY{0.3, 0.2, 4 * kPi * t}; }},
      {"spin about z twice", [](double t) { return TEulerZXY{4 * kPi * t, -0.4, 0.1}; }},
      {"x through the lock", [](double t) { return TEulerZXY{0.5, kPi * (t - 0.5) * 1.6, -0.7}; }},
      {"x past 180", [](double t) { return TEulerZXY{0.2, 2.6 * kPi * t, 0.3}; }},
      {"all three", [](double t) { return TEulerZXY{3 * kPi * t, 1.5 * std::sin(9 * t), -5 * t}; }},
  };
  constexpr int kSteps = 2000;
  for (const TPath& path : paths) {
    TEulerZXY previous = QuatToEulerZXY(FromEuler(path.At(0)));
    double largestStep = 0;
    for (int i = 1; i <= kSteps; ++i) {
      const TQuaternion q = FromEuler(path.At(static_cast<double>(i) / kSteps));
      const TEulerZXY e = QuatToEulerZXY(q, previous);
      EXPECT_TRUE(SameRotation(FromEuler(e), q, 1e-13)) << path.Name << " step " << i;
      largestStep = std::max({largestStep, std::fabs(e.Z - previous.Z), std::fabs(e.X - previous.X),
                              std::fabs(e.Y - previous.Y)});
      previous = e;
    }
    // A path's angles move by at most about 0.03 rad a step; a turn would be 6.28.
    EXPECT_LT(largestStep, 0.1) << path.Name;
  }
}

TEST(EulerAngles, AnglesGrowWithASpinInsteadOfWrapping) {
  TEulerZXY e;
  for (int i = 1; i <= 8; ++i) e = QuatToEulerZXY(FromZXY(0, 0, 90.0 * i), e);
  EXPECT_NEAR(e.Y, 720 * kDeg, 1e-9);
}

TEST(EulerAngles, DegenerateQuaternionsAreTheIdentity) {
  for (const TQuaternion& q : {TQuaternion{0, 0, 0, 0}, TQuaternion{NAN, 0, 0, 1}, TQuaternion{0, 0, 0, 5}}) {
    const TEulerZXY e = QuatToEulerZXY(q);
    EXPECT_EQ(e.Z, 0);
    EXPECT_EQ(e.X, 0);
    EXPECT_EQ(e.Y, 0);
  }
}

}  // namespace
}  // namespace kalivor
