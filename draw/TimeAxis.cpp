#include "draw/TimeAxis.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kalivor {

TTimeRange FittedTimeRange(double First, double Last, double LeastSpan) {
  const double span = std::max(Last - First, LeastSpan);
  const double middle = (First + Last) / 2;
  return {middle - span * 0.51, middle + span * 0.51};
}

double GridStep(double Span, int MaxLines, double Minimum) {
  const double rough = Span / std::max(1, MaxLines);
  if (!(rough > 0) || !std::isfinite(rough)) return std::max(1.0, Minimum);
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  double step = 10 * power;
  for (const double factor : {1.0, 2.0, 5.0})
    if (factor * power >= rough) {
      step = factor * power;
      break;
    }
  return std::max(step, Minimum);
}

QString GridLabel(double Value, double Step) {
  const int decimals = std::clamp(static_cast<int>(std::ceil(-std::log10(Step) - 1e-9)), 0, 9);
  const double rounded = std::round(Value * std::pow(10.0, decimals)) / std::pow(10.0, decimals);
  char text[64];
  const auto result =
      std::to_chars(text, text + sizeof text, rounded == 0 ? 0.0 : rounded, std::chars_format::fixed, decimals);
  return QString::fromLatin1(text, static_cast<int>(result.ptr - text));
}

}  // namespace kalivor
