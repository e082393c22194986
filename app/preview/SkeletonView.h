#pragma once

// The 3D preview: the figure at the playhead's time, drawn by TSkeletonPainter. Drag to orbit,
// wheel to zoom, drag with the right or middle button (or Shift and the left) to pan; keys 1, 2, 3
// and 4 choose the front, side, top and perspective views, F switches following the root, 0 fits
// the figure. A click on a joint selects it. The time and the selection are outside states that
// the view reads and sets; it keeps no copy of them. While it follows the root, "Follow" stands in
// its top right corner.

#include <QPoint>
#include <QWidget>

#include "draw/PreviewCamera.h"
#include "motion/FigureMotion.h"
#include "motion/PoseEvaluator.h"

namespace kalivor {

class TJointSelection;
class TPlayhead;

class TSkeletonView : public QWidget {
  Q_OBJECT

 public:
  TSkeletonView(TPlayhead& Playhead, TJointSelection& Selection, QWidget* Parent = nullptr);

  // What to show, not owned (nullptr: the empty stage). Call again after the motion was rebuilt.
  void SetMotion(const TFigureMotion* Motion);
  void SetConventions(const TPoseConventions& Conventions);
  const TPoseConventions& Conventions() const { return PoseConventions; }

  // Following the root keeps the camera's target where it is relative to the root as the figure
  // travels: above the root when following starts, where Fit puts it after a fit. When following
  // stops, the target stays where following last put it.
  void SetFollowRoot(bool Follow);
  bool FollowRoot() const { return Following; }
  // A preset view; the zoom and the target stay.
  void SetView(EPreviewView View);
  // Target and zoom fitted to the whole figure at the present time (its joints and the ends of its
  // end bones), in the present view, whether following or not.
  void FitToFigure();
  const TPreviewCamera& Camera() const { return ViewCamera; }
  // The camera as the next paint uses it (with the root followed); poses the figure at the
  // playhead's time on the way.
  TPreviewCamera CameraForPaint();

  // The figure joint under a point of the widget, or -1.
  int JointAt(QPoint Point);

  QSize sizeHint() const override { return {480, 400}; }
  QSize minimumSizeHint() const override { return {160, 120}; }

 signals:
  // A click selected the joint (the selection has already been set).
  void JointClicked(const QString& Name);

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;

 private:
  void UpdatePose();

  TPlayhead& Playhead;
  TJointSelection& Selection;
  const TFigureMotion* Motion = nullptr;
  TPoseConventions PoseConventions;
  TPreviewCamera ViewCamera = TPreviewCamera::Preset(EPreviewView::Persp);
  bool Following = true;
  // While following: the target's offset from the root on the ground (x, z).
  double FollowX = 0, FollowZ = 0;
  // Derived from the motion and the playhead for each paint; not a state of its own.
  TPose Pose;
  enum class EDrag { None, Orbit, Pan };
  EDrag Drag = EDrag::None;
  QPoint PressedAt, LastAt;
  bool Moved = false;
};

}  // namespace kalivor
