#pragma once

// Numbers and names as the viewer shows and reads them: "." as the decimal point whatever the
// locale, and the blanks-and-control-characters trimming that the input boxes and edits apply.

#include <stdexcept>
#include <string>
#include <string_view>

#include "model/NumberText.h"  // FormatFixed, shared with the core
#include "model/PlainText.h"  // TrimBlanks, shared with the command-line tool

namespace kalivor {

// A text that should have been a number; what() is the message shown to the user.
class EConvertError : public std::runtime_error {
 public:
  explicit EConvertError(const std::string& Message) : std::runtime_error(Message) {}
};

// Up to 15 significant digits, no trailing zeros, "." as the point (1, 0.1, 10, 1e+20).
std::string FormatFloat15(double Value);

// Reads a plain decimal number ("." only); raises EConvertError
// "'<Text>' is not a valid floating point value" for anything else, "inf", "nan" and hex included.
double StrToFloat(std::string_view Text);

}  // namespace kalivor
