// Which joints of an animation are drawn, from which parent each hangs, and their offsets.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "motion/Figure.h"
#include "motion/SkeletonFile.h"
#include "support/RotationExpect.h"

namespace kalivor {
namespace {

using test::NearVec3;

struct TDrawnCase {
  const char* Name;
  const char* Parent;  // "" for the root
  int AnimationJoint;
  bool Placed;
  TVec3 Offset;
  EFigureSide Side;
};

TEST(Figure, DrawsKnownJointsInTableOrderThenUnplacedOnes) {
  const std::vector<std::string> animation = {"head", "Tentacle", "RTELBOW", "back",  "neck",
                                              "Pelvis", "obj",     "rtwrist", "tail3", "lfear"};
  const TFigure figure(DefaultSkeleton(), animation);
  const TDrawnCase expected[] = {
      {"Pelvis", "", 5, true, {0, 1, 0}, EFigureSide::Centre},
      {"back", "Pelvis", 3, true, {0, 0.10, 0}, EFigureSide::Centre},
      {"neck", "back", 4, true, {0, 0.42, 0}, EFigureSide::Centre},
      // neck2 missing: its offset is summed in.
      {"head", "neck", 0, true, {0, 0.13, 0.02}, EFigureSide::Centre},
      // rtshoulder missing: its candidates (rtsternum, back) are tried; rtsternum is missing too.
      {"RTELBOW", "back", 2, true, {-0.19, 0.08, 0}, EFigureSide::Right},
      {"rtwrist", "RTELBOW", 7, true, {0, -0.26, 0}, EFigureSide::Right},
      {"tail3", "Pelvis", 8, true, {0, 0.02, -0.40}, EFigureSide::Centre},
      // rtfingers missing: the second candidate.
      {"obj", "rtwrist", 6, true, {0, -0.14, 0}, EFigureSide::Right},
      {"lfear", "head", 9, true, {0.075, 0.07, 0}, EFigureSide::Left},
      {"Tentacle", "Pelvis", 1, false, {0, 0, 0}, EFigureSide::Centre},
  };
  ASSERT_EQ(figure.Count(), static_cast<int>(std::size(expected)));
  EXPECT_EQ(figure.UnplacedCount(), 1);
  for (int i = 0; i < figure.Count(); ++i) {
    const TDrawnCase& e = expected[i];
    const TFigureJoint& j = figure.Joint(i);
    SCOPED_TRACE(e.Name);
    EXPECT_EQ(j.Name, e.Name);
    EXPECT_EQ(j.Parent < 0 ? std::string() : figure.Joint(j.Parent).Name, e.Parent);
    EXPECT_LT(j.Parent, i);
    EXPECT_EQ(j.AnimationJoint, e.AnimationJoint);
    EXPECT_EQ(figure.IndexOfAnimationJoint(e.AnimationJoint), i);
    EXPECT_EQ(j.Placed, e.Placed);
    EXPECT_TRUE(NearVec3(j.Offset, e.Offset, 1e-15));
    EXPECT_EQ(j.Side, e.Side);
  }
  EXPECT_EQ(figure.IndexOf("rtelbow"), 4);
  EXPECT_EQ(figure.IndexOf("rtshoulder"), -1);
  EXPECT_EQ(figure.IndexOfAnimationJoint(10), -1);
}

TEST(Figure, RootIsAlwaysDrawn) {
  const TFigure noPelvis(DefaultSkeleton(), {"lfhip"});
  ASSERT_EQ(noPelvis.Count(), 2);
  EXPECT_EQ(noPelvis.Joint(0).Name, "pelvis");
  EXPECT_EQ(noPelvis.Joint(0).AnimationJoint, -1);
  EXPECT_TRUE(noPelvis.Joint(0).Placed);
  EXPECT_EQ(noPelvis.Joint(1).Parent, 0);
  EXPECT_EQ(noPelvis.Joint(1).Side, EFigureSide::Left);

  const TFigure nothing(DefaultSkeleton(), {});
  ASSERT_EQ(nothing.Count(), 1);
  EXPECT_EQ(nothing.Joint(0).Name, "pelvis");

  const TFigure onlyUnknown(DefaultSkeleton(), {"wing"});
  ASSERT_EQ(onlyUnknown.Count(), 2);
  EXPECT_EQ(onlyUnknown.Joint(1).Parent, 0);
  EXPECT_FALSE(onlyUnknown.Joint(1).Placed);
}

TEST(Figure, CandidateOffTheTableChainKeepsTheRestGeometry) {
  // c's table parent is a; its second candidate b is not an ancestor of c in the table.
  const TSkeleton skeleton = ReadSkeleton(
      "root: : 0, 1, 0\n"
      "a: root: 1, 0, 0\n"
      "b: root: 0, 1, 0\n"
      "c: a, b: 0, 0, 1\n");
  const TFigure figure(skeleton, {"root", "b", "c"});
  const int c = figure.IndexOf("c");
  ASSERT_GE(c, 0);
  EXPECT_EQ(figure.Joint(figure.Joint(c).Parent).Name, "b");
  EXPECT_TRUE(NearVec3(figure.Joint(c).Offset, {1, -1, 1}));
  EXPECT_TRUE(NearVec3(figure.Joint(c).RestPosition, {1, 1, 1}));
}

// A placed joint from which no drawn joint hangs ends in a bone to where its first child stands in
// the skeleton, or, where the skeleton ends (or its first child has no length), in a third of its
// own bone continued; a joint with a drawn child, an unplaced joint and a lone root have none.
TEST(Figure, JointsThatEndTheFiguresChainEndInABone) {
  const TSkeleton custom = ReadSkeleton(
      "root: : 0, 1, 0\n"
      "arm: root: 0.3, 0, 0\n"
      "twist: arm: 0, 0, 0\n"
      "hand: twist: 0.2, 0, 0\n");
  TSkeleton lone;
  lone.AddJoint("root", {}, {0, 1, 0});
  struct TCase {
    const char* What;
    const TSkeleton* Skeleton;
    std::vector<std::string> Joints;
    const char* Joint;
    bool HasEnd;
    TVec3 End;
  };
  const TSkeleton& seq = DefaultSkeleton();
  const TCase cases[] = {
      {"shoulder without its elbow: the upper arm", &seq, {"pelvis", "back", "lfshoulder"}, "lfshoulder", true,
       {0, -0.30, 0}},
      {"knee without its ankle: the shin", &seq, {"pelvis", "rthip", "rtknee"}, "rtknee", true, {0, -0.44, -0.02}},
      {"elbow without its wrist, its child a prop", &seq, {"rtelbow", "obj"}, "rtelbow", false, {}},
      {"wrist, its fingers missing too", &seq, {"rtelbow", "rtwrist"}, "rtwrist", true, {0, -0.09, 0}},
      {"head: to the top of the skull", &seq, {"pelvis", "neck", "head"}, "head", true, {0, 0.20, 0}},
      {"toes: the skeleton ends", &seq, {"lfankle", "lftoes"}, "lftoes", true, {0, -0.05 / 3, 0.13 / 3}},
      {"an ear: the skeleton ends", &seq, {"head", "lfear"}, "lfear", true, {0.025, 0.07 / 3, 0}},
      {"knee with its ankle", &seq, {"lfknee", "lfankle"}, "lfknee", false, {}},
      {"root of the joints", &seq, {"pelvis", "back"}, "pelvis", false, {}},
      {"root alone: to the back", &seq, {"pelvis"}, "pelvis", true, {0, 0.10, 0}},
      {"root of unplaced joints", &seq, {"pelvis", "wing"}, "pelvis", false, {}},
      {"unplaced joint", &seq, {"pelvis", "wing"}, "wing", false, {}},
      {"first child of no length: its own bone on", &custom, {"root", "arm"}, "arm", true, {0.1, 0, 0}},
      {"root of a skeleton of one joint", &lone, {"root"}, "root", false, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const TFigure figure(*c.Skeleton, c.Joints);
    const int at = figure.IndexOf(c.Joint);
    ASSERT_GE(at, 0);
    EXPECT_EQ(figure.Joint(at).HasEnd, c.HasEnd);
    if (c.HasEnd) {
      EXPECT_TRUE(NearVec3(figure.Joint(at).EndOffset, c.End, 1e-15));
    }
  }
}

}  // namespace
}  // namespace kalivor
