/*
 * Draws a posed figure into an area and finds which joint lies under a pixel, with both using a
 * TViewProjection built from the camera and area. Paint fills the background and optionally draws
 * a ground grid. It then sorts the joints by depth once and uses that order twice: first for every
 * bone, then for every joint dot on top. The caption and note come last. Paint and JointAt both
 * use only the first min(figure count, pose joint count) joints. Paint saves and restores the
 * painter, so its clip, pens, brush and font do not outlast the call.
 */
#include "draw/SkeletonPainter.h"

#include <QFont>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kalivor {

namespace {

// Sizes are given for an area 600 pixels high and scale with it, within limits.
double SizeFactor(const QRectF& Area) { return std::clamp(std::min(Area.width(), Area.height()) / 600.0, 0.4, 3.0); }

// Worked reach: Height 2.4 in an 800 x 600 area gives ceil(2.4 * 1.333) + 2 = 6, so 13 lines run
// each way from -6 to +6 metres around the rounded centre.
void PaintGrid(QPainter& Painter, const TViewProjection& Projection, const TPreviewCamera& Camera, const QRectF& Area) {
  // Lines every metre on the ground, around the point below the target, as far as the view can
  // reach (at most 40 metres each way, so a wide zoom stays cheap).
  const double reach = std::min(40.0, std::ceil(Camera.Height * std::max(1.0, Area.width() / Area.height())) + 2);
  // Rounding the centre keeps every line on a whole metre, so the world's x = 0 and z = 0 lines
  // are hit exactly and get the axis pen.
  const double cx = std::round(Camera.Target.x), cz = std::round(Camera.Target.z);
  // At least one pixel wide, even where SizeFactor falls to its 0.4 floor.
  const double width = std::max(1.0, SizeFactor(Area));
  const QPen line(TSkeletonColours::GridLine(), width);
  const QPen axis(TSkeletonColours::GridAxis(), width);
  for (double k = -reach; k <= reach; ++k) {
    QPointF a, b;
    Painter.setPen(cx + k == 0 ? axis : line);
    // A line that passes behind a perspective camera is cut there; one wholly behind it is not
    // drawn.
    if (Projection.ProjectSegment({cx + k, 0, cz - reach}, {cx + k, 0, cz + reach}, a, b)) Painter.drawLine(a, b);
    Painter.setPen(cz + k == 0 ? axis : line);
    if (Projection.ProjectSegment({cx - reach, 0, cz + k}, {cx + reach, 0, cz + k}, a, b)) Painter.drawLine(a, b);
  }
}

}  // namespace

// Centre, and any value the switch does not name, fall through to Centre().
QColor TSkeletonColours::Of(EFigureSide Side) {
  switch (Side) {
    case EFigureSide::Right: return Right();
    case EFigureSide::Left: return Left();
    case EFigureSide::Centre: break;
  }
  return Centre();
}

double TSkeletonPainter::JointRadius(const QRectF& Area) { return 4.0 * SizeFactor(Area); }

