// Pictures of posed figures, checked for what matters: the figure inside the picture, the right
// side red on the figure's right, the selected joint highlighted, the captions and the sheet's size.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "PreviewFixtures.h"
#include "draw/PoseSheet.h"
#include "draw/PreviewCamera.h"
#include "draw/SkeletonPainter.h"
#include "motion/FigureMotion.h"
#include "motion/QuatAlgebra.h"

namespace kalivor {
namespace {

using test::IsCentreColour;
using test::IsFigureColour;
using test::IsHighlightColour;
using test::IsLeftColour;
using test::IsRightColour;
using test::PixelsWhere;

QImage RenderOne(const TFigureMotion& Motion, double T, EPreviewView View, QSize Size, const TPoseConventions& Conventions = {}) {
  const double times[] = {T};
  return RenderPoses(Motion, times, Conventions, View, Size, false);
}

TEST(SkeletonPainter, FigureStaysInsideEveryCellOfASheet) {
  TSeqAnimation anim;
  test::LoadExample(anim, "wave-binary.seq");
  TFigureMotion motion;
  motion.Rebuild(anim);
  std::vector<double> times;
  for (double t = 1; t <= 61; t += 6) times.push_back(t);
  const QSize cell(200, 150);
  for (const EPreviewView view : {EPreviewView::Front, EPreviewView::Side, EPreviewView::Top, EPreviewView::Persp}) {
    SCOPED_TRACE(PreviewViewName(view).toStdString());
    const QImage sheet = RenderPoses(motion, times, {}, view, cell, false);
    const TSheetLayout layout = SheetLayoutFor(static_cast<int>(times.size()));
    for (size_t i = 0; i < times.size(); ++i) {
      const QRect area(static_cast<int>(i) % layout.Columns * cell.width(), static_cast<int>(i) / layout.Columns * cell.height(),
                       cell.width(), cell.height());
      const test::TPixelStats figure = PixelsWhere(sheet, area, IsFigureColour);
      ASSERT_GT(figure.Count, 50) << "frame " << times[i];
      // Inside the cell with room to spare, and large enough to be seen.
      EXPECT_TRUE(area.adjusted(3, 3, -3, -3).contains(figure.Bounds)) << "frame " << times[i];
      EXPECT_GT(std::max(figure.Bounds.height(), figure.Bounds.width()), cell.height() / 3) << "frame " << times[i];
    }
  }
}

TEST(SkeletonPainter, TravellingFigureIsFollowedFromCellToCell) {
  TSeqAnimation anim;
  test::BuildStandingFigure(anim);
  for (const int32_t n : {0, 20}) {
    TSeqFrame& f = anim.FindOrAddFrame(n);
    f.LocationX = n == 0 ? 0.0f : 40.0f;
    f.LocationZ = n == 0 ? 0.0f : -25.0f;
    f.HasLocationX = f.HasLocationZ = true;
  }
  TFigureMotion motion;
  motion.Rebuild(anim);
  const std::vector<double> times = {0, 10, 20};
  const QSize cell(160, 120);
  const QImage sheet = RenderPoses(motion, times, {}, EPreviewView::Persp, cell, false);
  std::vector<int> heights;
  for (int i = 0; i < 3; ++i) {
    const QRect area(i % 2 * cell.width(), i / 2 * cell.height(), cell.width(), cell.height());
    const test::TPixelStats figure = PixelsWhere(sheet, area, IsFigureColour);
    ASSERT_GT(figure.Count, 30) << i;
    EXPECT_TRUE(area.adjusted(2, 2, -2, -2).contains(figure.Bounds)) << i;
    heights.push_back(figure.Bounds.height());
  }
  // One scale for every cell: a figure 47 m away is as tall as at the start.
  EXPECT_NEAR(heights[2], heights[0], 3);
}

TEST(SkeletonPainter, RightSideIsRedOnTheFiguresRight) {
  TSeqAnimation anim;
  test::BuildStandingFigure(anim);
  TFigureMotion motion;
  motion.Rebuild(anim);
  const QSize size(400, 300);
  struct TCase {
    const char* Name;
    TPoseConventions Conventions;
    bool RightOnLeftOfPicture;
  };
  // Seen from the front, the figure's right is on the picture's left; turned, it shows its back.
  const TCase cases[] = {{"facing the camera", {}, true}, {"turned", {false, true, false}, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const QImage image = RenderOne(motion, 0, EPreviewView::Front, size, c.Conventions);
    const test::TPixelStats red = PixelsWhere(image, image.rect(), IsRightColour);
    const test::TPixelStats blue = PixelsWhere(image, image.rect(), IsLeftColour);
    const test::TPixelStats middle = PixelsWhere(image, image.rect(), IsCentreColour);
    ASSERT_GT(red.Count, 100);
    ASSERT_GT(blue.Count, 100);
    ASSERT_GT(middle.Count, 50);
    // Mirror images of each other about the spine.
    EXPECT_NEAR(red.Count, blue.Count, red.Count / 4);
    if (c.RightOnLeftOfPicture) {
      EXPECT_LT(red.Bounds.right(), middle.Centroid.x());
      EXPECT_GT(blue.Bounds.left(), middle.Centroid.x());
    } else {
      EXPECT_GT(red.Bounds.left(), middle.Centroid.x());
      EXPECT_LT(blue.Bounds.right(), middle.Centroid.x());
    }
  }
}

TEST(SkeletonPainter, SelectedJointIsHighlightedWhereItIs) {
  TSeqAnimation anim;
  test::BuildStandingFigure(anim);
  TFigureMotion motion;
  motion.Rebuild(anim);
  TPose pose;
  motion.Evaluate(0, {}, pose);
  const TPreviewCamera camera = TPreviewCamera::Preset(EPreviewView::Front);
  const QRectF area(0, 0, 400, 300);
  const int wrist = motion.Figure().IndexOf("lfwrist");
  ASSERT_GE(wrist, 0);

  for (const int selected : {-1, wrist}) {
    QImage image(400, 300, QImage::Format_RGB32);
    QPainter painter(&image);
    TSkeletonPaintOptions options;
    options.SelectedJoint = selected;
    TSkeletonPainter::Paint(painter, area, camera, motion.Figure(), pose, options);
    painter.end();
    const test::TPixelStats glow = PixelsWhere(image, image.rect(), IsHighlightColour);
    if (selected < 0) {
      EXPECT_EQ(glow.Count, 0);
      continue;
    }
    ASSERT_GT(glow.Count, 20);
    QPointF at;
    ASSERT_TRUE(TViewProjection(camera, area).Project(pose.Joints[static_cast<size_t>(wrist)].Position, at));
    EXPECT_NEAR(glow.Centroid.x(), at.x(), 2.0);
    EXPECT_NEAR(glow.Centroid.y(), at.y(), 2.0);
    // The highlight sits on the figure's left side, which the front view shows on the right.
    EXPECT_GT(at.x(), 200);
  }
}

TEST(SkeletonPainter, JointAtFindsTheJointUnderThePoint) {
  TSeqAnimation anim;
  test::BuildStandingFigure(anim);
  TFigureMotion motion;
  motion.Rebuild(anim);
  TPose pose;
  motion.Evaluate(0, {}, pose);
  const TPreviewCamera camera = TPreviewCamera::Preset(EPreviewView::Front);
  const QRectF area(0, 0, 400, 300);
  const TViewProjection projection(camera, area);
  for (const char* name : {"head", "rtwrist", "lfknee"}) {
    const int joint = motion.Figure().IndexOf(name);
    QPointF at;
    ASSERT_TRUE(projection.Project(pose.Joints[static_cast<size_t>(joint)].Position, at));
    EXPECT_EQ(TSkeletonPainter::JointAt(area, camera, motion.Figure(), pose, at + QPointF(2, -1), 8), joint) << name;
  }
  EXPECT_EQ(TSkeletonPainter::JointAt(area, camera, motion.Figure(), pose, QPointF(5, 5), 8), -1);
}

// One frame (0) of the joints Names, every rotation the identity but Turned's, which is Turn.
void PoseOfJoints(TSeqAnimation& Anim, const std::vector<const char*>& Names, const char* Turned,
                  const TQuaternion& Turn) {
  Anim.Clear();
  Anim.FileKind = 1;
  for (const char* name : Names) {
    Anim.FindOrAddJoint(name).HasRotation = true;
    TSeqJoint sample;
    sample.SetRotation(std::string_view(name) == Turned ? Turn : QuatIdentity());
    sample.HasRotation = true;
    Anim.SetFrameJoint(0, name, sample);
  }
}

// Whether a pixel within one of Point matches.
bool MatchesNear(const QImage& Image, QPointF Point, bool (*Match)(QColor)) {
  const QPoint at(static_cast<int>(std::lround(Point.x())), static_cast<int>(std::lround(Point.y())));
  return PixelsWhere(Image, QRect(at - QPoint(1, 1), QSize(3, 3)), Match).Count > 0;
}

// A joint that ends the file's chain still has its bone: to where its first child stands in the
// skeleton (the upper arm of a shoulder without an elbow, the shin of a knee without an ankle, the
// head up to the top of the skull), or a short bone on along its own for a joint that ends the
// skeleton (the toes). The bone turns with the joint.
TEST(SkeletonPainter, JointsThatEndTheFilesChainHaveTheirBone) {
  struct TCase {
    const char* What;
    std::vector<const char*> Joints;
    const char* End;
    TQuaternion Turn;  // of the end joint
    TVec3 Bone;        // from the end joint, in its own frame, rest pose
    EPreviewView View;
    bool (*Colour)(QColor);
  };
  const TCase cases[] = {
      {"upper arm, raised sideways", {"pelvis", "back", "lfshoulder"}, "lfshoulder",
       QuatFromAxisAngleDeg({0, 0, 1}, 90), {0, -0.30, 0}, EPreviewView::Front, IsLeftColour},
      {"shin, bent back", {"pelvis", "rthip", "rtknee"}, "rtknee", QuatFromAxisAngleDeg({1, 0, 0}, 90),
       {0, -0.44, -0.02}, EPreviewView::Side, IsRightColour},
      {"head", {"pelvis", "back", "neck", "head"}, "head", QuatIdentity(), {0, 0.20, 0}, EPreviewView::Front,
       IsCentreColour},
      {"toes, the end of the skeleton", {"pelvis", "lfhip", "lfknee", "lfankle", "lftoes"}, "lftoes", QuatIdentity(),
       {0, -0.05 / 3, 0.13 / 3}, EPreviewView::Side, IsLeftColour},
  };
  const QSize size(600, 600);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TSeqAnimation anim;
    PoseOfJoints(anim, c.Joints, c.End, c.Turn);
    TFigureMotion motion;
    motion.Rebuild(anim);
    TPose pose;
    motion.Evaluate(0, {}, pose);
    const int end = motion.Figure().IndexOf(c.End);
    ASSERT_GE(end, 0);
    const TJointPose& joint = pose.Joints[static_cast<size_t>(end)];
    const TVec3 tip = Vec3Add(joint.Position, QuatRotate(joint.Rotation, c.Bone));

    std::vector<TVec3> points{tip};
    for (const TJointPose& p : pose.Joints) points.push_back(p.Position);
    TPreviewCamera camera = TPreviewCamera::Preset(c.View);
    camera.Fit(points, size.width(), size.height());
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    TSkeletonPainter::Paint(painter, QRectF(QPointF(0, 0), size), camera, motion.Figure(), pose);
    painter.end();

    const TViewProjection projection(camera, QRectF(QPointF(0, 0), size));
    QPointF from, to;
    ASSERT_TRUE(projection.Project(joint.Position, from));
    ASSERT_TRUE(projection.Project(tip, to));
    ASSERT_GT(std::hypot(to.x() - from.x(), to.y() - from.y()), 20) << "a bone long enough to see past the joint's dot";
    for (const double f : {0.4, 0.65, 0.9})
      EXPECT_TRUE(MatchesNear(image, from + (to - from) * f, c.Colour)) << "at " << f << " of the bone";
  }
}

// One frame of the joints Joints, each keyed with its rotation (the identity where none is given).
void BuildOnePose(TSeqAnimation& Anim, const std::vector<std::pair<const char*, TQuaternion>>& Joints) {
  Anim.Clear();
  Anim.FileKind = 1;
  Anim.EndGroupCount = 4;
  for (const auto& [name, rotation] : Joints) {
    Anim.FindOrAddJoint(name).HasRotation = true;
    TSeqJoint sample;
    sample.SetRotation(rotation);
    sample.HasRotation = true;
    Anim.SetFrameJoint(1, name, sample);
  }
}

// The contact sheets draw the same bones, measured on the pictures without their scale: a left arm
// raised 70 degrees sideways from a shoulder whose elbow the file lacks makes the left side wider
// (0.47 m) than high (0.38 m, shoulder above the back), where the collar bone alone was half as
// wide as high; knees whose ankles the file lacks carry their shins, so that the right side
// reaches twice as far below the hips (0.98 m) as above them (0.43 m), where the thigh alone
// reached as far down as the arm's shoulder up.
TEST(SkeletonPainter, ContactSheetsDrawTheBonesOfJointsThatEndTheFilesChain) {
  const QSize cell(400, 400);
  const TQuaternion identity = QuatIdentity();
  TSeqAnimation wave;
  BuildOnePose(wave, {{"pelvis", identity}, {"back", identity}, {"neck", identity}, {"head", identity},
                      {"rtshoulder", QuatFromAxisAngleDeg({0, 0, 1}, -125)}, {"rtelbow", identity}, {"rtwrist", identity},
                      {"lfshoulder", QuatFromAxisAngleDeg({0, 0, 1}, 70)}});
  TFigureMotion waveMotion;
  waveMotion.Rebuild(wave);
  const QImage wavePicture = RenderOne(waveMotion, 1, EPreviewView::Front, cell);
  const test::TPixelStats left = PixelsWhere(wavePicture, wavePicture.rect(), IsLeftColour);
  ASSERT_GT(left.Count, 20);
  EXPECT_GT(left.Bounds.width(), 0.9 * left.Bounds.height()) << left.Bounds.width() << "x" << left.Bounds.height();

  TSeqAnimation walk;
  BuildOnePose(walk, {{"pelvis", identity}, {"back", identity}, {"rthip", identity}, {"rtknee", identity},
                      {"lfhip", identity}, {"lfknee", QuatFromAxisAngleDeg({1, 0, 0}, -40)}, {"rtshoulder", identity},
                      {"lfshoulder", identity}});
  TFigureMotion walkMotion;
  walkMotion.Rebuild(walk);
  const QImage picture = RenderOne(walkMotion, 1, EPreviewView::Front, cell);
  const test::TPixelStats right = PixelsWhere(picture, picture.rect(), IsRightColour);
  const test::TPixelStats middle = PixelsWhere(picture, picture.rect(), IsCentreColour);  // pelvis and back
  ASSERT_GT(right.Count, 20);
  ASSERT_GT(middle.Count, 5);
  const double below = right.Bounds.bottom() - middle.Centroid.y(), above = middle.Centroid.y() - right.Bounds.top();
  EXPECT_GT(below, 1.8 * above) << below << " pixels below the hips, " << above << " above";
}

// Frame numbers and speeds as the transport and the sheets' captions write them: every digit of a
// whole frame number, the shortest decimals of a time between frames.
TEST(PoseSheet, FrameCaptionsWriteWholeNumbersInFull) {
  const std::pair<double, const char*> cases[] = {
      {0, "0"}, {61, "61"}, {100000, "100000"}, {2000000, "2000000"}, {-2147483648.0, "-2147483648"},
      {10.5, "10.5"}, {0.1, "0.1"}, {4, "4"},
  };
  for (const auto& [frame, caption] : cases) EXPECT_EQ(FrameCaption(frame).toStdString(), caption) << caption;
}

// Numbers whose digits do not fit a caption are written with an exponent, never cut short or
// left to whatever the buffer held.
TEST(PoseSheet, FrameCaptionsOfHugeNumbersAreShortAndExact) {
  const std::pair<double, const char*> cases[] = {
      {1e33, "1e+33"}, {2e33, "2e+33"}, {-1e308, "-1e+308"}, {1.7976931348623157e308, "1.7976931348623157e+308"},
      {123456789012345678901234567890.0, "1.2345678901234568e+29"},
  };
  for (const auto& [frame, caption] : cases) EXPECT_EQ(FrameCaption(frame).toStdString(), caption) << caption;
}

TEST(PoseSheet, LayoutIsAsSquareAsTheCountAllows) {
  struct TCase {
    int Count, Columns, Rows;
  };
  const TCase cases[] = {{1, 1, 1}, {2, 2, 1}, {3, 2, 2}, {4, 2, 2}, {5, 3, 2}, {10, 4, 3}, {61, 8, 8}, {64, 8, 8}};
  for (const TCase& c : cases) {
    const TSheetLayout layout = SheetLayoutFor(c.Count);
    EXPECT_EQ(layout.Columns, c.Columns) << c.Count;
    EXPECT_EQ(layout.Rows, c.Rows) << c.Count;
  }
}

TEST(PoseSheet, CellsHaveTheirSizeAndCaptions) {
  TSeqAnimation anim;
  test::BuildStandingFigure(anim);
  TFigureMotion motion;
  motion.Rebuild(anim);
  const std::vector<double> times = {0, 2.5, 5, 7.5, 10};
  const QSize cell(150, 100);
  const QImage with = RenderPoses(motion, times, {}, EPreviewView::Front, cell, true);
  const QImage without = RenderPoses(motion, times, {}, EPreviewView::Front, cell, false);
  EXPECT_EQ(with.size(), QSize(450, 200));
  for (size_t i = 0; i < times.size(); ++i) {
    // The caption's corner of each cell: dark text with captions, background without.
    const QRect corner(static_cast<int>(i) % 3 * 150, static_cast<int>(i) / 3 * 100, 40, 22);
    EXPECT_GT(PixelsWhere(with, corner, IsCentreColour).Count, 5) << i;
    EXPECT_EQ(PixelsWhere(without, corner, IsCentreColour).Count, 0) << i;
  }
  EXPECT_EQ(FrameCaption(12), "12");
  EXPECT_EQ(FrameCaption(2.5), "2.5");
  EXPECT_EQ(FrameCaption(-3), "-3");
}

TEST(PreviewCamera, PresetViewsShowTheFigureAsDocumented) {
  const QRectF area(0, 0, 200, 200);
  struct TCase {
    EPreviewView View;
    TVec3 Point;       // a point off the target
    int PictureRight;  // +1 when it must be right of the centre, -1 left, 0 on the vertical line
    int PictureUp;     // +1 above the centre, -1 below, 0 on the horizontal line
  };
  const TVec3 t{0, 0.9, 0};
  const TCase cases[] = {
      {EPreviewView::Front, {t.x - 0.5, t.y, t.z}, -1, 0},  // the figure's right: picture left
      {EPreviewView::Front, {t.x, t.y + 0.5, t.z}, 0, 1},
      {EPreviewView::Side, {t.x, t.y, t.z + 0.5}, 1, 0},   // its front: picture right
      {EPreviewView::Top, {t.x, t.y, t.z + 0.5}, 0, -1},   // its front: picture down
      {EPreviewView::Top, {t.x - 0.5, t.y, t.z}, -1, 0},
  };
  for (const TCase& c : cases) {
    const TViewProjection projection(TPreviewCamera::Preset(c.View), area);
    QPointF at;
    ASSERT_TRUE(projection.Project(c.Point, at));
    const auto sign = [](double v) { return v > 1e-9 ? 1 : (v < -1e-9 ? -1 : 0); };
    EXPECT_EQ(sign(at.x() - 100), c.PictureRight) << PreviewViewName(c.View).toStdString();
    EXPECT_EQ(sign(100 - at.y()), c.PictureUp) << PreviewViewName(c.View).toStdString();
  }
}

TEST(PreviewCamera, PerspectiveCutsWhatPassesBehindTheCamera) {
  TPreviewCamera camera = TPreviewCamera::Preset(EPreviewView::Persp);
  camera.Yaw = 0;
  camera.Pitch = 0;
  const QRectF area(0, 0, 200, 200);
  const TViewProjection projection(camera, area);
  // A nearer point of the same size looks larger.
  QPointF near, far;
  ASSERT_TRUE(projection.Project({0.5, 0.9, 1}, near));
  ASSERT_TRUE(projection.Project({0.5, 0.9, -1}, far));
  EXPECT_GT(near.x(), far.x());
  QPointF a, b;
  EXPECT_FALSE(projection.Project({0, 0.9, 1000}, a));
  ASSERT_TRUE(projection.ProjectSegment({0, 0.9, 1000}, {0, 0.9, 0}, a, b));
  EXPECT_TRUE(std::isfinite(a.x()) && std::isfinite(a.y()));
  EXPECT_NEAR(b.x(), 100, 1e-9);
  EXPECT_FALSE(projection.ProjectSegment({0, 0.9, 1000}, {0, 0.9, 900}, a, b));
}

TEST(PreviewCamera, PointsThatAreNotFiniteAreNeitherDrawnNorFitted) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const EPreviewView view : {EPreviewView::Front, EPreviewView::Persp}) {
    TPreviewCamera camera = TPreviewCamera::Preset(view);
    const std::vector<TVec3> points = {{0, 0, 0}, {nan, 1, 0}, {0, 2, 0}, {0, 1e308 * 10, 0}};
    camera.Fit(points, 200, 200);
    EXPECT_TRUE(std::isfinite(camera.Height) && std::isfinite(camera.Target.y));
    EXPECT_GE(camera.Height, 2.0);
    const TViewProjection projection(camera, QRectF(0, 0, 200, 200));
    QPointF at(-1, -1), a, b;
    EXPECT_FALSE(projection.Project({nan, 1, 0}, at));
    EXPECT_EQ(at, QPointF(-1, -1));
    EXPECT_FALSE(projection.ProjectSegment({0, 0, 0}, {nan, 1, 0}, a, b));
    EXPECT_TRUE(projection.Project({0, 2, 0}, at));
  }
}

}  // namespace
}  // namespace kalivor
