// The quality report: every code with a small animation that triggers it and one that does not
// (at the threshold where there is one), on a clean animation that has no finding at all.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/SeqAnimation.h"
#include "motion/AnimationCheck.h"
#include "motion/Skeleton.h"
#include "support/Growth.h"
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
    {"the figure 1.05 m lower: the pelvis 5 cm under the ground", "below-ground",
     [](TSeqAnimation& a) { a.FirstFrame()->LocationY = -1.05f; }, true, ECheckSeverity::Warning, 1, "pelvis"},
    {"the figure 1.01 m lower: the pelvis 1 cm under the ground", "below-ground",
     [](TSeqAnimation& a) { a.FirstFrame()->LocationY = -1.01f; }, false},
    {"sitting on the ground and sliding 12 cm", "foot-slide",
     [](TSeqAnimation& a) {
       for (int32_t n = 1; n <= 13; n += 3) {
         a.FindFrame(n)->LocationY = -1;
         a.FindFrame(n)->LocationX = 0.01f * static_cast<float>(n - 1);
         a.FindFrame(n)->HasLocationX = a.FindFrame(n)->HasLocationY = true;
       }
     },
     true, ECheckSeverity::Warning, 1, "pelvis"},
    {"sitting on the ground and sliding 1.2 cm", "foot-slide",
     [](TSeqAnimation& a) {
       for (int32_t n = 1; n <= 13; n += 3) {
         a.FindFrame(n)->LocationY = -1;
         a.FindFrame(n)->LocationX = 0.001f * static_cast<float>(n - 1);
         a.FindFrame(n)->HasLocationX = a.FindFrame(n)->HasLocationY = true;
       }
     },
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
                         "foot-slide",          "below-ground",          "frame-offset"};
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

// Figures that stand, slide, sink and jump: every joint in the rest pose and keyed in every frame,
// the figure's location moving them. The built-in skeleton's rest pose stands on the ground with
// the toes (their joint 2 cm above it, the end of their bone 0.3 cm); the figures here stand 5 mm
// lower, firmly on it.
const std::vector<const char*> kStandingJoints = {"pelvis", "back",   "rthip", "rtknee", "rtankle",
                                                  "rttoes", "lfhip", "lfknee", "lfankle", "lftoes"};

struct TGroundRun {
  std::string Code, Joint;
  int32_t First, Last;
  bool operator==(const TGroundRun&) const = default;
};

std::ostream& operator<<(std::ostream& Out, const TGroundRun& Run) {
  return Out << Run.Code << " " << Run.Joint << " " << Run.First << "-" << Run.Last;
}

struct TGroundCase {
  const char* Name;
  std::vector<const char*> Joints;
  // 1: frames 1 to 31 of a binary file (30 per second); 2: a text file's milliseconds, a 30th of a
  // second apart (0, 33, 67, ..., 1000); 3: a text file's milliseconds, one apart (0 to 30).
  int Timing;
  // The figure's location in the i-th frame (from 0).
  std::function<TVec3(int)> Location;
  std::vector<TGroundRun> Expected;
};

std::vector<int32_t> FrameNumbers(int Timing, int Count) {
  std::vector<int32_t> frames;
  for (int i = 0; i < Count; ++i)
    frames.push_back(Timing == 1 ? i + 1 : Timing == 2 ? static_cast<int32_t>(std::lround(i * 1000.0 / 30)) : i);
  return frames;
}

void MakeMoving(TSeqAnimation& a, const std::vector<const char*>& Joints, int Timing, int Count,
                const std::function<TVec3(int)>& Location) {
  a.Clear();
  a.FileKind = Timing == 1 ? 1 : 2;
  a.FramesPerSecond = Timing == 1 ? 30 : 1000;
  a.EndGroupCount = 4;
  for (const char* name : Joints) a.FindOrAddJoint(name).HasRotation = true;
  const std::vector<int32_t> frames = FrameNumbers(Timing, Count);
  for (int i = 0; i < Count; ++i) {
    for (const char* name : Joints) Key(a, frames[static_cast<size_t>(i)], name, {0, 0, 0, 1});
    TSeqFrame& frame = *a.FindFrame(frames[static_cast<size_t>(i)]);
    const TVec3 at = Location(i);
    frame.LocationX = static_cast<float>(at.x);
    frame.LocationY = static_cast<float>(at.y);
    frame.LocationZ = static_cast<float>(at.z);
    frame.HasLocationX = frame.HasLocationY = frame.HasLocationZ = true;
  }
  a.FirstFrame()->HasRotation = true;
}

