#include "app/curves/CurvesTimeWindow.h"

#include <algorithm>
#include <cmath>

#include "draw/TimeAxis.h"

namespace kalivor {

void TCurvesTimeWindow::SetRange(double First, double Last, bool Fit) {
  const double last = std::max(First, Last);
  // A crop or a retime keeps the frame numbers but moves the ends: a window that showed all of the
  // old range would otherwise go on showing its times, mostly empty now.
  const bool showedAll = Start <= RangeFirst && End >= RangeLast;
  const bool moved = First != RangeFirst || last != RangeLast;
  RangeFirst = First;
  RangeLast = last;
  if (Fit || (moved && showedAll))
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
  // An edit puts the playhead on its new frame before the motion and this range are rebuilt: a
  // time outside the range is one of a range to come, which SetRange will place.
  if (!std::isfinite(T) || (T >= Start && T <= End) || T < RangeFirst || T > RangeLast) return;
  const double span = End - Start;
  if (T > End)
    Show(T - span * 0.9, T + span * 0.1);
  else
    Show(T - span * 0.1, T + span * 0.9);
}

}  // namespace kalivor
