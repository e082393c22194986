// The preview widget driven as a user drives it: keys, drags, the wheel and clicks on joints.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "PreviewFixtures.h"
#include "app/preview/JointSelection.h"
#include "app/preview/Playhead.h"
#include "app/preview/SkeletonView.h"
#include "draw/SkeletonPainter.h"
#include "motion/FigureMotion.h"

namespace kalivor {
namespace {

using test::IsHighlightColour;
using test::PixelsWhere;

class SkeletonViewTest : public ::testing::Test {
 protected:
  SkeletonViewTest() : View(Playhead, Selection) {
    test::BuildStandingFigure(Anim);
    Motion.Rebuild(Anim);
    View.resize(400, 300);
    View.SetMotion(&Motion);
    View.SetView(EPreviewView::Front);
    View.FitToFigure();
    View.show();
  }

  // Where a joint is drawn in the widget.
  QPoint PointOf(const char* Name) {
    TPose pose;
    Motion.Evaluate(Playhead.Time(), View.Conventions(), pose);
    const int joint = Motion.Figure().IndexOf(Name);
    QPointF at;
    TViewProjection(View.CameraForPaint(), QRectF(View.rect())).Project(pose.Joints[static_cast<size_t>(joint)].Position, at);
    return at.toPoint();
  }

  TSeqAnimation Anim;
  TFigureMotion Motion;
  TPlayhead Playhead;
  TJointSelection Selection;
  TSkeletonView View;
};

TEST_F(SkeletonViewTest, KeysChooseThePresetViews) {
  struct TCase {
    Qt::Key Key;
    EPreviewView View;
    double Yaw, Pitch;
  };
  const TCase cases[] = {{Qt::Key_2, EPreviewView::Side, -90, 0},
                         {Qt::Key_3, EPreviewView::Top, 0, 90},
                         {Qt::Key_4, EPreviewView::Persp, -35, 15},
                         {Qt::Key_1, EPreviewView::Front, 0, 0}};
  for (const TCase& c : cases) {
    QTest::keyClick(&View, c.Key);
    EXPECT_EQ(View.Camera().View, c.View) << c.Key;
    EXPECT_EQ(View.Camera().Yaw, c.Yaw) << c.Key;
    EXPECT_EQ(View.Camera().Pitch, c.Pitch) << c.Key;
    EXPECT_EQ(View.Camera().Perspective, c.View == EPreviewView::Persp) << c.Key;
  }
  const bool following = View.FollowRoot();
  QTest::keyClick(&View, Qt::Key_F);
  EXPECT_NE(View.FollowRoot(), following);
}

TEST_F(SkeletonViewTest, DragOrbitsWheelZoomsRightDragPans) {
  const TPreviewCamera before = View.Camera();
  QTest::mousePress(&View, Qt::LeftButton, {}, QPoint(100, 100));
  QTest::mouseMove(&View, QPoint(150, 120));
  QTest::mouseRelease(&View, Qt::LeftButton, {}, QPoint(150, 120));
  EXPECT_NE(View.Camera().Yaw, before.Yaw);
  EXPECT_GT(View.Camera().Pitch, before.Pitch);  // dragged down: seen more from above
  EXPECT_EQ(Selection.Joint(), "");              // a drag is no click

  const double height = View.Camera().Height;
  QWheelEvent in(QPointF(200, 150), View.mapToGlobal(QPointF(200, 150)), {}, {0, 120}, Qt::NoButton, {},
                 Qt::NoScrollPhase, false);
  QApplication::sendEvent(&View, &in);
  EXPECT_LT(View.Camera().Height, height);

  QTest::mousePress(&View, Qt::RightButton, {}, QPoint(100, 100));
  QTest::mouseMove(&View, QPoint(140, 100));
  QTest::mouseRelease(&View, Qt::RightButton, {}, QPoint(140, 100));
  EXPECT_GT(View.Camera().PanX, 0);
  EXPECT_EQ(View.Camera().PanY, 0);
}

TEST_F(SkeletonViewTest, ClickingAJointSelectsItAndItIsHighlighted) {
  QSignalSpy clicked(&View, &TSkeletonView::JointClicked);
  QTest::mouseClick(&View, Qt::LeftButton, {}, PointOf("lfknee"));
  EXPECT_EQ(Selection.Joint(), "lfknee");
  ASSERT_EQ(clicked.count(), 1);
  EXPECT_EQ(clicked.at(0).at(0).toString(), "lfknee");

  const QImage picture = View.grab().toImage();
  const test::TPixelStats glow = PixelsWhere(picture, picture.rect(), IsHighlightColour);
  ASSERT_GT(glow.Count, 10);
  const QPoint knee = PointOf("lfknee");
  EXPECT_NEAR(glow.Centroid.x(), knee.x(), 3);
  EXPECT_NEAR(glow.Centroid.y(), knee.y(), 3);

  // A click on empty ground keeps the selection.
  QTest::mouseClick(&View, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(Selection.Joint(), "lfknee");
  EXPECT_EQ(clicked.count(), 1);
  // The selection set from outside is what the view draws.
  Selection.Select("HEAD");
  const QImage again = View.grab().toImage();
  const QPoint head = PointOf("head");
  EXPECT_NEAR(PixelsWhere(again, again.rect(), IsHighlightColour).Centroid.y(), head.y(), 3);
}

TEST_F(SkeletonViewTest, ShowsThePoseAtThePlayheadAndFollowsTheRoot) {
  const QPoint wristAtRest = PointOf("rtwrist");
  Playhead.SetTime(10);  // the elbow bent forward
  EXPECT_NE(PointOf("rtwrist"), wristAtRest);
  // The view reads the time; it never sets it.
  EXPECT_EQ(Playhead.Time(), 10);

  TSeqFrame& f = Anim.FindOrAddFrame(10);
  f.LocationX = 30;
  f.HasLocationX = true;
  Motion.Rebuild(Anim);
  View.SetMotion(&Motion);
  View.SetFollowRoot(true);
  EXPECT_DOUBLE_EQ(View.CameraForPaint().Target.x, 30);
  View.SetFollowRoot(false);
  EXPECT_DOUBLE_EQ(View.CameraForPaint().Target.x, View.Camera().Target.x);
}

}  // namespace
}  // namespace kalivor
