// The quality report: every code with a small animation that triggers it and one that does not
// (at the threshold where there is one), on a clean animation that has no finding at all.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/SeqAnimation.h"
#include "motion/AnimationCheck.h"
#include "support/SampleEdit.h"

namespace kalivor {
namespace {

constexpr double kPi = 3.14159265358979323846;

TQuaternion About(double x, double y, double z, double Degrees) {
  const double h = Degrees * kPi / 360;
  return {x * std::sin(h), y * std::sin(h), z * std::sin(h), std::cos(h)};
}
TQuaternion Scaled(const TQuaternion& q, double f) { return {q.x * f, q.y * f, q.z * f, q.w * f}; }

void Key(TSeqAnimation& a, int32_t Frame, const char* Joint, const TQuaternion& q) {
  test::ChangeSample(a, Frame, Joint, [&](TSeqJoint& s) {
    s.SetRotation(q);
    s.HasRotation = true;
  });
}
TQuaternion KeyOf(const TSeqAnimation& a, int32_t Frame, const char* Joint) { return a.FindFrameJoint(Frame, Joint)->Rotation; }

// A binary animation without a fault: pelvis, back and rtshoulder keyed every 3 frames from 1 to
// 13, turning slowly and back to where they started; the initial position set; four end groups.
void MakeClean(TSeqAnimation& a) {
  a.Clear();
  a.FileKind = 1;
  a.EndGroupCount = 4;
  for (const char* name : {"pelvis", "back", "rtshoulder"}) a.FindOrAddJoint(name).HasRotation = true;
  for (int32_t n = 1; n <= 13; n += 3) {
    const double swing = 10 * std::sin(2 * kPi * (n - 1) / 12.0);
    Key(a, n, "pelvis", About(0, 1, 0, swing));
    Key(a, n, "back", About(1, 0, 0, -swing));
    Key(a, n, "rtshoulder", About(0, 0, 1, -60 + swing));
  }
  TSeqFrame& first = *a.FirstFrame();
  first.HasLocationX = first.HasLocationY = first.HasLocationZ = first.HasRotation = true;
}

struct TCheckCase {
  const char* Name;
  const char* Code;
  std::function<void(TSeqAnimation&)> Change;
  bool Triggers;
  // When it triggers: the one finding of the code.
  ECheckSeverity Severity = ECheckSeverity::Info;
  std::optional<int32_t> Frame = std::nullopt;
  std::optional<std::string> Joint = std::nullopt;
};

const TCheckCase kCases[] = {
    {"an infinite location", "non-finite-value",
     [](TSeqAnimation& a) {
       test::ChangeSample(a, 4, "rtshoulder", [](TSeqJoint& s) { s.Location.x = std::numeric_limits<double>::infinity(); });
     },
     true, ECheckSeverity::Error, 4, "rtshoulder"},
    {"a NaN in the figure's rotation", "non-finite-value",
     [](TSeqAnimation& a) { a.FindFrame(7)->RotationY = std::numeric_limits<float>::quiet_NaN(); }, true,
     ECheckSeverity::Error, 7},
    {"a huge but finite location", "non-finite-value",
     [](TSeqAnimation& a) { test::ChangeSample(a, 4, "rtshoulder", [](TSeqJoint& s) { s.Location.x = 1e300; }); },
     false},
    {"a modulus of 1.0011", "non-unit-quaternion",
     [](TSeqAnimation& a) { Key(a, 4, "back", Scaled(KeyOf(a, 4, "back"), 1.0011)); }, true, ECheckSeverity::Warning, 4,
     "back"},
    {"a modulus of 0.9991", "non-unit-quaternion",
     [](TSeqAnimation& a) { Key(a, 4, "back", Scaled(KeyOf(a, 4, "back"), 0.9991)); }, false},
    {"a sample without a key is no rotation key", "non-unit-quaternion",
     [](TSeqAnimation& a) {
       test::ChangeSample(a, 5, "back", [](TSeqJoint& s) { s.Rotation = {0, 0, 0, 2}; });
     },
     false},
    {"a key negated between two others", "hemisphere-flip",
     [](TSeqAnimation& a) { Key(a, 7, "pelvis", Scaled(KeyOf(a, 7, "pelvis"), -1)); }, true, ECheckSeverity::Info, 7,
     "pelvis"},
    {"a key at a right angle (dot product 0)", "hemisphere-flip",
     [](TSeqAnimation& a) {
       Key(a, 4, "pelvis", {0, 0, 0, 1});
       Key(a, 7, "pelvis", {1, 0, 0, 0});
     },
     false},
    {"90 degrees out and back within 0.2 s", "rotation-spike",
     [](TSeqAnimation& a) { Key(a, 7, "rtshoulder", About(0, 0, 1, -60 + 90)); }, true, ECheckSeverity::Warning, 7,
     "rtshoulder"},
    {"60 degrees out and back within 0.2 s (600 degrees per second)", "rotation-spike",
     [](TSeqAnimation& a) { Key(a, 7, "rtshoulder", About(0, 0, 1, -60 + 60)); }, false},
    {"90 degrees on and 90 further (no turning back)", "rotation-spike",
     [](TSeqAnimation& a) {
       Key(a, 7, "rtshoulder", About(0, 0, 1, 30));
       Key(a, 10, "rtshoulder", About(0, 0, 1, 120));
       Key(a, 13, "rtshoulder", About(0, 0, 1, 210));
     },
     false},
    {"tag 31", "untagged-joint", [](TSeqAnimation& a) { a.FindOrAddJoint("hair"); }, true, ECheckSeverity::Warning,
     std::nullopt, "hair"},
    {"a name that is no tag", "untagged-joint", [](TSeqAnimation& a) { a.FindOrAddJoint("camera"); }, true,
     ECheckSeverity::Info, std::nullopt, "camera"},
    {"tag 3 in capitals", "untagged-joint", [](TSeqAnimation& a) { a.FindOrAddJoint("NECK"); }, false},
    {"two spellings merged by the reader", "case-duplicate",
     [](TSeqAnimation& a) { a.MergedSpellings = {{"back", "BACK"}}; }, true, ECheckSeverity::Warning, std::nullopt,
     "back"},
    {"a joint spelt one way", "case-duplicate", [](TSeqAnimation& a) { a.FindOrAddJoint("BACK"); }, false},
    {"a blank in a name", "text-unsafe-name", [](TSeqAnimation& a) { a.FindOrAddJoint("left hand"); }, true,
     ECheckSeverity::Warning, std::nullopt, "left hand"},
    {"an underscore in a name", "text-unsafe-name", [](TSeqAnimation& a) { a.FindOrAddJoint("left_hand"); }, false},
    {"the pelvis renamed", "missing-pelvis", [](TSeqAnimation& a) { a.RenameJoint("pelvis", "hips"); }, true,
     ECheckSeverity::Warning},
    {"the pelvis in capitals", "missing-pelvis", [](TSeqAnimation& a) { a.RenameJoint("pelvis", "PELVIS"); }, false},
    {"the first frame's rotation not a key", "first-frame-not-set",
     [](TSeqAnimation& a) { a.FirstFrame()->HasRotation = false; }, true, ECheckSeverity::Info, 1},
    {"a text animation's first frame (no such warning)", "first-frame-not-set",
     [](TSeqAnimation& a) {
       a.FileKind = 2;
       a.RenumberFrames({0, 3, 6, 9, 12});
       a.FirstFrame()->HasRotation = false;
     },
     false},
    {"three end groups", "incomplete-end-groups", [](TSeqAnimation& a) { a.EndGroupCount = 3; }, true,
     ECheckSeverity::Warning},
    {"nine end groups", "incomplete-end-groups", [](TSeqAnimation& a) { a.EndGroupCount = 9; }, false},
    {"a gap of 13 after gaps of 3", "frame-gap", [](TSeqAnimation& a) { a.FindOrAddFrame(26); }, true,
     ECheckSeverity::Info, 26},
    {"a gap of 12 after gaps of 3 (four times)", "frame-gap", [](TSeqAnimation& a) { a.FindOrAddFrame(25); }, false},
    {"the last pose 5.1 degrees off", "loop-mismatch",
     [](TSeqAnimation& a) { Key(a, 13, "back", About(1, 0, 0, 5.1)); }, true, ECheckSeverity::Info, 13, "back"},
    {"the figure turned 30 degrees at the end", "loop-mismatch",
     [](TSeqAnimation& a) {
       TSeqFrame& last = *a.FindFrame(13);
       const TQuaternion q = About(0, 1, 0, 30);
       last.RotationW = static_cast<float>(q.w);
       last.RotationY = static_cast<float>(q.y);
       last.HasRotation = true;
     },
     true, ECheckSeverity::Info, 13},
    {"the last pose 4.9 degrees off", "loop-mismatch", [](TSeqAnimation& a) { Key(a, 13, "back", About(1, 0, 0, 4.9)); },
     false},
    {"a binary animation from frame 0", "frame-offset", [](TSeqAnimation& a) { a.RenumberFrames({0, 3, 6, 9, 12}); },
     true, ECheckSeverity::Info},
    {"a text animation from 40", "frame-offset",
     [](TSeqAnimation& a) {
       a.FileKind = 2;
       a.RenumberFrames({40, 43, 46, 49, 52});
     },
     true, ECheckSeverity::Info},
    {"a text animation from 0", "frame-offset",
     [](TSeqAnimation& a) {
       a.FileKind = 2;
       a.RenumberFrames({0, 3, 6, 9, 12});
     },
     false},
};

std::vector<TCheckFinding> OfCode(const std::vector<TCheckFinding>& Findings, const std::string& Code) {
  std::vector<TCheckFinding> found;
  for (const TCheckFinding& f : Findings)
    if (f.Code == Code) found.push_back(f);
  return found;
}

TEST(AnimationCheck, ACleanAnimationHasNoFinding) {
  TSeqAnimation a;
  MakeClean(a);
  for (const TCheckFinding& f : CheckAnimation(a)) ADD_FAILURE() << f.Code << ": " << f.Message;
}

TEST(AnimationCheck, EachCodeHasAFixtureThatTriggersItAndOneThatDoesNot) {
  std::map<std::string, std::set<bool>> covered;
  for (const TCheckCase& c : kCases) {
    SCOPED_TRACE(std::string(c.Code) + ": " + c.Name);
    TSeqAnimation a;
    MakeClean(a);
    c.Change(a);
    const std::vector<TCheckFinding> found = OfCode(CheckAnimation(a), c.Code);
    covered[c.Code].insert(c.Triggers);
    if (!c.Triggers) {
      for (const TCheckFinding& f : found) ADD_FAILURE() << f.Message;
      continue;
    }
    ASSERT_EQ(found.size(), 1u);
    const TCheckFinding& f = found.front();
    EXPECT_EQ(f.Severity, c.Severity);
    EXPECT_EQ(f.Frame, c.Frame);
    EXPECT_EQ(f.JointName, c.Joint);
    EXPECT_EQ(f.Joint, c.Joint ? a.JointIndex(*c.Joint) : -1);
    EXPECT_FALSE(f.Message.empty());
  }
  const char* codes[] = {"non-finite-value",   "non-unit-quaternion", "hemisphere-flip", "rotation-spike",
                         "untagged-joint",     "case-duplicate",      "text-unsafe-name", "missing-pelvis",
                         "first-frame-not-set", "incomplete-end-groups", "frame-gap",     "loop-mismatch",
                         "frame-offset"};
  for (const char* code : codes) EXPECT_EQ(covered[code], (std::set<bool>{false, true})) << code;
  EXPECT_EQ(covered.size(), std::size(codes));
}

// A binary file holds any name: a name that a text file cannot carry only stops a text save of
// it, a warning; the same name in a text animation (or one of no kind yet) is an error.
TEST(AnimationCheck, TextUnsafeNameIsAnErrorOnlyOutsideABinaryFile) {
  struct TCase {
    int FileKind;
    const char* Name;
    ECheckSeverity Severity;
    const char* Message;
  };
  const TCase cases[] = {
      {1, "left hand", ECheckSeverity::Warning,
       "a text save stops at this name, which a text SEQ file cannot carry: it holds a blank"},
      {1, "a=b", ECheckSeverity::Warning,
       "a text save stops at this name, which a text SEQ file cannot carry: it holds \"=\", which separates a key "
       "from its value"},
      {2, "left hand", ECheckSeverity::Error, "a text SEQ file cannot carry this name: it holds a blank"},
      {2, "a=b", ECheckSeverity::Error,
       "a text SEQ file cannot carry this name: it holds \"=\", which separates a key from its value"},
      {0, "left hand", ECheckSeverity::Error, "a text SEQ file cannot carry this name: it holds a blank"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.FileKind) + " " + c.Name);
    TSeqAnimation a;
    MakeClean(a);
    a.FileKind = c.FileKind;
    a.FindOrAddJoint(c.Name);
    const std::vector<TCheckFinding> found = OfCode(CheckAnimation(a), "text-unsafe-name");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Severity, c.Severity);
    EXPECT_EQ(found[0].Message, c.Message);
    EXPECT_EQ(found[0].JointName, c.Name);
  }
}

