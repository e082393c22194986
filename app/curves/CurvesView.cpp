/*
 * Draws a joint's curve lanes over the shared time window and turns mouse, wheel and key input
 * into scrubbing, zooming, panning and framing. The view's state lives in Shown, a TCurvesScene
 * that TCurvesPainter uses with Cache for layout, painting and the readout. The vertical scroll
 * bar Lanes sits in a strip on the right that PaintArea leaves out. UpdateLanes must run after
 * each change to the motion, the joints, the channels or the size, because these change the lanes'
 * layout and therefore the scroll range. The free CurvesInput helpers hold the scrubbing and wheel
 * rules.
 */
#include "app/curves/CurvesView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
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
// One notch of the wheel over the value labels scrolls the lanes by this many pixels.
constexpr int kScrollPerNotch = 40;

}  // namespace

// The right strip is as wide as the style's scroll bar, because Lanes is placed in it.
int CurvesRightStrip(const QWidget& Widget) { return Widget.style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

void CurvesInput::ScrubPlayhead(TPlayhead& Playhead, const TFigureMotion* Motion, double T) {
  // Without a motion, without frames or with a non-finite time, the playhead stays where it is.
  if (!Motion || Motion->Keys().FrameNumbers().empty() || !std::isfinite(T)) return;
  // Whole frame numbers: the frames that the frame list shows are whole.
  Playhead.SetTime(std::clamp(std::round(T), static_cast<double>(Motion->FirstFrame()),
                              static_cast<double>(Motion->LastFrame())));
}

void CurvesInput::Wheel(TCurvesTimeWindow& Window, QWheelEvent* Event, double T) {
  const QPoint delta = Event->angleDelta();
  // Shift, or a wheel moved more sideways than up and down, pans instead of zooming.
  const bool pan = (Event->modifiers() & Qt::ShiftModifier) || std::abs(delta.x()) > std::abs(delta.y());
  // 120 angle units make one notch: a delta of 240 gives 2 notches, which zoom by 0.8 squared,
  // 0.64, or pan by two tenths of the span.
  const double notches = (std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y()) / 120.0;
  // An event with no movement is left unaccepted.
  if (notches == 0) return;
  if (pan)
    Window.Pan(-notches * kPanPerNotch * (Window.To() - Window.From()));
  else
    Window.ZoomAbout(T, std::pow(kZoomPerNotch, notches));
  Event->accept();
}

TCurvesView::TCurvesView(TPlayhead& Playhead, TCurvesTimeWindow& Window, QWidget* Parent)
    : QWidget(Parent), Playhead(Playhead), Window(Window), Lanes(new QScrollBar(Qt::Vertical, this)) {
  Lanes->setObjectName("CurvesLanes");
  Shown.LeastLaneHeight = TCurvesPainter::kLeastLaneHeight;
  setFocusPolicy(Qt::ClickFocus);
  // Opaque painting is possible because paintEvent fills the whole rectangle first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The readout follows the pointer, a button pressed or not.
  setMouseTracking(true);
  connect(&Playhead, &TPlayhead::TimeChanged, this, qOverload<>(&QWidget::update));
  connect(&Window, &TCurvesTimeWindow::Changed, this, qOverload<>(&QWidget::update));
  // The scroll bar's value is the lanes' scroll offset in pixels.
  connect(Lanes, &QScrollBar::valueChanged, this, [this](int Value) {
    Shown.Scroll = Value;
    update();
  });
  UpdateLanes();
}

void TCurvesView::SetMotion(const TFigureMotion* NewMotion) {
  Motion = NewMotion;
  // The cache is reset to the new motion's key index, or emptied when there is no motion.
  Cache.Reset(Motion ? &Motion->Keys() : nullptr);
  // Values framed on the old motion may be far from the new one's.
  Shown.Framed.clear();
  UpdateLanes();
  update();
}

void TCurvesView::SetJoints(std::vector<int> Joints, int Highlighted) {
  Shown.Joints = std::move(Joints);
  Shown.HighlightedJoint = Highlighted;
  // A joint that goes takes its framing along; back, it frames all of its values.
  std::erase_if(Shown.Framed, [this](const TLaneFrame& Framed) {
    // Framings with a negative joint are never removed here.
    return Framed.Joint >= 0 && std::find(Shown.Joints.begin(), Shown.Joints.end(), Framed.Joint) == Shown.Joints.end();
  });
  UpdateLanes();
  update();
}

void TCurvesView::SetChannels(TCurveChannels Channels) {
  Shown.Channels = Channels;
  UpdateLanes();
  update();
}

void TCurvesView::SetTimeUnit(ETimeUnit Unit) {
  Shown.TimeUnit = Unit;
  update();
}

// The lanes and the time axis leave out the scroll bar's strip, so TimeAt and XOf map within the
// same area that is painted.
QRectF TCurvesView::PaintArea() const { return QRectF(0, 0, width() - CurvesRightStrip(*this), height()); }

double TCurvesView::TimeAt(double X) const {
  return TCurvesPainter::AxisFor(PaintArea(), Window.From(), Window.To()).TimeAt(X);
}

double TCurvesView::XOf(double T) const {
  return TCurvesPainter::AxisFor(PaintArea(), Window.From(), Window.To()).XOf(T);
}

TCurvesLayout TCurvesView::Layout() const { return TCurvesPainter::Layout(PaintArea(), Cache, Shown); }

std::optional<TCurveReadout> TCurvesView::Readout() const {
  if (!Shown.Pointer) return std::nullopt;
  return TCurvesPainter::ReadoutAt(PaintArea(), Window.From(), Window.To(), Cache, Shown, *Shown.Pointer);
}

void TCurvesView::UpdateLanes() {
  const TCurvesLayout layout = Layout();
  const int strip = CurvesRightStrip(*this);
  // The scroll bar spans only the height of the lanes' view, beside it.
  Lanes->setGeometry(width() - strip, static_cast<int>(layout.View.top()), strip, static_cast<int>(layout.View.height()));
  Lanes->setRange(0, static_cast<int>(std::ceil(layout.MaxScroll())));
  Lanes->setPageStep(std::max(1, static_cast<int>(layout.View.height())));
  Lanes->setSingleStep(kScrollPerNotch / 2);
  // The scroll bar is shown only when the lanes are taller than the view.
  Lanes->setVisible(layout.MaxScroll() > 0);
}

void TCurvesView::FrameSelected() {
  const TCurvesLayout layout = Layout();
  const TCurveLane* first = nullptr;
  for (const TCurveLane& lane : layout.Lanes) {
    // With a highlighted joint only its lanes are framed; with none (-1) every lane is framed.
    if (Shown.HighlightedJoint >= 0 && lane.Joint != Shown.HighlightedJoint) continue;
    TValueRange values;
    // A lane with no values in the window is skipped and keeps its old framing.
    if (!TCurvesPainter::VisibleValues(Cache, lane, Window.From(), Window.To(), values)) continue;
    // Any earlier framing of this lane is replaced, so each lane has at most one entry.
    std::erase_if(Shown.Framed, [&lane](const TLaneFrame& Framed) {
      return Framed.Joint == lane.Joint && Framed.Channel == lane.Channel;
    });
    Shown.Framed.push_back({lane.Joint, lane.Channel, values});
    if (!first) first = &lane;
  }
  // The first of the lanes at the top of the view, unless they are all in sight already.
  if (first && (first->Rect.top() < layout.View.top() || first->Rect.bottom() > layout.View.bottom()))
    Lanes->setValue(static_cast<int>(std::round(layout.Scroll + first->Rect.top() - layout.View.top())));
  update();
}

void TCurvesView::FrameAll() {
  // With no framings left, each lane is fitted to all of its values.
  Shown.Framed.clear();
  Window.FitAll();
  update();
}

TCurvesScene TCurvesView::SceneNow() const {
  // The playhead time is added only to a copy, so Shown never holds it.
  TCurvesScene scene = Shown;
  scene.Playhead = Playhead.Time();
  return scene;
}

void TCurvesView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), TCurveColours::Background());
  Stats = TCurvesPainter::Paint(painter, PaintArea(), Window.From(), Window.To(), Cache, SceneNow());
}

