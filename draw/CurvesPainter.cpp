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

constexpr double kLaneGap = 6;
constexpr double kTopMargin = 2;
// A lane's grid has a line at least this many pixels apart.
constexpr double kGridPixels = 28;
constexpr double kCurveWidth = 1.5;
constexpr double kMarkerRadius = 2.4;
constexpr double kNegatedRadius = 3.2;
constexpr double kTickHeight = 4;
// Column flags of the dense key marks.
constexpr uint8_t kColumnHasKey = 1;
constexpr uint8_t kColumnHasNegated = 2;

struct TRange {
  double Low, High;
};

// The range a lane's values are drawn in: fixed for the quaternion and the angle, from the keys
// of the channels shown for the others, with a margin (the interpolation may leave the keys'
// range a little) and never narrower than Least.
TRange RangeOf(const TCurveSource* Source, ECurveGroup Group, TCurveChannels Channels) {
  if (Group == ECurveGroup::Quaternion) return {-1.1, 1.1};
  if (Group == ECurveGroup::Angle) return {-18, 378};
  const double least = Group == ECurveGroup::Euler ? 10 : 0.1;
  bool any = false;
  double low = 0, high = 0;
  for (int i = 0; i < GroupChannelCount(Group); ++i) {
    const ECurveChannel channel = GroupChannel(Group, i);
    double keyLow, keyHigh;
    if (!Channels.Has(channel) || !Source->KeyRange(channel, keyLow, keyHigh)) continue;
    low = any ? std::min(low, keyLow) : keyLow;
    high = any ? std::max(high, keyHigh) : keyHigh;
    any = true;
  }
  if (!any) return Group == ECurveGroup::Euler ? TRange{-180, 180} : TRange{-1, 1};
  const double middle = (low + high) / 2;
  // Far from 0 a span of Least is below the spacing of the doubles (at 1e17 they are 16 apart):
  // the span grows with the values, so that the bottom and the top stay two values.
  const double half = std::max({high - low, least, std::fabs(middle) * 1e-12}) / 2 * 1.08;
  return {middle - half, middle + half};
}

QString LaneTitle(const TCurveCache& Cache, const TCurveLane& Lane) {
  const QString group = QString::fromUtf8(GroupTitle(Lane.Group).data(), static_cast<int>(GroupTitle(Lane.Group).size()));
  if (Lane.Joint < 0) return group;
  const std::string& name = Cache.Keys()->JointNames()[static_cast<size_t>(Lane.Joint)];
  return QString::fromStdString(CodePageToUtf8(name)) + "  " + group;
}

QString ChannelLabel(ECurveChannel Channel) {
  const std::string_view name = ChannelShortName(Channel);
  return QString::fromLatin1(name.data(), static_cast<int>(name.size()));
}

