#include "draw/CurvesPainter.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

#include "draw/CurveDecimation.h"
#include "model/CodePage.h"

namespace kalivor {

namespace {

constexpr double kTopMargin = 2;
// A lane's grid has a line at least this many pixels apart.
constexpr double kGridPixels = 28;
constexpr double kCurveWidth = 1.5;
constexpr double kMarkerRadius = 2.4;
constexpr double kNegatedRadius = 3.2;
constexpr double kTickHeight = 4;
// What the framing keeps free of the curve at a lane's head (the legend's height with its
// clearance) and at its foot.
constexpr double kHeadRoom = 26;
constexpr double kFootRoom = 6;
// A legend keeps this many pixels clear of any curve around it.
constexpr double kLegendClearance = 2;
// The gutter's strip at the far left where a lane's unit stands, turned upright.
constexpr double kUnitStrip = 14;
// Column flags of the dense key marks.
constexpr uint8_t kColumnHasKey = 1;
constexpr uint8_t kColumnHasNegated = 2;

QString FromView(std::string_view Text) { return QString::fromUtf8(Text.data(), static_cast<int>(Text.size())); }

const TCurveSource& SourceOf(TCurveCache& Cache, const TCurveLane& Lane) {
  return Lane.Joint >= 0 ? static_cast<const TCurveSource&>(Cache.Joint(Lane.Joint)) : Cache.FigureLocation();
}

int IndexInGroup(ECurveChannel Channel) {
  const ECurveGroup group = GroupOf(Channel);
  int i = 0;
  while (GroupChannel(group, i) != Channel) ++i;
  return i;
}

QString JointTitle(const TCurveCache& Cache, int Joint) {
  if (Joint < 0) return QStringLiteral("figure");
  return QString::fromStdString(CodePageToUtf8(Cache.Keys()->JointNames()[static_cast<size_t>(Joint)]));
}

// The values a lane frames before its margins: those Frame Selected fixed, or all of its keys (the
// curve's one value where there are none).
TValueRange ValuesOf(TCurveCache& Cache, const TCurvesScene& Scene, const TCurveLane& Lane) {
  for (const TLaneFrame& framed : Scene.Framed)
    if (framed.Joint == Lane.Joint && framed.Channel == Lane.Channel) return framed.Values;
  const TCurveSource& source = SourceOf(Cache, Lane);
  TValueRange values;
  if (source.KeyRange(Lane.Channel, values.Low, values.High)) return values;
  double at[4];
  source.ValuesAt(Lane.Group(), 0, at);
  const double value = at[IndexInGroup(Lane.Channel)];
  return {value, value};
}

// The pixels that a lane's curve and markers cover, column by column, for the legend to keep off:
// the span of the curve (and the dots on it), and the columns of the key ticks along the lane's
// foot and head.
class TCovered {
 public:
  TCovered(TCurveCache& Cache, int Columns, const QRectF& Lane)
      : Top(Cache.CoveredTop()), Bottom(Cache.CoveredBottom()), Lane(Lane) {
    Top.assign(static_cast<size_t>(Columns), std::numeric_limits<float>::infinity());
    Bottom.assign(static_cast<size_t>(Columns), -std::numeric_limits<float>::infinity());
  }
  int Columns() const { return static_cast<int>(Top.size()); }
  void Add(int Column, double Y0, double Y1) {
    if (Column < 0 || Column >= Columns()) return;
    const auto c = static_cast<size_t>(Column);
    Top[c] = std::min(Top[c], static_cast<float>(std::min(Y0, Y1)));
    Bottom[c] = std::max(Bottom[c], static_cast<float>(std::max(Y0, Y1)));
  }
  // Columns From to To (inclusive, clamped).
  void AddColumns(int From, int To, double Y0, double Y1) {
    for (int c = std::max(0, From); c <= std::min(To, Columns() - 1); ++c) Add(c, Y0, Y1);
  }
  // The flags of the key ticks drawn (kColumnHasKey at the foot, kColumnHasNegated at the head),
  // a flag per column; none when the keys are dots.
  void SetTicks(const std::vector<uint8_t>* Flags) { Ticks = Flags; }
  bool Free(int Column, double Y0, double Y1) const {
    const auto c = static_cast<size_t>(Column);
    const uint8_t ticks = Ticks ? (*Ticks)[c] : 0;
    if ((ticks & kColumnHasKey) && Y1 >= Lane.bottom() - kTickHeight) return false;
    if ((ticks & kColumnHasNegated) && Y0 <= Lane.top() + kTickHeight) return false;
    return Top[c] > Y1 || Bottom[c] < Y0;
  }

