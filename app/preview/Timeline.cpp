/*
 * Maps the motion's frame range onto a padded groove, then draws a tick in each pixel column that
 * holds a rotation key of the selected joint, and the playhead line. A left press or drag moves
 * the playhead. TimeAt and XOf are inverse linear maps between x and frame: TimeAt clamps and XOf
 * does not. Repaints come from the playhead and selection signals, and LastTicks records what the
 * last paint drew.
 */
#include "app/preview/Timeline.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "app/preview/JointSelection.h"
#include "app/preview/Playhead.h"
#include "motion/FigureMotion.h"

namespace kalivor {

namespace {

// Leaves room at both ends for the playhead line at the first and last frame.
constexpr double kSidePadding = 6;

}  // namespace

TTimeline::TTimeline(TPlayhead& Playhead, TJointSelection& Selection, QWidget* Parent)
    : QWidget(Parent), Playhead(Playhead), Selection(Selection) {
  // A click on the timeline takes focus, while Tab passes it by.
  setFocusPolicy(Qt::ClickFocus);
  connect(&Playhead, &TPlayhead::TimeChanged, this, qOverload<>(&QWidget::update));
  connect(&Selection, &TJointSelection::Changed, this, qOverload<>(&QWidget::update));
}

void TTimeline::SetMotion(const TFigureMotion* NewMotion) {
  Motion = NewMotion;
  update();
}

QRectF TTimeline::Groove() const {
  // At least 1 wide and 1 high, so TimeAt never divides by zero on a tiny widget; the margin is 4
  // pixels at the top and at the bottom.
  return QRectF(kSidePadding, 4, std::max(1.0, width() - 2 * kSidePadding), std::max(1, height() - 8));
}

double TTimeline::TimeAt(double X) const {
  if (!Motion) return 0;
  const QRectF groove = Groove();
  const double first = Motion->FirstFrame(), last = Motion->LastFrame();
  // Example: with a groove from 6 to 106 and frames 0 to 200, x 56 gives u 0.5 and frame 100, and
  // any x outside the groove clamps to 0 or 200.
  const double u = std::clamp((X - groove.left()) / groove.width(), 0.0, 1.0);
  return first + u * (last - first);
}

double TTimeline::XOf(double Time) const {
  const QRectF groove = Groove();
  // A range of one frame, or none, has no width to spread over, so every time sits at the left
  // end.
  if (!Motion || Motion->LastFrame() <= Motion->FirstFrame()) return groove.left();
  const double first = Motion->FirstFrame(), last = Motion->LastFrame();
  return groove.left() + (Time - first) / (last - first) * groove.width();
}

void TTimeline::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRectF groove = Groove();
  painter.fillRect(rect(), palette().window());
  painter.fillRect(groove, QColor(226, 226, 222));
  // Reset before the early return, so TicksDrawn reads 0 without a motion.
  LastTicks = 0;
  if (!Motion) return;

  // Ticks: for each pixel column, whether a key falls in it; a binary search per column, so a
  // joint with 100,000 keys costs the width of the widget, not the number of keys.
  const int joint = Selection.Joint().isEmpty() ? -1 : Motion->Keys().JointIndex(JointNameBytes(Selection.Joint()));
  if (joint >= 0) {
    const auto frames = Motion->Keys().JointRotation(joint).Frames();
    painter.setPen(QPen(QColor(40, 40, 40), 1));
    const int left = static_cast<int>(std::floor(groove.left())), right = static_cast<int>(std::ceil(groove.right()));
    // Columns run up to the ceiling of the groove's right edge, so the x of the last frame is
    // covered.
    for (int x = left; x <= right; ++x) {
      // Column x covers the times between its left and right pixel edges; the first key at or
      // after from is then tested against to.
      const double from = TimeAt(x - 0.5), to = TimeAt(x + 0.5);
      const auto key = std::lower_bound(frames.begin(), frames.end(), from,
                                        [](int32_t frame, double t) { return static_cast<double>(frame) < t; });
      const bool last = x == right;
      // Columns are half-open [from, to), so a key on a shared edge ticks once. The last column
      // also takes its end, so a key on the last frame still shows.
      if (key == frames.end() || (last ? *key > to : *key >= to)) continue;
      painter.drawLine(QPointF(x + 0.5, groove.top() + 2), QPointF(x + 0.5, groove.bottom() - 2));
      ++LastTicks;
    }
  }

  // Drawn last, over the ticks.
  const double x = XOf(Playhead.Time());
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(QColor(255, 140, 0), 2));
  painter.drawLine(QPointF(x, 1), QPointF(x, height() - 1));
}

void TTimeline::MoveTo(double X) {
  if (!Motion) return;
  // Whole frame numbers: the frames that the frame list shows are whole.
  Playhead.SetTime(std::round(TimeAt(X)));
}

void TTimeline::mousePressEvent(QMouseEvent* Event) {
  // A press moves the playhead at once; move events with the left button held keep moving it.
  if (Event->button() == Qt::LeftButton) MoveTo(Event->position().x());
}

void TTimeline::mouseMoveEvent(QMouseEvent* Event) {
  if (Event->buttons() & Qt::LeftButton) MoveTo(Event->position().x());
}

}  // namespace kalivor
