/*
 * Tests the animation container: its empty and cleared states, frames kept sorted by number,
 * joints found by name with ASCII case folding, and per-frame joint samples. They also cover
 * renumbering frames by file kind, the end-groups callback, deep copying through Assign, and two
 * record helpers. Frames are reached both by position (FrameAt, FrameNumber) and by number
 * (FindFrame, FindOrAddFrame), so most tests check that the two views agree after each change.
 */
#include <gtest/gtest.h>

#include <vector>

#include "model/SeqAnimation.h"

namespace kalivor {
namespace {

// Collects the frame numbers in position order, so one comparison checks the whole sorted
// sequence.
std::vector<int32_t> Numbers(const TSeqAnimation& a) {
  std::vector<int32_t> n;
  for (int i = 0; i < a.FrameCount(); ++i) n.push_back(a.FrameNumber(i));
  return n;
}

// With no frames, FirstFrameNumber reads -1 but LastFrameNumber reads 0, and the pointer accessors
// return nullptr instead of failing.
TEST(SeqContainer, FreshAndClearedStates) {
  TSeqAnimation a;
  EXPECT_FALSE(a.IsLoaded());
  EXPECT_EQ(a.FrameCount(), 0);
  EXPECT_EQ(a.FirstFrameNumber(), -1);
  EXPECT_EQ(a.LastFrameNumber(), 0);
  EXPECT_EQ(a.HeaderText(), "");
  EXPECT_EQ(a.FramesPerSecond, 0.0);
  EXPECT_EQ(a.FirstFrame(), nullptr);
  EXPECT_EQ(a.FrameAt(0), nullptr);

  // These are set before Clear so the test shows what Clear resets (joints, frames, header, rate,
  // loaded state) and what it leaves.
  a.EndGroupCount = 7;
  a.FindOrAddJoint("pelvis");
  a.FindOrAddFrame(3);
  a.FileKind = 1;
  a.Clear();
  EXPECT_EQ(a.HeaderText(), std::string("\x7F\x7F\x7F\x79", 4));
  EXPECT_EQ(a.FramesPerSecond, 30.0);
  EXPECT_EQ(a.EndGroupCount, 7);  // kept by Clear
  EXPECT_EQ(a.JointCount(), 0);
  EXPECT_EQ(a.FrameCount(), 0);
  EXPECT_FALSE(a.IsLoaded());
}

TEST(SeqContainer, FramesStayInNumericOrderWhateverTheInsertionOrder) {
  TSeqAnimation a;
  // FindOrAddFrame writes into pos the position of the frame it found or inserted.
  int pos = -1;
  a.FindOrAddFrame(5, &pos).Group5 = 55;
  EXPECT_EQ(pos, 0);
  a.FindOrAddFrame(3, &pos);
  EXPECT_EQ(pos, 0);
  // The same frame, moved one position on by the insertion before it.
  const TSeqFrame& again = a.FindOrAddFrame(5, &pos);
  EXPECT_EQ(pos, 1);
  EXPECT_EQ(again.Group5, 55);
  EXPECT_EQ(&again, a.FrameAt(1));
  EXPECT_EQ(a.FrameCount(), 2);

  // Negative numbers sort numerically, below zero.
  for (int32_t n : {-1, 100, -20, 0, 7}) a.FindOrAddFrame(n);
  EXPECT_EQ(Numbers(a), (std::vector<int32_t>{-20, -1, 0, 3, 5, 7, 100}));
  EXPECT_EQ(a.FirstFrameNumber(), -20);
  EXPECT_EQ(a.LastFrameNumber(), 100);
  EXPECT_EQ(a.FrameAt(3)->FrameNumber, 3);
  EXPECT_EQ(a.FindFrame(4), nullptr);
  // Out-of-range positions give 0 rather than failing: -1 is below the first position and 7 is one
  // past the last of seven frames.
  EXPECT_EQ(a.FrameNumber(-1), 0);
  EXPECT_EQ(a.FrameNumber(7), 0);
}

TEST(SeqContainer, JointNamesFoldAsciiAndKeepFirstSpelling) {
  TSeqAnimation a;
  EXPECT_FALSE(a.HasPelvisJoint());
  int pos = -1;
  a.FindOrAddJoint("pelvis", &pos).HasScale = true;
  EXPECT_EQ(pos, 0);
  a.FindOrAddJoint("head");
  // The HasScale set through the first reference shows that "Pelvis" found the same record, at
  // position 0, with no third joint added.
  EXPECT_TRUE(a.FindOrAddJoint("Pelvis", &pos).HasScale);
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(a.JointName(0), "pelvis");
  EXPECT_EQ(a.JointCount(), 2);
  EXPECT_EQ(a.JointIndex("PELVIS"), 0);
  // Only letter case folds; a trailing space makes a different name.
  EXPECT_EQ(a.JointIndex("pelvis "), -1);
  EXPECT_EQ(a.JointIndex("nosuch"), -1);
  EXPECT_EQ(a.JointName(-1), "");
  EXPECT_EQ(a.JointName(2), "");
  // FindJoint returns a pointer into the Joints() storage itself, not a copy.
  EXPECT_EQ(a.FindJoint("HEAD"), &a.Joints().At(1));
  EXPECT_EQ(a.FindJoint("neck"), nullptr);
  // Only a-z fold: bytes above 127 are compared as they are.
  a.FindOrAddJoint("\xE9t\xE9");
  EXPECT_EQ(a.JointIndex("\xC9T\xC9"), -1);
  EXPECT_EQ(a.JointIndex("\xE9T\xE9"), 2);

  // HasPelvisJoint folds case as well, so an upper-case spelling counts.
  TSeqAnimation upper;
  upper.FindOrAddJoint("PELVIS");
  EXPECT_TRUE(upper.HasPelvisJoint());
}

TEST(SeqContainer, FindFrameJointIgnoresCase) {
  TSeqAnimation a;
  a.FindOrAddJoint("head");
  a.FindOrAddJoint("neck");
  TSeqJoint s;
  s.Rotation = {0.25, 0, 0, 1};
  a.SetFrameJoint(2, "head", s);
  // Frame 2 now exists through SetFrameJoint, but only "head" has a sample in it.
  ASSERT_TRUE(a.FindFrameJoint(2, "HEAD").has_value());
  EXPECT_EQ(a.FindFrameJoint(2, "HEAD")->Rotation.x, 0.25);
  // The result is empty for a defined joint with no sample in that frame, for an unknown name, and
  // for a frame number that does not exist.
  EXPECT_FALSE(a.FindFrameJoint(2, "neck").has_value());
  EXPECT_FALSE(a.FindFrameJoint(2, "nosuch").has_value());
  EXPECT_FALSE(a.FindFrameJoint(3, "head").has_value());
}

TEST(SeqContainer, RebaseFrameNumbers) {
  struct TCase {
    uint8_t Kind;
    std::vector<int32_t> Before, After;
    bool Moved;
  };
  // Kind 1 moves the first frame to 1, kind 2 moves it to 0, kind 0 leaves numbers alone; e.g.
  // kind 2 with {40, 73, 106} shifts by -40 to {0, 33, 66}. Moved reports whether numbers changed,
  // apart from the empty case.
  const TCase cases[] = {
      {1, {0, 1, 2}, {1, 2, 3}, true},
      {1, {1, 2, 3}, {1, 2, 3}, false},
      {2, {40, 73, 106}, {0, 33, 66}, true},
      {2, {0, 5}, {0, 5}, false},
      {0, {40, 73}, {40, 73}, false},
      {1, {}, {}, true},  // no frames: the first number reads -1, so the shift is not 0
      {2, {-5, 0}, {0, 5}, true},
      // The lowest number: the shift itself (one more than the range holds) does not overflow.
      {1, {INT32_MIN, INT32_MIN + 5}, {1, 6}, true},
      // Moved to 1 or 0, the last frame would pass 2^31 - 1 and wrap before the first: the frames
      // keep their numbers and their order.
      {1, {INT32_MIN, INT32_MAX}, {INT32_MIN, INT32_MAX}, false},
      {2, {-1, INT32_MAX}, {-1, INT32_MAX}, false},
      {2, {-1, INT32_MAX - 1}, {0, INT32_MAX}, true},
  };
  for (const auto& c : cases) {
    TSeqAnimation a;
    a.FileKind = c.Kind;
    // Each frame's LocationX carries its old number, so the loop can check that data travels with
    // the frame.
    for (int32_t n : c.Before) a.FindOrAddFrame(n).LocationX = static_cast<float>(n);
    EXPECT_EQ(a.RebaseFrameNumbers(), c.Moved);
    EXPECT_EQ(Numbers(a), c.After);
    for (int i = 0; i < a.FrameCount(); ++i) {
      EXPECT_EQ(a.FrameAt(i)->FrameNumber, c.After[i]);
      // Lookup by the new number must reach the same frame, so the number index follows the
      // renumbering.
      EXPECT_EQ(a.FindFrame(c.After[i]), a.FrameAt(i));
      EXPECT_EQ(a.FrameAt(i)->LocationX, static_cast<float>(c.Before[i]));  // frames keep their data
    }
  }
  TSeqAnimation text;
  text.FileKind = 2;
  for (int32_t n : {40, 73, 106}) text.FindOrAddFrame(n);
  text.RebaseFrameNumbers();
  // After the rebase the old number 40 no longer finds a frame.
  EXPECT_EQ(text.FindFrame(40), nullptr);
}

TEST(SeqContainer, IncompleteEndGroupsQuestion) {
  TSeqAnimation a;
  // The answer starts as false and is whatever the callback leaves it: false with no callback, and
  // false when the callback does not set it.
  EXPECT_FALSE(a.DoIncompleteEndGroups());
  a.OnIncompleteEndGroups = [](bool&) {};
  EXPECT_FALSE(a.DoIncompleteEndGroups());
  a.OnIncompleteEndGroups = [](bool& add) { add = true; };
  EXPECT_TRUE(a.DoIncompleteEndGroups());
}

TEST(SeqContainer, AssignIsADeepCopy) {
  TSeqAnimation src;
  src.Clear();
  src.FileKind = 1;
  src.EndGroupCount = 9;
  src.ModelName = "m";
  src.RootName = "r";
  src.FindOrAddJoint("pelvis").HasRotation = true;
  src.FindOrAddJoint("head");
  for (int32_t n : {1, 4, 2}) {
    TSeqJoint pelvis;
    pelvis.Rotation = {0.5, 0, 0, 0.5};
    src.SetFrameJoint(n, "pelvis", pelvis);
    // Group9X tags each frame with its number, to check that per-frame data is copied along with
    // the samples.
    src.FindFrame(n)->Group9X = static_cast<float>(n);
  }
  bool asked = false;
  TSeqAnimation copy;
  copy.OnIncompleteEndGroups = [&asked](bool&) { asked = true; };
  copy.Assign(src);
  EXPECT_EQ(copy.FileKind, 1);
  EXPECT_EQ(copy.EndGroupCount, 9);
  EXPECT_EQ(copy.ModelName, "m");
  EXPECT_EQ(copy.RootName, "r");
  EXPECT_EQ(copy.HeaderText(), src.HeaderText());
  EXPECT_EQ(Numbers(copy), Numbers(src));
  EXPECT_EQ(copy.JointName(1), "head");
  EXPECT_TRUE(copy.FindJoint("PELVIS")->HasRotation);
  EXPECT_EQ(copy.FindFrameJoint(4, "pelvis")->Rotation.x, 0.5);
  EXPECT_EQ(copy.FindFrame(4)->Group9X, 4.0f);
  // The copy keeps its own callback, and changing it leaves the source alone.
  copy.DoIncompleteEndGroups();
  EXPECT_TRUE(asked);
  // Changing a sample of the copy and adding a joint to it must not reach the source.
  TSeqJoint changed = *copy.FindFrameJoint(4, "pelvis");
  changed.SetQuatX(-1);
  copy.SetFrameJoint(4, "pelvis", changed);
  copy.FindOrAddJoint("neck");
  EXPECT_EQ(src.FindFrameJoint(4, "pelvis")->GetQuatX(), 0.5);
  EXPECT_EQ(src.JointCount(), 2);
}

TEST(SeqRecords, ScaleGettersFloorTinyValuesKeepingSign) {
  TSeqJoint j;
  j.Scale = {0.0, -1e-9, 2.5};
  // The getters return at least 1e-6 in magnitude with the stored sign: 0.0 reads as +1e-6 and
  // -1e-9 as -1e-6, while 2.5 passes through.
  EXPECT_EQ(j.GetScaleX(), 1e-6);
  EXPECT_EQ(j.GetScaleY(), -1e-6);
  EXPECT_EQ(j.GetScaleZ(), 2.5);
  EXPECT_EQ(j.Scale.x, 0.0);  // the stored value is untouched
}

TEST(SeqRecords, FrameKeyPadsToTwelveDigits) {
  // The magnitude is zero-padded to twelve digits and a minus sign goes before the padding;
  // INT32_MIN's ten digits gain two zeros.
  EXPECT_EQ(FrameKey(0), "000000000000");
  EXPECT_EQ(FrameKey(7), "000000000007");
  EXPECT_EQ(FrameKey(-7), "-000000000007");
  EXPECT_EQ(FrameKey(INT32_MIN), "-002147483648");
}

}  // namespace
}  // namespace kalivor
