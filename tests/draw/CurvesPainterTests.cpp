// Pictures of curves, checked for what matters: each channel in its colour and only the chosen
// ones, a lane per joint and group, the value at a key where the picture puts it, a one-frame pop
// of a 100,000-frame take visible at 1200x300, the key marks, the playhead, few points per column.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>

#include "CurveFixtures.h"
#include "PreviewFixtures.h"
#include "draw/CurvesPainter.h"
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
  picture.Lanes = TCurvesPainter::Lanes(area, cache, Scene);
  picture.Axis = TCurvesPainter::AxisFor(area, From, To);
  return picture;
}

TFigureMotion WaveMotion() {
  TSeqAnimation anim;
  test::LoadExample(anim, "wave-binary.seq");
  TFigureMotion motion;
  motion.Rebuild(anim);
  return motion;
}

QRect Inside(const QRectF& Rect) { return Rect.toAlignedRect().adjusted(1, 1, -1, -1); }

// The lane without its legend, where only curves and markers are drawn.
QRect Plot(const TCurveLane& Lane) { return Lane.Rect.toAlignedRect().adjusted(1, 22, -1, -1); }

TEST(CurvesPainter, EachChosenChannelInItsColourAndNoOther) {
  // A turn about an oblique axis: the four components apart from each other.
  TSeqAnimation anim;
  test::BuildKeyedEveryFrame(
      anim, 60, [](int n) { return QuatFromAxisAngleDeg({1, 2, 3}, 3.0 * n); }, [](int) { return 0.0; });
  TFigureMotion motion;
  motion.Rebuild(anim);
  TCurvesScene scene;
  scene.Joints = {0};
  const TPicture all = Paint(motion, scene, 1, 60);
  ASSERT_EQ(all.Stats.Lanes, 1);
  for (const ECurveChannel channel : {ECurveChannel::QuatX, ECurveChannel::QuatY, ECurveChannel::QuatZ, ECurveChannel::QuatW})
    EXPECT_GT(PixelsWhere(all.Image, Plot(all.Lanes[0]), Colour(channel)).Count, 500) << ChannelShortName(channel);

  scene.Channels.Set(ECurveChannel::QuatZ, false);
  scene.Channels.Set(ECurveChannel::QuatW, false);
  const TPicture some = Paint(motion, scene, 1, 60);
  EXPECT_GT(PixelsWhere(some.Image, Plot(some.Lanes[0]), Colour(ECurveChannel::QuatX)).Count, 500);
  EXPECT_GT(PixelsWhere(some.Image, Plot(some.Lanes[0]), Colour(ECurveChannel::QuatY)).Count, 500);
  EXPECT_EQ(PixelsWhere(some.Image, Plot(some.Lanes[0]), Colour(ECurveChannel::QuatZ)).Count, 0);
  EXPECT_EQ(PixelsWhere(some.Image, Plot(some.Lanes[0]), Colour(ECurveChannel::QuatW)).Count, 0);
}

TEST(CurvesPainter, ALanePerJointAndGroupThenTheFigureLocation) {
  const TFigureMotion motion = WaveMotion();
  TCurvesScene scene;
  scene.Joints = {motion.Keys().JointIndex("rtshoulder"), motion.Keys().JointIndex("rtelbow")};
  scene.Channels = TCurveChannels::Default() | TCurveChannels::Group(ECurveGroup::Angle) |
                   TCurveChannels::Of(ECurveChannel::LocationY);
  const TPicture picture = Paint(motion, scene, 1, 61, {1200, 700});
  ASSERT_EQ(picture.Stats.Lanes, 5);
  const ECurveGroup groups[] = {ECurveGroup::Quaternion, ECurveGroup::Angle, ECurveGroup::Quaternion,
                                ECurveGroup::Angle, ECurveGroup::Location};
  const int joints[] = {scene.Joints[0], scene.Joints[0], scene.Joints[1], scene.Joints[1], -1};
  for (size_t i = 0; i < picture.Lanes.size(); ++i) {
    EXPECT_EQ(picture.Lanes[i].Group, groups[i]) << i;
    EXPECT_EQ(picture.Lanes[i].Joint, joints[i]) << i;
    EXPECT_TRUE(picture.Image.rect().contains(picture.Lanes[i].Rect.toAlignedRect())) << i;
    if (i > 0) {
      EXPECT_GT(picture.Lanes[i].Rect.top(), picture.Lanes[i - 1].Rect.bottom()) << i;
    }
  }
  EXPECT_GT(PixelsWhere(picture.Image, Inside(picture.Lanes[1].Rect), Colour(ECurveChannel::Angle)).Count, 100);
  EXPECT_GT(PixelsWhere(picture.Image, Inside(picture.Lanes[4].Rect), Colour(ECurveChannel::LocationY)).Count, 50);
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
  const double x = flipped.Axis.XOf(4), y = TCurvesPainter::YOf(flipped.Lanes[0], curves.MarkerValue(ECurveChannel::QuatW, 1));
  EXPECT_EQ(flipped.Image.pixelColor(static_cast<int>(std::round(x)), static_cast<int>(std::round(y))), QColor(Qt::white));

  TSeqAnimation plain;
  test::BuildFlippingElbow(plain, {});
  motion.Rebuild(plain);
  const TPicture unflipped = Paint(motion, scene, 1, 36);
  EXPECT_EQ(unflipped.Stats.NegatedMarks, 0);
  // The legend names the rings only where there are some: it is wider with them.
  const QRect legend(static_cast<int>(flipped.Lanes[0].Rect.left()), static_cast<int>(flipped.Lanes[0].Rect.top()),
                     400, 16);
  EXPECT_GT(PixelsWhere(flipped.Image, legend, [](QColor c) { return c.lightness() < 100; }).Count,
            PixelsWhere(unflipped.Image, legend, [](QColor c) { return c.lightness() < 100; }).Count + 20);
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
  const QRect elsewhere = Plot(picture.Lanes[0]).intersected(QRect(0, 0, x - 3, 300));
  EXPECT_GT(PixelsWhere(picture.Image, elsewhere, Colour(ECurveChannel::QuatX)).Bounds.top(), baseY - 40);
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
