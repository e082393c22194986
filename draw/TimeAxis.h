#pragma once

// The time axis that the curves and the dope sheet share: which times the plot's left and right
// edges show, and where a time stands in pixels. Also the steps of the grid lines and their labels.

#include <QString>

#include <cstdint>
#include <string_view>
#include <vector>

namespace kalivor {

struct TTimeAxis {
  // The times at the plot's left and right edges (To > From).
  double From = 0;
  double To = 1;
  // The plot's left edge and width in pixels (Width > 0).
  double Left = 0;
  double Width = 1;

  double XOf(double T) const { return Left + (T - From) / (To - From) * Width; }
  double TimeAt(double X) const { return From + (X - Left) / Width * (To - From); }
  // Length of time that one pixel spans.
  double TimePerPixel() const { return (To - From) / Width; }
};

// The fewest frame numbers that the curves and the dope sheet show at once.
inline constexpr double kLeastTimeSpan = 4;

// The times that show First to Last whole: their span (at least LeastSpan) with a margin of a
// hundredth on each side, so that the first and last keys are drawn whole.
struct TTimeRange {
  double From = 0;
  double To = 1;
};
TTimeRange FittedTimeRange(double First, double Last, double LeastSpan);

// The step of 1, 2 or 5 times a power of ten nearest above Span / MaxLines, so that Span holds at
// most MaxLines grid lines; at least Minimum (1 for frame numbers). Span > 0, MaxLines >= 1.
double GridStep(double Span, int MaxLines, double Minimum = 0);

// The values of a grid from Low to High: the multiples of Step from the first at or above Low,
// each distinct and at most High, in ascending order. At most MaxLines + 2 of them whatever the
// numbers: where Step is below the spacing of the doubles there, the multiples that round to one
// value give one line, and the count stays bounded. Empty when Step is not above 0, a bound is not
// finite, or High is below Low.
std::vector<double> GridValues(double Low, double High, double Step, int MaxLines);

// How the time axis is labelled: in the file's frame numbers, or in seconds (the frame numbers
// over the file's frames per second: 30 for a binary SEQ, 1000 for a text SEQ).
enum class ETimeUnit : uint8_t { Frames, Seconds };

// "frames" or "seconds": the caption of the time axis and the settings' word for it.
std::string_view TimeUnitName(ETimeUnit Unit);
// Unit as it can be shown: seconds need frames per second above 0 and finite, frames otherwise.
ETimeUnit ShownTimeUnit(ETimeUnit Unit, double FramesPerSecond);

struct TTimeTick {
  // The frame number where the tick stands, and its label in the unit shown.
  double Time;
  QString Label;
};

// The ticks of Axis labelled in Unit (as ShownTimeUnit shows it): on steps of 1, 2 or 5 times a
// power of ten of the unit (whole frames at least), at most MaxTicks + 2 of them whatever the
// numbers, as GridValues bounds them.
std::vector<TTimeTick> TimeTicks(const TTimeAxis& Axis, ETimeUnit Unit, double FramesPerSecond, int MaxTicks);

// A grid label: Value rounded to the step's decimals, without "-0", with "." as the decimal point
// whatever the locale. From 1e15 on, where no decimals are left, the shortest text that reads back
// to the value ("1e+17", "100000000000000032"), so that a label stays short.
QString GridLabel(double Value, double Step);

}  // namespace kalivor
