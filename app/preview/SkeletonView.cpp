/*
 * Draws the figure's pose at the playhead's time and turns mouse and key input into camera moves,
 * view presets and joint selection. The pose is evaluated again on each call of CameraForPaint,
 * which paintEvent, JointAt and FitToFigure all go through, so painting and picking use the same
 * pose and camera. ViewCamera holds the user's orbit, pan and zoom. While Following, each paint
 * replaces the target's x and z with the root joint's position plus FollowX and FollowZ. A press
 * records the kind of drag, and the camera moves only once the pointer passes kClickSlack. A left
 * release with no movement picks a joint and sets the shared selection.
 */
#include "app/preview/SkeletonView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

#include "app/preview/JointSelection.h"
#include "app/preview/Playhead.h"
#include "draw/SkeletonPainter.h"

namespace kalivor {

namespace {

// Degrees of orbit per pixel dragged.
constexpr double kOrbitPerPixel = 0.4;
// A press that moves less than this many pixels before the release is a click.
constexpr int kClickSlack = 3;

}  // namespace

TSkeletonView::TSkeletonView(TPlayhead& Playhead, TJointSelection& Selection, QWidget* Parent)
    : QWidget(Parent), Playhead(Playhead), Selection(Selection) {
  // StrongFocus lets the view take the keys 1 to 4, F and 0 after a click or a Tab.
  setFocusPolicy(Qt::StrongFocus);
  // Qt skips erasing the widget before paintEvent, and the empty-stage branch fills rect() itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Time and selection changes only schedule a repaint; the pose is evaluated again at paint time,
  // not here.
  connect(&Playhead, &TPlayhead::TimeChanged, this, qOverload<>(&QWidget::update));
  connect(&Selection, &TJointSelection::Changed, this, qOverload<>(&QWidget::update));
}

void TSkeletonView::SetMotion(const TFigureMotion* NewMotion) {
  Motion = NewMotion;
  update();
}

void TSkeletonView::SetConventions(const TPoseConventions& Conventions) {
  PoseConventions = Conventions;
  update();
}

void TSkeletonView::SetFollowRoot(bool Follow) {
  if (Follow == Following) return;
  // Stopping keeps the picture where it is; starting puts the root in the middle again.
  if (!Follow) ViewCamera.Target = CameraForPaint().Target;
  Following = Follow;
  // Zero offsets put the target straight over the root in x and z when following starts;
  // FitToFigure sets them again afterwards.
  FollowX = FollowZ = 0;
  update();
}

void TSkeletonView::SetView(EPreviewView View) {
  // Only the view, projection, yaw and pitch come from the preset; Target and zoom stay, and the
  // pan is reset.
  const TPreviewCamera preset = TPreviewCamera::Preset(View);
  ViewCamera.View = preset.View;
  ViewCamera.Perspective = preset.Perspective;
  ViewCamera.Yaw = preset.Yaw;
  ViewCamera.Pitch = preset.Pitch;
  ViewCamera.PanX = ViewCamera.PanY = 0;
  update();
}

void TSkeletonView::UpdatePose() {
  // With no motion the pose is emptied, so following, fitting and picking all see no joints.
  if (Motion)
    Motion->Evaluate(Playhead.Time(), PoseConventions, Pose);
  else
    Pose.Joints.clear();
}

void TSkeletonView::FitToFigure() {
  UpdatePose();
  // Without a motion or joints there is nothing to fit, and the camera stays as it is.
  if (Pose.Joints.empty()) return;
  std::vector<TVec3> points;
  for (const TJointPose& joint : Pose.Joints) {
    points.push_back(joint.Position);
    points.push_back(joint.End);
  }
  // Each joint gives both its position and its bone end, so the ends of end bones are framed too.
  ViewCamera.Fit(points, width(), height());
  // Following moves the target with the root from here on: it keeps the fitted target's offset
  // from the root, so the fit holds now and the figure stays framed as it travels.
  const TVec3 root = Pose.Joints.front().Position;
  FollowX = ViewCamera.Target.x - root.x;
  FollowZ = ViewCamera.Target.z - root.z;
  // A non-finite root position or target would make every followed target non-finite, so the
  // offsets fall back to zero.
  if (!std::isfinite(FollowX) || !std::isfinite(FollowZ)) FollowX = FollowZ = 0;
  update();
}

TPreviewCamera TSkeletonView::CameraForPaint() {
  UpdatePose();
  TPreviewCamera camera = ViewCamera;
  // Only x and z follow the root; the target's height stays that of ViewCamera. Example: a root at
  // (2, 1, 5) with FollowX 0.5 and FollowZ -1 gives a target x of 2.5 and z of 4.
  if (Following && !Pose.Joints.empty()) {
    camera.Target.x = Pose.Joints.front().Position.x + FollowX;
    camera.Target.z = Pose.Joints.front().Position.z + FollowZ;
  }
  return camera;
}

int TSkeletonView::JointAt(QPoint Point) {
  const TPreviewCamera camera = CameraForPaint();
  // The pose is brought up to date before this check. Picking accepts points within 2.5 times the
  // drawn joint radius, so a click near a joint still hits it.
  if (!Motion) return -1;
  const QRectF area = rect();
  return TSkeletonPainter::JointAt(area, camera, Motion->Figure(), Pose, Point,
                                   TSkeletonPainter::JointRadius(area) * 2.5);
}

void TSkeletonView::paintEvent(QPaintEvent*) {
  const TPreviewCamera camera = CameraForPaint();
  QPainter painter(this);
  if (!Motion) {
    painter.fillRect(rect(), TSkeletonColours::Background());
    return;
  }
  TSkeletonPaintOptions options;
  if (Following) options.Note = tr("Follow");
  // The selection is held as a name and mapped to the figure's index on each paint; an empty name
  // means no joint (-1).
  options.SelectedJoint = Selection.Joint().isEmpty() ? -1 : Motion->Figure().IndexOf(JointNameBytes(Selection.Joint()));
  TSkeletonPainter::Paint(painter, rect(), camera, Motion->Figure(), Pose, options);
}

void TSkeletonView::mousePressEvent(QMouseEvent* Event) {
  // Both points are reset, so the first delta counts from the press point.
  PressedAt = LastAt = Event->position().toPoint();
  Moved = false;
  const bool pan = Event->button() == Qt::RightButton || Event->button() == Qt::MiddleButton ||
                   (Event->button() == Qt::LeftButton && (Event->modifiers() & Qt::ShiftModifier));
  // Right, middle or Shift+left pans and plain left orbits. Any other button drags nothing but
  // still clears Moved.
  Drag = pan ? EDrag::Pan : (Event->button() == Qt::LeftButton ? EDrag::Orbit : EDrag::None);
  Event->accept();
}

void TSkeletonView::mouseMoveEvent(QMouseEvent* Event) {
  if (Drag == EDrag::None) return;
  const QPoint at = Event->position().toPoint();
  // Once past the slack, Moved stays true for this press. Example: with kClickSlack 3, a move of
  // (2, 2) has a Manhattan length of 4 and starts the drag.
  if ((at - PressedAt).manhattanLength() > kClickSlack) Moved = true;
  if (!Moved) return;
  const QPoint delta = at - LastAt;
  LastAt = at;
  // Example: a 10-pixel drag to the right passes -4 degrees as the first argument, and 10 pixels
  // down passes 4 as the second.
  if (Drag == EDrag::Orbit)
    ViewCamera.Orbit(-delta.x() * kOrbitPerPixel, delta.y() * kOrbitPerPixel);
  else
    ViewCamera.PanByPixels(delta, height());
  update();
}

void TSkeletonView::mouseReleaseEvent(QMouseEvent* Event) {
  // Only a left press that started an orbit and never passed the slack counts as a click, so a
  // Shift+left pan never selects.
  const bool click = Drag == EDrag::Orbit && !Moved && Event->button() == Qt::LeftButton;
  // Any release ends the drag, even one by a button other than the one pressed.
  Drag = EDrag::None;
  if (!click || !Motion) return;
  const int joint = JointAt(Event->position().toPoint());
  if (joint < 0) return;
  const QString name = JointNameText(Motion->Figure().Joint(joint).Name);
  Selection.Select(name);
  emit JointClicked(name);
}

void TSkeletonView::wheelEvent(QWheelEvent* Event) {
  // angleDelta counts eighths of a degree and a standard notch is 120. Two notches give 0.9^2 =
  // 0.81, one notch the other way gives 0.9^-1, about 1.11, and fine-resolution wheels give
  // fractions.
  const int steps = Event->angleDelta().y();
  // Purely horizontal wheel movement has y 0; it is not accepted, so it goes on to the parent.
  if (steps == 0) return;
  // One notch (120) zooms in or out by a tenth.
  ViewCamera.Zoom(std::pow(0.9, steps / 120.0));
  update();
  Event->accept();
}

void TSkeletonView::keyPressEvent(QKeyEvent* Event) {
  switch (Event->key()) {
    case Qt::Key_1: SetView(EPreviewView::Front); break;
    case Qt::Key_2: SetView(EPreviewView::Side); break;
    case Qt::Key_3: SetView(EPreviewView::Top); break;
    case Qt::Key_4: SetView(EPreviewView::Persp); break;
    case Qt::Key_F: SetFollowRoot(!Following); break;
    case Qt::Key_0: FitToFigure(); break;
    // Other keys go to QWidget, which ignores them so they reach the parent; the return skips
    // accept().
    default: QWidget::keyPressEvent(Event); return;
  }
  Event->accept();
}

}  // namespace kalivor
