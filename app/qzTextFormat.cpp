#include "app/qzTextFormat.h"

#include <charconv>

#include "model/qzSeqNumbers.h"

namespace kalivor {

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

std::string FormatFloat15(double Value) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, Value, std::chars_format::general, 15);
  if (ec != std::errc()) return std::string();
  std::string text(buffer, end);
  if (text == "-0") text = "0";
  return text;
}

double StrToFloat(std::string_view Text) {
  double value = 0;
  if (!ParseDecimal(Text, value)) throw EConvertError("'" + std::string(Text) + "' is not a valid floating point value");
  return value;
}

}  // namespace kalivor
