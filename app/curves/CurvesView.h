#pragma once

// The curves as a widget, painted by TCurvesPainter: a lane per joint and channel, each at least
// kLeastLaneHeight pixels high, scrolled with the scroll bar at the right (or the wheel over the
// value labels) when they do not fit. A click or a drag in the lanes moves the playhead to that
// frame; the wheel zooms about the pointer, Shift and the wheel (or a horizontal wheel) pans, a
// drag with the right or middle button (or Shift and the left) pans. F frames the selected joint's
// lanes on the values in the time window (Frame Selected); A, Home or 0 shows the whole animation
// with every lane framing all its values (Frame All). Under the pointer a readout names the
// channel, the frame and the value. The time window is shared with the dope sheet; the playhead
// is the document's, read at each paint, never copied.

#include <QWidget>

#include <optional>
#include <vector>

#include "draw/CurveCache.h"
#include "draw/CurvesPainter.h"

class QScrollBar;

namespace kalivor {

class TCurvesTimeWindow;
class TFigureMotion;
class TPlayhead;

// Pixels kept free at the right of the curves and the dope sheet, where the dope sheet has its
// scroll bar, so that the two time axes line up.
int CurvesRightStrip(const QWidget& Widget);

class TCurvesView : public QWidget {
  Q_OBJECT

 public:
  TCurvesView(TPlayhead& Playhead, TCurvesTimeWindow& Window, QWidget* Parent = nullptr);

  // Not owned; nullptr for none. Call again after the motion was rebuilt (the cached curves go).
  void SetMotion(const TFigureMotion* Motion);
  // The joints shown (positions in the key index), the highlighted one and the channels.
  void SetJoints(std::vector<int> Joints, int Highlighted);
  void SetChannels(TCurveChannels Channels);
  // Whether the time axis counts the file's frames or seconds.
  void SetTimeUnit(ETimeUnit Unit);
  const TCurvesScene& Scene() const { return Shown; }

  // Frame Selected: the lanes of the highlighted joint (of every joint when none is) frame the
  // values that their curves take in the time window, and the first of them is scrolled into sight.
  void FrameSelected();
  // Frame All: the whole animation, every lane framing all of its values again.
  void FrameAll();

  // The area the painter draws in, and the time at x there.
  QRectF PaintArea() const;
  double TimeAt(double X) const;
  double XOf(double T) const;
  // Where the lanes stand now, scrolled as they are shown.
  TCurvesLayout Layout() const;
  QScrollBar* LaneScrollBar() const { return Lanes; }
  // The readout under the pointer, if it is over a lane.
  std::optional<TCurveReadout> Readout() const;
  // What the last paint drew.
  const TCurvesPaintStats& LastPaint() const { return Stats; }

  QSize sizeHint() const override { return {800, 240}; }
  QSize minimumSizeHint() const override { return {240, 80}; }

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void leaveEvent(QEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;

 private:
  void ScrubTo(double X);
  // The scroll bar's range for the lanes as they stand now.
  void UpdateLanes();
  TCurvesScene SceneNow() const;

  TPlayhead& Playhead;
  TCurvesTimeWindow& Window;
  const TFigureMotion* Motion = nullptr;
  // The painter keeps its working room and the sources it worked out here, also for Layout.
  mutable TCurveCache Cache;
  TCurvesScene Shown;
  QScrollBar* Lanes;
  TCurvesPaintStats Stats;
  enum class EDrag { None, Scrub, Pan };
  EDrag Drag = EDrag::None;
  double LastX = 0;
};

// What the curves view and the dope sheet share in their mouse and wheel handling.
namespace CurvesInput {
// Moves the playhead to the whole frame nearest T, within the animation's range.
void ScrubPlayhead(TPlayhead& Playhead, const TFigureMotion* Motion, double T);
// Zooms (wheel) or pans (Shift and the wheel, or a horizontal wheel) Window for a wheel event at
// the time T.
void Wheel(TCurvesTimeWindow& Window, QWheelEvent* Event, double T);
}  // namespace CurvesInput

}  // namespace kalivor
