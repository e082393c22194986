/*
 * Paints the dope sheet's rows into an area: each row's name in the gutter, then a tick in every
 * pixel column of the shared time axis that holds a key frame. Rows run through the figure's four
 * channels first and then the joints, and RowRect, RowAt and RowName all count rows from the same
 * FirstRow. Paint clips to the area and fills it. When there are no keys or no forward time span
 * it stops after the fill. Otherwise it draws rows until one starts below the area, then the
 * gutter's edge line, then the playhead. The painter's state is saved and restored around all of
 * it.
 */
#include "draw/DopeSheetPainter.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <span>

#include "draw/CurvesPainter.h"
#include "draw/JointLocationKeys.h"
#include "model/CodePage.h"

namespace kalivor {

namespace {

// Ticks where a frame of Frames falls in a pixel column of the axis, merged into runs; returns the
// number of columns ticked.
int PaintTicks(QPainter& Painter, const TTimeAxis& Axis, std::span<const int32_t> Frames, double Top, double Height,
               const QColor& Colour) {
  // Nothing to tick: no columns are counted.
  if (Frames.empty()) return 0;
  // The width is truncated to whole columns, so a fractional strip at the right is never ticked.
  const int columns = static_cast<int>(Axis.Width);
  const double perPixel = Axis.TimePerPixel();
  int ticked = 0, runStart = -1;
  auto key = Frames.begin();
  // The loop runs one step past the last column, c == columns, only to close a run still open at
  // the right edge.
  for (int c = 0; c <= columns; ++c) {
    bool has = false;
    if (c < columns) {
      const double from = Axis.From + c * perPixel, to = Axis.From + (c + 1) * perPixel;
      // Frames must be ascending. The search resumes from the key found for the previous column
      // and finds the first frame at or after the column's left edge. Example: From 0 and 0.5
      // frames per pixel; column 3 spans [1.5, 2), and frame 2 is not below 2, so it falls in
      // column 4.
      key = std::lower_bound(key, Frames.end(), from, [](int32_t frame, double t) { return static_cast<double>(frame) < t; });
      // The last column takes a key at its right edge too (the range's last frame).
      has = key != Frames.end() && (c == columns - 1 ? *key <= to : *key < to);
    }
    // Neighbouring ticked columns merge into one rectangle. Example: columns 4 to 6 ticked and 7
    // empty give one fill from Left + 4, 3 pixels wide, and add 3 to the count.
    if (has && runStart < 0) runStart = c;
    if (!has && runStart >= 0) {
      Painter.fillRect(QRectF(Axis.Left + runStart, Top, c - runStart, Height), Colour);
      ticked += c - runStart;
      runStart = -1;
    }
  }
  return ticked;
}

}  // namespace

QRectF TDopeSheetPainter::RowRect(const QRectF& Area, int FirstRow, int Row) {
  // Rows stack down from the area's top; a row before FirstRow gets a rectangle above the area.
  return QRectF(Area.left(), Area.top() + (Row - FirstRow) * kRowHeight, Area.width(), kRowHeight);
}

int TDopeSheetPainter::RowAt(const QRectF& Area, int FirstRow, const TKeyIndex& Keys, double Y) {
  if (Y < Area.top()) return -1;
  // Example: area top 100, FirstRow 2 and y 140 give row 2 + int(40 / 16) = 4.
  const int row = FirstRow + static_cast<int>((Y - Area.top()) / kRowHeight);
  return row < RowCount(Keys) ? row : -1;
}

QString TDopeSheetPainter::RowName(const TKeyIndex& Keys, int Row) {
  static const char* const kFigureNames[kFigureRows] = {"figure x", "figure y", "figure z", "figure rotation"};
  if (Row < 0 || Row >= RowCount(Keys)) return {};
  // The figure's rows take the fixed names in row order.
  if (Row < kFigureRows) return kFigureNames[Row];
  // Joint names are stored in a code page and converted to UTF-8 before becoming a QString.
  return QString::fromStdString(CodePageToUtf8(Keys.JointNames()[static_cast<size_t>(JointOfRow(Row))]));
}

TDopeSheetStats TDopeSheetPainter::Paint(QPainter& Painter, const QRectF& Area, double From, double To,
                                         const TKeyIndex* Keys, const TDopeSheetScene& Scene) {
  TDopeSheetStats stats;
  Painter.save();
  Painter.setClipRect(Area);
  Painter.fillRect(Area, TDopeSheetColours::Background());
  // The negated test also turns away a NaN bound.
  if (!Keys || !(To > From)) {
    Painter.restore();
    return stats;
  }
  // The curves' axis, so that ticks here stand at the same x as the curves' keys.
  const TTimeAxis axis = TCurvesPainter::AxisFor(Area, From, To);
  const QFontMetricsF metrics(Painter.font());
  // Rows and ticks are filled without antialiasing; it is turned on again only for the playhead.
  Painter.setRenderHint(QPainter::Antialiasing, false);
  const int rows = RowCount(*Keys);
  // A row that starts inside the area but runs past its foot is still drawn, cut by the clip.
  for (int row = std::max(0, Scene.FirstRow); row < rows; ++row) {
    const QRectF rect = RowRect(Area, Scene.FirstRow, row);
    if (rect.top() >= Area.bottom()) break;
    const int joint = JointOfRow(row);
    const bool selected = joint >= 0 && joint == Scene.SelectedJoint;
    // Selection takes precedence over the figure's colour, which takes precedence over the
    // stripes. The stripes follow the row number, so a row keeps its colour while the sheet
    // scrolls.
    const QColor background = selected          ? TDopeSheetColours::Selected()
                              : joint < 0       ? TDopeSheetColours::FigureRow()
                              : row % 2 == 0    ? TDopeSheetColours::Row()
                                                : TDopeSheetColours::OtherRow();
    Painter.fillRect(rect, background);

    QFont font = Painter.font();
    // Only the selected row's name is bold; the font is reset after the text so the next row
    // starts plain.
    font.setBold(selected);
    Painter.setFont(font);
    Painter.setPen(TDopeSheetColours::Text());
    // The name is elided to the gutter's width less 10 pixels.
    const QString name = QFontMetricsF(font).elidedText(RowName(*Keys, row), Qt::ElideRight, axis.Left - Area.left() - 10);
    // The baseline centres the text in the row using the metrics of the unbolded font.
    Painter.drawText(QPointF(Area.left() + 6, rect.top() + (kRowHeight + metrics.ascent() - metrics.descent()) / 2), name);
    font.setBold(false);
    Painter.setFont(font);

    std::span<const int32_t> frames;
    if (joint >= 0)
      frames = Keys->JointRotation(joint).Frames();
    else if (row < 3)
      frames = Keys->FigureLocation(row).Frames();
    else
      frames = Keys->FigureRotation().Frames();
    // Rotation ticks fill the row but for 3 pixels at each end. Location ticks are a 3-pixel strip
    // ending 2 pixels above the row's foot.
    stats.Ticks += PaintTicks(Painter, axis, frames, rect.top() + 3, kRowHeight - 6, TDopeSheetColours::RotationKey());
    if (joint >= 0 && Scene.LocationKeys)
      stats.LocationTicks += PaintTicks(Painter, axis, Scene.LocationKeys->Frames(joint), rect.bottom() - 5, 3,
                                        TDopeSheetColours::LocationKey());
    ++stats.Rows;
  }
  Painter.setPen(TCurveColours::Grid().darker(115));
  // Drawn half a pixel left of the axis, so the one-pixel line covers the column just before the
  // plot.
  Painter.drawLine(QPointF(axis.Left - 0.5, Area.top()), QPointF(axis.Left - 0.5, Area.bottom()));

  // The playhead is drawn only when it is finite and lies from From to To.
  if (std::isfinite(Scene.Playhead) && Scene.Playhead >= From && Scene.Playhead <= To) {
    const double x = axis.XOf(Scene.Playhead);
    Painter.setRenderHint(QPainter::Antialiasing, true);
    Painter.setPen(QPen(TDopeSheetColours::Playhead(), 2));
    Painter.drawLine(QPointF(x, Area.top()), QPointF(x, Area.bottom()));
  }
  Painter.restore();
  return stats;
}

}  // namespace kalivor
