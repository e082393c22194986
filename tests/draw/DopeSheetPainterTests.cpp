// Pictures of the dope sheet: the figure's rows, then a row per joint; ticks exactly at the key
// frames; location keys where joints have them; the selected joint's row highlighted; a tick per
// column at most, however many keys.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>

#include "CurveFixtures.h"
#include "PreviewFixtures.h"
#include "draw/CurvesPainter.h"
#include "draw/DopeSheetPainter.h"
#include "draw/JointLocationKeys.h"
#include "motion/FigureMotion.h"

namespace kalivor {
namespace {

using test::PixelsWhere;

// Matches only pixels exactly of the rotation-key colour, so a pixel blended with the background
// does not count; every tick check below needs at least one exact pixel.
bool IsRotationTick(QColor c) { return c == TDopeSheetColours::RotationKey(); }
bool IsLocationTick(QColor c) { return c == TDopeSheetColours::LocationKey(); }

// The picture, the painter's stats, and the time axis for the same area and window, so a test can
// turn a frame into the x where its tick should stand.
struct TSheet {
  QImage Image;
  TDopeSheetStats Stats;
  TTimeAxis Axis;
};

// The axis is asked of TCurvesPainter with the same area, From and To as the dope sheet, and the
// tests rely on both placing a frame at the same x.
TSheet Paint(const TKeyIndex& Keys, const TDopeSheetScene& Scene, double From, double To, QSize Size = {800, 400}) {
  TSheet sheet;
  sheet.Image = QImage(Size, QImage::Format_RGB32);
  QPainter painter(&sheet.Image);
  const QRectF area(0, 0, Size.width(), Size.height());
  sheet.Stats = TDopeSheetPainter::Paint(painter, area, From, To, &Keys, Scene);
  sheet.Axis = TCurvesPainter::AxisFor(area, From, To);
  return sheet;
}

// The whole-pixel band of Row with FirstRow at the top, taken from the painter's own RowRect and
// widened to cover any partly covered pixel.
QRect RowBand(const TSheet& Sheet, int Row, int FirstRow = 0) {
  return TDopeSheetPainter::RowRect(Sheet.Image.rect(), FirstRow, Row).toAlignedRect();
}

TEST(DopeSheetPainter, FigureRowsThenOneRowPerJoint) {
  TSeqAnimation anim;
  test::BuildFlippingElbow(anim, {});
  TFigureMotion motion;
  motion.Rebuild(anim);
  const TKeyIndex& keys = motion.Keys();
  ASSERT_EQ(TDopeSheetPainter::RowCount(keys), 6);
  const QString names[] = {"figure x", "figure y", "figure z", "figure rotation", "pelvis", "rtelbow"};
  for (int row = 0; row < 6; ++row) EXPECT_EQ(TDopeSheetPainter::RowName(keys, row), names[row]);
  // The figure rotation row has no joint, while row 5 is the second joint, the elbow, since the
  // four figure rows come first.
  EXPECT_EQ(TDopeSheetPainter::JointOfRow(3), -1);
  EXPECT_EQ(TDopeSheetPainter::JointOfRow(5), 1);
  const QRectF area(0, 0, 800, 400);
  // Three pixels into the sixth band is row 5; scrolled so row 2 is on top, three pixels down is
  // row 2; past the sixth row there is no row.
  EXPECT_EQ(TDopeSheetPainter::RowAt(area, 0, keys, 5 * TDopeSheetPainter::kRowHeight + 3), 5);
  EXPECT_EQ(TDopeSheetPainter::RowAt(area, 2, keys, 3), 2);
  EXPECT_EQ(TDopeSheetPainter::RowAt(area, 0, keys, 6 * TDopeSheetPainter::kRowHeight + 3), -1);
}

TEST(DopeSheetPainter, TicksStandAtTheKeyFramesOfEachRow) {
  TSeqAnimation anim;
  test::BuildFlippingElbow(anim, {});
  TFigureMotion motion;
  motion.Rebuild(anim);
  const TSheet sheet = Paint(motion.Keys(), {}, 1, 36);
  // Row by row, the frames keyed (figure x, y, z, rotation, pelvis, elbow).
  const std::vector<std::vector<int>> keyed = {{1, 20}, {10}, {}, {}, {1, 36}, {1, 4, 10, 11, 20, 35, 36}};
  for (int row = 0; row < 6; ++row) {
    const QRect band = RowBand(sheet, row);
    for (int frame = 1; frame <= 36; ++frame) {
      const int x = static_cast<int>(sheet.Axis.XOf(frame));
      // The frame must be a key exactly when it appears in this row's list.
      const bool key = std::find(keyed[static_cast<size_t>(row)].begin(), keyed[static_cast<size_t>(row)].end(), frame) !=
                       keyed[static_cast<size_t>(row)].end();
      // A strip three pixels wide around the frame's x still catches a tick rounded to a
      // neighbouring column; the figure rows' ticks are expected in the rotation-key colour too.
      const int ticks = PixelsWhere(sheet.Image, QRect(x - 1, band.top(), 3, band.height()), IsRotationTick).Count;
      EXPECT_EQ(ticks > 0, key) << "row " << row << ", frame " << frame;
    }
  }
}

TEST(DopeSheetPainter, LocationKeysOfJointsWhereTheFileHasThem) {
  // Only a file of kind 2 is expected to carry joint location keys; an example of any other kind
  // must draw none.
  for (const char* example : {"walk-text.seq", "wave-binary.seq"}) {
    SCOPED_TRACE(example);
    TSeqAnimation anim;
    test::LoadExample(anim, example);
    TFigureMotion motion;
    motion.Rebuild(anim);
    const TJointLocationKeys locations(anim);
    TDopeSheetScene scene;
    scene.LocationKeys = &locations;
    const TSheet sheet = Paint(motion.Keys(), scene, motion.FirstFrame(), motion.LastFrame());
    // Counted over the whole picture, so only whether location ticks appear is checked, not how
    // many.
    const int found = PixelsWhere(sheet.Image, sheet.Image.rect(), IsLocationTick).Count;
    int expected = 0;
    for (int j = 0; j < anim.JointCount(); ++j) expected += static_cast<int>(locations.Frames(j).size());
    if (anim.FileKind == 2) {
      EXPECT_GT(expected, 0);
      EXPECT_GT(found, 0);
      EXPECT_GT(sheet.Stats.LocationTicks, 0);
    } else {
      EXPECT_EQ(expected, 0);
      EXPECT_EQ(found, 0);
    }
  }
}

TEST(DopeSheetPainter, SelectedJointRowIsHighlighted) {
  TSeqAnimation anim;
  test::LoadExample(anim, "wave-binary.seq");
  TFigureMotion motion;
  motion.Rebuild(anim);
  TDopeSheetScene scene;
  scene.SelectedJoint = motion.Keys().JointIndex("rtelbow");
  const TSheet sheet = Paint(motion.Keys(), scene, 1, 61);
  const auto highlight = [](QColor c) { return c == TDopeSheetColours::Selected(); };
  const test::TPixelStats lit = PixelsWhere(sheet.Image, sheet.Image.rect(), highlight);
  const QRect band = RowBand(sheet, TDopeSheetPainter::RowOfJoint(scene.SelectedJoint));
  // More than 500 lit pixels, all inside the band of the row that RowOfJoint gives for the
  // selected joint.
  ASSERT_GT(lit.Count, 500);
  EXPECT_TRUE(band.contains(lit.Bounds));
  scene.SelectedJoint = -1;
  // With no joint selected, no pixel anywhere has the highlight colour.
  EXPECT_EQ(PixelsWhere(Paint(motion.Keys(), scene, 1, 61).Image, sheet.Image.rect(), highlight).Count, 0);
}

TEST(DopeSheetPainter, AtMostOneTickPerColumnHoweverManyKeys) {
  TSeqAnimation anim;
  test::BuildKeyedEveryFrame(
      anim, 100000, [](int n) { return test::AboutX(n * 0.01); }, [](int n) { return n * 0.001; });
  TFigureMotion motion;
  motion.Rebuild(anim);
  const TSheet sheet = Paint(motion.Keys(), {}, 1, 100000, {1200, 200});
  // Stats.Ticks counts ticks drawn, not keys, so 100000 keys in a row come down to one tick per
  // column of the axis.
  const int columns = static_cast<int>(sheet.Axis.Width);
  // Figure x and the elbow are keyed in every frame: each fills every column, once.
  EXPECT_EQ(sheet.Stats.Ticks, 2 * columns);
  EXPECT_EQ(sheet.Stats.Rows, 5);
}

TEST(DopeSheetPainter, ScrolledRowsStartAtTheFirstRow) {
  TSeqAnimation anim;
  test::BuildFlippingElbow(anim, {});
  TFigureMotion motion;
  motion.Rebuild(anim);
  TDopeSheetScene scene;
  scene.FirstRow = 5;  // the elbow at the top
  const TSheet sheet = Paint(motion.Keys(), scene, 1, 36);
  // Scrolled to row 5, only the elbow row is left to paint.
  EXPECT_EQ(sheet.Stats.Rows, 1);
  const int x = static_cast<int>(sheet.Axis.XOf(4));
  // Frame 4 is keyed by the elbow alone (figure x at 1 and 20, pelvis at 1 and 36), so a tick
  // there near the top shows the elbow row drawn first.
  EXPECT_GT(PixelsWhere(sheet.Image, QRect(x - 1, 0, 3, 16), IsRotationTick).Count, 0);
}

}  // namespace
}  // namespace kalivor
