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

std::vector<double> GridValues(double Low, double High, double Step, int MaxLines) {
  std::vector<double> values;
  if (!(Step > 0) || !std::isfinite(Step) || !std::isfinite(Low) || !std::isfinite(High) || High < Low) return values;
  const double first = std::ceil(Low / Step) * Step;
  if (!std::isfinite(first)) return values;
  // Each value is computed from the first, not summed: a sum that a step cannot move would never
  // end. A step of at least (High - Low) / MaxLines reaches High within MaxLines + 1 steps.
  const int most = std::max(1, MaxLines) + 2;
  for (int i = 0; i < most; ++i) {
    const double value = first + i * Step;
    if (!(value <= High)) break;
    if (values.empty() || value > values.back()) values.push_back(value);
  }
  return values;
}

QString GridLabel(double Value, double Step) {
  char text[64];
  // From 1e15 on a double has no decimals to round: the shortest text, at most 24 characters.
  if (!(std::fabs(Value) < 1e15)) {
    const auto result = std::to_chars(text, text + sizeof text, Value);
    return QString::fromLatin1(text, static_cast<int>(result.ptr - text));
  }
  // Below, at most 16 digits, the point, 9 decimals and the sign.
  const int decimals = std::clamp(static_cast<int>(std::ceil(-std::log10(Step) - 1e-9)), 0, 9);
  const double rounded = std::round(Value * std::pow(10.0, decimals)) / std::pow(10.0, decimals);
  const auto result =
      std::to_chars(text, text + sizeof text, rounded == 0 ? 0.0 : rounded, std::chars_format::fixed, decimals);
  return QString::fromLatin1(text, static_cast<int>(result.ptr - text));
}

std::string_view TimeUnitName(ETimeUnit Unit) { return Unit == ETimeUnit::Seconds ? "seconds" : "frames"; }

ETimeUnit ShownTimeUnit(ETimeUnit Unit, double FramesPerSecond) {
  return Unit == ETimeUnit::Seconds && FramesPerSecond > 0 && std::isfinite(FramesPerSecond) ? ETimeUnit::Seconds
                                                                                           : ETimeUnit::Frames;
}

std::vector<TTimeTick> TimeTicks(const TTimeAxis& Axis, ETimeUnit Unit, double FramesPerSecond, int MaxTicks) {
  std::vector<TTimeTick> ticks;
  // In seconds the grid is laid on the seconds themselves, so that the ticks fall on round
  // seconds and not on round frame numbers; a tick then stands at its seconds' frame number.
  const bool seconds = ShownTimeUnit(Unit, FramesPerSecond) == ETimeUnit::Seconds;
  const double scale = seconds ? FramesPerSecond : 1;
  const double low = Axis.From / scale, high = Axis.To / scale;
  const double step = GridStep(high - low, MaxTicks, seconds ? 0 : 1);
  for (const double value : GridValues(low, high, step, MaxTicks)) ticks.push_back({value * scale, GridLabel(value, step)});
  return ticks;
}

}  // namespace kalivor