// Findings that concern many keys of a joint come once per joint, with the count.
TEST(AnimationCheck, RepeatedFaultsOfAJointMakeOneFindingWithTheirCount) {
  TSeqAnimation a;
  MakeClean(a);
  Key(a, 4, "pelvis", Scaled(KeyOf(a, 4, "pelvis"), -1));
  Key(a, 10, "pelvis", Scaled(KeyOf(a, 10, "pelvis"), -1));
  const std::vector<TCheckFinding> flips = OfCode(CheckAnimation(a), "hemisphere-flip");
  ASSERT_EQ(flips.size(), 1u);
  EXPECT_EQ(flips[0].Frame, 4);
  EXPECT_NE(flips[0].Message.find("4 pairs"), std::string::npos) << flips[0].Message;
}

// Findings that come one per key or per gap are listed up to kMaxListedFindings for each code and
// joint; the last listed counts the others. Joints and codes below the bound list all of theirs.
TEST(AnimationCheck, ListsABoundedNumberOfFindingsPerCodeAndJointAndCountsTheRest) {
  constexpr int kPelvisSpikes = 3 * static_cast<int>(kMaxListedFindings) + 7;
  TSeqAnimation a;
  a.FileKind = 1;
  a.EndGroupCount = 4;
  a.FindOrAddJoint("pelvis").HasRotation = true;
  a.FindOrAddJoint("back").HasRotation = true;
  // The pelvis turns 90 degrees out and back at every key, each a spike (at 1000 frames a second,
  // even across the longer gaps); the back five times (out at its keys 1, 3 and 5, back at 2 and 4). Gaps of 1 with a gap of 9 after
  // every third frame make gaps above four times the median, about kPelvisSpikes / 3 of them.
  a.FramesPerSecond = 1000;
  int32_t n = 1;
  for (int k = 0; k < kPelvisSpikes + 2; ++k) {
    Key(a, n, "pelvis", k % 2 ? About(1, 0, 0, 90) : About(1, 0, 0, 0));
    Key(a, n, "back", k % 2 && k <= 6 ? About(0, 1, 0, 90) : About(0, 1, 0, 0));
    n += k % 3 == 2 ? 9 : 1;
  }
  const std::vector<TCheckFinding> findings = CheckAnimation(a);
  const std::vector<TCheckFinding> spikes = OfCode(findings, "rotation-spike");
  ASSERT_EQ(spikes.size(), kMaxListedFindings + 5);
  for (size_t i = 0; i < kMaxListedFindings; ++i) EXPECT_EQ(spikes[i].JointName, "pelvis") << i;
  EXPECT_EQ(spikes[kMaxListedFindings - 1].Unlisted, kPelvisSpikes - kMaxListedFindings);
  EXPECT_EQ(UnlistedNote(spikes[kMaxListedFindings - 1]), std::to_string(kPelvisSpikes - kMaxListedFindings) + " more like this, not listed");
  // The first ones are listed, in frame order.
  EXPECT_EQ(spikes[0].Frame, 2);
  EXPECT_LT(*spikes[0].Frame, *spikes[kMaxListedFindings - 1].Frame);
  for (size_t i = kMaxListedFindings; i < spikes.size(); ++i) {
    EXPECT_EQ(spikes[i].JointName, "back") << i;
    EXPECT_EQ(spikes[i].Unlisted, 0u) << i;
  }
  EXPECT_EQ(UnlistedNote(spikes.back()), "");

  const std::vector<TCheckFinding> gaps = OfCode(findings, "frame-gap");
  ASSERT_EQ(gaps.size(), kMaxListedFindings);
  EXPECT_EQ(gaps.back().Unlisted, static_cast<size_t>((kPelvisSpikes + 2 - 1) / 3) - kMaxListedFindings);
}