void TSkeletonPainter::Paint(QPainter& Painter, const QRectF& Area, const TPreviewCamera& Camera, const TFigure& Figure,
                             const TPose& Pose, const TSkeletonPaintOptions& Options) {
  Painter.save();
  Painter.setClipRect(Area);
  Painter.fillRect(Area, TSkeletonColours::Background());
  Painter.setRenderHint(QPainter::Antialiasing, true);
  const TViewProjection projection(Camera, Area);
  if (Options.Grid) PaintGrid(Painter, projection, Camera, Area);

  // A pose with more joints than the figure, or fewer, draws only the joints both have.
  const int count = std::min(Figure.Count(), static_cast<int>(Pose.Joints.size()));
  const double size = SizeFactor(Area);
  const double radius = JointRadius(Area);

  // Bones from far to near, then joints from far to near, so what is in front stays in front.
  std::vector<std::pair<double, int>> order;
  order.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) order.emplace_back(projection.Depth(Pose.Joints[static_cast<size_t>(i)].Position), i);
  // Greater depth is farther, so sorting in descending order draws far things first and near ones
  // over them.
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });

  QPen bone(Qt::black, 3.0 * size, Qt::SolidLine, Qt::RoundCap);
  for (const auto& [depth, i] : order) {
    const TFigureJoint& joint = Figure.Joint(i);
    // An unplaced joint draws no bones, but its hollow dot is still drawn in the loop below.
    if (!joint.Placed) continue;
    const TJointPose& pose = Pose.Joints[static_cast<size_t>(i)];
    bone.setColor(TSkeletonColours::Of(joint.Side));
    Painter.setPen(bone);
    QPointF a, b;
    // A joint with a negative parent has no bone from a parent; each bone is ordered by its child
    // joint's depth and takes the child's side colour.
    if (joint.Parent >= 0) {
      const TVec3& parent = Pose.Joints[static_cast<size_t>(joint.Parent)].Position;
      if (projection.ProjectSegment(parent, pose.Position, a, b)) Painter.drawLine(a, b);
    }
    if (joint.HasEnd && projection.ProjectSegment(pose.Position, pose.End, a, b)) Painter.drawLine(a, b);
  }

  for (const auto& [depth, i] : order) {
    const TFigureJoint& joint = Figure.Joint(i);
    QPointF at;
    if (!projection.Project(Pose.Joints[static_cast<size_t>(i)].Position, at)) continue;
    const QColor colour = TSkeletonColours::Of(joint.Side);
    // The halo is drawn before the dot so the dot stays on top; at a 600-pixel area its radius is
    // 4 * 2.4 = 9.6 pixels.
    if (i == Options.SelectedJoint) {
      Painter.setPen(Qt::NoPen);
      Painter.setBrush(TSkeletonColours::Selected());
      Painter.drawEllipse(at, radius * 2.4, radius * 2.4);
    }
    if (joint.Placed) {
      Painter.setPen(Qt::NoPen);
      Painter.setBrush(colour);
    } else {
      Painter.setPen(QPen(colour, 1.5 * size));
      Painter.setBrush(Qt::NoBrush);
    }
    Painter.drawEllipse(at, radius, radius);
  }

  if (!Options.Caption.isEmpty() || !Options.Note.isEmpty()) {
    QFont font = Painter.font();
    // The size is at least 9 pixels: at the 0.4 floor, 14 * 0.4 rounds to 6, which is raised to 9.
    font.setPixelSize(std::max(9, static_cast<int>(std::lround(14 * size))));
    Painter.setFont(font);
    Painter.setPen(TSkeletonColours::Caption());
    const double pad = 6 * size;
    const QRectF inner = Area.adjusted(pad, pad, -pad, -pad);
    if (!Options.Caption.isEmpty()) Painter.drawText(inner, Qt::AlignLeft | Qt::AlignTop, Options.Caption);
    if (!Options.Note.isEmpty()) Painter.drawText(inner, Qt::AlignRight | Qt::AlignTop, Options.Note);
  }
  Painter.restore();
}

int TSkeletonPainter::JointAt(const QRectF& Area, const TPreviewCamera& Camera, const TFigure& Figure, const TPose& Pose,
                              QPointF Point, double Radius) {
  const TViewProjection projection(Camera, Area);
  const int count = std::min(Figure.Count(), static_cast<int>(Pose.Joints.size()));
  int best = -1;
  double bestDistance = 0, bestDepth = 0;
  for (int i = 0; i < count; ++i) {
    const TVec3& p = Pose.Joints[static_cast<size_t>(i)].Position;
    QPointF at;
    if (!projection.Project(p, at)) continue;
    const double distance = std::hypot(at.x() - Point.x(), at.y() - Point.y());
    if (distance > Radius) continue;
    const double depth = projection.Depth(p);
    // Nearest on the picture; of joints drawn on top of each other, the one in front.
    const bool better = best < 0 || distance < bestDistance - 0.5 ||
                        (std::fabs(distance - bestDistance) <= 0.5 && depth < bestDepth);
    if (better) {
      best = i;
      bestDistance = distance;
      bestDepth = depth;
    }
  }
  return best;
}

}  // namespace kalivor
