// Which points of a figure count as its feet, and when a point touches the ground.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "motion/GroundContact.h"
#include "motion/Skeleton.h"

namespace kalivor {
namespace {

// One row of the table: a figure's joint tags and the foot points FootPoints must return for it,
// compared as names in order.
struct TFootCase {
  const char* Name;
  std::vector<std::string> Joints;
  // The feet: "name" for a joint's own point, "name+" for the end of its end bone, in order.
  std::vector<std::string> Points;
};

const TFootCase kFootCases[] = {
    {"whole legs: ankles and toes, the toes' end; an ankle with its toes has no end bone",
     {"pelvis", "back", "rthip", "rtknee", "rtankle", "rttoes", "lfhip", "lfknee", "lfankle", "lftoes"},
     {"rtankle", "rttoes", "rttoes+", "lfankle", "lftoes", "lftoes+"}},
    {"tags in any letter case",
     {"PELVIS", "RtAnkle", "LFTOES"},
     {"RtAnkle", "RtAnkle+", "LFTOES", "LFTOES+"}},
    {"legs cut at the ankle: the ankle's end bone reaches the toes",
     {"pelvis", "rthip", "rtknee", "rtankle", "lfhip", "lfknee", "lfankle"},
     {"rtankle", "rtankle+", "lfankle", "lfankle+"}},
    {"legs cut at the knee: the shin ends where the ankle would stand",
     {"pelvis", "rthip", "rtknee", "lfhip", "lfknee"},
     {"rtknee", "rtknee+", "lfknee", "lfknee+"}},
    {"thighs only", {"pelvis", "rthip", "lfhip", "back"}, {"rthip", "rthip+", "lfhip", "lfhip+"}},
    {"one foot and a leg cut at the knee",
     {"pelvis", "rthip", "rtknee", "rtankle", "rttoes", "lfhip", "lfknee"},
     {"rtankle", "rttoes", "rttoes+", "lfknee", "lfknee+"}},
    {"no leg: every placed joint, the root without keys too; not an unplaced one",
     {"back", "rtshoulder", "camera"},
     {"pelvis", "back", "rtshoulder", "rtshoulder+"}},
};

// Names each contact point by its figure joint's tag, adding "+" when End is set, so a result
// compares with a row's Points as plain strings, order included.
std::vector<std::string> Described(const TFigure& Figure, const std::vector<TContactPoint>& Points) {
  std::vector<std::string> names;
  for (const TContactPoint& p : Points) names.push_back(Figure.Joint(p.FigureJoint).Name + (p.End ? "+" : ""));
  return names;
}

TEST(GroundContact, FeetAreFoundByTheJointTagsAndWithoutLegsEveryJointCounts) {
  for (const TFootCase& c : kFootCases) {
    SCOPED_TRACE(c.Name);
    // The figure takes the default skeleton and the row's tags; SCOPED_TRACE puts the row's name
    // on any failure.
    const TFigure figure(DefaultSkeleton(), c.Joints);
    EXPECT_EQ(Described(figure, FootPoints(figure)), c.Points);
  }
}

// The end of a foot point is where the pose puts the end bone; its own point where the joint stands.
TEST(GroundContact, PointsAreTheJointOrItsEndInThePose) {
  // The knee is the last leg joint present, so the feet are rtknee's own point and the end of its
  // end bone, both at figure joint 2.
  const TFigure figure(DefaultSkeleton(), {"pelvis", "rthip", "rtknee"});
  TPose pose;
  // Three pose joints cover figure joints 0 to 2; only joint 2 gets a position and an end, with
  // distinct z so that the two points can be told apart.
  pose.Joints.resize(3);
  pose.Joints[2].Position = {1, 2, 3};
  pose.Joints[2].End = {4, 5, 6};
  const std::vector<TContactPoint> points = FootPoints(figure);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(ContactPointIn(pose, points[0]).z, 3);
  EXPECT_EQ(ContactPointIn(pose, points[1]).z, 6);
}

struct TTouchCase {
  const char* Name;
  TVec3 From, To;
  double Seconds;
  bool Touches;
};

// Worked limits: a point at exactly kContactHeight still touches, and one at 0.0201 does not. A
// step of 0.049 m in 0.1 s is 0.49 m/s and touches; 0.05 m is 0.5 m/s and does not. The
// across-and-down step is sqrt(0.03² + 0.02² + 0.03²) ≈ 0.047 m, about 0.47 m/s. Lifting off ends
// above the limit though it starts below it. A zero duration and a step of 1e300 both give no
// touch.
const TTouchCase kTouchCases[] = {
    {"standing still on the ground", {0, 0, 0}, {0, 0, 0}, 0.1, true},
    {"2 cm above it", {0, kContactHeight, 0}, {0, kContactHeight, 0}, 0.1, true},
    {"2.01 cm above it", {0, 0.0201, 0}, {0, 0.0201, 0}, 0.1, false},
    {"lifting off", {0, 0.01, 0}, {0, 0.0201, 0}, 0.1, false},
    {"sunk a metre", {0, -1, 0}, {0.01, -1, 0}, 0.1, true},
    {"sliding at 0.49 m/s", {0, 0.01, 0}, {0, 0.01, 0.049}, 0.1, true},
    {"sliding at 0.5 m/s", {0, 0.01, 0}, {0, 0.01, 0.05}, 0.1, false},
    {"0.47 m/s across and down", {0, 0.01, 0}, {0.03, -0.01, 0.03}, 0.1, true},
    {"a step of no time", {0, 0, 0}, {0, 0, 0}, 0, false},
    {"a huge step", {0, 0, 0}, {1e300, 0, 1e300}, 0.1, false},
};

TEST(GroundContact, APointTouchesTheGroundWhenItIsNearAndSlow) {
  for (const TTouchCase& c : kTouchCases) EXPECT_EQ(TouchesGround(c.From, c.To, c.Seconds), c.Touches) << c.Name;
}

// Only x and z count: differences of 3 and 4 give 5, and the y difference of 12 is left out.
TEST(GroundContact, DistanceAlongTheGroundLeavesTheHeightOut) {
  EXPECT_DOUBLE_EQ(GroundDistance({1, 2, 3}, {4, -10, 7}), 5);
}

}  // namespace
}  // namespace kalivor
