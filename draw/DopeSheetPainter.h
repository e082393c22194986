#pragma once

// Paints the dope sheet with QPainter into any paint device: a row per channel of the figure
// (its location x, y, z and its rotation) and then one per joint in the animation's order, each
// with a tick at every key. A joint's rotation keys are full ticks; its location keys (where it has
// any) a short tick in their own colour at the row's foot. The selected joint's row is highlighted;
// the playhead crosses every row. Rows take a fixed height and the sheet may be scrolled by rows.
// A tick per pixel column that holds a key, found by a binary search per column: the cost follows
// the width, not the number of keys.

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QString>

#include <limits>

#include "draw/TimeAxis.h"
#include "motion/KeyIndex.h"

namespace kalivor {

class TJointLocationKeys;

struct TDopeSheetScene {
  // The selected joint's position in the key index, or -1.
  int SelectedJoint = -1;
  double Playhead = std::numeric_limits<double>::quiet_NaN();
  // The row drawn at the top.
  int FirstRow = 0;
  // The joints' location keys; none drawn when nullptr.
  const TJointLocationKeys* LocationKeys = nullptr;
};

struct TDopeSheetStats {
  int Rows = 0;
  // Columns with a tick, summed over the rows drawn.
  int Ticks = 0;
  int LocationTicks = 0;
};

struct TDopeSheetColours {
  static QColor Background() { return {247, 247, 244}; }
  static QColor Row() { return {255, 255, 255}; }
  static QColor OtherRow() { return {242, 242, 238}; }
  static QColor FigureRow() { return {234, 238, 246}; }
  static QColor Selected() { return {255, 226, 170}; }
  static QColor RotationKey() { return {50, 50, 50}; }
  static QColor LocationKey() { return {0, 150, 150}; }
  static QColor Text() { return {40, 40, 40}; }
  static QColor Playhead() { return {255, 140, 0}; }
};

class TDopeSheetPainter {
 public:
  static constexpr double kRowHeight = 16;
  // The figure's location x, y, z and rotation come before the joints.
  static constexpr int kFigureRows = 4;

  static int RowCount(const TKeyIndex& Keys) { return kFigureRows + Keys.JointCount(); }
  // The joint of a row, or -1 for the figure's rows.
  static int JointOfRow(int Row) { return Row >= kFigureRows ? Row - kFigureRows : -1; }
  static int RowOfJoint(int Joint) { return Joint + kFigureRows; }
  // How many rows Area shows whole.
  static int VisibleRows(const QRectF& Area) { return static_cast<int>(Area.height() / kRowHeight); }
  static QRectF RowRect(const QRectF& Area, int FirstRow, int Row);
  // The row at y in Area, or -1 below the last row.
  static int RowAt(const QRectF& Area, int FirstRow, const TKeyIndex& Keys, double Y);
  // The row's name as the sheet shows it.
  static QString RowName(const TKeyIndex& Keys, int Row);

  // Paints Keys over the times From to To (To > From); the time axis is the curves' (same gutter).
  static TDopeSheetStats Paint(QPainter& Painter, const QRectF& Area, double From, double To, const TKeyIndex* Keys,
                               const TDopeSheetScene& Scene);
};

}  // namespace kalivor