// frame-offset looks at the first frame as the file had it, when the caller knows it: the viewer's
// rebasing has moved it by then.
TEST(AnimationCheck, FrameOffsetLooksAtTheFirstFrameAsRead) {
  TSeqAnimation a;
  MakeClean(a);
  EXPECT_TRUE(OfCode(CheckAnimation(a, {.FirstFrameAsRead = 1}), "frame-offset").empty());
  const std::vector<TCheckFinding> found = OfCode(CheckAnimation(a, {.FirstFrameAsRead = 0}), "frame-offset");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].Message,
            "the first frame is 0, where a binary SEQ starts at 1: opening the file, the viewer renumbers the frames "
            "(a save numbers them from there)");
}

// A spike is a matter of speed: the same key at a slower rate turns slowly enough.
TEST(AnimationCheck, SpikesDependOnTheFrameRate) {
  TSeqAnimation a;
  MakeClean(a);
  Key(a, 7, "rtshoulder", About(0, 0, 1, 30));
  EXPECT_EQ(OfCode(CheckAnimation(a), "rotation-spike").size(), 1u);
  a.FramesPerSecond = 10;  // 90 degrees in 0.3 s: 300 degrees per second
  EXPECT_TRUE(OfCode(CheckAnimation(a), "rotation-spike").empty());
}

}  // namespace
}  // namespace kalivor
