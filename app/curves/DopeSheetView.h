#pragma once

// The dope sheet as a widget, painted by TDopeSheetPainter, under the curves and on their time
// window. A click or a drag among the ticks moves the playhead; a click on a joint's name selects
// the joint. The wheel zooms and pans time as over the curves, and scrolls the rows over the
// names; the scroll bar at the right scrolls the rows too, and the selected joint's row is
// scrolled into view when the selection changes.

#include <QWidget>

#include "draw/DopeSheetPainter.h"

class QScrollBar;

namespace kalivor {

class TCurvesTimeWindow;
class TFigureMotion;
class TJointLocationKeys;
class TJointSelection;
class TPlayhead;

class TDopeSheetView : public QWidget {
  Q_OBJECT

 public:
  TDopeSheetView(TPlayhead& Playhead, TJointSelection& Selection, TCurvesTimeWindow& Window, QWidget* Parent = nullptr);

  // Not owned; nullptr for none. Call again after the motion (and the location keys) were rebuilt.
  void SetMotion(const TFigureMotion* Motion, const TJointLocationKeys* LocationKeys);

  QRectF PaintArea() const;
  double XOf(double T) const;
  // The rectangle of a row in the widget, and the first row shown.
  QRectF RowRect(int Row) const;
  int FirstRow() const;
  QScrollBar* RowScrollBar() const { return Rows; }
  const TDopeSheetStats& LastPaint() const { return Stats; }

  QSize sizeHint() const override { return {800, 200}; }
  QSize minimumSizeHint() const override { return {240, 48}; }

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;

 private:
  void UpdateRows();
  void RevealSelectedJoint();
  int SelectedJoint() const;
  double TimeAt(double X) const;

  TPlayhead& Playhead;
  TJointSelection& Selection;
  TCurvesTimeWindow& Window;
  const TFigureMotion* Motion = nullptr;
  const TJointLocationKeys* Locations = nullptr;
  QScrollBar* Rows;
  TDopeSheetStats Stats;
  enum class EDrag { None, Scrub, Pan };
  EDrag Drag = EDrag::None;
  double LastX = 0;
};

}  // namespace kalivor
