/*
 * Formats doubles with up to 15 significant digits using std::to_chars, which ignores the locale,
 * and reads numbers through ParseDecimal, raising EConvertError when that fails.
 */
#include "app/widgets/NumberFormat.h"

#include <charconv>

#include "model/NumberText.h"

namespace kalivor {

std::string FormatFloat15(double Value) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, Value, std::chars_format::general, 15);
  // A conversion error gives an empty string.
  if (ec != std::errc()) return std::string();
  std::string text(buffer, end);
  // Negative zero would print as "-0"; it is shown as "0".
  if (text == "-0") text = "0";
  return text;
}

double StrToFloat(std::string_view Text) {
  double value = 0;
  if (!ParseDecimal(Text, value)) throw EConvertError("'" + std::string(Text) + "' is not a valid floating point value");
  return value;
}

}  // namespace kalivor
