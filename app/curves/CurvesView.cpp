#include "app/curves/CurvesView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "app/curves/CurvesTimeWindow.h"
#include "app/preview/Playhead.h"
#include "motion/FigureMotion.h"

namespace kalivor {

namespace {

// One notch of the wheel zooms by this factor.
constexpr double kZoomPerNotch = 0.8;
// One notch of a panning wheel moves the window by this share of its span.
constexpr double kPanPerNotch = 0.1;

}  // namespace

int CurvesRightStrip(const QWidget& Widget) { return Widget.style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

void CurvesInput::ScrubPlayhead(TPlayhead& Playhead, const TFigureMotion* Motion, double T) {
  if (!Motion || Motion->Keys().FrameNumbers().empty() || !std::isfinite(T)) return;
  // Whole frame numbers: the frames that the frame list shows are whole.
  Playhead.SetTime(std::clamp(std::round(T), static_cast<double>(Motion->FirstFrame()),
                              static_cast<double>(Motion->LastFrame())));
}

void CurvesInput::Wheel(TCurvesTimeWindow& Window, QWheelEvent* Event, double T) {
  const QPoint delta = Event->angleDelta();
  const bool pan = (Event->modifiers() & Qt::ShiftModifier) || std::abs(delta.x()) > std::abs(delta.y());
  const double notches = (std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y()) / 120.0;
  if (notches == 0) return;
  if (pan)
    Window.Pan(-notches * kPanPerNotch * (Window.To() - Window.From()));
  else
    Window.ZoomAbout(T, std::pow(kZoomPerNotch, notches));
  Event->accept();
}

TCurvesView::TCurvesView(TPlayhead& Playhead, TCurvesTimeWindow& Window, QWidget* Parent)
    : QWidget(Parent), Playhead(Playhead), Window(Window) {
  setFocusPolicy(Qt::ClickFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  connect(&Playhead, &TPlayhead::TimeChanged, this, qOverload<>(&QWidget::update));
  connect(&Window, &TCurvesTimeWindow::Changed, this, qOverload<>(&QWidget::update));
}

void TCurvesView::SetMotion(const TFigureMotion* NewMotion) {
  Motion = NewMotion;
  Cache.Reset(Motion ? &Motion->Keys() : nullptr);
  update();
}

void TCurvesView::SetJoints(std::vector<int> Joints, int Highlighted) {
  Shown.Joints = std::move(Joints);
  Shown.HighlightedJoint = Highlighted;
  update();
}

void TCurvesView::SetChannels(TCurveChannels Channels) {
  Shown.Channels = Channels;
  update();
}

QRectF TCurvesView::PaintArea() const { return QRectF(0, 0, width() - CurvesRightStrip(*this), height()); }

double TCurvesView::TimeAt(double X) const {
  return TCurvesPainter::AxisFor(PaintArea(), Window.From(), Window.To()).TimeAt(X);
}

double TCurvesView::XOf(double T) const {
  return TCurvesPainter::AxisFor(PaintArea(), Window.From(), Window.To()).XOf(T);
}

void TCurvesView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), TCurveColours::Background());
  TCurvesScene scene = Shown;
  scene.Playhead = Playhead.Time();
  Stats = TCurvesPainter::Paint(painter, PaintArea(), Window.From(), Window.To(), Cache, scene);
}

void TCurvesView::ScrubTo(double X) { CurvesInput::ScrubPlayhead(Playhead, Motion, TimeAt(X)); }

void TCurvesView::mousePressEvent(QMouseEvent* Event) {
  const double x = Event->position().x();
  LastX = x;
  const bool pan = Event->button() == Qt::RightButton || Event->button() == Qt::MiddleButton ||
                   (Event->button() == Qt::LeftButton && (Event->modifiers() & Qt::ShiftModifier));
  if (pan) {
    Drag = EDrag::Pan;
  } else if (Event->button() == Qt::LeftButton) {
    Drag = EDrag::Scrub;
    ScrubTo(x);
  }
}

void TCurvesView::mouseMoveEvent(QMouseEvent* Event) {
  const double x = Event->position().x();
  if (Drag == EDrag::Scrub) ScrubTo(x);
  if (Drag == EDrag::Pan) {
    const TTimeAxis axis = TCurvesPainter::AxisFor(PaintArea(), Window.From(), Window.To());
    Window.Pan(-(x - LastX) * axis.TimePerPixel());
  }
  LastX = x;
}

void TCurvesView::mouseReleaseEvent(QMouseEvent*) { Drag = EDrag::None; }

void TCurvesView::wheelEvent(QWheelEvent* Event) {
  CurvesInput::Wheel(Window, Event, TimeAt(Event->position().x()));
}

void TCurvesView::keyPressEvent(QKeyEvent* Event) {
  if (Event->key() == Qt::Key_Home || Event->key() == Qt::Key_0) {
    Window.FitAll();
    return;
  }
  QWidget::keyPressEvent(Event);
}

}  // namespace kalivor
