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

}  // namespace
}  // namespace kalivor
