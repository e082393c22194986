/*
 * Checks the text helpers the application uses to format and read numbers, trim text, write bytes
 * as hex and derive the settings file path. FormatFixed and FormatFloat15 must round to their
 * digit count, never print a minus zero, and give text that StrToFloat reads back exactly.
 * StrToFloat takes only plain decimals and throws an EConvertError that names the rejected text.
 * The last test switches to a comma-decimal locale and checks that all three still use the point.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "ScriptedDialogs.h"
#include "app/widgets/NumberFormat.h"
#include "app/window/WindowSettings.h"
#include "support/TestSupport.h"

namespace kalivor {
namespace {

// One FormatFixed case: the value, the decimal places asked for and the exact text expected.
struct TFixedCase {
  double Value;
  int Decimals;
  const char* Text;
};

TEST(TextFormat, FormatFixedRoundsAndNeverShowsMinusZero) {
  // -1e-12 rounds to zero at eight places and so must print without a sign, like -0.0; 2.0/3 shows
  // the last digit rounding up, and 240.00000000001 shows a tiny excess dropped.
  const TFixedCase cases[] = {
      {-0.5, 8, "-0.50000000"},   {0.5, 8, "0.50000000"},     {1.0 / 3, 8, "0.33333333"},
      {2.0 / 3, 8, "0.66666667"}, {-0.0, 8, "0.00000000"},    {-1e-12, 8, "0.00000000"},
      {123456.5, 4, "123456.5000"}, {240.00000000001, 4, "240.0000"}, {-359.99994, 4, "-359.9999"},
  };
  // Streaming c.Value into the failure message names the case that failed.
  for (const auto& c : cases) EXPECT_EQ(FormatFixed(c.Value, c.Decimals), c.Text) << c.Value;
}

TEST(TextFormat, FormatFloat15KeepsFifteenDigitsWithoutTrailingZeros) {
  const std::pair<double, const char*> cases[] = {
      {1, "1"}, {0.1, "0.1"}, {10, "10"}, {-2.5, "-2.5"}, {1.0 / 3, "0.333333333333333"}, {-0.0, "0"}, {1e20, "1e+20"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(FormatFloat15(value), text) << value;
}

TEST(TextFormat, FormattedFactorsReadBackExactly) {
  // Each value must come back unchanged after a trip through fifteen significant digits, including
  // 1e-7 and 1e20, which print in exponent form.
  for (const double v : {1.0, 0.1, 10.0, 2.5, 1e-7, 123456.789, 1e20}) EXPECT_EQ(StrToFloat(FormatFloat15(v)), v);
}

TEST(TextFormat, StrToFloatTakesPlainDecimalsOnly) {
  EXPECT_EQ(StrToFloat("0.5"), 0.5);
  EXPECT_EQ(StrToFloat("-3"), -3);
  EXPECT_EQ(StrToFloat("1e3"), 1000);
  // Rejected: empty text, a decimal comma, infinities and NaN in any case, hex, trailing or
  // leading characters, and 1e999, which overflows a double.
  for (const char* bad : {"", "abc", "1,5", "inf", "-inf", "nan", "NAN", "infinity", "0x10", "1.5x", " 1", "1e999"}) {
    try {
      StrToFloat(bad);
      // Reached only when StrToFloat returned instead of throwing.
      ADD_FAILURE() << "accepted '" << bad << "'";
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("'") + bad + "' is not a valid floating point value");
    }
  }
}

TEST(TextFormat, TrimBlanksRemovesBlanksAndControlsAtBothEnds) {
  EXPECT_EQ(TrimBlanks("  head\t\r\n"), "head");
  EXPECT_EQ(TrimBlanks(" left hand "), "left hand");
  EXPECT_EQ(TrimBlanks(" \t "), "");
  // Bytes above 0x7F are not trimmed, so multibyte UTF-8 text at the end stays whole.
  EXPECT_EQ(TrimBlanks("h\xC3\xA9"), "h\xC3\xA9");
}

TEST(TextFormat, HexTextWritesTwoUpperCaseDigitsPerByte) {
  EXPECT_EQ(HexText(std::string("\x7F\x7F\x7F\x79", 4)), "7F7F7F79");
  EXPECT_EQ(HexText(std::string("\x00\xAB", 2)), "00AB");
  EXPECT_EQ(HexText(""), "");
}

TEST(TextFormat, SettingsPathReplacesOrAddsTheExtension) {
  // Only the last extension is replaced: a dot in a folder name is not taken as one, and
  // "kalivor.1.2" loses only ".2".
  const std::pair<const char*, const char*> cases[] = {
      {"/opt/kalivor/kalivor", "/opt/kalivor/kalivor.ini"},
      {"/opt/kalivor/kalivor.exe", "/opt/kalivor/kalivor.ini"},
      {"/opt/k.d/kalivor", "/opt/k.d/kalivor.ini"},
      {"/opt/kalivor/kalivor.1.2", "/opt/kalivor/kalivor.1.ini"},
  };
  for (const auto& [exe, ini] : cases) EXPECT_EQ(SettingsPathFor(exe), QString(ini)) << exe;
}

TEST(TextFormat, FormattingIgnoresACommaLocale) {
  test::TCLocaleGuard german("de_DE.UTF-8");
  // Skips rather than fails where the locale cannot be set.
  if (!german.Active()) GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
  EXPECT_EQ(FormatFixed(-0.5, 8), "-0.50000000");
  EXPECT_EQ(FormatFloat15(0.1), "0.1");
  EXPECT_EQ(StrToFloat("2.5"), 2.5);
  // Under this locale a comma would be the decimal separator, yet StrToFloat still rejects it.
  EXPECT_THROW(StrToFloat("2,5"), EConvertError);
}

}  // namespace
}  // namespace kalivor
