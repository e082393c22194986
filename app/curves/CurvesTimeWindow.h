#pragma once

// The times that the curves and the dope sheet show, one state for both so that they zoom and pan
// together: from the animation's whole range (fit all) down to a few frames, never wholly outside
// the range. A view state, not the document's: the playhead and the frames stay the document's.

#include <QObject>

#include "draw/TimeAxis.h"

namespace kalivor {

class TCurvesTimeWindow : public QObject {
  Q_OBJECT

 public:
  // The fewest frame numbers a window spans.
  static constexpr double kLeastSpan = kLeastTimeSpan;

  explicit TCurvesTimeWindow(QObject* Parent = nullptr) : QObject(Parent) {}

  double From() const { return Start; }
  double To() const { return End; }

  // The animation's first and last frame numbers. The window is fitted to them when Fit is set, and
  // when the range moved while the window showed the whole of the old one (after a crop, say);
  // otherwise it stays, brought within the limits of Show.
  void SetRange(double First, double Last, bool Fit);
  double First() const { return RangeFirst; }
  double Last() const { return RangeLast; }

  // Shows the whole range (FittedTimeRange), so that the first and last keys are drawn whole.
  void FitAll();
  // Shows From to To, brought within the limits: a span from kLeastSpan to ten times the range's,
  // and its middle within the range (so that the range fills at least half of a window narrower
  // than it).
  void Show(double From, double To);
  // Zooms by Factor (below 1 zooms in) keeping time T at its place.
  void ZoomAbout(double T, double Factor);
  void Pan(double Delta);
  // When T is outside the window but within the range, moves the window so that T stands a tenth
  // in from its edge. A time outside the range is left to the SetRange that follows it.
  void Reveal(double T);

 signals:
  void Changed();

 private:
  double RangeFirst = 0, RangeLast = 0;
  double Start = -1, End = 1;
};

}  // namespace kalivor
