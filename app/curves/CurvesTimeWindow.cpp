#include "app/curves/CurvesTimeWindow.h"

#include <algorithm>
#include <cmath>

#include "draw/TimeAxis.h"

namespace kalivor {

void TCurvesTimeWindow::SetRange(double First, double Last, bool Fit) {
  RangeFirst = First;
  RangeLast = std::max(First, Last);
  if (Fit)
    FitAll();
  else
    Show(Start, End);
}

void TCurvesTimeWindow::FitAll() {
  const TTimeRange fitted = FittedTimeRange(RangeFirst, RangeLast, kLeastSpan);
  Show(fitted.From, fitted.To);
}

void TCurvesTimeWindow::Show(double From, double To) {
  if (!std::isfinite(From) || !std::isfinite(To)) return;
  const double most = std::max(RangeLast - RangeFirst, kLeastSpan) * 10;
  const double span = std::clamp(To - From, kLeastSpan, most);
  double start = (From + To) / 2 - span / 2;
  // The middle within the range.
  start = std::clamp(start, RangeFirst - span / 2, RangeLast - span / 2);
  const double end = start + span;
  if (start == Start && end == End) return;
  Start = start;
  End = end;
  emit Changed();
}

void TCurvesTimeWindow::ZoomAbout(double T, double Factor) {
  if (!(Factor > 0)) return;
  Show(T - (T - Start) * Factor, T + (End - T) * Factor);
}

void TCurvesTimeWindow::Pan(double Delta) { Show(Start + Delta, End + Delta); }

void TCurvesTimeWindow::Reveal(double T) {
  if (!std::isfinite(T) || (T >= Start && T <= End)) return;
  const double span = End - Start;
  if (T > End)
    Show(T - span * 0.9, T + span * 0.1);
  else
    Show(T - span * 0.1, T + span * 0.9);
}

}  // namespace kalivor