void PaintGrid(QPainter& Painter, const QRectF& Area, const TCurveLane& Lane, TCurvesPaintStats& Stats) {
  const QRectF& rect = Lane.Rect;
  const int lines = std::max(2, static_cast<int>(rect.height() / kGridPixels));
  const double step = GridStep(Lane.High - Lane.Low, lines);
  const QFontMetricsF metrics(Painter.font());
  for (const double v : GridValues(Lane.Low, Lane.High, step, lines)) {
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
  (void)Area;
}

void PaintLegend(QPainter& Painter, const TCurveCache& Cache, const TCurveLane& Lane, TCurveChannels Channels,
                 bool Highlighted, bool AnyNegated) {
  QFont font = Painter.font();
  font.setBold(Highlighted);
  Painter.setFont(font);
  const QFontMetricsF metrics(font);
  const QString title = LaneTitle(Cache, Lane);
  double x = Lane.Rect.left() + 6;
  const double baseline = Lane.Rect.top() + 3 + metrics.ascent();
  const double height = metrics.height() + 4;
  double width = metrics.horizontalAdvance(title) + 12;
  for (int i = 0; i < GroupChannelCount(Lane.Group); ++i)
    if (Channels.Has(GroupChannel(Lane.Group, i)))
      width += 22 + metrics.horizontalAdvance(ChannelLabel(GroupChannel(Lane.Group, i)));
  if (AnyNegated) width += 22 + metrics.horizontalAdvance("negated");
  Painter.fillRect(QRectF(Lane.Rect.left() + 1, Lane.Rect.top() + 1, width, height), QColor(255, 255, 255, 220));

  Painter.setPen(TCurveColours::Text());
  Painter.drawText(QPointF(x, baseline), title);
  x += metrics.horizontalAdvance(title) + 12;
  font.setBold(false);
  Painter.setFont(font);
  const double middle = baseline - metrics.ascent() / 2 + 1;
  for (int i = 0; i < GroupChannelCount(Lane.Group); ++i) {
    const ECurveChannel channel = GroupChannel(Lane.Group, i);
    if (!Channels.Has(channel)) continue;
    Painter.setPen(QPen(TCurveColours::Of(channel), 2.5));
    Painter.drawLine(QPointF(x, middle), QPointF(x + 14, middle));
    Painter.setPen(TCurveColours::Text());
    Painter.drawText(QPointF(x + 17, baseline), ChannelLabel(channel));
    x += 22 + metrics.horizontalAdvance(ChannelLabel(channel));
  }
  if (AnyNegated) {
    Painter.setPen(QPen(TCurveColours::Text(), 1.2));
    Painter.setBrush(Qt::white);
    Painter.drawEllipse(QPointF(x + 6, middle), kNegatedRadius, kNegatedRadius);
    Painter.setBrush(Qt::NoBrush);
    Painter.drawText(QPointF(x + 13, baseline), "negated");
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

void PaintKeyMarks(QPainter& Painter, TCurveCache& Cache, const TCurveSource& Source, const TCurveLane& Lane,
                   const TTimeAxis& Axis, int Columns, const std::vector<ECurveChannel>& Shown, TCurvesPaintStats& Stats) {
  int most = 0;
  for (const ECurveChannel channel : Shown) {
    const auto [first, last] = KeysBetween(Source.KeyFrames(channel), Axis.From, Axis.To);
    most = std::max(most, last - first);
  }
  if (most == 0) return;

  if (most * TCurvesPainter::kMarkerSpacing <= Axis.Width) {
    Painter.setRenderHint(QPainter::Antialiasing, true);
    for (const ECurveChannel channel : Shown) {
      const auto frames = Source.KeyFrames(channel);
      const auto [first, last] = KeysBetween(frames, Axis.From, Axis.To);
      const QColor colour = TCurveColours::Of(channel);
      for (int k = first; k < last; ++k) {
        const QPointF at(Axis.XOf(frames[static_cast<size_t>(k)]), TCurvesPainter::YOf(Lane, Source.MarkerValue(channel, k)));
        if (Source.KeyNegated(channel, k)) {
          Painter.setPen(QPen(colour, 1.3));
          Painter.setBrush(Qt::white);
          Painter.drawEllipse(at, kNegatedRadius, kNegatedRadius);
          ++Stats.NegatedMarks;
        } else {
          Painter.setPen(Qt::NoPen);
          Painter.setBrush(colour);
          Painter.drawEllipse(at, kMarkerRadius, kMarkerRadius);
        }
        ++Stats.KeyMarks;
      }
    }
    Painter.setBrush(Qt::NoBrush);
    return;
  }

  // Too many keys for dots: a tick at the lane's foot under every column that holds a key, and at
  // its head over every column that holds a key drawn negated.
  std::vector<uint8_t>& flags = Cache.ColumnFlags();
  flags.assign(static_cast<size_t>(Columns), 0);
  const double perPixel = Axis.TimePerPixel();
  const int32_t* done = nullptr;
  for (const ECurveChannel channel : Shown) {
    const auto frames = Source.KeyFrames(channel);
    // Channels that share their keys are marked once.
    if (frames.data() == done && Source.SharedKeys(Lane.Group)) continue;
    done = frames.data();
    const auto [first, last] = KeysBetween(frames, Axis.From, Axis.To);
    const bool negation = Source.AnyNegated();
    for (int k = first; k < last; ++k) {
      const int c = std::clamp(static_cast<int>((frames[static_cast<size_t>(k)] - Axis.From) / perPixel), 0, Columns - 1);
      flags[static_cast<size_t>(c)] |=
          negation && Source.KeyNegated(channel, k) ? kColumnHasKey | kColumnHasNegated : kColumnHasKey;
    }
  }
  Painter.setRenderHint(QPainter::Antialiasing, false);
  for (const uint8_t flag : {kColumnHasKey, kColumnHasNegated}) {
    const bool negated = flag == kColumnHasNegated;
    const double top = negated ? Lane.Rect.top() + 1 : Lane.Rect.bottom() - kTickHeight;
    const QColor colour = negated ? TCurveColours::Of(ECurveChannel::Angle) : TCurveColours::KeyTick();
    for (int c = 0; c < Columns;) {
      if (!(flags[static_cast<size_t>(c)] & flag)) {
        ++c;
        continue;
      }
      int end = c;
      while (end < Columns && (flags[static_cast<size_t>(end)] & flag)) ++end;
      Painter.fillRect(QRectF(Axis.Left + c, top, end - c, negated ? kTickHeight - 1 : kTickHeight), colour);
      (negated ? Stats.NegatedMarks : Stats.KeyMarks) += end - c;
      c = end;
    }
  }
}

void PaintCurves(QPainter& Painter, TCurveCache& Cache, const TCurveSource& Source, const TCurveLane& Lane,
                 const TTimeAxis& Axis, int Columns, const std::vector<ECurveChannel>& Shown, TCurvesPaintStats& Stats) {
  std::span<TDecimatedCurve> curves = Cache.Decimated();
  TCurveChannels wanted;
  for (const ECurveChannel channel : Shown) wanted.Set(channel, true);
  DecimateGroup(Source, Lane.Group, Axis.From, Axis.To, Columns, curves, wanted);
  // With keys in most columns the curve is drawn as its envelope, a bar per column from its least
  // to its greatest value, without antialiasing: a line through columns whose values swing would
  // cost the rasteriser far more and show no more.
  int keys = 0;
  for (const ECurveChannel channel : Shown) {
    const auto [first, last] = KeysBetween(Source.KeyFrames(channel), Axis.From, Axis.To);
    keys = std::max(keys, last - first);
  }
  const bool envelope = 2 * keys > Columns;
  Painter.setRenderHint(QPainter::Antialiasing, !envelope);
  QPolygonF line;
  std::vector<QLineF> strokes;
  for (int i = GroupChannelCount(Lane.Group) - 1; i >= 0; --i) {
    const ECurveChannel channel = GroupChannel(Lane.Group, i);
    if (std::find(Shown.begin(), Shown.end(), channel) == Shown.end()) continue;
    const TDecimatedCurve& curve = curves[static_cast<size_t>(i)];
    const QColor colour = TCurveColours::Of(channel);
    if (envelope) {
      for (int c = 0; c < Columns; ++c) {
        const double top = std::floor(TCurvesPainter::YOf(Lane, curve.High[static_cast<size_t>(c)]) - kCurveWidth / 2);
        const double bottom = std::ceil(TCurvesPainter::YOf(Lane, curve.Low[static_cast<size_t>(c)]) + kCurveWidth / 2);
        Painter.fillRect(QRectF(Axis.Left + c, top, 1, bottom - top), colour);
      }
      Stats.CurvePoints += 2 * Columns;
      continue;
    }
    line.resize(Columns + 1);
    for (int c = 0; c <= Columns; ++c)
      line[c] = QPointF(Axis.Left + c, TCurvesPainter::YOf(Lane, curve.Edge[static_cast<size_t>(c)]));
    strokes.clear();
    for (int c = 0; c < Columns; ++c) {
      const double yLow = TCurvesPainter::YOf(Lane, curve.Low[static_cast<size_t>(c)]);
      const double yHigh = TCurvesPainter::YOf(Lane, curve.High[static_cast<size_t>(c)]);
      const double yA = line[c].y(), yB = line[c + 1].y();
      // Only where the keys inside the column reach beyond the line through its edges.
      if (yHigh < std::min(yA, yB) - 0.5 || yLow > std::max(yA, yB) + 0.5)
        strokes.emplace_back(Axis.Left + c + 0.5, yLow, Axis.Left + c + 0.5, yHigh);
    }
    Painter.setPen(QPen(colour, kCurveWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    Painter.drawPolyline(line);
    if (!strokes.empty()) Painter.drawLines(strokes.data(), static_cast<int>(strokes.size()));
    Stats.CurvePoints += static_cast<int>(line.size()) + 2 * static_cast<int>(strokes.size());
  }
}

void PaintTimeAxis(QPainter& Painter, const QRectF& Area, const TTimeAxis& Axis, double Top, TCurvesPaintStats& Stats) {
  const QFontMetricsF metrics(Painter.font());
  // Room for the widest label: whole frame numbers, so those of the ends are the longest.
  const double labelWidth = std::max({metrics.horizontalAdvance("-0000000"), metrics.horizontalAdvance(GridLabel(Axis.From, 1)),
                                      metrics.horizontalAdvance(GridLabel(Axis.To, 1))}) +
                            8;
  const int ticks = std::max(1, static_cast<int>(Axis.Width / labelWidth));
  const double step = GridStep(Axis.To - Axis.From, ticks, 1);
  Painter.setRenderHint(QPainter::Antialiasing, false);
  for (const double t : GridValues(Axis.From, Axis.To, step, ticks)) {
    const double x = std::round(Axis.XOf(t)) + 0.5;
    Painter.setPen(TCurveColours::KeyTick());
    Painter.drawLine(QPointF(x, Top), QPointF(x, Top + 4));
    ++Stats.TimeTicks;
    const QString label = GridLabel(t, step);
    const double width = metrics.horizontalAdvance(label);
    const double left = std::clamp(x - width / 2, Area.left(), Area.right() - width);
    Painter.setPen(TCurveColours::Text());
    Painter.drawText(QPointF(left, Top + 4 + metrics.ascent()), label);
  }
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

std::vector<TCurveLane> TCurvesPainter::Lanes(const QRectF& Area, TCurveCache& Cache, const TCurvesScene& Scene) {
  std::vector<TCurveLane> lanes;
  const TKeyIndex* keys = Cache.Keys();
  if (!keys) return lanes;
  for (const int joint : Scene.Joints) {
    if (joint < 0 || joint >= keys->JointCount()) continue;
    for (const ECurveGroup group : {ECurveGroup::Quaternion, ECurveGroup::Angle, ECurveGroup::Euler})
      if (Scene.Channels.HasAnyOf(group)) lanes.push_back({joint, group, {}, 0, 0});
  }
  if (Scene.Channels.HasAnyOf(ECurveGroup::Location)) lanes.push_back({-1, ECurveGroup::Location, {}, 0, 0});
  if (lanes.empty()) return lanes;

  const TTimeAxis axis = AxisFor(Area, 0, 1);
  const double top = Area.top() + kTopMargin, bottom = Area.bottom() - kTimeAxisHeight;
  const double count = static_cast<double>(lanes.size());
  const double height = std::max(1.0, (bottom - top - kLaneGap * (count - 1)) / count);
  for (size_t i = 0; i < lanes.size(); ++i) {
    TCurveLane& lane = lanes[i];
    lane.Rect = QRectF(axis.Left, top + static_cast<double>(i) * (height + kLaneGap), axis.Width, height);
    const TCurveSource* source = lane.Joint >= 0 ? static_cast<const TCurveSource*>(&Cache.Joint(lane.Joint))
                                                 : &Cache.FigureLocation();
    const TRange range = RangeOf(source, lane.Group, Scene.Channels);
    lane.Low = range.Low;
    lane.High = range.High;
  }
  return lanes;
}

TCurvesPaintStats TCurvesPainter::Paint(QPainter& Painter, const QRectF& Area, double From, double To,
                                        TCurveCache& Cache, const TCurvesScene& Scene) {
  TCurvesPaintStats stats;
  Painter.save();
  Painter.setClipRect(Area);
  Painter.fillRect(Area, TCurveColours::Background());
  const std::vector<TCurveLane> lanes = Lanes(Area, Cache, Scene);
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
  stats.Lanes = static_cast<int>(lanes.size());
  stats.Columns = columns;

  std::vector<ECurveChannel> shown;
  for (const TCurveLane& lane : lanes) {
    shown.clear();
    for (int i = 0; i < GroupChannelCount(lane.Group); ++i)
      if (Scene.Channels.Has(GroupChannel(lane.Group, i))) shown.push_back(GroupChannel(lane.Group, i));
    const TCurveSource& source =
        lane.Joint >= 0 ? static_cast<const TCurveSource&>(Cache.Joint(lane.Joint)) : Cache.FigureLocation();

    Painter.setClipRect(Area);
    Painter.setRenderHint(QPainter::Antialiasing, false);
    Painter.fillRect(lane.Rect, TCurveColours::LaneBackground());
    Painter.setPen(TCurveColours::Grid().darker(115));
    Painter.setBrush(Qt::NoBrush);
    Painter.drawRect(lane.Rect);
    PaintGrid(Painter, Area, lane, stats);
    Painter.setClipRect(lane.Rect.adjusted(0, 0, 1, 1));
    PaintCurves(Painter, Cache, source, lane, axis, columns, shown, stats);
    PaintKeyMarks(Painter, Cache, source, lane, axis, columns, shown, stats);
    const bool negated = lane.Joint >= 0 && lane.Group != ECurveGroup::Euler &&
                         Cache.Joint(lane.Joint).NegatedCount() > 0;
    Painter.setRenderHint(QPainter::Antialiasing, true);
    PaintLegend(Painter, Cache, lane, Scene.Channels, lane.Joint >= 0 && lane.Joint == Scene.HighlightedJoint, negated);
  }
  Painter.setClipRect(Area);
  PaintTimeAxis(Painter, Area, axis, lanes.back().Rect.bottom() + 1, stats);

  if (std::isfinite(Scene.Playhead) && Scene.Playhead >= From && Scene.Playhead <= To) {
    const double x = axis.XOf(Scene.Playhead);
    Painter.setRenderHint(QPainter::Antialiasing, true);
    Painter.setPen(QPen(TCurveColours::Playhead(), 2));
    Painter.drawLine(QPointF(x, Area.top()), QPointF(x, lanes.back().Rect.bottom()));
  }
  Painter.restore();
  return stats;
}

}  // namespace kalivor
