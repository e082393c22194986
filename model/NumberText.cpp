#include "model/NumberText.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace kalivor {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Powers of ten that a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr uint64_t kMaxExactMantissa = uint64_t{1} << 53;

}  // namespace

bool ParseDecimal(std::string_view Text, double& Value) {
  // The syntax is checked here because from_chars also takes "inf", "nan" and a bare mantissa
  // followed by "x...", and refuses a leading "+". On the way the digits are gathered, so that the
  // common short number is converted exactly without from_chars: a mantissa below 2^53 and a power
  // of ten up to 22 are both exact doubles, and one multiplication or division rounds correctly.
  const char* p = Text.data();
  const char* const end = p + Text.size();
  const bool negative = p != end && *p == '-';
  if (p != end && (*p == '+' || *p == '-')) ++p;
  const char* const unsignedStart = p;
  uint64_t mantissa = 0;
  int exponent = 0;
  bool exact = true;
  const auto takeDigit = [&](char c) {
    mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
    if (mantissa > kMaxExactMantissa) exact = false;
  };
  size_t digits = 0;
  for (; p != end && IsDigit(*p) && exact; ++p, ++digits) takeDigit(*p);
  for (; p != end && IsDigit(*p); ++p) ++digits;
  if (p != end && *p == '.') {
    ++p;
    for (; p != end && IsDigit(*p) && exact; ++p, ++digits, --exponent) takeDigit(*p);
    for (; p != end && IsDigit(*p); ++p) ++digits;
  }
  if (digits == 0) return false;
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    const bool negativeExponent = p != end && *p == '-';
    if (p != end && (*p == '+' || *p == '-')) ++p;
    const char* const exponentStart = p;
    int written = 0;
    for (; p != end && IsDigit(*p); ++p) {
      if (written < 100000) written = written * 10 + (*p - '0');
    }
    if (p == exponentStart) return false;
    exponent += negativeExponent ? -written : written;
  }
  if (p != end) return false;

  if (exact && exponent >= -22 && exponent <= 22) {
    const double m = static_cast<double>(mantissa);
    const double v = exponent < 0 ? m / kExactPowersOfTen[-exponent] : m * kExactPowersOfTen[exponent];
    Value = negative ? -v : v;
    return true;
  }
  double v = 0;
  const auto [ptr, ec] = std::from_chars(negative ? unsignedStart - 1 : unsignedStart, end, v, std::chars_format::general);
  if (ec != std::errc() || ptr != end) return false;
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
