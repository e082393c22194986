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

}  // namespace
}  // namespace kalivor
