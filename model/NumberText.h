#pragma once

// Locale-independent reading and writing of the numbers that SEQ files, the settings and the command line hold.
// Both parsers take the whole text as the number and leave Value unchanged when they refuse it.

#include <cstdint>
#include <string>
#include <string_view>

namespace kalivor {

// A plain decimal number: an optional sign ("+" or "-"), digits with an optional fraction after a
// ".", and an optional exponent ("e" or "E", optional sign, digits). At least one digit before or
// after the ".". Refused: "inf", "nan", hexadecimal, "," as the separator, blanks, anything after
// the number, and values outside the range of a double (including those that would round to 0).
bool ParseDecimal(std::string_view Text, double& Value);

// A decimal integer with an optional sign ("+" or "-") within the signed 32-bit range.
bool ParseInt32(std::string_view Text, int32_t& Value);

// Value rounded to exactly Decimals decimals, at least one digit before the point, no grouping.
// A value that rounds to zero never carries a minus sign.
std::string FormatFixed(double Value, int Decimals);

// The shortest text that reads back as Value ("0.001", "720", "1e+20").
std::string FormatShortest(double Value);

// A number for a message, in a few characters whatever its size: FormatFixed with Decimals and
// its trailing zeros (and point) dropped below 1e15, FormatShortest from there ("1e+308", not
// its 309 digits).
std::string FormatForMessage(double Value, int Decimals);

}  // namespace kalivor
