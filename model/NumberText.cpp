#include "model/NumberText.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "model/DecimalScanner.h"

namespace kalivor {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool ParseDecimal(std::string_view Text, double& Value) {
  // The syntax is checked by the scanner because from_chars also takes "inf", "nan" and a bare
  // mantissa followed by "x...", and refuses a leading "+".
  if (Text.empty()) return false;
  const char* const end = Text.data() + Text.size();
  double v = 0;
  if (ScanDecimal(Text.data(), end, v) != end) return false;
  Value = v;
  return true;
}

bool ParseInt32(std::string_view Text, int32_t& Value) {
  // from_chars refuses a "+" but takes a "-", so "+-1" must be refused here.
  size_t sign = 0;
  if (!Text.empty() && (Text.front() == '+' || Text.front() == '-')) sign = 1;
  if (Text.size() <= sign || !IsDigit(Text[sign])) return false;
  if (Text.front() == '+') Text.remove_prefix(1);
  int32_t v = 0;
  const char* end = Text.data() + Text.size();
  const auto [ptr, ec] = std::from_chars(Text.data(), end, v, 10);
  if (ec != std::errc() || ptr != end) return false;
  Value = v;
  return true;
}

std::string FormatFixed(double Value, int Decimals) {
  // Wide enough for the 309 integer digits of the largest double plus the decimals.
  char buffer[400];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, Value, std::chars_format::fixed, Decimals);
  if (ec != std::errc()) return std::string();
  std::string text(buffer, end);
  // to_chars keeps the sign of -0.0 and of negatives that round to zero: "-0.0000" is noise.
  if (!text.empty() && text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}

std::string FormatShortest(double Value) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, Value);
  return ec == std::errc() ? std::string(buffer, end) : std::string();
}

std::string FormatForMessage(double Value, int Decimals) {
  if (!(std::fabs(Value) < 1e15)) return FormatShortest(Value);
  std::string text = FormatFixed(Value, Decimals);
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

}  // namespace kalivor
