/*
 * Checks two angle helpers: SignOf counts both zeros as positive but any negative value and NaN as
 * negative, and WrapDegrees folds any angle into the range from 0 up to but excluding 360, giving
 * 0 for NaN.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/Angles.h"
#include "model/SeqAnimation.h"  // SignOf, WrapDegrees

namespace kalivor {
namespace {

TEST(Angles, SignOfAndWrapDegrees) {
  EXPECT_EQ(SignOf(0.0), 1);
  EXPECT_EQ(SignOf(-0.0), 1);
  EXPECT_EQ(SignOf(-1e-300), -1);
  EXPECT_EQ(SignOf(std::nan("")), -1);

  struct TWrapCase {
    double In, Out;
  };
  // For example, -30 wraps to 330 by adding 360, and 725 wraps to 5 by taking away 720.
  const TWrapCase cases[] = {{0, 0}, {-720, 0}, {360, 0}, {725, 5}, {-30, 330}, {359.5, 359.5}};
  for (const auto& c : cases) EXPECT_NEAR(WrapDegrees(c.In), c.Out, 1e-12) << c.In;
  EXPECT_EQ(WrapDegrees(std::nan("")), 0);
}

}  // namespace
}  // namespace kalivor
