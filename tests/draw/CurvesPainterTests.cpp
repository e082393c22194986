// Pictures of curves, checked for what matters: a lane per joint and channel, each channel in its
// colour and only the chosen ones, each lane framing its own values (a small sway fills it), the
// value at a key where the picture puts it, a one-frame pop of a 100,000-frame take visible at
// 1200x300, the key marks, the legend clear of the curve, the lanes' least height and their
// scroll, the time axis in frames or seconds, the value readout, the playhead, few points per
// column.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <optional>

#include "CurveFixtures.h"
#include "PreviewFixtures.h"
#include "draw/CurvesPainter.h"
#include "model/NumberText.h"
#include "motion/FigureMotion.h"

namespace kalivor {
namespace {

using test::PixelsWhere;

bool Near(QColor a, QColor b, int Tolerance = 40) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= Tolerance;
}

std::function<bool(QColor)> Colour(ECurveChannel Channel) {
  const QColor wanted = TCurveColours::Of(Channel);
  return [wanted](QColor c) { return Near(c, wanted); };
}

struct TPicture {
  QImage Image;
  TCurvesPaintStats Stats;
  TCurvesLayout Layout;
  std::vector<TCurveLane> Lanes;
  TTimeAxis Axis;
};

TPicture Paint(const TFigureMotion& Motion, const TCurvesScene& Scene, double From, double To, QSize Size = {1200, 300}) {
  TPicture picture;
  picture.Image = QImage(Size, QImage::Format_RGB32);
  TCurveCache cache(&Motion.Keys());
  const QRectF area(0, 0, Size.width(), Size.height());
  QPainter painter(&picture.Image);
  picture.Stats = TCurvesPainter::Paint(painter, area, From, To, cache, Scene);
  picture.Layout = TCurvesPainter::Layout(area, cache, Scene);
  picture.Lanes = picture.Layout.Lanes;
  picture.Axis = TCurvesPainter::AxisFor(area, From, To);
  return picture;
}

TFigureMotion ExampleMotion(const char* Name) {
  TSeqAnimation anim;
  test::LoadExample(anim, Name);
  TFigureMotion motion;
  motion.Rebuild(anim);
  return motion;
}

TFigureMotion WaveMotion() { return ExampleMotion("wave-binary.seq"); }

QRect Inside(const QRectF& Rect) { return Rect.toAlignedRect().adjusted(1, 1, -1, -1); }

// The pixels of a lane (within Within) in the colour of Channel, outside its legend.
test::TPixelStats CurvePixels(const TPicture& Picture, size_t Lane, ECurveChannel Channel,
                              const QRect& Within = QRect(-100000, -100000, 200000, 200000)) {
  const QRect legend = Picture.Stats.Legends.at(Lane).toAlignedRect().adjusted(-1, -1, 1, 1);
  test::TPixelStats stats;
  const QRect area = Inside(Picture.Lanes.at(Lane).Rect).intersected(Within);
  const auto match = Colour(Channel);
  QRect bounds;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (!legend.contains(x, y) && match(Picture.Image.pixelColor(x, y))) {
        ++stats.Count;
        bounds = bounds.united(QRect(x, y, 1, 1));
      }
  stats.Bounds = bounds;
  return stats;
}

TEST(CurvesPainter, EachChosenChannelInItsOwnLaneInItsColour) {
  // A turn about an oblique axis: the four components apart from each other.
  TSeqAnimation anim;
  test::BuildKeyedEveryFrame(
      anim, 60, [](int n) { return QuatFromAxisAngleDeg({1, 2, 3}, 3.0 * n); }, [](int) { return 0.0; });
  TFigureMotion motion;
  motion.Rebuild(anim);
  TCurvesScene scene;
  scene.Joints = {0};
  const ECurveChannel quaternion[] = {ECurveChannel::QuatX, ECurveChannel::QuatY, ECurveChannel::QuatZ,
                                      ECurveChannel::QuatW};
  const TPicture all = Paint(motion, scene, 1, 60, {1200, 600});
  ASSERT_EQ(all.Stats.Lanes, 4);
  for (size_t lane = 0; lane < 4; ++lane)
    for (const ECurveChannel channel : quaternion) {
      SCOPED_TRACE(testing::Message() << "lane " << lane << ", channel " << ChannelShortName(channel));
      EXPECT_EQ(all.Lanes[lane].Channel, quaternion[lane]);
      if (channel == quaternion[lane]) {
        EXPECT_GT(CurvePixels(all, lane, channel).Count, 500);
      } else {
        EXPECT_EQ(CurvePixels(all, lane, channel).Count, 0);
      }
    }

  scene.Channels.Set(ECurveChannel::QuatZ, false);
  scene.Channels.Set(ECurveChannel::QuatW, false);
  const TPicture some = Paint(motion, scene, 1, 60, {1200, 600});
  ASSERT_EQ(some.Stats.Lanes, 2);
  EXPECT_GT(CurvePixels(some, 0, ECurveChannel::QuatX).Count, 500);
  EXPECT_GT(CurvePixels(some, 1, ECurveChannel::QuatY).Count, 500);
  for (const ECurveChannel gone : {ECurveChannel::QuatZ, ECurveChannel::QuatW})
    for (size_t lane = 0; lane < 2; ++lane) EXPECT_EQ(CurvePixels(some, lane, gone).Count, 0) << ChannelShortName(gone);
}

TEST(CurvesPainter, ALanePerJointAndChannelThenTheFigureLocation) {
  const TFigureMotion motion = WaveMotion();
  TCurvesScene scene;
  scene.Joints = {motion.Keys().JointIndex("rtshoulder"), motion.Keys().JointIndex("rtelbow")};
  scene.Channels = TCurveChannels::Of(ECurveChannel::QuatW) | TCurveChannels::Group(ECurveGroup::Angle) |
                   TCurveChannels::Of(ECurveChannel::EulerY) | TCurveChannels::Of(ECurveChannel::LocationY);
  const TPicture picture = Paint(motion, scene, 1, 61, {1200, 700});
  ASSERT_EQ(picture.Stats.Lanes, 7);
  using C = ECurveChannel;
  const C channels[] = {C::QuatW, C::Angle, C::EulerY, C::QuatW, C::Angle, C::EulerY, C::LocationY};
  const int joints[] = {scene.Joints[0], scene.Joints[0], scene.Joints[0], scene.Joints[1],
                        scene.Joints[1], scene.Joints[1], -1};
  for (size_t i = 0; i < picture.Lanes.size(); ++i) {
    EXPECT_EQ(picture.Lanes[i].Channel, channels[i]) << i;
    EXPECT_EQ(picture.Lanes[i].Joint, joints[i]) << i;
    EXPECT_TRUE(picture.Image.rect().contains(picture.Lanes[i].Rect.toAlignedRect())) << i;
    if (i > 0) {
      EXPECT_GT(picture.Lanes[i].Rect.top(), picture.Lanes[i - 1].Rect.bottom()) << i;
    }
  }
  EXPECT_GT(CurvePixels(picture, 1, C::Angle).Count, 100);
  EXPECT_GT(CurvePixels(picture, 6, C::LocationY).Count, 50);
}

// A lane frames its own values: a sway of a few degrees or centimetres fills most of the lane's
// height, whatever the other channels of the joint do; a channel that keeps one value stays a flat
// line across the middle, not blown up into noise.
TEST(CurvesPainter, EachLaneFramesItsOwnValues) {
  // The pelvis's sway of the walk: 4 degrees each way about y, keyed in every frame; the figure
  // bobs 3 cm.
  TSeqAnimation anim;
  test::BuildKeyedEveryFrame(
      anim, 120, [](int n) { return QuatFromAxisAngleDeg({0, 1, 0}, 4 * std::sin(n * 0.1)); },
      [](int n) { return 0.03 * std::sin(n * 0.2); });
  TFigureMotion motion;
  motion.Rebuild(anim);
  struct TCase {
    ECurveChannel Channel;
    double LeastShare, MostShare;  // of the lane's height that the curve spans
  };
  const TCase cases[] = {
      {ECurveChannel::QuatY, 0.6, 1},    // sin(2 degrees) each way
      {ECurveChannel::EulerY, 0.6, 1},   // 4 degrees each way
      {ECurveChannel::LocationX, 0.6, 1},  // 3 cm each way
      {ECurveChannel::QuatX, 0, 0.05},   // always 0
      {ECurveChannel::EulerX, 0, 0.05},  // always 0
      {ECurveChannel::QuatW, 0, 0.2},    // from 0.9994 to 1: less than the least span of a lane
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(ChannelTitle(c.Channel));
    TCurvesScene scene;
    scene.Joints = {0};
    // The other channels of the joint share the picture; each has a lane of its own.
    scene.Channels = TCurveChannels::All();
    const TPicture picture = Paint(motion, scene, 1, 120, {1200, 1400});
    size_t lane = 0;
    while (picture.Lanes.at(lane).Channel != c.Channel) ++lane;
    const test::TPixelStats curve = CurvePixels(picture, lane, c.Channel);
    ASSERT_GT(curve.Count, 100);
    const double share = curve.Bounds.height() / picture.Lanes[lane].Rect.height();
    EXPECT_GE(share, c.LeastShare);
    EXPECT_LE(share, c.MostShare);
    // A flat curve runs across the middle of the lane.
    if (c.MostShare < 0.5) {
      EXPECT_NEAR(curve.Bounds.center().y(), picture.Lanes[lane].Rect.center().y(), picture.Lanes[lane].Rect.height() * 0.25);
    }
  }
}

// Every key of the wave's shoulder is marked where its value is, and the line passes there.
TEST(CurvesPainter, KeysAreMarkedWhereTheirValuesAre) {
  const TFigureMotion motion = WaveMotion();
  const int shoulder = motion.Keys().JointIndex("rtshoulder");
  TCurvesScene scene;
  scene.Joints = {shoulder};
  scene.Channels = TCurveChannels::Of(ECurveChannel::QuatZ);
  const TPicture picture = Paint(motion, scene, 1, 61);
  const TRotationCurves curves(motion.Keys().JointRotation(shoulder));
  ASSERT_GT(curves.KeyCount(), 3);
  EXPECT_EQ(picture.Stats.KeyMarks, curves.KeyCount());
  for (int k = 0; k < curves.KeyCount(); ++k) {
    const double x = picture.Axis.XOf(curves.Track().Frames()[static_cast<size_t>(k)]);
    const double y = TCurvesPainter::YOf(picture.Lanes[0], curves.KeyValue(ECurveChannel::QuatZ, k));
    // A dot, cut in half at the lane's ends.
    const QRect around(static_cast<int>(std::round(x)) - 2, static_cast<int>(std::round(y)) - 2, 5, 5);
    EXPECT_GE(PixelsWhere(picture.Image, around, Colour(ECurveChannel::QuatZ)).Count, 6) << "key " << k;
  }
}

TEST(CurvesPainter, KeysDrawnNegatedAreRingsAndNamedInTheLegend) {
  TSeqAnimation anim;
  test::BuildFlippingElbow(anim, {1, -1, -1, 1, -1, 1, 1});
  TFigureMotion motion;
  motion.Rebuild(anim);
  TCurvesScene scene;
  scene.Joints = {motion.Keys().JointIndex("rtelbow")};
  const TPicture flipped = Paint(motion, scene, 1, 36);
  // Keys 1 and 2 are drawn negated, key 3 flips back, key 4 is negated again: three rings per channel.
  EXPECT_EQ(flipped.Stats.NegatedMarks, 3 * 4);
  EXPECT_EQ(flipped.Stats.KeyMarks, 7 * 4);
  const TRotationCurves curves(motion.Keys().JointRotation(scene.Joints[0]));
  // A ring is hollow: its centre is the lane's background, its rim the channel's colour.
  const TCurveLane& w = flipped.Lanes.at(3);
  ASSERT_EQ(w.Channel, ECurveChannel::QuatW);
  const double x = flipped.Axis.XOf(4), y = TCurvesPainter::YOf(w, curves.MarkerValue(ECurveChannel::QuatW, 1));
  EXPECT_EQ(flipped.Image.pixelColor(static_cast<int>(std::round(x)), static_cast<int>(std::round(y))), QColor(Qt::white));

  TSeqAnimation plain;
  test::BuildFlippingElbow(plain, {});
  motion.Rebuild(plain);
  const TPicture unflipped = Paint(motion, scene, 1, 36);
  EXPECT_EQ(unflipped.Stats.NegatedMarks, 0);
  // The legend names the rings only where there are some: it is wider with them.
  EXPECT_GT(flipped.Stats.Legends.at(0).width(), unflipped.Stats.Legends.at(0).width() + 20);
}

// Frame Selected fixes a lane's values to those its curve takes in a time window: the part of the
// curve in that window fills the lane, the other lanes keep framing all of their keys.
TEST(CurvesPainter, ALaneFramedOnAWindowFillsWithThatWindowsValues) {
  // A turn about y that is slow until frame 100 (2 degrees) and then fast (to 90 degrees).
  TSeqAnimation anim;
  test::BuildKeyedEveryFrame(
      anim, 200, [](int n) { return QuatFromAxisAngleDeg({0, 1, 0}, n <= 100 ? 0.02 * n : 2 + 0.88 * (n - 100)); },
      [](int) { return 0.0; });
  TFigureMotion motion;
  motion.Rebuild(anim);
  TCurvesScene scene;
  scene.Joints = {0};
  scene.Channels = TCurveChannels::Of(ECurveChannel::QuatY) | TCurveChannels::Of(ECurveChannel::QuatW);
  TCurveCache cache(&motion.Keys());
  const QRectF area(0, 0, 1200, 400);
  TCurvesLayout layout = TCurvesPainter::Layout(area, cache, scene);
  TValueRange early;
  ASSERT_TRUE(TCurvesPainter::VisibleValues(cache, layout.Lanes[0], 1, 100, early));
  EXPECT_NEAR(early.Low, std::sin(0.01 * M_PI / 180), 1e-6);
  EXPECT_NEAR(early.High, std::sin(1 * M_PI / 180), 1e-6);

  const TPicture whole = Paint(motion, scene, 1, 100, {1200, 400});
  scene.Framed = {{0, ECurveChannel::QuatY, early}};
  const TPicture framed = Paint(motion, scene, 1, 100, {1200, 400});
  const double lane = framed.Lanes[0].Rect.height();
  EXPECT_LT(CurvePixels(whole, 0, ECurveChannel::QuatY).Bounds.height(), 0.1 * lane);
  EXPECT_GT(CurvePixels(framed, 0, ECurveChannel::QuatY).Bounds.height(), 0.6 * lane);
  // The w lane frames all of its keys in both.
  EXPECT_EQ(framed.Lanes[1].Low, whole.Lanes[1].Low);
  EXPECT_EQ(framed.Lanes[1].High, whole.Lanes[1].High);
}

// The legend goes where the curve is not: at the head of a lane framed on its curve, off a curve
// that runs out of a lane framed on other values (Frame Selected, then a pan), and into the gutter
// when the curve leaves no room at all. Under the legend's translucent box a curve would tint the
// pixels; none is tinted but its colour swatch.
TEST(CurvesPainter, TheLegendNeverCoversACurve) {
  struct TCase {
    const char* Shape;
    std::function<double(int)> Degrees;  // about x, by frame
    std::optional<TValueRange> Framed;
    bool InTheLane;
  };
  const double top = std::sin(30 * M_PI / 180);
  const TCase cases[] = {
      {"high at the start", [](int n) { return n < 30 ? 60.0 : 0.0; }, std::nullopt, true},
      {"noise", [](int n) { return (n * 7919) % 61; }, std::nullopt, true},
      {"out of the lane's head at the start", [](int n) { return n < 30 ? 60.0 : 0.0; }, TValueRange{0, 0.3}, true},
      {"out of the head but for a dip", [](int n) { return n > 100 && n < 110 ? 0.0 : 60.0; }, TValueRange{0, 0.3}, true},
      {"a slow rise across the lane", [](int n) { return 0.3 * n; }, TValueRange{0, top}, true},
      {"noise across the whole lane", [](int n) { return (n * 7919) % 61; }, TValueRange{0.2, 0.3}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Shape);
    TSeqAnimation anim;
    test::BuildKeyedEveryFrame(
        anim, 200, [&c](int n) { return test::AboutX(c.Degrees(n)); }, [](int) { return 0.0; });
    TFigureMotion motion;
    motion.Rebuild(anim);
    TCurvesScene scene;
    scene.Joints = {0};
    scene.Channels = TCurveChannels::Of(ECurveChannel::QuatX);
    if (c.Framed) scene.Framed = {{0, ECurveChannel::QuatX, *c.Framed}};
    const TPicture picture = Paint(motion, scene, 1, 200, {900, 120});
    const QRectF legend = picture.Stats.Legends.at(0);
    ASSERT_FALSE(legend.isEmpty());
    EXPECT_EQ(picture.Lanes[0].Rect.contains(legend), c.InTheLane);
    // The curve's own pixels, the swatch left aside.
    const QRect box = legend.toAlignedRect();
    int tinted = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
      for (int x = box.left() + 22; x <= box.right(); ++x) {
        const QColor p = picture.Image.pixelColor(x, y);
        if (std::max({p.red(), p.green(), p.blue()}) - std::min({p.red(), p.green(), p.blue()}) > 10) ++tinted;
      }
    EXPECT_EQ(tinted, 0);
    EXPECT_GT(CurvePixels(picture, 0, ECurveChannel::QuatX).Count, 30);
  }
}

// In the viewer lanes are at least 80 pixels high: many of them scroll under a time axis that
// stays, the scroll brought within what there is; without a least height they share the area.
TEST(CurvesPainter, LanesKeepTheirLeastHeightAndScroll) {
  const TFigureMotion motion = WaveMotion();
  TCurvesScene scene;
  for (const char* joint : {"pelvis", "back", "neck"}) scene.Joints.push_back(motion.Keys().JointIndex(joint));
  const QRectF area(0, 0, 1200, 300);
  struct TCase {
    double Least, Scroll;
    double WantScroll;  // as the layout applies it; -1: the most there is
    int Painted;        // lanes in sight
  };
  const double content = 12 * 80 + 11 * TCurvesPainter::kLaneGap;
  const TCase cases[] = {
      {80, 0, 0, 4},
      {80, 200, 200, 4},
      {80, 1e9, -1, 4},
      {80, -50, 0, 4},
      {0, 500, 0, 12},  // lanes share the area: nothing to scroll
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Least << " " << c.Scroll);
    scene.LeastLaneHeight = c.Least;
    scene.Scroll = c.Scroll;
    const TPicture picture = Paint(motion, scene, 1, 61, {1200, 300});
    const TCurvesLayout& layout = picture.Layout;
    ASSERT_EQ(layout.Lanes.size(), 12u);
    for (const TCurveLane& lane : layout.Lanes) EXPECT_GE(lane.Rect.height(), c.Least);
    if (c.Least > 0) {
      EXPECT_DOUBLE_EQ(layout.ContentHeight, content);
      EXPECT_DOUBLE_EQ(layout.MaxScroll(), content - layout.View.height());
    } else {
      EXPECT_DOUBLE_EQ(layout.MaxScroll(), 0);
    }
    EXPECT_DOUBLE_EQ(layout.Scroll, c.WantScroll < 0 ? layout.MaxScroll() : c.WantScroll);
    EXPECT_NEAR(layout.Lanes[0].Rect.top(), layout.View.top() - layout.Scroll, 1e-9);
    EXPECT_LE(picture.Stats.Lanes, c.Painted);
    EXPECT_GE(picture.Stats.Lanes, c.Painted - 1);
    // A lane out of sight has no legend; the time axis stays under the view.
    for (size_t i = 0; i < layout.Lanes.size(); ++i)
      if (layout.Lanes[i].Rect.bottom() < layout.View.top() || layout.Lanes[i].Rect.top() > layout.View.bottom()) {
        EXPECT_TRUE(picture.Stats.Legends[i].isEmpty()) << i;
      }
    EXPECT_GT(PixelsWhere(picture.Image, QRect(110, static_cast<int>(layout.View.bottom()) + 2, 1080, 14),
                          [](QColor p) { return p.lightness() < 100; })
                  .Count,
              20);
  }
  // Scrolled to the end, the last lane ends at the view's foot.
  scene.LeastLaneHeight = 80;
  scene.Scroll = 1e9;
  const TPicture end = Paint(motion, scene, 1, 61);
  EXPECT_NEAR(end.Lanes.back().Rect.bottom(), end.Layout.View.bottom(), 1e-9);
}

