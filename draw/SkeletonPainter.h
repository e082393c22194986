#pragma once

// Paints a posed figure with QPainter into any paint device: a ground grid in metres, the bones
// (each joint's bone from its parent, and its end bone when the figure gives it one) and joints
// (right side red, left side blue, the middle dark grey, unplaced joints hollow), the selected
// joint highlighted, an optional caption at the top left and an optional note at the top right.

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QString>

#include "draw/PreviewCamera.h"
#include "motion/Figure.h"
#include "motion/PoseEvaluator.h"

namespace kalivor {

struct TSkeletonPaintOptions {
  // Position of the highlighted joint in the figure, or -1.
  int SelectedJoint = -1;
  // Drawn at the top left of the area when not empty (a frame number on a contact sheet).
  QString Caption;
  // Drawn at the top right of the area when not empty (the preview's "Follow").
  QString Note;
  bool Grid = true;
};

// The colours, public so that tests and the legend can name them.
struct TSkeletonColours {
  static QColor Background() { return {247, 247, 244}; }
  static QColor GridLine() { return {208, 208, 202}; }
  static QColor GridAxis() { return {170, 170, 164}; }
  static QColor Right() { return {214, 40, 40}; }
  static QColor Left() { return {31, 95, 214}; }
  static QColor Centre() { return {64, 64, 64}; }
  static QColor Selected() { return {255, 170, 0}; }
  static QColor Caption() { return {32, 32, 32}; }
  static QColor Of(EFigureSide Side);
};

class TSkeletonPainter {
 public:
  // Paints Pose (of Figure) seen by Camera into Area, clipped to it.
  static void Paint(QPainter& Painter, const QRectF& Area, const TPreviewCamera& Camera, const TFigure& Figure,
                    const TPose& Pose, const TSkeletonPaintOptions& Options = {});

  // The joint drawn nearest to Point within Radius pixels (the one in front when several are), or -1.
  static int JointAt(const QRectF& Area, const TPreviewCamera& Camera, const TFigure& Figure, const TPose& Pose,
                     QPointF Point, double Radius);

  // Radius in pixels of a joint's dot in an area of that size.
  static double JointRadius(const QRectF& Area);
};

}  // namespace kalivor