 private:
  std::vector<float>& Top;
  std::vector<float>& Bottom;
  const std::vector<uint8_t>* Ticks = nullptr;
  QRectF Lane;
};

// Which keys the column flags of the cache were worked out for: the lanes of a joint's group whose
// channels share their keys have the same ticks, and a long take has a key in every frame, so
// they are flagged once and not once per lane.
struct TFlaggedKeys {
  const TCurveSource* Source = nullptr;
  ECurveGroup Group = ECurveGroup::Quaternion;
  const int32_t* Frames = nullptr;
  double From = 0, To = 0;
  int Columns = 0;

  bool operator==(const TFlaggedKeys&) const = default;
};

void PaintGrid(QPainter& Painter, const QRectF& Area, const TCurveLane& Lane, TCurvesPaintStats& Stats) {
  const QRectF& rect = Lane.Rect;
  int lines = std::max(2, static_cast<int>(rect.height() / kGridPixels));
  double step = GridStep(Lane.High - Lane.Low, lines);
  std::vector<double> values = GridValues(Lane.Low, Lane.High, step, lines);
  // Steps of 1, 2 and 5 may leave a single line in a lane whose span is just under two steps: a
  // finer step then labels at least two values.
  if (values.size() < 2) {
    lines *= 2;
    step = GridStep(Lane.High - Lane.Low, lines);
    values = GridValues(Lane.Low, Lane.High, step, lines);
  }
  const QFontMetricsF metrics(Painter.font());
  for (const double v : values) {
    const double y = TCurvesPainter::YOf(Lane, v);
    const bool zero = std::fabs(v) < step / 2;
    Painter.setPen(QPen(zero ? TCurveColours::ZeroLine() : TCurveColours::Grid(), 1));
    Painter.drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y));
    ++Stats.GridLines;
    const QString label = GridLabel(v, step);
    Painter.setPen(TCurveColours::Text());
    const double textY = std::clamp(y + metrics.ascent() / 2 - 1, rect.top() + metrics.ascent(), rect.bottom());
    Painter.drawText(QPointF(rect.left() - 5 - metrics.horizontalAdvance(label), textY), label);
  }
  // The unit, upright along the gutter's left edge, where the lane has room for it.
  const QString unit = FromView(GroupUnit(Lane.Group()));
  if (rect.height() >= metrics.horizontalAdvance(unit) + 4) {
    Painter.save();
    Painter.setPen(TCurveColours::Caption());
    Painter.translate(Area.left() + (kUnitStrip + metrics.ascent() - metrics.descent()) / 2, rect.center().y());
    Painter.rotate(-90);
    Painter.drawText(QPointF(-metrics.horizontalAdvance(unit) / 2, 0), unit);
    Painter.restore();
  }
}

// The keys of Channel between From and To (inclusive), as positions.
std::pair<int, int> KeysBetween(std::span<const int32_t> Frames, double From, double To) {
  const auto first = std::lower_bound(Frames.begin(), Frames.end(), From,
                                      [](int32_t frame, double t) { return static_cast<double>(frame) < t; });
  const auto last = std::upper_bound(Frames.begin(), Frames.end(), To,
                                     [](double t, int32_t frame) { return t < static_cast<double>(frame); });
  return {static_cast<int>(first - Frames.begin()), static_cast<int>(last - Frames.begin())};
}

