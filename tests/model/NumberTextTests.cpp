// Numbers written for messages stay a few characters long, whatever their size.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "model/NumberText.h"

namespace kalivor {
namespace {

// The expected texts show the behaviour. At 6 decimals, 0.0000004 prints as 0 and 29.97 keeps only
// its own digits. A value of 1e15 or more switches to exponent form, while 999999999999999 stays
// plain.
TEST(NumberText, FormatForMessageIsShortWhateverTheSize) {
  struct TCase {
    double Value;
    int Decimals;
    const char* Text;
  };
  const TCase cases[] = {
      {30, 6, "30"},
      {29.97, 6, "29.97"},
      {0.0000004, 6, "0"},
      {-2.5, 1, "-2.5"},
      {1000, 0, "1000"},
      {999999999999999.0, 0, "999999999999999"},
      {1e15, 6, "1e+15"},
      {1e308, 6, "1e+308"},
      {-1.7976931348623157e308, 6, "-1.7976931348623157e+308"},
      {std::numeric_limits<double>::infinity(), 6, "inf"},
  };
  // The expected text is streamed as the failure note, so a failing row names itself.
  for (const TCase& c : cases) EXPECT_EQ(FormatForMessage(c.Value, c.Decimals), c.Text) << c.Text;
}

}  // namespace
}  // namespace kalivor
