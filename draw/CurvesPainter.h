#pragma once

// Paints the curves of joints over time with QPainter into any paint device: one lane per joint
// and group of channels (quaternion, angle, Euler angles), then one for the figure's location,
// each with its value grid, its legend and its key markers; the frame numbers under the lanes and
// the playhead across them.
//
// Each curve is drawn through its values at the edges of the pixel columns, and where the keys
// inside a column reach beyond those, a vertical stroke from the column's least to its greatest
// value: at most four points per column and channel, however many frames a column spans. Keys are
// marked with a dot where they stand at least kMarkerSpacing pixels apart on average (a hollow
// ring for a key drawn negated), and otherwise with ticks along the lane's foot (and, for keys
// drawn negated, along its head).

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QString>

#include <cmath>
#include <limits>
#include <vector>

#include "draw/CurveCache.h"
#include "draw/CurveChannels.h"
#include "draw/TimeAxis.h"

namespace kalivor {

// What the curves show.
struct TCurvesScene {
  // Positions of joints in the key index, lane by lane from the top.
  std::vector<int> Joints;
  TCurveChannels Channels = TCurveChannels::Default();
  // The joint whose lanes are titled in bold (the selected one), or -1.
  int HighlightedJoint = -1;
  // Drawn when finite.
  double Playhead = std::numeric_limits<double>::quiet_NaN();
};

// One lane: a group of channels of a joint (Joint -1 for the figure's location).
struct TCurveLane {
  int Joint = -1;
  ECurveGroup Group = ECurveGroup::Quaternion;
  QRectF Rect;
  // The values at the lane's bottom and top.
  double Low = -1;
  double High = 1;
};

// What one paint drew, for tests and measurements.
struct TCurvesPaintStats {
  int Lanes = 0;
  int Columns = 0;
  // Points of the curves' lines and strokes.
  int CurvePoints = 0;
  // Key markers and ticks, and the markers of keys drawn negated among them.
  int KeyMarks = 0;
  int NegatedMarks = 0;
  // Lines of the lanes' value grids (all lanes) and ticks of the time axis.
  int GridLines = 0;
  int TimeTicks = 0;
};

struct TCurveColours {
  static QColor Background() { return {247, 247, 244}; }
  static QColor LaneBackground() { return {255, 255, 255}; }
  static QColor Grid() { return {226, 226, 220}; }
  static QColor ZeroLine() { return {180, 180, 174}; }
  static QColor Text() { return {40, 40, 40}; }
  static QColor KeyTick() { return {90, 90, 90}; }
  static QColor Playhead() { return {255, 140, 0}; }
  // x red, y green, z blue, w grey; the angle purple.
  static QColor Of(ECurveChannel Channel);
};

class TCurvesPainter {
 public:
  // Width of the value labels at the left, which the dope sheet's names share so that both plots
  // start at the same x.
  static constexpr double kGutterWidth = 104;
  static constexpr double kRightMargin = 8;
  static constexpr double kTimeAxisHeight = 18;
  static constexpr double kMarkerSpacing = 6;

  // The lanes of Scene (with their value ranges) in Area.
  static std::vector<TCurveLane> Lanes(const QRectF& Area, TCurveCache& Cache, const TCurvesScene& Scene);
  // The part of Area that the lanes' time axis spans: from the gutter to the right margin.
  static TTimeAxis AxisFor(const QRectF& Area, double From, double To);
  // The y of Value in Lane.
  static double YOf(const TCurveLane& Lane, double Value);

  // Paints the curves of Scene over the times From to To (To > From) into Area. Cache holds the
  // key index; nothing but a message is drawn without one, or when To - From is not a finite
  // span. The grid and the time axis draw a bounded number of lines whatever the values.
  static TCurvesPaintStats Paint(QPainter& Painter, const QRectF& Area, double From, double To, TCurveCache& Cache,
                                 const TCurvesScene& Scene);
};

}  // namespace kalivor
