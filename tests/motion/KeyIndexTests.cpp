// The key index: what it takes from an animation, its lookups, and that posing reads only it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "model/SeqAnimation.h"
#include "motion/FigureMotion.h"
#include "motion/KeyIndexBuilder.h"
#include "support/AllocationCounter.h"
#include "support/RotationExpect.h"
#include "support/SampleEdit.h"

// Every allocation of this program is counted (support/AllocationCounter), so that tests can see
// what an operation allocates.
using kalivor::test::gAllocations;
using kalivor::test::gRequestedBytes;

namespace kalivor {
namespace {

using test::NearVec3;
using test::SameRotation;

void Key(TSeqAnimation& a, int32_t Frame, const char* Joint, const TQuaternion& q) {
  test::ChangeSample(a, Frame, Joint, [&](TSeqJoint& s) {
    s.SetRotation(q);
    s.HasRotation = true;
  });
}

TEST(KeyIndex, TakesRotationKeysAsStoredAndSkipsFillers) {
  TSeqAnimation a;
  a.Clear();
  a.FileKind = 2;
  a.FramesPerSecond = 1000;
  Key(a, 0, "pelvis", {0, 0, 0, 2});
  Key(a, 40, "Back", {0.5, 0, 0, 0});
  Key(a, 80, "pelvis", {0, 0, 1, 0});
  test::ChangeSample(a, 40, "pelvis", [](TSeqJoint& s) { s.SetRotation({1, 0, 0, 0}); });  // a filler
  TSeqFrame& f = a.FindOrAddFrame(40);
  f.LocationY = 1.5f;
  f.HasLocationY = true;
  f.LocationX = 9;  // not a key
  f.RotationW = 0.5f;
  f.RotationX = 0.5f;
  f.RotationY = 0.5f;
  f.RotationZ = 0.5f;
  f.HasRotation = true;
  a.FindOrAddFrame(120);

  const TKeyIndex index = BuildKeyIndex(a);
  EXPECT_EQ(index.JointNames(), (std::vector<std::string>{"pelvis", "Back"}));
  EXPECT_EQ(index.JointIndex("BACK"), 1);
  EXPECT_EQ(index.JointIndex("neck"), -1);
  EXPECT_EQ(index.FramesPerSecond(), 1000);
  EXPECT_EQ(std::vector<int32_t>(index.FrameNumbers().begin(), index.FrameNumbers().end()),
            (std::vector<int32_t>{0, 40, 80, 120}));
  const TRotationTrack& pelvis = index.JointRotation(0);
  ASSERT_EQ(pelvis.Count(), 2);
  EXPECT_EQ(pelvis.Frames()[0], 0);
  EXPECT_EQ(pelvis.Frames()[1], 80);
  EXPECT_EQ(pelvis.Values()[0].w, 2);  // as stored, not normalised
  EXPECT_EQ(pelvis.Values()[1].z, 1);
  ASSERT_EQ(index.JointRotation(1).Count(), 1);
  EXPECT_EQ(index.JointRotation(1).Values()[0].x, 0.5);
  EXPECT_TRUE(index.FigureLocation(0).Empty());
  ASSERT_EQ(index.FigureLocation(1).Count(), 1);
  EXPECT_EQ(index.FigureLocation(1).Values()[0], 1.5);
  EXPECT_TRUE(index.FigureLocation(2).Empty());
  ASSERT_EQ(index.FigureRotation().Count(), 1);
  EXPECT_TRUE(SameRotation(index.FigureRotation().Values()[0], {0.5, 0.5, 0.5, 0.5}));
}

TEST(KeyIndex, SamplesOutOfDefinitionOrderReachTheirJoint) {
  TSeqAnimation a;
  a.Clear();
  a.FindOrAddJoint("pelvis");
  a.FindOrAddJoint("back");
  TSeqJoint back;  // first in the frame, second in the definitions, spelt otherwise
  back.SetRotation({0, 1, 0, 0});
  back.HasRotation = true;
  a.SetFrameJoint(1, "BACK", back);
  a.SetFrameJoint(1, "pelvis", TSeqJoint());  // a filler after it
  ASSERT_EQ(test::FrameSampleNames(a, 1), (std::vector<std::string>{"BACK", "pelvis"}));
  // (A sample without a definition, or a second sample of one joint in a frame, cannot be made:
  // every sample belongs to one joint and one frame.)
  const TKeyIndex index = BuildKeyIndex(a);
  EXPECT_TRUE(index.JointRotation(0).Empty());
  ASSERT_EQ(index.JointRotation(1).Count(), 1);
  EXPECT_EQ(index.JointRotation(1).Values()[0].y, 1);
}

TEST(KeyIndex, RateOfAFreshAnimationFollowsItsKind) {
  TSeqAnimation fresh;  // FramesPerSecond 0 until a load
  EXPECT_EQ(BuildKeyIndex(fresh).FramesPerSecond(), 30);
  fresh.FileKind = 2;
  EXPECT_EQ(BuildKeyIndex(fresh).FramesPerSecond(), 1000);
}

struct TNeighbourCase {
  double T;
  bool HasNext;
  int32_t Next;
  bool HasPrevious;
  int32_t Previous;
};

TEST(KeyIndex, NextAndPreviousKeyFrames) {
  const std::vector<int32_t> frames = {-5, 0, 10, 30};
  const TNeighbourCase cases[] = {
      {-10, true, -5, false, 0}, {-5, true, 0, false, 0}, {-4.5, true, 0, true, -5}, {0, true, 10, true, -5},
      {10, true, 30, true, 0},   {29.9, true, 30, true, 10}, {30, false, 0, true, 10}, {1e9, false, 0, true, 30},
  };
  for (const TNeighbourCase& c : cases) {
    int32_t next = 12345, previous = 12345;
    EXPECT_EQ(NextKeyFrame(frames, c.T, next), c.HasNext) << c.T;
    if (c.HasNext) {
      EXPECT_EQ(next, c.Next) << c.T;
    }
    EXPECT_EQ(PreviousKeyFrame(frames, c.T, previous), c.HasPrevious) << c.T;
    if (c.HasPrevious) {
      EXPECT_EQ(previous, c.Previous) << c.T;
    }
  }
  int32_t unused = 0;
  EXPECT_FALSE(NextKeyFrame({}, 0, unused));
  EXPECT_FALSE(PreviousKeyFrame({}, 0, unused));
}

TEST(KeyIndex, TimesThatAreNotNumbersGiveAKeyNotGarbage) {
  TRotationTrack track;
  track.Add(0, {0, 0, 0, 1});
  track.Add(10, {0, 0, 1, 0});
  TScalarTrack scalar;
  scalar.Add(0, 1);
  scalar.Add(10, 3);
  for (const double t : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity()}) {
    const TQuaternion q = track.At(t);
    EXPECT_TRUE(SameRotation(q, {0, 0, 0, 1}) || SameRotation(q, {0, 0, 1, 0})) << t;
    const double v = scalar.At(t);
    EXPECT_TRUE(v == 1 || v == 3) << t;
  }
}

// Eight joints keyed in every frame, the figure's four channels too.
void DenseAnimation(TSeqAnimation& a, int Frames) {
  a.Clear();
  const char* joints[] = {"pelvis", "back", "neck", "head", "rthip", "rtknee", "lfhip", "lfknee"};
  for (int n = 1; n <= Frames; ++n) {
    for (int j = 0; j < 8; ++j) Key(a, n, joints[j], QuatFromAxisAngle({1, 0, 0}, 0.01 * n + j));
    TSeqFrame& f = a.FindOrAddFrame(n);
    f.LocationX = static_cast<float>(0.01 * n);
    f.HasLocationX = f.HasLocationY = f.HasLocationZ = f.HasRotation = true;
  }
}

TEST(KeyIndex, BuildAllocatesPerTrackNotPerSample) {
  TSeqAnimation small, large;
  DenseAnimation(small, 1000);
  DenseAnimation(large, 10000);
  size_t before = gAllocations.load();
  const TKeyIndex smallIndex = BuildKeyIndex(small);
  const size_t smallCount = gAllocations.load() - before;
  before = gAllocations.load();
  const TKeyIndex largeIndex = BuildKeyIndex(large);
  const size_t largeCount = gAllocations.load() - before;
  EXPECT_EQ(largeIndex.JointRotation(7).Count(), 10000);
  // Ten times the samples; vectors that grow geometrically add a few allocations per track.
  EXPECT_LT(largeCount, 2 * smallCount) << smallCount << " then " << largeCount;
}

TEST(KeyIndex, SparseAnimationCostsWhatItsKeysCost) {
  // 2,000 joints, each keyed once in a frame of its own: 2,000 samples, 2,000 frames. Room for
  // every joint in every frame would be 4 million keys (about 144 MB).
  TSeqAnimation a;
  a.Clear();
  for (int j = 0; j < 2000; ++j) {
    const std::string name = 'j' + std::to_string(j);
    Key(a, j, name.c_str(), QuatIdentity());
  }
  const size_t before = gRequestedBytes.load();
  const TKeyIndex index = BuildKeyIndex(a);
  EXPECT_EQ(index.JointRotation(1999).Count(), 1);
  EXPECT_LT(gRequestedBytes.load() - before, size_t{2'000'000});
}

TEST(KeyIndex, PosingReadsTheIndexAloneAndAllocatesNothing) {
  TSeqAnimation a;
  DenseAnimation(a, 50);
  TFigureMotion motion;
  motion.Rebuild(a);
  TPose before, after;
  motion.Evaluate(20.25, {}, before);
  // The index holds everything a pose needs: the animation can go.
  a.Clear();
  motion.Evaluate(0, {}, after);  // sizes the pose
  const size_t allocations = gAllocations.load();
  for (double t = 0; t < 60; t += 0.5) motion.Evaluate(t, {}, after);
  EXPECT_EQ(gAllocations.load(), allocations);
  motion.Evaluate(20.25, {}, after);
  ASSERT_EQ(after.Joints.size(), before.Joints.size());
  for (size_t i = 0; i < after.Joints.size(); ++i) {
    EXPECT_TRUE(NearVec3(after.Joints[i].Position, before.Joints[i].Position, 0)) << i;
    EXPECT_TRUE(SameRotation(after.Joints[i].Rotation, before.Joints[i].Rotation, 0)) << i;
  }
  EXPECT_FALSE(SameRotation(before.Joints[1].Local, QuatIdentity(), 1e-3));
}

}  // namespace
}  // namespace kalivor
