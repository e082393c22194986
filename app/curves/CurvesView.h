#pragma once

// The curves as a widget, painted by TCurvesPainter: a click or a drag in the lanes moves the
// playhead to that frame; the wheel zooms about the pointer, Shift and the wheel (or a horizontal
// wheel) pans, a drag with the right or middle button (or Shift and the left) pans; Home or 0 fits
// the whole animation. The time window is shared with the dope sheet; the playhead is the
// document's, read at each paint, never copied.

#include <QWidget>

#include <vector>

#include "draw/CurveCache.h"
#include "draw/CurvesPainter.h"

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
  const TCurvesScene& Scene() const { return Shown; }

  // The area the painter draws in, and the time at x there.
  QRectF PaintArea() const;
  double TimeAt(double X) const;
  double XOf(double T) const;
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

 private:
  void ScrubTo(double X);

  TPlayhead& Playhead;
  TCurvesTimeWindow& Window;
  const TFigureMotion* Motion = nullptr;
  TCurveCache Cache;
  TCurvesScene Shown;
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
