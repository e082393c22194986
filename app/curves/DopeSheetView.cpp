/*
 * Draws the dope sheet through TDopeSheetPainter on the time window it shares with the curves, and
 * turns mouse and wheel input into playhead, selection, time window and row scroll changes. Each
 * paint builds its scene fresh from the selection, the playhead and the scroll bar's value.
 * UpdateRows keeps the scroll bar's range and place matched to the motion's rows and the widget's
 * size, so it runs after every motion change and every resize.
 */
#include "app/curves/DopeSheetView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

#include "app/curves/CurvesTimeWindow.h"
#include "app/curves/CurvesView.h"
#include "app/preview/JointSelection.h"
#include "app/preview/Playhead.h"
#include "draw/CurvesPainter.h"
#include "motion/FigureMotion.h"

namespace kalivor {

TDopeSheetView::TDopeSheetView(TPlayhead& Playhead, TJointSelection& Selection, TCurvesTimeWindow& Window,
                               QWidget* Parent)
    : QWidget(Parent), Playhead(Playhead), Selection(Selection), Window(Window), Rows(new QScrollBar(Qt::Vertical, this)) {
  Rows->setObjectName("DopeSheetRows");
  setFocusPolicy(Qt::ClickFocus);
  // paintEvent fills the whole widget first, so Qt need not clear the background.
  setAttribute(Qt::WA_OpaquePaintEvent);
  connect(&Playhead, &TPlayhead::TimeChanged, this, qOverload<>(&QWidget::update));
  connect(&Window, &TCurvesTimeWindow::Changed, this, qOverload<>(&QWidget::update));
  // A new selection scrolls its row into view before the repaint; a click on a joint's name
  // selects through this same path.
  connect(&Selection, &TJointSelection::Changed, this, [this] {
    RevealSelectedJoint();
    update();
  });
  connect(Rows, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
  UpdateRows();
}

void TDopeSheetView::SetMotion(const TFigureMotion* NewMotion, const TJointLocationKeys* LocationKeys) {
  Motion = NewMotion;
  Locations = LocationKeys;
  UpdateRows();
  RevealSelectedJoint();
  update();
}

// The strip at the right holds the row scroll bar, so this axis ends where the curves view's axis
// ends.
QRectF TDopeSheetView::PaintArea() const { return QRectF(0, 0, width() - CurvesRightStrip(*this), height()); }

double TDopeSheetView::TimeAt(double X) const {
  return TCurvesPainter::AxisFor(PaintArea(), Window.From(), Window.To()).TimeAt(X);
}

double TDopeSheetView::XOf(double T) const {
  return TCurvesPainter::AxisFor(PaintArea(), Window.From(), Window.To()).XOf(T);
}

int TDopeSheetView::FirstRow() const { return Rows->value(); }

QRectF TDopeSheetView::RowRect(int Row) const { return TDopeSheetPainter::RowRect(PaintArea(), FirstRow(), Row); }

int TDopeSheetView::SelectedJoint() const {
  if (!Motion || Selection.Joint().isEmpty()) return -1;
  return Motion->Keys().JointIndex(JointNameBytes(Selection.Joint()));
}

void TDopeSheetView::UpdateRows() {
  const int rows = Motion ? TDopeSheetPainter::RowCount(Motion->Keys()) : 0;
  // At least one row counts as visible; e.g. 20 rows with 8 visible give the range 0 to 12, the
  // last value showing rows 12 to 19.
  const int visible = std::max(1, TDopeSheetPainter::VisibleRows(PaintArea()));
  Rows->setRange(0, std::max(0, rows - visible));
  Rows->setPageStep(visible);
  Rows->setGeometry(width() - CurvesRightStrip(*this), 0, CurvesRightStrip(*this), height());
}

void TDopeSheetView::RevealSelectedJoint() {
  const int joint = SelectedJoint();
  if (joint < 0) return;
  const int row = TDopeSheetPainter::RowOfJoint(joint);
  // Scrolls only as far as needed: with the first row at 10 and 5 visible, row 7 becomes the
  // first, row 17 makes the first 13 so that 17 is the last shown, and rows 10 to 14 change
  // nothing.
  const int visible = std::max(1, TDopeSheetPainter::VisibleRows(PaintArea()));
  if (row < Rows->value())
    Rows->setValue(row);
  else if (row >= Rows->value() + visible)
    Rows->setValue(row - visible + 1);
}

void TDopeSheetView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), TDopeSheetColours::Background());
  TDopeSheetScene scene;
  scene.SelectedJoint = SelectedJoint();
  scene.Playhead = Playhead.Time();
  scene.FirstRow = FirstRow();
  scene.LocationKeys = Locations;
  Stats = TDopeSheetPainter::Paint(painter, PaintArea(), Window.From(), Window.To(), Motion ? &Motion->Keys() : nullptr,
                                   scene);
}

void TDopeSheetView::resizeEvent(QResizeEvent*) {
  UpdateRows();
  RevealSelectedJoint();
}

void TDopeSheetView::mousePressEvent(QMouseEvent* Event) {
  const QPointF at = Event->position();
  LastX = at.x();
  const TTimeAxis axis = TCurvesPainter::AxisFor(PaintArea(), Window.From(), Window.To());
  // Pan is tested before the left-button check, so Shift and the left button pans even over the
  // names.
  const bool pan = Event->button() == Qt::RightButton || Event->button() == Qt::MiddleButton ||
                   (Event->button() == Qt::LeftButton && (Event->modifiers() & Qt::ShiftModifier));
  if (pan) {
    Drag = EDrag::Pan;
    return;
  }
  if (Event->button() != Qt::LeftButton || !Motion) return;
  if (at.x() < axis.Left) {
    // The names: a joint's selects it (the figure's rows have nothing to select).
    const int row = TDopeSheetPainter::RowAt(PaintArea(), FirstRow(), Motion->Keys(), at.y());
    const int joint = TDopeSheetPainter::JointOfRow(row);
    // Selecting emits the selection's Changed, which scrolls the row into view and repaints.
    if (row >= 0 && joint >= 0) Selection.Select(JointNameText(Motion->Keys().JointNames()[static_cast<size_t>(joint)]));
    return;
  }
  Drag = EDrag::Scrub;
  CurvesInput::ScrubPlayhead(Playhead, Motion, TimeAt(at.x()));
}

void TDopeSheetView::mouseMoveEvent(QMouseEvent* Event) {
  const double x = Event->position().x();
  if (Drag == EDrag::Scrub) CurvesInput::ScrubPlayhead(Playhead, Motion, TimeAt(x));
  // Pan gets the drag as time with its sign flipped: 10 pixels to the right at 0.5 per pixel pan
  // by -5.
  if (Drag == EDrag::Pan)
    Window.Pan(-(x - LastX) * TCurvesPainter::AxisFor(PaintArea(), Window.From(), Window.To()).TimePerPixel());
  LastX = x;
}

void TDopeSheetView::mouseReleaseEvent(QMouseEvent*) { Drag = EDrag::None; }

void TDopeSheetView::wheelEvent(QWheelEvent* Event) {
  const TTimeAxis axis = TCurvesPainter::AxisFor(PaintArea(), Window.From(), Window.To());
  if (Event->position().x() < axis.Left) {
    // Over the names the wheel scrolls rows: 120 units make a notch and a notch three rows, so 240
    // upward moves the first row up by 6.
    const int notches = Event->angleDelta().y() / 120;
    Rows->setValue(Rows->value() - 3 * notches);
    Event->accept();
    return;
  }
  CurvesInput::Wheel(Window, Event, TimeAt(Event->position().x()));
}

}  // namespace kalivor