std::vector<TGroundRun> GroundRuns(const std::vector<TCheckFinding>& Findings) {
  std::vector<TGroundRun> runs;
  for (const TCheckFinding& f : Findings) {
    if (f.Code != "foot-slide" && f.Code != "below-ground") continue;
    EXPECT_EQ(f.Severity, ECheckSeverity::Warning) << f.Message;
    runs.push_back({f.Code, f.JointName.value_or("-"), f.Frame.value_or(-1), f.LastFrame.value_or(-1)});
  }
  return runs;
}

TVec3 Standing(int) { return {0, -0.005, 0}; }
// 3 mm a 30th of a second: 9 cm a second.
TVec3 Sliding(int i) { return {0.003 * i, -0.005, 0}; }

const TGroundCase kGroundCases[] = {
    {"standing", kStandingJoints, 1, Standing, {}},
    {"sliding 9 cm in a second", kStandingJoints, 1, Sliding,
     {{"foot-slide", "rttoes", 1, 31}, {"foot-slide", "lftoes", 1, 31}}},
    {"sliding 1.8 cm in a second", kStandingJoints, 1, [](int i) { return TVec3{0.0006 * i, -0.005, 0}; }, {}},
    {"skating at 1.5 m/s: too fast to stand", kStandingJoints, 1,
     [](int i) { return TVec3{0, -0.005, 0.05 * i}; }, {}},
    {"sinking 6 cm from frame 11 to 20: the toes and their ends go under, not the ankles", kStandingJoints, 1,
     [](int i) { return TVec3{0, i >= 10 && i < 20 ? -0.06 : -0.005, 0}; },
     {{"below-ground", "rttoes", 11, 20}, {"below-ground", "lftoes", 11, 20}}},
    {"sinking 10 cm: the ankles go under too", kStandingJoints, 1, [](int) { return TVec3{0, -0.1, 0}; },
     {{"below-ground", "rtankle", 1, 31},
      {"below-ground", "rttoes", 1, 31},
      {"below-ground", "lfankle", 1, 31},
      {"below-ground", "lftoes", 1, 31}}},
    {"a jump 60 cm forward: two stances, neither slides", kStandingJoints, 1,
     [](int i) {
       const int k = std::clamp(i - 9, 0, 12);
       return TVec3{0, -0.005 + 0.3 * std::sin(kPi * k / 12), 0.05 * k};
     },
     {}},
    {"no legs: sitting on the pelvis and sliding", {"pelvis", "back", "rtshoulder"}, 1,
     [](int i) { return TVec3{0.003 * i, -0.99, 0}; }, {{"foot-slide", "pelvis", 1, 31}}},
    {"legs cut at the knee: the shins' ends slide", {"pelvis", "rthip", "rtknee", "lfhip", "lfknee"}, 1,
     [](int i) { return TVec3{0.003 * i, -0.065, 0}; },
     {{"foot-slide", "rtknee", 1, 31}, {"foot-slide", "lfknee", 1, 31}}},
    {"a text file in milliseconds, sliding 9 cm in a second", kStandingJoints, 2, Sliding,
     {{"foot-slide", "rttoes", 0, 1000}, {"foot-slide", "lftoes", 0, 1000}}},
    {"a text file a millisecond apart: 3 mm each is 3 m/s", kStandingJoints, 3, Sliding, {}},
};

TEST(AnimationCheck, FeetThatSlideOrJointsUnderTheGroundAreFoundInRunsOfFrames) {
  for (const TGroundCase& c : kGroundCases) {
    SCOPED_TRACE(c.Name);
    TSeqAnimation a;
    MakeMoving(a, c.Joints, c.Timing, 31, c.Location);
    EXPECT_EQ(GroundRuns(CheckAnimation(a)), c.Expected);
  }
}