void TCurvesView::resizeEvent(QResizeEvent*) { UpdateLanes(); }

void TCurvesView::ScrubTo(double X) { CurvesInput::ScrubPlayhead(Playhead, Motion, TimeAt(X)); }

void TCurvesView::mousePressEvent(QMouseEvent* Event) {
  const double x = Event->position().x();
  // Pan drags measure each move from the last x, starting with the press.
  LastX = x;
  // Right, middle, or Shift with left pans; a plain left press scrubs at once; other buttons leave
  // Drag unchanged.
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
  // The pointer is stored even with no button down, for the readout.
  Shown.Pointer = Event->position();
  update();
  if (Drag == EDrag::Scrub) ScrubTo(x);
  if (Drag == EDrag::Pan) {
    const TTimeAxis axis = TCurvesPainter::AxisFor(PaintArea(), Window.From(), Window.To());
    // For example, dragging 10 pixels right at 0.5 frames per pixel pans by -5, so the curves
    // follow the pointer.
    Window.Pan(-(x - LastX) * axis.TimePerPixel());
  }
  LastX = x;
}

void TCurvesView::mouseReleaseEvent(QMouseEvent*) { Drag = EDrag::None; }

void TCurvesView::wheelEvent(QWheelEvent* Event) {
  // Over the value labels the wheel scrolls the lanes, as it scrolls the dope sheet's rows over
  // its names.
  if (Event->position().x() < TCurvesPainter::AxisFor(PaintArea(), 0, 1).Left) {
    // One notch up, a delta of 120, scrolls the lanes up by 40 pixels.
    Lanes->setValue(Lanes->value() - Event->angleDelta().y() * kScrollPerNotch / 120);
    Event->accept();
    return;
  }
  CurvesInput::Wheel(Window, Event, TimeAt(Event->position().x()));
}

void TCurvesView::keyPressEvent(QKeyEvent* Event) {
  // The keys with Ctrl, Alt or Meta are the window's shortcuts.
  if (Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
    QWidget::keyPressEvent(Event);
    return;
  }
  switch (Event->key()) {
    case Qt::Key_F: FrameSelected(); return;
    case Qt::Key_A:
    case Qt::Key_Home:
    // F frames the selected joint; A, Home and 0 frame all.
    case Qt::Key_0: FrameAll(); return;
    default: QWidget::keyPressEvent(Event);
  }
}

void TCurvesView::leaveEvent(QEvent*) {
  // Leaving the view removes the pointer, so the readout disappears.
  Shown.Pointer.reset();
  update();
}

}  // namespace kalivor
