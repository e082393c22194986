#pragma once

// Tolerant comparisons of vectors and rotations. A rotation q and its negation -q are the same
// rotation, so rotations compare up to their sign.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "geometry/Quaternion.h"

namespace kalivor::test {

inline ::testing::AssertionResult NearVec3(const TVec3& Actual, const TVec3& Expected, double Tolerance = 1e-12) {
  if (std::fabs(Actual.x - Expected.x) <= Tolerance && std::fabs(Actual.y - Expected.y) <= Tolerance &&
      std::fabs(Actual.z - Expected.z) <= Tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << Actual.x << ", " << Actual.y << ", " << Actual.z << ") is not ("
                                       << Expected.x << ", " << Expected.y << ", " << Expected.z << ")";
}

// Equal component by component within Tolerance, or equal to -Expected.
inline ::testing::AssertionResult SameRotation(const TQuaternion& Actual, const TQuaternion& Expected,
                                               double Tolerance = 1e-12) {
  auto near = [&](double Sign) {
    return std::fabs(Actual.x - Sign * Expected.x) <= Tolerance && std::fabs(Actual.y - Sign * Expected.y) <= Tolerance &&
           std::fabs(Actual.z - Sign * Expected.z) <= Tolerance && std::fabs(Actual.w - Sign * Expected.w) <= Tolerance;
  };
  if (near(1) || near(-1)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << Actual.x << ", " << Actual.y << ", " << Actual.z << ", " << Actual.w
                                       << ") is not +-(" << Expected.x << ", " << Expected.y << ", " << Expected.z
                                       << ", " << Expected.w << ")";
}

}  // namespace kalivor::test
