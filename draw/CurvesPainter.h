#pragma once

// Paints the curves of joints over time with QPainter into any paint device: one lane per joint and
// channel (its quaternion's components, its angle, its Euler angles), then one per channel of the
// figure's location. Each lane frames its own values: the whole curve fills it, with room at its
// head for the legend, so that a sway of a few degrees reads as a sway. A lane has a value grid
// whose labels and unit stand in the gutter at its left, a legend that goes where the curve is not,
// and key markers; the time axis under the lanes counts frames or seconds, and the playhead crosses
// them. Lanes may be given a least height and then scroll under a time axis that stays.
//
// Each curve is drawn through its values at the edges of the pixel columns, and where the keys
// inside a column reach beyond those, a vertical stroke from the column's least to its greatest
// value: at most four points per column, however many frames a column spans. Keys are marked with
// a dot where they stand at least kMarkerSpacing pixels apart on average (a hollow ring for a key
// drawn negated), and otherwise with ticks along the lane's foot (and, for keys drawn negated,
// along its head).

#include <QColor>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "draw/CurveCache.h"
#include "draw/CurveChannels.h"
#include "draw/CurveReadout.h"
#include "draw/LaneFraming.h"
#include "draw/TimeAxis.h"

namespace kalivor {

// A lane whose values were framed on a choice (Frame Selected) instead of on all its keys.
struct TLaneFrame {
  int Joint = -1;
  ECurveChannel Channel = ECurveChannel::QuatX;
  TValueRange Values;
};

// What the curves show.
struct TCurvesScene {
  // Positions of joints in the key index, their lanes from the top.
  std::vector<int> Joints;
  TCurveChannels Channels = TCurveChannels::Default();
  // The joint whose lanes are titled in bold (the selected one), or -1.
  int HighlightedJoint = -1;
  // Drawn when finite.
  double Playhead = std::numeric_limits<double>::quiet_NaN();
  ETimeUnit TimeUnit = ETimeUnit::Frames;
  // Every lane at least this many pixels high, the lanes that do not fit then scrolled; 0 shares
  // the height among the lanes whatever it is.
  double LeastLaneHeight = 0;
  // Pixels of lanes scrolled up out of sight (brought within what there is to scroll).
  double Scroll = 0;
  // Lanes framed on these values; every other lane frames all of its keys.
  std::vector<TLaneFrame> Framed;
  // The pointer: over a lane, the value readout is drawn for it.
  std::optional<QPointF> Pointer;
};

// One lane: a channel of a joint (Joint -1 for the figure's location).
struct TCurveLane {
  int Joint = -1;
  ECurveChannel Channel = ECurveChannel::QuatX;
  // Where the lane's plot stands; scrolled lanes may stand partly or wholly out of sight.
  QRectF Rect;
  // The values at the lane's foot and head.
  double Low = -1;
  double High = 1;

  ECurveGroup Group() const { return GroupOf(Channel); }
};

// Where the lanes stand in an area.
struct TCurvesLayout {
  std::vector<TCurveLane> Lanes;
  // What the lanes are seen through: the area above the time axis, right of nothing (the gutter
  // and the lanes share it).
  QRectF View;
  // The height of every lane and the gaps between them, and how far they are scrolled.
  double ContentHeight = 0;
  double Scroll = 0;

  double MaxScroll() const { return std::max(0.0, ContentHeight - View.height()); }
};

// What one paint drew, for tests and measurements.
struct TCurvesPaintStats {
  // Lanes painted (those in sight) and pixel columns.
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
  // The legend of each lane of the layout, in its order (an empty rectangle for a lane out of sight).
  std::vector<QRectF> Legends;
  // The time axis's ticks as labelled, and its unit's caption.
  std::vector<TTimeTick> TimeLabels;
  QString TimeCaption;
  // The value readout's box, empty when none was drawn.
  QRectF Readout;
};

struct TCurveColours {
  static QColor Background() { return {247, 247, 244}; }
  static QColor LaneBackground() { return {255, 255, 255}; }
  static QColor Grid() { return {226, 226, 220}; }
  static QColor ZeroLine() { return {180, 180, 174}; }
  static QColor Text() { return {40, 40, 40}; }
  static QColor Caption() { return {120, 120, 116}; }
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
  static constexpr double kLaneGap = 6;
  // The least lane height that the viewer asks for.
  static constexpr double kLeastLaneHeight = 80;

  // The lanes of Scene in Area, with their value ranges, scrolled by Scene.Scroll.
  static TCurvesLayout Layout(const QRectF& Area, TCurveCache& Cache, const TCurvesScene& Scene);
  // The part of Area that the lanes' time axis spans: from the gutter to the right margin.
  static TTimeAxis AxisFor(const QRectF& Area, double From, double To);
  // The y of Value in Lane.
  static double YOf(const TCurveLane& Lane, double Value);
  // The values of the curve of Lane from From to To (the keys in that window and its ends), framed
  // as the lane frames them: what Frame Selected fixes. False without keys.
  static bool VisibleValues(TCurveCache& Cache, const TCurveLane& Lane, double From, double To, TValueRange& Values);

  // The readout for the pointer at Point over the times From to To: the lane under it (in sight),
  // the whole frame nearest it and the lane's value there. None outside the lanes' plots.
  static std::optional<TCurveReadout> ReadoutAt(const QRectF& Area, double From, double To, TCurveCache& Cache,
                                                const TCurvesScene& Scene, QPointF Point);

  // Paints the curves of Scene over the times From to To (To > From) into Area. Cache holds the
  // key index; nothing but a message is drawn without one, or when To - From is not a finite
  // span. The grid and the time axis draw a bounded number of lines whatever the values.
  static TCurvesPaintStats Paint(QPainter& Painter, const QRectF& Area, double From, double To, TCurveCache& Cache,
                                 const TCurvesScene& Scene);
};

}  // namespace kalivor
