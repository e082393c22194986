/*
 * Builds contact sheets of poses. SheetLayoutFor picks the grid, and FrameCaption writes each
 * cell's caption. RenderPoses evaluates every pose first and fits one camera to all of them. It
 * then paints each cell with that camera moved to follow the cell's root.
 */
#include "draw/PoseSheet.h"

#include <QPainter>

#include <charconv>
#include <cmath>
#include <vector>

#include "draw/SkeletonPainter.h"

namespace kalivor {

TSheetLayout SheetLayoutFor(int Count) {
  TSheetLayout layout;
  // A count of 0 or 1 keeps one cell. Example: 5 gives ceil(2.236) = 3 columns and (5 + 2) / 3 = 2
  // rows.
  if (Count <= 1) return layout;
  layout.Columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(Count))));
  layout.Rows = (Count + layout.Columns - 1) / layout.Columns;
  return layout;
}

QString FrameCaption(double Frame) {
  char text[32];
  // Fixed notation: the shortest text in general notation writes frame 100000 as "1e+05". From
  // 1e15 on, whose digits would not fit (nor be read), the shortest text, with an exponent: at
  // most 24 characters, so the text is always whole.
  const auto result = std::fabs(Frame) < 1e15 || !std::isfinite(Frame)
                          ? std::to_chars(text, text + sizeof text, Frame, std::chars_format::fixed)
                          : std::to_chars(text, text + sizeof text, Frame);
  // to_chars fails when the text does not fit in the buffer; the caption is then empty.
  if (result.ec != std::errc()) return QString();
  return QString::fromLatin1(text, static_cast<int>(result.ptr - text));
}

QImage RenderPoses(const TFigureMotion& Motion, std::span<const double> Times, const TPoseConventions& Conventions,
                   EPreviewView View, QSize Cell, bool Captions) {
  const int count = static_cast<int>(Times.size());
  const TSheetLayout layout = SheetLayoutFor(count);
  // With no times the image is still one blank cell.
  QImage image(Cell.width() * layout.Columns, Cell.height() * layout.Rows, QImage::Format_RGB32);
  image.fill(TSkeletonColours::Background());
  if (count == 0) return image;

  std::vector<TPose> poses(static_cast<size_t>(count));
  std::vector<TVec3> relative;
  for (int i = 0; i < count; ++i) {
    TPose& pose = poses[static_cast<size_t>(i)];
    Motion.Evaluate(Times[static_cast<size_t>(i)], Conventions, pose);
    const TVec3 root = pose.Joints.front().Position;
    for (const TJointPose& joint : pose.Joints) {
      // Points are taken relative to the root's x and z only; y stays as it is, so height above
      // the ground is kept.
      relative.push_back({joint.Position.x - root.x, joint.Position.y, joint.Position.z - root.z});
      relative.push_back({joint.End.x - root.x, joint.End.y, joint.End.z - root.z});
    }
  }
  // A single fit over all poses gives every cell the same scale.
  TPreviewCamera camera = TPreviewCamera::Preset(View);
  camera.Fit(relative, Cell.width(), Cell.height());

  QPainter painter(&image);
  for (int i = 0; i < count; ++i) {
    const TPose& pose = poses[static_cast<size_t>(i)];
    TPreviewCamera cellCamera = camera;
    // Adding the root's x and z back to the target undoes the offset of the fit, so each cell
    // frames its pose around its own root.
    cellCamera.Target.x += pose.Joints.front().Position.x;
    cellCamera.Target.z += pose.Joints.front().Position.z;
    // Cell i stands in column i % Columns and row i / Columns.
    const QRectF area((i % layout.Columns) * Cell.width(), (i / layout.Columns) * Cell.height(), Cell.width(),
                      Cell.height());
    TSkeletonPaintOptions options;
    if (Captions) options.Caption = FrameCaption(Times[static_cast<size_t>(i)]);
    TSkeletonPainter::Paint(painter, area, cellCamera, Motion.Figure(), pose, options);
  }
  return image;
}

}  // namespace kalivor
