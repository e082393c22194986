/*
 * Trims characters at or below the blank from both ends of a text, and spells any bytes as pairs
 * of upper-case hexadecimal digits.
 */
#include "model/PlainText.h"

namespace kalivor {

std::string TrimBlanks(std::string_view Text) {
  // The cast to unsigned makes bytes above 127 count as text rather than as negative values at or
  // below the blank.
  const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  size_t first = 0;
  size_t last = Text.size();
  while (first < last && isBlank(Text[first])) ++first;
  while (last > first && isBlank(Text[last - 1])) --last;
  return std::string(Text.substr(first, last - first));
}

std::string HexText(std::string_view Bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(Bytes.size() * 2);
  for (const char c : Bytes) {
    const auto b = static_cast<unsigned char>(c);
    hex += kDigits[b >> 4];
    hex += kDigits[b & 0x0F];
  }
  return hex;
}

}  // namespace kalivor
