// The grid that the curves' lanes and their time axis share: its values stay few and distinct
// whatever the range, and its labels are the numbers they stand for, short enough to read.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "draw/TimeAxis.h"

namespace kalivor {
namespace {

TEST(TimeAxis, GridValuesAreFewAndDistinctWhateverTheRange) {
  struct TCase {
    const char* Shape;
    double Low, High, Step;
    int MaxLines;
    std::vector<double> Values;  // empty: the fewest values are Least (none when Least is 0)
    size_t Least = 0;
  };
  const TCase cases[] = {
      {"ordinary", -1, 1, GridStep(2, 4), 4, {-1, -0.5, 0, 0.5, 1}},
      {"a range that is one value", 3, 3, GridStep(0, 4), 4, {3}},
      {"1e17 and a step below the doubles' spacing there", 1e17, 1e17 + 64, 5, 10, {}, 3},
      {"1e17 and no room at all", 1e17, 1e17, 0.02, 10, {1e17}},
      {"the whole range of the doubles", -1e308, 1e308, 2e307, 10, {}, 3},
      {"a step of 0", 0, 1, 0, 10, {}},
      {"a step that is not a number", 0, 1, std::numeric_limits<double>::quiet_NaN(), 10, {}},
      {"an infinite range", -std::numeric_limits<double>::infinity(), 0, 1, 10, {}},
      {"High below Low", 1, 0, 0.1, 10, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Shape);
    const std::vector<double> values = GridValues(c.Low, c.High, c.Step, c.MaxLines);
    EXPECT_LE(values.size(), static_cast<size_t>(c.MaxLines) + 2);
    for (size_t i = 0; i < values.size(); ++i) {
      EXPECT_TRUE(values[i] >= c.Low && values[i] <= c.High) << values[i];
      if (i > 0) {
        EXPECT_LT(values[i - 1], values[i]);
      }
    }
    if (!c.Values.empty()) {
      EXPECT_EQ(values, c.Values);
    } else if (c.Least > 0) {
      EXPECT_GE(values.size(), c.Least);
    } else {
      EXPECT_TRUE(values.empty());
    }
  }
}

TEST(TimeAxis, GridLabelsAreTheNumbersInFewCharacters) {
  struct TCase {
    double Value, Step;
    const char* Label;
  };
  const TCase cases[] = {
      {0.5, 0.5, "0.5"},
      {120, 20, "120"},
      {2147483647, 1, "2147483647"},
      {1e17, 5, "1e+17"},
      {100000000000000032.0, 16, "100000000000000032"},
      {1e300, 1e290, "1e+300"},
      {-1.7976931348623157e308, 1e307, "-1.7976931348623157e+308"},
      {1e300, 1e-5, "1e+300"},
  };
  for (const TCase& c : cases) EXPECT_EQ(GridLabel(c.Value, c.Step).toStdString(), c.Label) << c.Label;
}

// The time axis in frames or seconds: ticks on round numbers of the unit shown, at their frame
// numbers; seconds fall back to frames where the file has no usable rate; few ticks whatever the
// window.
TEST(TimeAxis, TicksCountFramesOrSecondsOnRoundNumbers) {
  struct TCase {
    const char* What;
    double From, To, FramesPerSecond;
    ETimeUnit Unit;
    std::vector<double> Times;
    std::vector<std::string> Labels;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const TCase cases[] = {
      {"frames", 0, 100, 30, ETimeUnit::Frames, {0, 20, 40, 60, 80, 100}, {"0", "20", "40", "60", "80", "100"}},
      {"seconds at 30", 0, 100, 30, ETimeUnit::Seconds, {0, 30, 60, 90}, {"0", "1", "2", "3"}},
      {"seconds of a text file", 0, 1500, 1000, ETimeUnit::Seconds, {0, 500, 1000, 1500}, {"0.0", "0.5", "1.0", "1.5"}},
      {"few frames: whole frames still", 10, 13, 30, ETimeUnit::Frames, {10, 11, 12, 13}, {"10", "11", "12", "13"}},
      {"few frames in seconds", 15, 18, 30, ETimeUnit::Seconds, {15, 15.6, 16.2, 16.8, 17.4, 18},
       {"0.50", "0.52", "0.54", "0.56", "0.58", "0.60"}},
      {"no rate: frames", 0, 100, 0, ETimeUnit::Seconds, {0, 20, 40, 60, 80, 100}, {"0", "20", "40", "60", "80", "100"}},
      {"a rate that is not a number", 0, 100, nan, ETimeUnit::Seconds, {0, 20, 40, 60, 80, 100}, {"0", "20", "40", "60", "80", "100"}},
      {"an infinite rate", 0, 100, inf, ETimeUnit::Seconds, {0, 20, 40, 60, 80, 100}, {"0", "20", "40", "60", "80", "100"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TTimeAxis axis;
    axis.From = c.From;
    axis.To = c.To;
    axis.Width = 1000;
    const std::vector<TTimeTick> ticks = TimeTicks(axis, c.Unit, c.FramesPerSecond, 5);
    std::vector<double> times;
    std::vector<std::string> labels;
    for (const TTimeTick& tick : ticks) {
      times.push_back(tick.Time);
      labels.push_back(tick.Label.toStdString());
    }
    ASSERT_EQ(times.size(), c.Times.size());
    for (size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], c.Times[i], 1e-9) << i;
    EXPECT_EQ(labels, c.Labels);
  }
  // Windows that no double can step through evenly still give few ticks, in either unit.
  for (const ETimeUnit unit : {ETimeUnit::Frames, ETimeUnit::Seconds})
    for (const auto& [from, to] : {std::pair{1e17, 1e17 + 64}, std::pair{-1e308, 1e308}, std::pair{1.0, 1 + 1e-9}}) {
      TTimeAxis axis;
      axis.From = from;
      axis.To = to;
      axis.Width = 1000;
      EXPECT_LE(TimeTicks(axis, unit, 30, 10).size(), 12u) << from << " " << to;
    }
}

}  // namespace
}  // namespace kalivor
