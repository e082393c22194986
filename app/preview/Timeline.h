#pragma once

// The timeline under the preview: the animation's frame range, a tick at each rotation key of the
// selected joint, and the playhead. Clicking or dragging moves the playhead to that frame.

#include <QWidget>

namespace kalivor {

class TFigureMotion;
class TJointSelection;
class TPlayhead;

class TTimeline : public QWidget {
  Q_OBJECT

 public:
  TTimeline(TPlayhead& Playhead, TJointSelection& Selection, QWidget* Parent = nullptr);

  // Not owned; nullptr for no animation. Call again after the motion was rebuilt.
  void SetMotion(const TFigureMotion* Motion);

  // The frame number at x (clamped to the range) and the x of a frame number.
  double TimeAt(double X) const;
  double XOf(double Time) const;
  // How many key ticks the last paint drew: at most one per pixel column.
  int TicksDrawn() const { return LastTicks; }

  QSize sizeHint() const override { return {400, 28}; }
  QSize minimumSizeHint() const override { return {60, 22}; }

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;

 private:
  QRectF Groove() const;
  void MoveTo(double X);

  TPlayhead& Playhead;
  TJointSelection& Selection;
  const TFigureMotion* Motion = nullptr;
  int LastTicks = 0;
};

}  // namespace kalivor