void PaintKeyMarks(QPainter& Painter, const TCurveSource& Source, const TCurveLane& Lane, const TTimeAxis& Axis,
                   int Columns, std::vector<uint8_t>& Flags, TFlaggedKeys& Flagged, TCovered& Covered,
                   TCurvesPaintStats& Stats) {
  const ECurveChannel channel = Lane.Channel;
  const auto frames = Source.KeyFrames(channel);
  const auto [first, last] = KeysBetween(frames, Axis.From, Axis.To);
  if (last == first) return;
  const QColor colour = TCurveColours::Of(channel);

  if ((last - first) * TCurvesPainter::kMarkerSpacing <= Axis.Width) {
    Painter.setRenderHint(QPainter::Antialiasing, true);
    for (int k = first; k < last; ++k) {
      const QPointF at(Axis.XOf(frames[static_cast<size_t>(k)]), TCurvesPainter::YOf(Lane, Source.MarkerValue(channel, k)));
      const bool negated = Source.KeyNegated(channel, k);
      const double radius = negated ? kNegatedRadius : kMarkerRadius;
      if (negated) {
        Painter.setPen(QPen(colour, 1.3));
        Painter.setBrush(Qt::white);
        ++Stats.NegatedMarks;
      } else {
        Painter.setPen(Qt::NoPen);
        Painter.setBrush(colour);
      }
      Painter.drawEllipse(at, radius, radius);
      const int column = static_cast<int>(std::floor(at.x() - Axis.Left));
      Covered.AddColumns(column - static_cast<int>(radius) - 1, column + static_cast<int>(radius) + 1,
                         at.y() - radius - 1, at.y() + radius + 1);
      ++Stats.KeyMarks;
    }
    Painter.setBrush(Qt::NoBrush);
    return;
  }

  // Too many keys for dots: a tick at the lane's foot under every column that holds a key, and at
  // its head over every column that holds a key drawn negated.
  std::vector<uint8_t>& flags = Flags;
  const TFlaggedKeys these{&Source, Lane.Group(), frames.data(), Axis.From, Axis.To, Columns};
  if (!(Source.SharedKeys(Lane.Group()) && these == Flagged)) {
    flags.assign(static_cast<size_t>(Columns), 0);
    const double perPixel = Axis.TimePerPixel();
    const bool negation = Source.AnyNegated();
    for (int k = first; k < last; ++k) {
      const int c = std::clamp(static_cast<int>((frames[static_cast<size_t>(k)] - Axis.From) / perPixel), 0, Columns - 1);
      flags[static_cast<size_t>(c)] |=
          negation && Source.KeyNegated(channel, k) ? kColumnHasKey | kColumnHasNegated : kColumnHasKey;
    }
    Flagged = these;
  }
  Covered.SetTicks(&flags);
  Painter.setRenderHint(QPainter::Antialiasing, false);
  for (const uint8_t flag : {kColumnHasKey, kColumnHasNegated}) {
    const bool negated = flag == kColumnHasNegated;
    const double top = negated ? Lane.Rect.top() + 1 : Lane.Rect.bottom() - kTickHeight;
    const double height = negated ? kTickHeight - 1 : kTickHeight;
    const QColor tick = negated ? TCurveColours::Of(ECurveChannel::Angle) : TCurveColours::KeyTick();
    for (int c = 0; c < Columns;) {
      if (!(flags[static_cast<size_t>(c)] & flag)) {
        ++c;
        continue;
      }
      int end = c;
      while (end < Columns && (flags[static_cast<size_t>(end)] & flag)) ++end;
      Painter.fillRect(QRectF(Axis.Left + c, top, end - c, height), tick);
      (negated ? Stats.NegatedMarks : Stats.KeyMarks) += end - c;
      c = end;
    }
  }
}