// The time axis counts the file's frames or seconds: at 30 frames per second the ticks of a
// seconds axis stand on round seconds (on frames 15, 30, 45, 60 for halves) and say so.
TEST(CurvesPainter, TheTimeAxisCountsFramesOrSeconds) {
  const TFigureMotion wave = WaveMotion();  // binary: 30 frame numbers per second
  const TFigureMotion walk = ExampleMotion("walk-text.seq");  // text: 1000 per second
  struct TCase {
    const TFigureMotion* Motion;
    ETimeUnit Unit;
    double From, To;
    const char* Caption;
    std::vector<std::pair<double, std::string>> Ticks;  // frame number and label, in order
  };
  // At 800 pixels the axis has room for ten labels: steps of 10 frames or half a second on the
  // wave's 64 frames, of 200 frames or 0.2 seconds on the walk's 1020 milliseconds.
  const TCase cases[] = {
      {&wave, ETimeUnit::Frames, 0, 64, "frames", {{0, "0"}, {10, "10"}, {20, "20"}, {30, "30"}, {40, "40"}, {50, "50"}, {60, "60"}}},
      {&wave, ETimeUnit::Seconds, 0, 64, "seconds", {{0, "0.0"}, {15, "0.5"}, {30, "1.0"}, {45, "1.5"}, {60, "2.0"}}},
      {&walk, ETimeUnit::Frames, -10, 1010, "frames", {{0, "0"}, {200, "200"}, {400, "400"}, {600, "600"}, {800, "800"}, {1000, "1000"}}},
      {&walk, ETimeUnit::Seconds, -10, 1010, "seconds", {{0, "0.0"}, {200, "0.2"}, {400, "0.4"}, {600, "0.6"}, {800, "0.8"}, {1000, "1.0"}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Caption << " " << c.To);
    TCurvesScene scene;
    scene.Joints = {0};
    scene.TimeUnit = c.Unit;
    const TPicture picture = Paint(*c.Motion, scene, c.From, c.To, {800, 300});
    EXPECT_EQ(picture.Stats.TimeCaption.toStdString(), c.Caption);
    ASSERT_EQ(picture.Stats.TimeLabels.size(), c.Ticks.size());
    const int top = static_cast<int>(picture.Layout.View.bottom()) + 1;
    for (size_t i = 0; i < c.Ticks.size(); ++i) {
      EXPECT_NEAR(picture.Stats.TimeLabels[i].Time, c.Ticks[i].first, 1e-9) << i;
      EXPECT_EQ(picture.Stats.TimeLabels[i].Label.toStdString(), c.Ticks[i].second) << i;
      // The tick and its label under it.
      const int x = static_cast<int>(std::round(picture.Axis.XOf(c.Ticks[i].first)));
      EXPECT_GT(PixelsWhere(picture.Image, QRect(x - 1, top, 3, 4), [](QColor p) { return p.lightness() < 150; }).Count, 2)
          << i;
      EXPECT_GT(PixelsWhere(picture.Image, QRect(x - 12, top + 5, 25, 13), [](QColor p) { return p.lightness() < 100; }).Count,
                5)
          << i;
    }
  }
}

// The readout names the lane's joint and channel, the whole frame nearest the pointer (or its
// time in seconds) and the curve's value there, in the channel's unit.
TEST(CurvesPainter, TheReadoutNamesTheChannelTheFrameAndTheValue) {
  const TFigureMotion walk = ExampleMotion("walk-text.seq");
  const int pelvis = walk.Keys().JointIndex("pelvis");
  TCurvesScene scene;
  scene.Joints = {pelvis};
  scene.Channels = TCurveChannels::Of(ECurveChannel::QuatY) | TCurveChannels::Of(ECurveChannel::EulerY) |
                   TCurveChannels::Of(ECurveChannel::LocationY);
  const QRectF area(0, 0, 1200, 400);
  TCurveCache cache(&walk.Keys());
  const TCurvesLayout layout = TCurvesPainter::Layout(area, cache, scene);
  ASSERT_EQ(layout.Lanes.size(), 3u);
  const TTimeAxis axis = TCurvesPainter::AxisFor(area, -10, 1010);
  const TRotationCurves& curves = cache.Joint(pelvis);
  const double y200 = curves.RotationAt(200).y, ey200 = curves.EulerAt(200).Y * 180 / M_PI;
  const double ly300 = walk.Keys().FigureLocation(1).At(300);
  struct TCase {
    size_t Lane;
    double Frame;  // where the pointer stands
    ETimeUnit Unit;
    std::string Text;
  };
  const TCase cases[] = {
      {0, 200.3, ETimeUnit::Frames, "pelvis quaternion y at frame 200: " + FormatFixed(y200, 4)},
      {0, 199.6, ETimeUnit::Seconds, "pelvis quaternion y at 0.200 s: " + FormatFixed(y200, 4)},
      {1, 200, ETimeUnit::Frames, "pelvis Euler y at frame 200: " + FormatFixed(ey200, 2) + "\u00B0"},
      {2, 300, ETimeUnit::Frames, "figure location y at frame 300: " + FormatFixed(ly300, 3) + " m"},
      // Past the last frame: the last frame's.
      {2, 1008, ETimeUnit::Frames, "figure location y at frame 1000: " + FormatFixed(walk.Keys().FigureLocation(1).At(1000), 3) + " m"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    scene.TimeUnit = c.Unit;
    const QPointF at(axis.XOf(c.Frame), layout.Lanes[c.Lane].Rect.center().y());
    const std::optional<TCurveReadout> readout = TCurvesPainter::ReadoutAt(area, -10, 1010, cache, scene, at);
    ASSERT_TRUE(readout);
    EXPECT_EQ(readout->Text.toStdString(), QString::fromUtf8(c.Text.c_str()).toStdString());
    EXPECT_EQ(readout->Channel, layout.Lanes[c.Lane].Channel);
    // Drawn in a box beside the pointer, in the view.
    scene.Pointer = at;
    QImage image(1200, 400, QImage::Format_RGB32);
    QPainter painter(&image);
    const TCurvesPaintStats stats = TCurvesPainter::Paint(painter, area, -10, 1010, cache, scene);
    painter.end();
    ASSERT_FALSE(stats.Readout.isEmpty());
    EXPECT_TRUE(layout.View.contains(stats.Readout));
    EXPECT_LT((stats.Readout.center() - at).manhattanLength(), 300);
    EXPECT_GT(PixelsWhere(image, stats.Readout.toAlignedRect(), [](QColor p) { return p.lightness() < 100; }).Count, 40);
    scene.Pointer.reset();
  }
  // Nothing over the value labels, the gap between the lanes or the time axis.
  const double x = axis.XOf(500);
  for (const QPointF at : {QPointF(50, layout.Lanes[0].Rect.center().y()),
                           QPointF(x, layout.Lanes[0].Rect.bottom() + TCurvesPainter::kLaneGap / 2),
                           QPointF(x, area.bottom() - 5)})
    EXPECT_FALSE(TCurvesPainter::ReadoutAt(area, -10, 1010, cache, scene, at)) << at.x() << " " << at.y();
}

// A one-frame pop among 100,000 frames, fitted into 1200x300: the column that holds it shows a
// stroke up to the pop's value.
TEST(CurvesPainter, OneFramePopOfALongTakeIsVisible) {
  TSeqAnimation anim;
  const int popFrame = 61234;
  test::BuildKeyedEveryFrame(
      anim, 100000, [&](int n) { return test::AboutX(n == popFrame ? 160 : 10 * std::sin(n * 0.001)); },
      [](int) { return 0.0; });
  TFigureMotion motion;
  motion.Rebuild(anim);
  TCurvesScene scene;
  scene.Joints = {0};
  scene.Channels = TCurveChannels::Of(ECurveChannel::QuatX);
  const TPicture picture = Paint(motion, scene, 1, 100000);
  const double popY = TCurvesPainter::YOf(picture.Lanes[0], std::sin(80 * 0.017453292519943295));
  const double baseY = TCurvesPainter::YOf(picture.Lanes[0], 0);
  const int x = static_cast<int>(picture.Axis.XOf(popFrame));
  const test::TPixelStats column = PixelsWhere(picture.Image, QRect(x - 1, 0, 3, 300), Colour(ECurveChannel::QuatX));
  ASSERT_GT(column.Count, 0);
  EXPECT_LE(column.Bounds.top(), popY + 2);
  // Nowhere else does the curve leave the base's band.
  EXPECT_GT(CurvePixels(picture, 0, ECurveChannel::QuatX, QRect(0, 0, x - 3, 300)).Bounds.top(), baseY - 40);
  // Dense keys are ticks, at most one per column; the line and strokes take at most four points per column.
  EXPECT_LE(picture.Stats.KeyMarks, picture.Stats.Columns);
  EXPECT_LE(picture.Stats.CurvePoints, 3 * picture.Stats.Columns + 1);
}

TEST(CurvesPainter, PlayheadCrossesTheLanesAtItsTime) {
  const TFigureMotion motion = WaveMotion();
  TCurvesScene scene;
  scene.Joints = {motion.Keys().JointIndex("rtshoulder")};
  scene.Playhead = 31;
  const TPicture picture = Paint(motion, scene, 1, 61);
  const int x = static_cast<int>(std::round(picture.Axis.XOf(31)));
  const auto orange = [](QColor c) { return Near(c, TCurveColours::Playhead(), 60); };
  const test::TPixelStats line = PixelsWhere(picture.Image, QRect(x - 2, 0, 5, 300), orange);
  EXPECT_GT(line.Bounds.height(), picture.Lanes[0].Rect.height());
  EXPECT_EQ(PixelsWhere(picture.Image, QRect(0, 0, x - 3, 300), orange).Count, 0);
  scene.Playhead = 80;  // outside the range shown
  EXPECT_EQ(PixelsWhere(Paint(motion, scene, 1, 61).Image, QRect(0, 0, 1200, 300), orange).Count, 0);
}

TEST(CurvesPainter, NothingToShowIsSaid) {
  const TFigureMotion motion = WaveMotion();
  TCurvesScene scene;
  const TPicture picture = Paint(motion, scene, 1, 61);
  EXPECT_EQ(picture.Stats.Lanes, 0);
  EXPECT_GT(PixelsWhere(picture.Image, picture.Image.rect(), [](QColor c) { return c.lightness() < 100; }).Count, 20);
}

// Whatever the values and the window, the value grid and the time axis draw a bounded number of
// lines: values so large that a step of the grid does not move them, windows narrower than the
// spacing of the doubles there, or wider than any double can span.
TEST(CurvesPainter, GridLinesAndTimeTicksAreBoundedWhateverTheRange) {
  struct TCase {
    const char* Shape;
    double Location;  // the figure's location x in every frame
    double From, To;
    int MinLines, MinTicks;
  };
  const TCase cases[] = {
      {"ordinary values and window", 2, 1, 60, 2, 2},
      {"a location of 1e17 in every frame", 1e17, 1, 60, 2, 2},
      {"a location of -1e17 in every frame", -1e17, 1, 60, 2, 2},
      {"the largest single-precision location", 3.4e38, 1, 60, 2, 2},
      {"a tiny location", 1e-30, 1, 60, 2, 2},
      {"a window of 32 frames at 1e17", 2, 1e17, 100000000000000032.0, 2, 1},
      {"a window one double wide at 1e17", 2, 1e17, std::nextafter(1e17, 2e17), 2, 1},
      {"a window of a billionth of a frame", 2, 1, 1 + 1e-9, 2, 1},
      {"a window of 1e290 frames at 1e300", 2, 1e300, 1e300 + 1e290, 2, 1},
      // Wider than a double can measure: nothing to scale the frames by.
      {"a window from -1e308 to 1e308", 2, -1e308, 1e308, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Shape);
    TSeqAnimation anim;
    test::BuildKeyedEveryFrame(anim, 60, [](int) { return TQuaternion{0, 0, 0, 1}; },
                               [&c](int) { return c.Location; });
    TFigureMotion motion;
    motion.Rebuild(anim);
    TCurvesScene scene;
    scene.Joints = {0};
    scene.Channels = TCurveChannels();
    scene.Channels.Set(ECurveChannel::LocationX, true);
    const TPicture picture = Paint(motion, scene, c.From, c.To);
    // A line at least every 28 pixels of the lane's height; a tick label at least 30 pixels wide.
    const int mostLines = static_cast<int>(picture.Lanes.at(0).Rect.height() / 28) + 2;
    const int mostTicks = static_cast<int>(picture.Axis.Width / 30) + 2;
    EXPECT_GE(picture.Stats.GridLines, c.MinLines);
    EXPECT_LE(picture.Stats.GridLines, mostLines);
    EXPECT_GE(picture.Stats.TimeTicks, c.MinTicks);
    EXPECT_LE(picture.Stats.TimeTicks, mostTicks);
  }
}

}  // namespace
}  // namespace kalivor
