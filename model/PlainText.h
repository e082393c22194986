#pragma once

// Small text helpers that the viewer and the command-line tool share, so that both trim what the
// user types and show bytes in exactly the same way.

#include <string>
#include <string_view>

namespace kalivor {

// Text without the leading and trailing characters at or below the blank (codes 0 to 32: spaces,
// tabs, line breaks, other controls), as the viewer's input boxes and edits trim what is typed.
std::string TrimBlanks(std::string_view Text);

// Each byte as two upper-case hexadecimal digits, without separators ("7F7F7F79").
std::string HexText(std::string_view Bytes);

}  // namespace kalivor