void PaintCurve(QPainter& Painter, const TDecimatedCurve& Curve, const TCurveSource& Source, const TCurveLane& Lane,
                const TTimeAxis& Axis, int Columns, TCovered& Covered, TCurvesPaintStats& Stats) {
  // With keys in most columns the curve is drawn as its envelope, a bar per column from its least
  // to its greatest value, without antialiasing: a line through columns whose values swing would
  // cost the rasteriser far more and show no more.
  const auto [first, last] = KeysBetween(Source.KeyFrames(Lane.Channel), Axis.From, Axis.To);
  const bool envelope = 2 * (last - first) > Columns;
  Painter.setRenderHint(QPainter::Antialiasing, !envelope);
  const QColor colour = TCurveColours::Of(Lane.Channel);
  if (envelope) {
    for (int c = 0; c < Columns; ++c) {
      const double top = std::floor(TCurvesPainter::YOf(Lane, Curve.High[static_cast<size_t>(c)]) - kCurveWidth / 2);
      const double bottom = std::ceil(TCurvesPainter::YOf(Lane, Curve.Low[static_cast<size_t>(c)]) + kCurveWidth / 2);
      Painter.fillRect(QRectF(Axis.Left + c, top, 1, bottom - top), colour);
      Covered.Add(c, top, bottom);
    }
    Stats.CurvePoints += 2 * Columns;
    return;
  }
  QPolygonF line(Columns + 1);
  for (int c = 0; c <= Columns; ++c)
    line[c] = QPointF(Axis.Left + c, TCurvesPainter::YOf(Lane, Curve.Edge[static_cast<size_t>(c)]));
  std::vector<QLineF> strokes;
  // Half the pen and a pixel of antialiasing on each side of what the line passes through.
  const double reach = kCurveWidth / 2 + 1;
  for (int c = 0; c < Columns; ++c) {
    const double yLow = TCurvesPainter::YOf(Lane, Curve.Low[static_cast<size_t>(c)]);
    const double yHigh = TCurvesPainter::YOf(Lane, Curve.High[static_cast<size_t>(c)]);
    const double yA = line[c].y(), yB = line[c + 1].y();
    // Only where the keys inside the column reach beyond the line through its edges.
    const bool stroke = yHigh < std::min(yA, yB) - 0.5 || yLow > std::max(yA, yB) + 0.5;
    if (stroke) strokes.emplace_back(Axis.Left + c + 0.5, yLow, Axis.Left + c + 0.5, yHigh);
    const double top = std::min({yA, yB, stroke ? yHigh : yA}), bottom = std::max({yA, yB, stroke ? yLow : yA});
    Covered.Add(c, top - reach, bottom + reach);
  }
  Painter.setPen(QPen(colour, kCurveWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  Painter.drawPolyline(line);
  if (!strokes.empty()) Painter.drawLines(strokes.data(), static_cast<int>(strokes.size()));
  Stats.CurvePoints += static_cast<int>(line.size()) + 2 * static_cast<int>(strokes.size());
}

// Where a legend of Size stands in Lane clear of everything Covered: along the lane's head, then
// its foot, then the rows between, each from the left. None when the curve leaves no room.
std::optional<QPointF> FreePlace(const TCovered& Covered, const TCurveLane& Lane, const TTimeAxis& Axis, QSizeF Size) {
  const QRectF& rect = Lane.Rect;
  const double head = rect.top() + 2, foot = rect.bottom() - Size.height() - 2;
  if (foot < head) return std::nullopt;
  std::vector<double> rows = {head, foot};
  for (double y = head + Size.height() / 2; y < foot; y += Size.height() / 2) rows.push_back(y);
  const int columns = Covered.Columns();
  // The legend's columns and the clearance on both sides.
  const int wanted = static_cast<int>(std::ceil(Size.width())) + 2 * static_cast<int>(kLegendClearance) + 2;
  for (const double y : rows) {
    const double low = y - kLegendClearance, high = y + Size.height() + kLegendClearance;
    int run = 0;
    for (int c = 0; c < columns; ++c) {
      run = Covered.Free(c, low, high) ? run + 1 : 0;
      if (run == wanted) return QPointF(Axis.Left + c - wanted + 1 + kLegendClearance + 1, y);
    }
  }
  return std::nullopt;
}

// The legend: the channel's colour, the joint (in bold when highlighted) and the channel, and the
// rings' meaning where the lane has keys drawn negated. Where the curve leaves it no room in the
// lane it goes to the gutter, over the value labels, elided to the gutter's width.
QRectF PaintLegend(QPainter& Painter, const TCurveCache& Cache, const TCurveLane& Lane, const TCovered& Covered,
                   const TTimeAxis& Axis, const QRectF& Area, bool Highlighted, bool AnyNegated) {
  QFont bold = Painter.font(), plain = Painter.font();
  bold.setBold(Highlighted);
  plain.setBold(false);
  const QFontMetricsF boldMetrics(bold), metrics(plain);
  QString joint = JointTitle(Cache, Lane.Joint) + " ";
  QString title = FromView(ChannelTitle(Lane.Channel));
  const double height = metrics.height() + 4;
  double width = 22 + boldMetrics.horizontalAdvance(joint) + metrics.horizontalAdvance(title) + 6;
  if (AnyNegated) width += 22 + metrics.horizontalAdvance("negated");

  QPointF at;
  bool negatedShown = AnyNegated;
  if (const std::optional<QPointF> free = FreePlace(Covered, Lane, Axis, QSizeF(width, height))) {
    at = *free;
  } else {
    at = QPointF(Area.left() + kUnitStrip, Lane.Rect.top() + 1);
    width = Lane.Rect.left() - at.x() - 2;
    negatedShown = false;
    joint = boldMetrics.elidedText(joint, Qt::ElideRight, std::max(0.0, width - 28));
    title = metrics.elidedText(title, Qt::ElideRight, std::max(0.0, width - 28 - boldMetrics.horizontalAdvance(joint)));
  }
  const QRectF box(at, QSizeF(width, height));
  Painter.setRenderHint(QPainter::Antialiasing, true);
  Painter.fillRect(box, QColor(255, 255, 255, 230));
  double x = box.left() + 4;
  const double baseline = box.top() + 2 + metrics.ascent();
  const double middle = baseline - metrics.ascent() / 2 + 1;
  Painter.setPen(QPen(TCurveColours::Of(Lane.Channel), 2.5));
  Painter.drawLine(QPointF(x, middle), QPointF(x + 14, middle));
  x += 18;
  Painter.setPen(TCurveColours::Text());
  Painter.setFont(bold);
  Painter.drawText(QPointF(x, baseline), joint);
  x += boldMetrics.horizontalAdvance(joint);
  Painter.setFont(plain);
  Painter.drawText(QPointF(x, baseline), title);
  x += metrics.horizontalAdvance(title) + 8;
  if (negatedShown) {
    Painter.setPen(QPen(TCurveColours::Text(), 1.2));
    Painter.setBrush(Qt::white);
    Painter.drawEllipse(QPointF(x + 6, middle), kNegatedRadius, kNegatedRadius);
    Painter.setBrush(Qt::NoBrush);
    Painter.drawText(QPointF(x + 13, baseline), "negated");
  }
  return box;
}

void PaintTimeAxis(QPainter& Painter, const QRectF& Area, const TTimeAxis& Axis, double Top, ETimeUnit Unit,
                   double FramesPerSecond, TCurvesPaintStats& Stats) {
  const QFontMetricsF metrics(Painter.font());
  const ETimeUnit shown = ShownTimeUnit(Unit, FramesPerSecond);
  Stats.TimeCaption = FromView(TimeUnitName(shown));
  Painter.setPen(TCurveColours::Caption());
  Painter.drawText(QPointF(Area.left() + 4, Top + 4 + metrics.ascent()), Stats.TimeCaption);
  const double captionRight = Area.left() + 4 + metrics.horizontalAdvance(Stats.TimeCaption) + 6;
  // Room for the widest label: whole frame numbers, so those of the ends are the longest (the
  // seconds are fewer digits and a point).
  const double labelWidth = std::max({metrics.horizontalAdvance("-0000000"), metrics.horizontalAdvance(GridLabel(Axis.From, 1)),
                                      metrics.horizontalAdvance(GridLabel(Axis.To, 1))}) +
                            8;
  const int most = std::max(1, static_cast<int>(Axis.Width / labelWidth));
  Stats.TimeLabels = TimeTicks(Axis, shown, FramesPerSecond, most);
  Painter.setRenderHint(QPainter::Antialiasing, false);
  for (const TTimeTick& tick : Stats.TimeLabels) {
    const double x = std::round(Axis.XOf(tick.Time)) + 0.5;
    Painter.setPen(TCurveColours::KeyTick());
    Painter.drawLine(QPointF(x, Top), QPointF(x, Top + 4));
    ++Stats.TimeTicks;
    const double width = metrics.horizontalAdvance(tick.Label);
    const double left = std::max(captionRight, std::min(x - width / 2, Area.right() - width));
    Painter.setPen(TCurveColours::Text());
    Painter.drawText(QPointF(left, Top + 4 + metrics.ascent()), tick.Label);
  }
}

void PaintReadout(QPainter& Painter, const TCurvesLayout& Layout, const TTimeAxis& Axis, const TCurveReadout& Readout,
                  QPointF Pointer, TCurvesPaintStats& Stats) {
  const TCurveLane* lane = nullptr;
  for (const TCurveLane& candidate : Layout.Lanes)
    if (candidate.Joint == Readout.Joint && candidate.Channel == Readout.Channel && candidate.Rect.contains(Pointer))
      lane = &candidate;
  if (!lane) return;
  Painter.setRenderHint(QPainter::Antialiasing, true);
  const QPointF on(Axis.XOf(Readout.Time), TCurvesPainter::YOf(*lane, Readout.Value));
  if (lane->Rect.contains(on)) {
    Painter.setPen(QPen(TCurveColours::Text(), 1.5));
    Painter.setBrush(Qt::NoBrush);
    Painter.drawEllipse(on, 4.5, 4.5);
  }
  const QFontMetricsF metrics(Painter.font());
  const QSizeF size(metrics.horizontalAdvance(Readout.Text) + 10, metrics.height() + 6);
  QPointF at(Pointer.x() + 14, Pointer.y() - size.height() - 6);
  if (at.x() + size.width() > Layout.View.right() - 2) at.setX(Pointer.x() - 14 - size.width());
  at.setX(std::max(at.x(), Layout.View.left() + 2));
  if (at.y() < Layout.View.top() + 2) at.setY(Pointer.y() + 16);
  at.setY(std::min(at.y(), Layout.View.bottom() - size.height() - 2));
  Stats.Readout = QRectF(at, size);
  Painter.setPen(TCurveColours::Caption());
  Painter.setBrush(QColor(255, 255, 240, 240));
  Painter.drawRect(Stats.Readout);
  Painter.setBrush(Qt::NoBrush);
  Painter.setPen(TCurveColours::Text());
  Painter.drawText(QPointF(at.x() + 5, at.y() + 3 + metrics.ascent()), Readout.Text);
}

}  // namespace

QColor TCurveColours::Of(ECurveChannel Channel) {
  switch (Channel) {
    case ECurveChannel::QuatX:
    case ECurveChannel::EulerX:
    case ECurveChannel::LocationX: return {214, 40, 40};
    case ECurveChannel::QuatY:
    case ECurveChannel::EulerY:
    case ECurveChannel::LocationY: return {34, 150, 52};
    case ECurveChannel::QuatZ:
    case ECurveChannel::EulerZ:
    case ECurveChannel::LocationZ: return {31, 95, 214};
    case ECurveChannel::QuatW: return {128, 128, 128};
    case ECurveChannel::Angle: break;
  }
  return {142, 68, 173};
}

TTimeAxis TCurvesPainter::AxisFor(const QRectF& Area, double From, double To) {
  TTimeAxis axis;
  axis.From = From;
  axis.To = To;
  axis.Left = std::floor(Area.left() + kGutterWidth);
  // Whole pixels, so that each column is one pixel wide.
  axis.Width = std::max(1.0, std::floor(Area.right() - kRightMargin - axis.Left));
  return axis;
}

double TCurvesPainter::YOf(const TCurveLane& Lane, double Value) {
  return Lane.Rect.bottom() - (Value - Lane.Low) / (Lane.High - Lane.Low) * Lane.Rect.height();
}

TCurvesLayout TCurvesPainter::Layout(const QRectF& Area, TCurveCache& Cache, const TCurvesScene& Scene) {
  TCurvesLayout layout;
  layout.View = QRectF(Area.left(), Area.top() + kTopMargin, Area.width(),
                       std::max(1.0, Area.height() - kTopMargin - kTimeAxisHeight));
  const TKeyIndex* keys = Cache.Keys();
  if (!keys) return layout;
  std::vector<TCurveLane>& lanes = layout.Lanes;
  for (const int joint : Scene.Joints) {
    if (joint < 0 || joint >= keys->JointCount()) continue;
    for (const ECurveGroup group : {ECurveGroup::Quaternion, ECurveGroup::Angle, ECurveGroup::Euler})
      for (int i = 0; i < GroupChannelCount(group); ++i)
        if (Scene.Channels.Has(GroupChannel(group, i))) lanes.push_back({joint, GroupChannel(group, i), {}, 0, 0});
  }
  for (int i = 0; i < GroupChannelCount(ECurveGroup::Location); ++i)
    if (Scene.Channels.Has(GroupChannel(ECurveGroup::Location, i)))
      lanes.push_back({-1, GroupChannel(ECurveGroup::Location, i), {}, 0, 0});
  if (lanes.empty()) return layout;

  const TTimeAxis axis = AxisFor(Area, 0, 1);
  const double count = static_cast<double>(lanes.size());
  const double fitted = (layout.View.height() - kLaneGap * (count - 1)) / count;
  const double height = std::max({1.0, fitted, Scene.LeastLaneHeight});
  layout.ContentHeight = count * height + (count - 1) * kLaneGap;
  layout.Scroll = std::clamp(std::isfinite(Scene.Scroll) ? Scene.Scroll : 0.0, 0.0, layout.MaxScroll());
  for (size_t i = 0; i < lanes.size(); ++i) {
    TCurveLane& lane = lanes[i];
    const double top = layout.View.top() + static_cast<double>(i) * (height + kLaneGap) - layout.Scroll;
    lane.Rect = QRectF(axis.Left, top, axis.Width, height);
    const TValueRange framed =
        FramedValues(ValuesOf(Cache, Scene, lane), LeastValueSpan(lane.Group()), height, kHeadRoom, kFootRoom);
    lane.Low = framed.Low;
    lane.High = framed.High;
  }
  return layout;
}

bool TCurvesPainter::VisibleValues(TCurveCache& Cache, const TCurveLane& Lane, double From, double To,
                                   TValueRange& Values) {
  if (!Cache.Keys() || !(To >= From)) return false;
  return ValueRangeOver(SourceOf(Cache, Lane), Lane.Channel, From, To, Values);
}

std::optional<TCurveReadout> TCurvesPainter::ReadoutAt(const QRectF& Area, double From, double To, TCurveCache& Cache,
                                                       const TCurvesScene& Scene, QPointF Point) {
  if (!Cache.Keys() || Cache.Keys()->FrameNumbers().empty() || !(To > From) || !std::isfinite(To - From)) return std::nullopt;
  const TCurvesLayout layout = Layout(Area, Cache, Scene);
  if (!layout.View.contains(Point)) return std::nullopt;
  const TTimeAxis axis = AxisFor(Area, From, To);
  for (const TCurveLane& lane : layout.Lanes) {
    if (!lane.Rect.contains(Point)) continue;
    const auto frames = Cache.Keys()->FrameNumbers();
    // Whole frames within the animation's, as a click puts the playhead.
    TCurveReadout readout;
    readout.Joint = lane.Joint;
    readout.Channel = lane.Channel;
    readout.Time = std::clamp(std::round(axis.TimeAt(Point.x())), static_cast<double>(frames.front()),
                              static_cast<double>(frames.back()));
    double values[4];
    SourceOf(Cache, lane).ValuesAt(lane.Group(), readout.Time, values);
    readout.Value = values[IndexInGroup(lane.Channel)];
    readout.Text = JointTitle(Cache, lane.Joint) + " " + FromView(ChannelTitle(lane.Channel)) + " at " +
                   CurveTimeText(readout.Time, Scene.TimeUnit, Cache.Keys()->FramesPerSecond()) + ": " +
                   CurveValueText(lane.Channel, readout.Value);
    return readout;
  }
  return std::nullopt;
}

TCurvesPaintStats TCurvesPainter::Paint(QPainter& Painter, const QRectF& Area, double From, double To,
                                        TCurveCache& Cache, const TCurvesScene& Scene) {
  TCurvesPaintStats stats;
  Painter.save();
  Painter.setClipRect(Area);
  Painter.fillRect(Area, TCurveColours::Background());
  const TCurvesLayout layout = Layout(Area, Cache, Scene);
  const std::vector<TCurveLane>& lanes = layout.Lanes;
  const TTimeAxis axis = AxisFor(Area, From, To);
  // A window wider than a double can measure has no scale to draw the frames by.
  if (!(To > From) || !std::isfinite(To - From) || lanes.empty()) {
    Painter.setPen(TCurveColours::Text());
    Painter.drawText(Area, Qt::AlignCenter,
                     !Cache.Keys() || Cache.Keys()->FrameNumbers().empty() ? QString("No animation")
                     : Scene.Channels.Empty()                            ? QString("No channel chosen")
                     : lanes.empty()                                     ? QString("No joint selected")
                                                                         : QString("No frames in this time window"));
    Painter.restore();
    return stats;
  }
  const int columns = static_cast<int>(axis.Width);
  stats.Columns = columns;
  stats.Legends.resize(lanes.size());
  const QRectF view = layout.View.intersected(Area);

  // The lanes of a joint's group share one decimation: their channels are read in one pass.
  const TCurveSource* decimated = nullptr;
  ECurveGroup decimatedGroup = ECurveGroup::Quaternion;
  std::span<TDecimatedCurve> curves = Cache.Decimated();
  TFlaggedKeys flagged;
  for (size_t i = 0; i < lanes.size(); ++i) {
    const TCurveLane& lane = lanes[i];
    if (lane.Rect.bottom() < view.top() || lane.Rect.top() > view.bottom()) continue;
    const TCurveSource& source = SourceOf(Cache, lane);
    const ECurveGroup group = lane.Group();
    if (&source != decimated || group != decimatedGroup) {
      TCurveChannels wanted;
      for (int c = 0; c < GroupChannelCount(group); ++c)
        wanted.Set(GroupChannel(group, c), Scene.Channels.Has(GroupChannel(group, c)));
      DecimateGroup(source, group, From, To, columns, curves, wanted);
      decimated = &source;
      decimatedGroup = group;
    }
    ++stats.Lanes;

    Painter.setClipRect(view);
    Painter.setRenderHint(QPainter::Antialiasing, false);
    Painter.fillRect(lane.Rect, TCurveColours::LaneBackground());
    Painter.setPen(TCurveColours::Grid().darker(115));
    Painter.setBrush(Qt::NoBrush);
    Painter.drawRect(lane.Rect);
    PaintGrid(Painter, Area, lane, stats);
    Painter.setClipRect(lane.Rect.adjusted(0, 0, 1, 1).intersected(view));
    TCovered covered(Cache, columns, lane.Rect);
    PaintCurve(Painter, curves[static_cast<size_t>(IndexInGroup(lane.Channel))], source, lane, axis, columns, covered,
               stats);
    PaintKeyMarks(Painter, source, lane, axis, columns, Cache.ColumnFlags(), flagged, covered, stats);
    const bool negated = lane.Joint >= 0 && group != ECurveGroup::Euler && Cache.Joint(lane.Joint).NegatedCount() > 0;
    Painter.setClipRect(view);
    stats.Legends[i] =
        PaintLegend(Painter, Cache, lane, covered, axis, Area, lane.Joint >= 0 && lane.Joint == Scene.HighlightedJoint, negated);
  }
  Painter.setClipRect(Area);
  PaintTimeAxis(Painter, Area, axis, layout.View.bottom() + 1, Scene.TimeUnit, Cache.Keys()->FramesPerSecond(), stats);

  if (std::isfinite(Scene.Playhead) && Scene.Playhead >= From && Scene.Playhead <= To) {
    const double x = axis.XOf(Scene.Playhead);
    Painter.setRenderHint(QPainter::Antialiasing, true);
    Painter.setPen(QPen(TCurveColours::Playhead(), 2));
    Painter.drawLine(QPointF(x, Area.top()), QPointF(x, layout.View.bottom()));
  }
  if (Scene.Pointer)
    if (const std::optional<TCurveReadout> readout = ReadoutAt(Area, From, To, Cache, Scene, *Scene.Pointer))
      PaintReadout(Painter, layout, axis, *readout, *Scene.Pointer, stats);
  Painter.restore();
  return stats;
}

}  // namespace kalivor
