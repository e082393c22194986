/*
 * Checks that Vec3Normalise scales 3,0,4 by its length 5 to 0.6,0,0.8, and turns a zero vector
 * into 0,0,1 and a NaN one into a vector whose z is 1.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/Vector.h"

namespace kalivor {
namespace {

TEST(Vector, Vec3NormaliseHandlesZeroAndRegularVectors) {
  TVec3 zero{0, 0, 0};
  Vec3Normalise(zero);
  EXPECT_EQ(zero.x, 0);
  EXPECT_EQ(zero.y, 0);
  EXPECT_EQ(zero.z, 1);

  TVec3 v{3, 0, 4};
  Vec3Normalise(v);
  EXPECT_DOUBLE_EQ(v.x, 0.6);
  EXPECT_DOUBLE_EQ(v.y, 0);
  EXPECT_DOUBLE_EQ(v.z, 0.8);

  TVec3 nan{std::nan(""), 0, 0};
  Vec3Normalise(nan);
  EXPECT_EQ(nan.z, 1);
}

}  // namespace
}  // namespace kalivor
