/*
 * Formats the inspector's numbers. ValueText tries eight fixed decimals and switches to scientific
 * notation when the fixed text is longer than the line's room; DegreesText and KeySuffix append
 * their fixed suffixes.
 */
#include "app/window/PaneText.h"

#include <charconv>
#include <string>

#include "app/widgets/NumberFormat.h"

namespace kalivor {

namespace {

// The longest value a value label's line holds beside its name and " key".
constexpr size_t kValueLength = 15;

}  // namespace

QString ValueText(double Value) {
  const std::string fixed = FormatFixed(Value, 8);
  // A fixed text of up to 15 characters is kept as it is.
  if (fixed.size() <= kValueLength) return QString::fromStdString(fixed);
  char buffer[40];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, Value, std::chars_format::scientific, 8);
  // Scientific form with eight decimals, such as 1.23456789e+05; if the conversion fails, the long
  // fixed text is used anyway.
  return ec == std::errc() ? QString::fromLatin1(buffer, static_cast<qsizetype>(end - buffer))
                           : QString::fromStdString(fixed);
}

QString DegreesText(double Value) { return QString::fromStdString(FormatFixed(Value, 4)) + " deg"; }

QString KeySuffix(bool Key) { return Key ? QStringLiteral(" key") : QString(); }

}  // namespace kalivor
