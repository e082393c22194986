// How a lane frames its values: the values a curve takes over a time window, and the values at
// the lane's foot and head, with room for the legend, at least the least span, and two distinct
// values whatever the numbers.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CurveFixtures.h"
#include "draw/LaneFraming.h"
#include "motion/FigureMotion.h"

namespace kalivor {
namespace {

TEST(LaneFraming, FramedValuesKeepTheMarginsAndTheLeastSpan) {
  struct TCase {
    const char* What;
    TValueRange Values;
    double Least, Height;
    double DrawnLow, DrawnHigh;  // where Values.Low and Values.High stand, in pixels above the foot
  };
  const TCase cases[] = {
      // 100 pixels: 6 at the foot, 26 at the head, the values in the 68 between.
      {"ordinary", {-2, 2}, 1, 100, 6, 74},
      {"a span under the least: centred on it", {1, 1.5}, 2, 100, 6 + 68 * 0.375, 6 + 68 * 0.625},
      {"one value: in the middle", {3, 3}, 2, 100, 40, 40},
      // A low lane keeps six tenths of its height for the values.
      {"a lane of 40 pixels", {0, 1}, 0.1, 40, 4, 28},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const TValueRange framed = FramedValues(c.Values, c.Least, c.Height, 26, 6);
    ASSERT_LT(framed.Low, framed.High);
    const auto pixels = [&](double v) { return (v - framed.Low) / (framed.High - framed.Low) * c.Height; };
    EXPECT_NEAR(pixels(c.Values.Low), c.DrawnLow, 1e-9);
    EXPECT_NEAR(pixels(c.Values.High), c.DrawnHigh, 1e-9);
  }
  // Far from 0 the foot and the head stay two values, the values between them.
  const double big = std::numeric_limits<float>::max();
  for (const TValueRange values : {TValueRange{1e17, 1e17}, TValueRange{-big, -big}, TValueRange{-big, big}}) {
    const TValueRange framed = FramedValues(values, 0.02, 100, 26, 6);
    EXPECT_TRUE(std::isfinite(framed.Low) && std::isfinite(framed.High)) << values.Low;
    EXPECT_LT(framed.Low, framed.High) << values.Low;
    EXPECT_LE(framed.Low, values.Low);
    EXPECT_GE(framed.High, values.High);
  }
}

// The figure's location x of the flipping elbow: keys 0.5 at frame 1 and -1.5 at frame 20, linear
// between, held outside.
TEST(LaneFraming, ValueRangeOverAWindowIsItsKeysAndItsEnds) {
  TSeqAnimation anim;
  test::BuildFlippingElbow(anim, {});
  TFigureMotion motion;
  motion.Rebuild(anim);
  const TFigureLocationCurves location(motion.Keys());
  struct TCase {
    double From, To;
    double Low, High;
  };
  const TCase cases[] = {
      {1, 20, -1.5, 0.5},
      {0, 100, -1.5, 0.5},
      {5.75, 15, -1.5 + 2 * 5.0 / 19, 0.5 - 2 * 4.75 / 19},  // between the keys: the ends
      {30, 40, -1.5, -1.5},                                  // after the last key: its value
      {10, 10, -1.5 + 2 * 10.0 / 19, -1.5 + 2 * 10.0 / 19},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.From << ":" << c.To);
    TValueRange range;
    ASSERT_TRUE(ValueRangeOver(location, ECurveChannel::LocationX, c.From, c.To, range));
    EXPECT_NEAR(range.Low, c.Low, 1e-6);
    EXPECT_NEAR(range.High, c.High, 1e-6);
  }
  TValueRange range;
  EXPECT_FALSE(ValueRangeOver(location, ECurveChannel::LocationZ, 0, 100, range)) << "no keys";
}

}  // namespace
}  // namespace kalivor
