/*
 * Tests edits of a TSeqAnimation: flipping the X and Z parts of joint rotations, deleting and
 * renaming joints, rescaling figure locations and turning the first frame's pose into keys. Most
 * tests build the same three-joint, three-frame figure with MakeFigure, apply one edit, then check
 * the joint definitions, the per-frame samples and the figure channels. Results are compared with
 * a fresh figure, a dump taken beforehand or a copy made through Assign.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "model/SeqAnimation.h"
#include "support/AnimDump.h"
#include "support/SampleEdit.h"

namespace kalivor {
namespace {

// Three joints in three frames; every sample has a rotation, the head's is not a key.
void MakeFigure(TSeqAnimation& a) {
  // Clearing first means a reused animation is rebuilt from nothing, so the counts below hold.
  a.Clear();
  a.FileKind = 1;
  // The definitions are added in this order, so pelvis, back and head take indices 0, 1 and 2,
  // which the delete and rename tests depend on.
  for (const char* n : {"pelvis", "back", "head"}) a.FindOrAddJoint(n).HasRotation = true;
  for (int32_t f = 1; f <= 3; ++f) {
    TSeqFrame& frame = a.FindOrAddFrame(f);
    frame.RotationX = 0.25f;
    frame.RotationZ = 0.5f;
    int d = 0;
    for (const char* n : {"pelvis", "back", "head"}) {
      TSeqJoint s;
      // At frame 2, pelvis gets (0.2, 0.2, -0.6, 0.9). The head (d == 2) gets z = 0.0 and is not a
      // key, so its zero shows a sign change after inversion.
      s.Rotation = {0.1 * f, 0.2, d == 2 ? 0.0 : -0.3 * f, 0.9};
      s.HasRotation = d != 2;
      // Location x equals the frame number, which the rescale test reads back to confirm that
      // joint samples are left alone.
      s.Location = {1.0 * f, 2, 3};
      a.SetFrameJoint(f, n, s);
      ++d;
    }
  }
}

std::vector<std::string> SampleNames(const TSeqAnimation& a, int32_t n) { return test::FrameSampleNames(a, n); }

TEST(SeqJointEdits, InvertQuatXZFlipsEverySampleReachedByADefinition) {
  TSeqAnimation a;
  MakeFigure(a);
  // Every sample belongs to a definition and is counted; a frame without samples adds none.
  a.FindOrAddFrame(4);
  // Three joints over three frames make 9 samples. The empty frame 4 adds none.
  EXPECT_EQ(a.InvertQuatXZ(), 9);
  for (int32_t f = 1; f <= 3; ++f) {
    const std::optional<TSeqJoint> p = a.FindFrameJoint(f, "pelvis");
    EXPECT_DOUBLE_EQ(p->Rotation.x, -0.1 * f);
    EXPECT_DOUBLE_EQ(p->Rotation.y, 0.2);
    EXPECT_DOUBLE_EQ(p->Rotation.z, 0.3 * f);
    EXPECT_DOUBLE_EQ(p->Rotation.w, 0.9);
    const std::optional<TSeqJoint> h = a.FindFrameJoint(f, "head");
    EXPECT_TRUE(std::signbit(h->Rotation.z));  // 0 becomes -0, not-key samples included
    EXPECT_EQ(a.FindFrame(f)->RotationX, 0.25f);  // the figure rotation is not a joint sample
  }
  // The definition's own rotation is not a frame sample, so it keeps w = 1.
  EXPECT_EQ(a.FindJoint("pelvis")->Rotation.w, 1);

  // A second pass counts the same 9 and restores every x and z exactly, down to the sign of the
  // head's zero.
  EXPECT_EQ(a.InvertQuatXZ(), 9);
  TSeqAnimation fresh;
  MakeFigure(fresh);
  for (int32_t f = 1; f <= 3; ++f)
    for (const char* n : {"pelvis", "back", "head"}) {
      const TQuaternion x = a.FindFrameJoint(f, n)->Rotation, y = fresh.FindFrameJoint(f, n)->Rotation;
      EXPECT_EQ(x.x, y.x);
      EXPECT_EQ(x.z, y.z);
      EXPECT_FALSE(std::signbit(x.z) != std::signbit(y.z));
    }

  TSeqAnimation empty;
  EXPECT_EQ(empty.InvertQuatXZ(), 0);
  empty.FindOrAddFrame(1);
  empty.FindOrAddJoint("pelvis");
  EXPECT_EQ(empty.InvertQuatXZ(), 0);  // a definition without samples, nothing reached
}

TEST(SeqJointEdits, DeleteJointRemovesDefinitionAndSamples) {
  TSeqAnimation a;
  MakeFigure(a);
  // The name lookup ignores case, so "BACK" removes the definition "back".
  EXPECT_TRUE(a.DeleteJoint("BACK"));
  EXPECT_EQ(a.JointCount(), 2);
  EXPECT_EQ(a.JointName(0), "pelvis");
  EXPECT_EQ(a.JointName(1), "head");
  EXPECT_EQ(a.JointIndex("head"), 1);  // the lookup follows the move
  for (int32_t f = 1; f <= 3; ++f)
    EXPECT_EQ(SampleNames(a, f), (std::vector<std::string>{"pelvis", "head"}));
  EXPECT_EQ(a.FindFrameJoint(2, "head")->Rotation.x, 0.1 * 2);  // the later joint's samples moved along
  // Two joints over three frames leave 6 samples.
  EXPECT_EQ(a.InvertQuatXZ(), 6);

  // A name that no definition has changes nothing.
  const std::string before = test::DumpAnimation(a);
  EXPECT_FALSE(a.DeleteJoint("orphan"));
  EXPECT_EQ(test::DumpAnimation(a), before);
}

TEST(SeqJointEdits, RenameJointRules) {
  struct TCase {
    const char* Old;
    const char* New;
    bool Done;
    std::vector<std::string> Names;
  };
  // A new name that differs from the old one only in case is accepted. A name held by another
  // joint in any case is refused, as is an unknown old name. An empty new name is accepted.
  const TCase cases[] = {
      {"back", "torso", true, {"pelvis", "torso", "head"}},
      {"head", "HEAD", true, {"pelvis", "back", "HEAD"}},
      {"HEAD", "head", true, {"pelvis", "back", "head"}},
      {"head", "back", false, {"pelvis", "back", "head"}},
      {"head", "Back", false, {"pelvis", "back", "head"}},
      {"nosuch", "x", false, {"pelvis", "back", "head"}},
      {"head", "", true, {"pelvis", "back", ""}},
  };
  for (const auto& c : cases) {
    TSeqAnimation a;
    MakeFigure(a);
    // For an old name with no sample, as in "nosuch", a default quaternion is kept; it is only
    // compared when the rename succeeds.
    const TQuaternion before = a.FindFrameJoint(2, c.Old) ? a.FindFrameJoint(2, c.Old)->Rotation : TQuaternion{};
    EXPECT_EQ(a.RenameJoint(c.Old, c.New), c.Done) << c.Old << " -> " << c.New;
    std::vector<std::string> defs;
    for (int i = 0; i < a.JointCount(); ++i) defs.push_back(a.JointName(i));
    EXPECT_EQ(defs, c.Names) << c.Old << " -> " << c.New;
    for (int32_t f = 1; f <= 3; ++f) EXPECT_EQ(SampleNames(a, f), c.Names);
    if (c.Done) {
      EXPECT_EQ(a.JointIndex(c.New), std::find(c.Names.begin(), c.Names.end(), c.New) - c.Names.begin());
      EXPECT_EQ(a.FindFrameJoint(2, c.New)->Rotation.x, before.x);
      TSeqAnimation copy;
      // The copy must resolve the new name to the same index and keep its samples, so the rename
      // reaches everything that Assign copies.
      copy.Assign(a);
      EXPECT_EQ(copy.JointName(a.JointIndex(c.New)), c.New);
      EXPECT_TRUE(copy.FindFrameJoint(3, c.New).has_value());
    }
  }
}

TEST(SeqJointEdits, RenameFreesTheOldNameForANewJoint) {
  TSeqAnimation a;
  MakeFigure(a);
  ASSERT_TRUE(a.RenameJoint("back", "torso"));
  EXPECT_EQ(a.JointIndex("back"), -1);
  int pos = -1;
  a.FindOrAddJoint("back", &pos);
  // The freed name is appended at index 3 instead of reusing slot 1, which torso keeps.
  EXPECT_EQ(pos, 3);
  EXPECT_EQ(a.JointIndex("torso"), 1);
}

TEST(SeqFigureEdits, RescaleMultipliesKeyedChannelsOnly) {
  struct TCase {
    bool KeyX, KeyY, KeyZ;
    double X, Y, Z;
    float OutX, OutY, OutZ;
  };
  // Only keyed channels scale: (1.5, -2, 3) times (2, 3, 4) gives (3, -6, 12). With only X keyed,
  // 1.5 x 10 = 15 and Y and Z stay as they were.
  const TCase cases[] = {
      {true, true, true, 1, 1, 1, 1.5f, -2.0f, 3.0f},
      {true, false, false, 10, 10, 10, 15.0f, -2.0f, 3.0f},
      {true, true, true, 2, 3, 4, 3.0f, -6.0f, 12.0f},
      {true, true, true, 0, -1, 0.1, 0.0f, 2.0f, static_cast<float>(3.0f * 0.1)},
      {false, false, false, 5, 5, 5, 1.5f, -2.0f, 3.0f},
      // Beyond the single range a channel becomes an infinity of its sign.
      {true, true, false, 1e300, 1e300, 1e300, std::numeric_limits<float>::infinity(),
       -std::numeric_limits<float>::infinity(), 3.0f},
  };
  for (const auto& c : cases) {
    TSeqAnimation a;
    MakeFigure(a);
    for (int i = 0; i < a.FrameCount(); ++i) {
      TSeqFrame& f = *a.FrameAt(i);
      f.LocationX = 1.5f;
      f.LocationY = -2.0f;
      f.LocationZ = 3.0f;
      f.HasLocationX = c.KeyX;
      f.HasLocationY = c.KeyY;
      f.HasLocationZ = c.KeyZ;
    }
    a.EndGroupCount = 3;
    a.Rescale(c.X, c.Y, c.Z);
    for (int i = 0; i < a.FrameCount(); ++i) {
      const TSeqFrame& f = *a.FrameAt(i);
      EXPECT_EQ(f.LocationX, c.OutX);
      EXPECT_EQ(f.LocationY, c.OutY);
      EXPECT_EQ(f.LocationZ, c.OutZ);
      EXPECT_EQ(f.RotationX, 0.25f);
      EXPECT_EQ(a.Sample(i, 0)->Location.x, i + 1.0);  // joint samples are not figure distances
    }
    // Rescale leaves the end group count unchanged.
    EXPECT_EQ(a.EndGroupCount, 3);
  }
}

TEST(SeqFigureEdits, SetFirstFrameMakesTheStartingPoseKeys) {
  TSeqAnimation none;
  none.EndGroupCount = 2;
  // With no frame to mark, the call returns false and leaves the count alone.
  EXPECT_FALSE(none.SetFirstFrame());
  EXPECT_EQ(none.EndGroupCount, 2);

  struct TCase {
    int32_t Groups, After;
  };
  // The end group count is raised to at least 4 and never lowered: 0 and 3 become 4, and 9 stays
  // 9.
  for (const TCase c : {TCase{0, 4}, TCase{3, 4}, TCase{4, 4}, TCase{9, 9}}) {
    TSeqAnimation a;
    MakeFigure(a);
    a.EndGroupCount = c.Groups;
    EXPECT_TRUE(a.SetFirstFrame());
    EXPECT_EQ(a.EndGroupCount, c.After);
    const TSeqFrame& first = *a.FirstFrame();
    EXPECT_TRUE(first.HasLocationX && first.HasLocationY && first.HasLocationZ && first.HasRotation);
    EXPECT_EQ(first.LocationX, 0.0f);
    EXPECT_EQ(first.RotationW, 1.0f);
    EXPECT_EQ(first.RotationX, 0.25f);  // the values stay; only the flags change
    const TSeqFrame& second = *a.FrameAt(1);
    EXPECT_FALSE(second.HasLocationX || second.HasLocationY || second.HasLocationZ || second.HasRotation);
    EXPECT_TRUE(a.SetFirstFrame());  // repeating is harmless
  }
}

}  // namespace
}  // namespace kalivor
