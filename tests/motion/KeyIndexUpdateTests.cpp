// The key index brought up to date after an edit from the edit's scope: the same index as one built
// from the whole animation, after each key edit and its undo, while the joints the edit did not
// touch keep their tracks as they were (not built again).

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/SeqAnimation.h"
#include "motion/FigureMotion.h"
#include "motion/KeyEdits.h"
#include "motion/KeyIndexBuilder.h"
#include "motion/KeyIndexUpdate.h"
#include "motion/KeyReduction.h"
#include "support/SeedFiles.h"

namespace kalivor {
namespace {

// Compares bit patterns rather than values, so an updated index must equal a fresh build exactly:
// 0.0 against -0.0 fails, and a NaN matches only a NaN with the same bits.
bool SameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

// Two rotation tracks match only with the same key count and, key by key, the same frame and
// bit-identical x, y, z and w.
bool SameTrack(const TRotationTrack& a, const TRotationTrack& b) {
  if (a.Count() != b.Count()) return false;
  for (int k = 0; k < a.Count(); ++k) {
    const TQuaternion p = a.Values()[static_cast<size_t>(k)], q = b.Values()[static_cast<size_t>(k)];
    if (a.Frames()[static_cast<size_t>(k)] != b.Frames()[static_cast<size_t>(k)] || !SameBits(p.x, q.x) ||
        !SameBits(p.y, q.y) || !SameBits(p.z, q.z) || !SameBits(p.w, q.w))
      return false;
  }
  return true;
}

bool SameTrack(const TScalarTrack& a, const TScalarTrack& b) {
  if (a.Count() != b.Count()) return false;
  for (int k = 0; k < a.Count(); ++k)
    if (a.Frames()[static_cast<size_t>(k)] != b.Frames()[static_cast<size_t>(k)] ||
        !SameBits(a.Values()[static_cast<size_t>(k)], b.Values()[static_cast<size_t>(k)]))
      return false;
  return true;
}

::testing::AssertionResult SameIndex(const TKeyIndex& a, const TKeyIndex& b) {
  // Checks names, every joint track, the three figure location axes, the figure rotation, the
  // frame list and the rate, and reports the first part that differs.
  if (a.JointNames() != b.JointNames()) return ::testing::AssertionFailure() << "joints differ";
  for (int j = 0; j < a.JointCount(); ++j)
    if (!SameTrack(a.JointRotation(j), b.JointRotation(j))) return ::testing::AssertionFailure() << "joint " << j;
  for (int axis = 0; axis < 3; ++axis)
    if (!SameTrack(a.FigureLocation(axis), b.FigureLocation(axis)))
      return ::testing::AssertionFailure() << "figure location " << axis;
  if (!SameTrack(a.FigureRotation(), b.FigureRotation())) return ::testing::AssertionFailure() << "figure rotation";
  if (!std::equal(a.FrameNumbers().begin(), a.FrameNumbers().end(), b.FrameNumbers().begin(), b.FrameNumbers().end()))
    return ::testing::AssertionFailure() << "frame numbers";
  if (a.FramesPerSecond() != b.FramesPerSecond()) return ::testing::AssertionFailure() << "rate";
  return ::testing::AssertionSuccess();
}

// Make builds the edit from the loaded animation, so cases can aim at its middle frame, last frame
// or last joint.
struct TScopeCase {
  const char* Name;
  std::function<std::unique_ptr<TSeqEdit>(const TSeqAnimation&)> Make;
};

// Frame number at the middle position; with 5 frames, position 5 / 2 = 2, the third frame. The
// loop only calls it after checking for at least 2 frames.
int32_t Middle(const TSeqAnimation& a) { return a.FrameNumber(a.FrameCount() / 2); }

const TScopeCase kCases[] = {
    {"set a rotation key",
     [](const TSeqAnimation& a) { return std::make_unique<TSetRotationKeysEdit>(0, Middle(a), TQuaternion{0, 0.6, 0, 0.8}); }},
    {"set a key after the end",
     [](const TSeqAnimation& a) { return std::make_unique<TSetRotationKeysEdit>(0, a.LastFrameNumber() + 4, TQuaternion{}); }},
    {"set the figure's keys",
     [](const TSeqAnimation& a) { return std::make_unique<TSetFigureKeysEdit>(Middle(a) + 1, TVec3{1, 2, 3}, TQuaternion{}); }},
    {"delete a joint's keys",
     [](const TSeqAnimation&) { return std::make_unique<TDeleteKeysEdit>(TKeySelection{JointSpan(0, INT32_MIN, INT32_MAX)}); }},
    {"move a joint's keys",
     [](const TSeqAnimation& a) {
       // Shifts every key of the last joint, over the whole frame range, 2 frames later.
       return std::make_unique<TMoveKeysEdit>(TKeySelection{JointSpan(a.JointCount() - 1, INT32_MIN, INT32_MAX)}, 2);
     }},
    {"move whole frames",
     [](const TSeqAnimation& a) { return std::make_unique<TMoveKeysEdit>(EveryChannel(a, Middle(a), INT32_MAX), 3); }},
    {"insert the pose's keys",
     [](const TSeqAnimation& a) { return std::make_unique<TInsertPoseKeysEdit>(Middle(a) + 1, std::vector<int32_t>{}, true); }},
    {"reduce the keys",
     [](const TSeqAnimation&) {
       TKeyReductionOptions options;
       options.Degrees = 2;
       return std::make_unique<TReduceKeysEdit>(options);
     }},
};

// Runs each edit case on every example and seed file, comparing the updated index with a full
// build after Apply and again after Revert.
TEST(KeyIndexUpdate, GivesTheIndexOfTheWholeAnimationAfterEachEditAndItsUndo) {
  int updated = 0;
  for (const std::string& file : test::ExampleAndSeedFiles()) {
    for (const TScopeCase& c : kCases) {
      SCOPED_TRACE(std::filesystem::path(file).filename().string() + ": " + c.Name);
      TSeqAnimation a;
      a.LoadFromFile(file);
      a.RebaseFrameNumbers();
      // Skips files too small for the cases, and files whose last frame number is above INT32_MAX
      // / 2, so that adding 4 or moving keys by a few frames stays far from int32 overflow.
      if (a.FrameCount() < 2 || a.JointCount() == 0 || a.LastFrameNumber() > INT32_MAX / 2) continue;
      TKeyIndex index = BuildKeyIndex(a);
      std::unique_ptr<TSeqEdit> edit = c.Make(a);
      // An edit that reports no change is skipped and not counted.
      if (!edit->Apply(a)) continue;
      // The scope is read once after Apply and reused after Revert, so one scope must cover the
      // change in both directions.
      const TEditScope scope = edit->Scope();
      EXPECT_FALSE(scope.Whole);
      UpdateKeyIndex(index, a, scope);
      EXPECT_TRUE(SameIndex(index, BuildKeyIndex(a)));
      edit->Revert(a);
      UpdateKeyIndex(index, a, scope);
      EXPECT_TRUE(SameIndex(index, BuildKeyIndex(a)));
      ++updated;
    }
  }
  // Requires that at least 60 file and case pairs actually ran, so skipped cases cannot let the
  // test pass with nothing checked.
  EXPECT_GE(updated, 60);
}

TEST(KeyIndexUpdate, OnlyTheJointsAnEditTouchedAreIndexedAgain) {
  TSeqAnimation a;
  a.Clear();
  a.FileKind = 1;
  for (const char* name : {"pelvis", "back", "neck"}) a.FindOrAddJoint(name).HasRotation = true;
  for (int32_t n = 1; n <= 50; ++n) {
    int frame = 0;
    // Creates the frame and writes its position into frame, which SetSample then uses.
    a.FindOrAddFrame(n, &frame);
    for (int j = 0; j < 3; ++j) {
      TSeqJoint s;
      // Joint j at frame n turns n + 10 * j degrees about y, for example 25 degrees for the neck
      // at frame 5.
      s.Rotation = QuatFromAxisAngleDeg({0, 1, 0}, n + 10 * j);
      s.HasRotation = true;
      a.SetSample(frame, j, s);
    }
  }
  TFigureMotion motion;
  motion.Rebuild(a);
  // Data pointers taken before the edit; if they are unchanged afterwards, those tracks were kept
  // rather than rebuilt.
  const int32_t* pelvis = motion.Keys().JointRotation(0).Frames().data();
  const int32_t* neck = motion.Keys().JointRotation(2).Frames().data();
  const int32_t* frames = motion.Keys().FrameNumbers().data();

  // Frame 20 already exists, so only joint 1 changes and the frame list does not, which the scope
  // checks below confirm.
  TSetRotationKeysEdit set(1, 20, TQuaternion{0, 0, 0.6, 0.8});
  ASSERT_TRUE(set.Apply(a));
  const TEditScope scope = set.Scope();
  EXPECT_FALSE(scope.Whole);
  EXPECT_FALSE(scope.Frames);
  EXPECT_FALSE(scope.Figure);
  EXPECT_EQ(scope.Joints, std::vector<int32_t>{1});
  motion.Update(a, scope);
  EXPECT_EQ(motion.Keys().JointRotation(0).Frames().data(), pelvis);
  EXPECT_EQ(motion.Keys().JointRotation(2).Frames().data(), neck);
  EXPECT_EQ(motion.Keys().FrameNumbers().data(), frames);
  EXPECT_TRUE(SameIndex(motion.Keys(), BuildKeyIndex(a)));
  // The figure stays bound: the pose is the one a fresh build gives.
  TFigureMotion fresh;
  fresh.Rebuild(a);
  TPose updated, built;
  motion.Evaluate(20, {}, updated);
  fresh.Evaluate(20, {}, built);
  ASSERT_EQ(updated.Joints.size(), built.Joints.size());
  // The new key turns about z while every other sample turns about y with z at 0, so at frame 20
  // Local.z shows whether joint 1 reads the edited key.
  for (size_t i = 0; i < built.Joints.size(); ++i) EXPECT_EQ(updated.Joints[i].Local.z, built.Joints[i].Local.z);

  // A whole edit (a joint deleted) builds all again.
  TDeleteJointEdit remove("neck");
  ASSERT_TRUE(remove.Apply(a));
  // Removing a joint shifts the later joint indices, so its scope is Whole and the update builds
  // everything again; the joint count drops from 3 to 2.
  EXPECT_TRUE(remove.Scope().Whole);
  motion.Update(a, remove.Scope());
  EXPECT_TRUE(SameIndex(motion.Keys(), BuildKeyIndex(a)));
  EXPECT_EQ(motion.Keys().JointCount(), 2);
}

}  // namespace
}  // namespace kalivor
