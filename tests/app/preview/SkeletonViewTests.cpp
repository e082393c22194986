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

using test::IsCentreColour;
using test::IsFigureColour;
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
  // Stopping keeps the picture where following left it.
  EXPECT_DOUBLE_EQ(View.Camera().Target.x, 30);
}

// Fit (0) frames the whole figure, also one reaching far from its root, in every view and in the
// free orbit, whether the view follows the root or not: every joint's point and every bone's end
// is inside the picture, and the picture shows a joint there.
TEST_F(SkeletonViewTest, FitFramesTheWholeFigureInEveryViewWithAndWithoutFollow) {
  // The body leant sideways to its left (+x) with both arms stretched on along it, the left leg
  // kicked forward (+z), the figure away from the origin: the root is far from the figure's middle.
  auto turn = [&](const char* Joint, const TQuaternion& q) {
    TSeqJoint sample;
    sample.SetRotation(q);
    sample.HasRotation = true;
    Anim.SetFrameJoint(0, Joint, sample);
  };
  turn("back", QuatFromAxisAngleDeg({0, 0, 1}, -90));
  turn("rtshoulder", QuatFromAxisAngleDeg({0, 0, 1}, 180));
  turn("lfshoulder", QuatFromAxisAngleDeg({0, 0, 1}, 180));
  turn("lfhip", QuatFromAxisAngleDeg({1, 0, 0}, -90));
  TSeqFrame& frame = Anim.FindOrAddFrame(0);
  frame.LocationX = 3;
  frame.LocationZ = -2;
  frame.HasLocationX = frame.HasLocationZ = true;
  Motion.Rebuild(Anim);
  View.SetMotion(&Motion);
  View.resize(300, 400);
  TPose pose;
  Motion.Evaluate(0, View.Conventions(), pose);

  struct TCase {
    const char* What;
    Qt::Key Key;
    QPoint Drag;  // orbits the camera before the fit
  };
  const TCase cases[] = {{"front", Qt::Key_1, {}}, {"side", Qt::Key_2, {}}, {"top", Qt::Key_3, {}},
                         {"perspective", Qt::Key_4, {}}, {"free orbit", Qt::Key_4, {-150, 60}}};
  for (const TCase& c : cases) {
    for (const bool follow : {false, true}) {
      SCOPED_TRACE(std::string(c.What) + (follow ? ", following" : ", not following"));
      QTest::keyClick(&View, c.Key);
      if (!c.Drag.isNull()) {
        QTest::mousePress(&View, Qt::LeftButton, {}, QPoint(150, 200));
        QTest::mouseMove(&View, QPoint(150, 200) + c.Drag / 2);
        QTest::mouseMove(&View, QPoint(150, 200) + c.Drag);
        QTest::mouseRelease(&View, Qt::LeftButton, {}, QPoint(150, 200) + c.Drag);
      }
      View.SetFollowRoot(follow);
      QTest::keyClick(&View, Qt::Key_0);
      const QImage picture = View.grab().toImage();
      const TViewProjection projection(View.CameraForPaint(), QRectF(View.rect()));
      for (int i = 0; i < Motion.Figure().Count(); ++i) {
        const TJointPose& joint = pose.Joints[static_cast<size_t>(i)];
        const std::string name = Motion.Figure().Joint(i).Name;
        QPointF at;
        ASSERT_TRUE(projection.Project(joint.Position, at)) << name;
        ASSERT_TRUE(QRectF(View.rect()).contains(at)) << name << " at " << at.x() << "," << at.y();
        const QRect around(at.toPoint() - QPoint(1, 1), QSize(3, 3));
        EXPECT_GT(PixelsWhere(picture, around, IsFigureColour).Count, 0) << name;
        ASSERT_TRUE(projection.Project(joint.End, at)) << name;
        EXPECT_TRUE(QRectF(View.rect()).contains(at)) << "the end of " << name << " at " << at.x() << "," << at.y();
      }
    }
  }
}

// The preview says in its top right corner whether it follows the root (F switches).
TEST_F(SkeletonViewTest, TheCornerShowsWhetherTheViewFollowsTheRoot) {
  const QRect corner(View.width() - 90, 0, 90, 24);
  for (const bool follow : {true, false, true}) {
    View.SetFollowRoot(follow);
    const QImage picture = View.grab().toImage();
    const int text = PixelsWhere(picture, corner, IsCentreColour).Count;
    if (follow)
      EXPECT_GT(text, 10);
    else
      EXPECT_EQ(text, 0);
  }
  QTest::keyClick(&View, Qt::Key_F);
  EXPECT_EQ(PixelsWhere(View.grab().toImage(), corner, IsCentreColour).Count, 0);
}

}  // namespace
}  // namespace kalivor