TEST(AnimationCheck, GroundFindingsSayHowFarAndWhere) {
  TSeqAnimation a;
  MakeMoving(a, kStandingJoints, 1, 31, Sliding);
  std::vector<TCheckFinding> found = OfCode(CheckAnimation(a), "foot-slide");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].Message, "slides 9 cm along the ground while it touches it in frames 1 to 31 (more than 2 cm)");

  MakeMoving(a, kStandingJoints, 1, 31, [](int i) { return TVec3{0, i == 11 ? -0.06 : -0.005, 0}; });
  found = OfCode(CheckAnimation(a), "below-ground");
  ASSERT_EQ(found.size(), 2u);
  // The toes' joint 4 cm under the ground, the end of their bone 5.7.
  EXPECT_EQ(found[0].Message,
            "is 5.7 cm under the ground at its lowest, in frame 12, and more than 2 cm under it in frame 12");
  EXPECT_EQ(found[0].LastFrame, 12);
}

// The ground is where the skeleton puts it: a skeleton whose pelvis stands 10 cm higher lifts the
// sunk figure out of the ground.
TEST(AnimationCheck, GroundFindingsPoseTheFigureOnTheGivenSkeleton) {
  TSkeleton taller;
  for (const TSkeletonJoint& joint : DefaultSkeleton().Joints()) {
    std::vector<std::string> parents;
    for (const int p : joint.Parents) parents.push_back(DefaultSkeleton().Joint(p).Name);
    taller.AddJoint(joint.Name, parents, parents.empty() ? TVec3{0, 1.1, 0} : joint.Offset);
  }
  TSeqAnimation a;
  MakeMoving(a, kStandingJoints, 1, 31, [](int) { return TVec3{0, -0.1, 0}; });
  EXPECT_EQ(OfCode(CheckAnimation(a), "below-ground").size(), 4u);
  TCheckOptions options;
  options.Skeleton = &taller;
  EXPECT_TRUE(OfCode(CheckAnimation(a, options), "below-ground").empty());
}

// A joint that dips under the ground fifty times makes fifty runs: twenty are listed for each joint.
TEST(AnimationCheck, GroundFindingsAreBoundedPerJoint) {
  TSeqAnimation a;
  MakeMoving(a, kStandingJoints, 1, 100, [](int i) { return TVec3{0, i % 2 ? -0.06 : -0.005, 0}; });
  const std::vector<TCheckFinding> found = OfCode(CheckAnimation(a), "below-ground");
  ASSERT_EQ(found.size(), 2 * kMaxListedFindings);
  EXPECT_EQ(found[kMaxListedFindings - 1].Unlisted, 50 - kMaxListedFindings);
  EXPECT_EQ(found[kMaxListedFindings - 1].Frame, 2 * static_cast<int32_t>(kMaxListedFindings));
  EXPECT_EQ(found.back().JointName, "lftoes");
  EXPECT_EQ(found.back().Unlisted, 50 - kMaxListedFindings);
}

// Each frame is posed once: sixteen times the frames take about sixteen times as long.
TEST(AnimationCheck, GroundChecksGrowLinearlyWithTheFrames) {
  constexpr int kSmall = 2000;
  TSeqAnimation small, large;
  const auto wobble = [](int i) { return TVec3{0.003 * (i % 40), i % 50 < 5 ? -0.06 : -0.005, 0}; };
  MakeMoving(small, kStandingJoints, 1, kSmall, wobble);
  MakeMoving(large, kStandingJoints, 1, test::kGrowthFactor * kSmall, wobble);
  ASSERT_FALSE(OfCode(CheckAnimation(small), "foot-slide").empty());
  const test::TGrowth growth =
      test::CompareGrowth([&] { CheckAnimation(small); }, [&] { CheckAnimation(large); });
  EXPECT_TRUE(growth.Linear()) << growth.Small << " s and " << growth.Large << " s";
}

}  // namespace
}  // namespace kalivor
