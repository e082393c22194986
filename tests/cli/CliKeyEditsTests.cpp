// The key edits of `convert`: the values read from the command line, each option's output compared
// with what the library writes after the same edit, and the errors (a malformed value stops the
// tool with 2 before any file is touched; a joint or key the file lacks fails the file with 1).

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "CliRun.h"
#include "cli/CliKeyEdits.h"
#include "model/SeqAnimation.h"
#include "motion/EulerAngles.h"
#include "motion/KeyEdits.h"
#include "motion/KeyReduction.h"
#include "motion/TimelineEdits.h"
#include "support/TestSupport.h"

namespace kalivor::test {
namespace {

namespace fs = std::filesystem;
using cli::ReadKeyMove;
using cli::ReadKeyRotation;
using cli::ReadKeyTarget;
using cli::ReadMirrorPose;

// Each case runs ReadKeyRotation with outputs preset to sentinels. The accepted form is
// name@frame= followed by either four numbers x,y,z,w or euler: and three degrees, with spaces
// allowed. The frame must be an integer that fits int32, so 99999999999 is refused; a negative
// frame is accepted. A zero quaternion, inf, nan, 1e999 and a wrong count of numbers are all
// refused.
TEST(CliKeyValues, TargetsAndRotationsAreReadOrRefused) {
  struct TCase {
    std::string Text;
    bool Valid;
    std::string Joint;
    int32_t Frame;
    TQuaternion Rotation;
  };
  // The expected value comes from the library's own conversion, so the euler: form is checked
  // against it.
  const TQuaternion elbow90 = QuatFromEulerZXYDegrees(90, 0, 0);
  const TCase cases[] = {
      {"rtelbow@10=0,0,0.7071067811865476,0.7071067811865476", true, "rtelbow", 10, {0, 0, 0.7071067811865476, 0.7071067811865476}},
      {"rtelbow@10= 0.5 , -0.5 ,0.5, 0.5 ", true, "rtelbow", 10, {0.5, -0.5, 0.5, 0.5}},
      {"rtelbow@10=euler:90,0,0", true, "rtelbow", 10, elbow90},
      {"rtelbow@10= euler: 90 , 0 , 0 ", true, "rtelbow", 10, elbow90},
      {"left arm@-3=0,0,0,2", true, "left arm", -3, {0, 0, 0, 2}},  // normalised by the edit
      {"a@b@7=1,0,0,0", true, "a@b", 7, {1, 0, 0, 0}},              // the last "@" ends the name
      {"rtelbow@10=0,0,0,0", false, "", 0, {}},
      {"rtelbow@10=0,0,1", false, "", 0, {}},
      {"rtelbow@10=0,0,1,0,0", false, "", 0, {}},
      {"rtelbow@10=euler:90,0", false, "", 0, {}},
      {"rtelbow@10=euler:90,0,0,0", false, "", 0, {}},
      {"rtelbow@10=x,0,0,1", false, "", 0, {}},
      {"rtelbow@10=inf,0,0,1", false, "", 0, {}},
      {"rtelbow@10=nan,0,0,1", false, "", 0, {}},
      {"rtelbow@10=0,0,0,1e999", false, "", 0, {}},
      {"rtelbow@1.5=0,0,0,1", false, "", 0, {}},
      {"rtelbow@=0,0,0,1", false, "", 0, {}},
      {"@10=0,0,0,1", false, "", 0, {}},
      {"rtelbow=0,0,0,1", false, "", 0, {}},
      {"rtelbow@10", false, "", 0, {}},
      {"rtelbow@99999999999=0,0,0,1", false, "", 0, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    std::string joint = "unchanged";
    int32_t frame = -99;
    // The 9s cannot come from any valid case, so a result left unwritten would show.
    TQuaternion q{9, 9, 9, 9};
    ASSERT_EQ(ReadKeyRotation(c.Text, joint, frame, q), c.Valid);
    if (!c.Valid) {
      EXPECT_EQ(joint, "unchanged");  // nothing written on a refusal
      continue;
    }
    EXPECT_EQ(joint, c.Joint);
    EXPECT_EQ(frame, c.Frame);
    EXPECT_NEAR(q.x, c.Rotation.x, 1e-12);
    EXPECT_NEAR(q.y, c.Rotation.y, 1e-12);
    EXPECT_NEAR(q.z, c.Rotation.z, 1e-12);
    EXPECT_NEAR(q.w, c.Rotation.w, 1e-12);
  }
  // The Euler angles are the curves' own: z first, then x, then y; read back as the curves read them.
  TQuaternion read;
  std::string joint;
  int32_t frame = 0;
  // Three different angles make a mix-up in their order show. The comparison with kDegree shows
  // that QuatToEulerZXY returns radians.
  ASSERT_TRUE(ReadKeyRotation("j@0=euler:30,40,50", joint, frame, read));
  const TEulerZXY angles = QuatToEulerZXY(read);
  constexpr double kDegree = 3.14159265358979323846 / 180;
  EXPECT_NEAR(angles.Z, 30 * kDegree, 1e-12);
  EXPECT_NEAR(angles.X, 40 * kDegree, 1e-12);
  EXPECT_NEAR(angles.Y, 50 * kDegree, 1e-12);

  // A target is name@integer, trimmed of spaces. "all@5" is read like any other name; the
  // insert-key case in the edit test later uses "all" for every joint.
  const std::pair<std::string, bool> targets[] = {{"head@0", true},  {" head @ 12 ", true}, {"head@", false},
                                                  {"@12", false},    {"head", false},       {"head@1.0", false},
                                                  {"head@x", false}, {"all@5", true}};
  for (const auto& [text, valid] : targets) {
    std::string name;
    int32_t at = 0;
    EXPECT_EQ(ReadKeyTarget(text, name, at), valid) << text;
  }
}

// A move is first:last followed by a sign and a count. It needs first <= last and exactly one
// sign, and every number must be an integer; "0:0-0", a move by zero, is accepted.
TEST(CliKeyValues, MovesAndMirroredPosesAreReadOrRefused) {
  struct TMove {
    std::string Text;
    bool Valid;
    int32_t First, Last, Delta;
  };
  const TMove moves[] = {
      {"10:20+3", true, 10, 20, 3},     {"10:20-3", true, 10, 20, -3},  {" 10 : 20 + 3 ", true, 10, 20, 3},
      {"-5:-2+4", true, -5, -2, 4},     {"0:0-0", true, 0, 0, 0},       {"10:20+-3", false, 0, 0, 0},
      {"20:10+3", false, 0, 0, 0},      {"10:20", false, 0, 0, 0},      {"10-20+3", false, 0, 0, 0},
      {"10:20+", false, 0, 0, 0},       {"10:20+1.5", false, 0, 0, 0},  {":20+3", false, 0, 0, 0},
      {"10:20+3+4", false, 0, 0, 0},
  };
  for (const TMove& m : moves) {
    SCOPED_TRACE(m.Text);
    int32_t first = -1, last = -1, delta = -1;
    ASSERT_EQ(ReadKeyMove(m.Text, first, last, delta), m.Valid);
    if (!m.Valid) continue;
    EXPECT_EQ(first, m.First);
    EXPECT_EQ(last, m.Last);
    EXPECT_EQ(delta, m.Delta);
  }
  struct TMirror {
    std::string Text;
    bool Valid;
    int32_t Frame;
    bool Right;
  };
  // A bare frame means the left side, so "5" and "5=left" read the same.
  const TMirror mirrors[] = {{"5", true, 5, false},           {"5=left", true, 5, false}, {"5=right", true, 5, true},
                             {" 5 = right ", true, 5, true},  {"5=up", false, 0, false},  {"5=", false, 0, false},
                             {"=right", false, 0, false},     {"five", false, 0, false}};
  for (const TMirror& m : mirrors) {
    SCOPED_TRACE(m.Text);
    int32_t frame = -1;
    // right starts as the opposite of the expected value, so the check fails unless the reader
    // writes it.
    bool right = !m.Right;
    ASSERT_EQ(ReadMirrorPose(m.Text, frame, right), m.Valid);
    if (!m.Valid) continue;
    EXPECT_EQ(frame, m.Frame);
    EXPECT_EQ(right, m.Right);
  }
}

using TEditFn = std::function<void(TSeqAnimation&)>;

// The rebase of frame numbers after loading follows what the tool's loading is expected to do.
// Reference files and joint lookups both go through this function.
std::unique_ptr<TSeqAnimation> OpenLikeViewer(const std::string& FileName) {
  auto anim = std::make_unique<TSeqAnimation>();
  anim->LoadFromFile(FileName);
  anim->RebaseFrameNumbers();
  return anim;
}

// Makes a key edit as the viewer's command does; it must be accepted.
template <typename TEditType, typename... TArgs>
TEditFn Key(TArgs... Args) {
  // The arguments are captured by value, so each call builds a new edit and applies it to the
  // animation it is given. If Apply is refused, its reason is printed.
  return [=](TSeqAnimation& a) {
    TEditType edit(Args...);
    EXPECT_TRUE(edit.Apply(a)) << edit.Refusal();
  };
}

// Runs First and then Second on the same animation, the order in which the command line gave them.
TEditFn Both(TEditFn First, TEditFn Second) {
  return [=](TSeqAnimation& a) {
    First(a);
    Second(a);
  };
}

class CliKeyEdits : public ::testing::Test {
 protected:
  void SetUp() override {
    // A wave of the arm alone, keyed at some frames (tests/data), and the example walk.
    fs::copy_file(TestDataFile("arm-wave.seq"), Dir.File("wave.seq"));
    fs::copy_file(ExampleFile("walk-text.seq"), Dir.File("walk.seq"));
    // Tool outputs go to out and library references to expected, so the two never share a name.
    fs::create_directory(Dir.File("out"));
    fs::create_directory(Dir.File("expected"));
  }

  // More is appended after the base arguments, so the edit options follow -o.
  TCliRun Run(std::vector<std::string> Args, const std::vector<std::string>& More = {}) {
    Args.insert(Args.end(), More.begin(), More.end());
    return RunCli(Args, Dir.Path().string());
  }

  // What the library writes for Input with Edit applied, saved as the kind To.
  std::vector<uint8_t> Library(const std::string& Input, const std::string& To, const TEditFn& Edit = nullptr) {
    // Each reference loads a fresh copy of the input, so edits made for one reference never carry
    // into the next.
    auto anim = OpenLikeViewer(Dir.File(Input));
    if (Edit) Edit(*anim);
    // A counter numbers each reference file, so a later one never overwrites an earlier one.
    const std::string path = Dir.File("expected/" + std::to_string(++ExpectedCount) + ".seq");
    // Bytes are compared, so these SaveText arguments must match what the tool uses for --to text.
    if (To == "text")
      anim->SaveText(false, 30, 1.0, path);
    else
      EXPECT_TRUE(anim->SaveBinary(path));
    return ReadBytes(path);
  }

  // The test asserts each index is non-negative before using it.
  int Joint(const std::string& Input, const std::string& Name) { return OpenLikeViewer(Dir.File(Input))->JointIndex(Name); }

  TTempDir Dir;
  int ExpectedCount = 0;
};

// For each case the test runs the tool and builds the library's file with the same edit. It checks
// that the edit changes this input, since an edit with no effect would pass trivially, and then
// compares the bytes.
TEST_F(CliKeyEdits, EachOptionWritesWhatTheLibraryEditMakes) {
  const int elbow = Joint("wave.seq", "rtelbow"), head = Joint("wave.seq", "head"), hip = Joint("walk.seq", "rthip");
  ASSERT_GE(elbow, 0);
  ASSERT_GE(head, 0);
  ASSERT_GE(hip, 0);
  // Its length is sqrt(0.5), about 0.707, so the case also checks that the tool normalises as the
  // library edit does.
  const TQuaternion half{0, 0, 0.5, 0.5};  // set normalised
  TKeyReductionOptions coarse;
  coarse.Degrees = 2;
  // coarseFar keeps Degrees 2 and adds Metres 0.05, the value given to --reduce-location.
  TKeyReductionOptions coarseFar = coarse;
  coarseFar.Metres = 0.05;
  struct TCase {
    std::string Input, To;
    std::vector<std::string> Args;
    TEditFn Edit;
  };
  const TCase cases[] = {
      {"wave.seq", "binary", {"--set-key", "rtelbow@10=0,0,0.5,0.5"}, Key<TSetRotationKeysEdit>(elbow, 10, half)},
      {"wave.seq", "binary", {"--set-key", "rtelbow@11=euler:30,-20,45"},
       Key<TSetRotationKeysEdit>(elbow, 11, QuatFromEulerZXYDegrees(30, -20, 45))},
      {"wave.seq", "binary", {"--delete-key", "rtelbow@10"},
       Key<TDeleteKeysEdit>(TKeySelection{JointSpan(elbow, 10, 10)})},
      {"wave.seq", "binary", {"--insert-key", "head@11"}, Key<TInsertPoseKeysEdit>(11, std::vector<int32_t>{head})},
      {"wave.seq", "binary", {"--insert-key", "all@12"}, Key<TInsertPoseKeysEdit>(12, std::vector<int32_t>{})},
      {"wave.seq", "binary", {"--move-keys", "10:20+3"},
       [](TSeqAnimation& a) { Key<TMoveKeysEdit>(EveryChannel(a, 10, 20), 3)(a); }},
      {"wave.seq", "binary", {"--move-keys", "30:61-2"},
       [](TSeqAnimation& a) { Key<TMoveKeysEdit>(EveryChannel(a, 30, 61), -2)(a); }},
      {"wave.seq", "binary", {"--mirror-pose", "20"}, Key<TMirrorPoseEdit>(20, EPoseSide::Left)},
      {"wave.seq", "binary", {"--mirror-pose", "20=right"}, Key<TMirrorPoseEdit>(20, EPoseSide::Right)},
      {"wave.seq", "binary", {"--reduce-keys", "2"}, Key<TReduceKeysEdit>(coarse)},
      {"wave.seq", "binary", {"--reduce-keys", "2", "--reduce-location", "0.05"}, Key<TReduceKeysEdit>(coarseFar)},
      // Text files: a key between rows adds a row there.
      {"walk.seq", "text", {"--set-key", "rthip@150=euler:0,25,0"},
       Key<TSetRotationKeysEdit>(hip, 150, QuatFromEulerZXYDegrees(0, 25, 0))},
      {"walk.seq", "text", {"--insert-key", "all@450"}, Key<TInsertPoseKeysEdit>(450, std::vector<int32_t>{})},
      {"walk.seq", "text", {"--move-keys", "200:400+50"},
       [](TSeqAnimation& a) { Key<TMoveKeysEdit>(EveryChannel(a, 200, 400), 50)(a); }},
      {"walk.seq", "text", {"--reduce-keys", "2"}, Key<TReduceKeysEdit>(coarse)},
      // In the order given, among the other edits.
      {"wave.seq", "binary", {"--set-key", "rtelbow@10=0,0,0.5,0.5", "--move-keys", "1:10+1", "--reverse"},
       [&](TSeqAnimation& a) {
         // Edits apply in command-line order: the key set at frame 10 lies inside 1:10, so it
         // moves to 11, and the reverse comes last. The next case swaps the order and ends with a
         // different file.
         Key<TSetRotationKeysEdit>(elbow, 10, half)(a);
         Key<TMoveKeysEdit>(EveryChannel(a, 1, 10), 1)(a);
         Key<TReverseEdit>()(a);
       }},
      {"wave.seq", "binary", {"--move-keys", "1:10+1", "--set-key", "rtelbow@10=0,0,0.5,0.5"},
       Both([](TSeqAnimation& a) { Key<TMoveKeysEdit>(EveryChannel(a, 1, 10), 1)(a); },
            Key<TSetRotationKeysEdit>(elbow, 10, half))},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Input + " " + ::testing::PrintToString(c.Args));
    // --force is needed because every case writes to out/edited.seq.
    const TCliRun run = Run({"convert", c.Input, "--to", c.To, "--force", "-o", "out/edited.seq"}, c.Args);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const std::vector<uint8_t> expected = Library(c.Input, c.To, c.Edit);
    EXPECT_NE(expected, Library(c.Input, c.To));  // the edit shows in this file
    EXPECT_EQ(ReadBytes(Dir.File("out/edited.seq")), expected);
  }
}

// Frame 150 falls between the text walk's rows, and the test asserts that the hip has no key there
// beforehand.
TEST_F(CliKeyEdits, KeySetBetweenTheRowsOfATextFileAddsARow) {
  const auto before = OpenLikeViewer(Dir.File("walk.seq"));
  const int hip = before->JointIndex("rthip");
  ASSERT_FALSE(KeyAt(*before, TKeyChannel::OfJoint(hip), 150));
  ASSERT_EQ(Run({"convert", "walk.seq", "--to", "text", "-o", "out/walk.seq", "--set-key", "rthip@150=0,0,0,1"}).ExitCode, 0);
  const auto after = OpenLikeViewer(Dir.File("out/walk.seq"));
  EXPECT_EQ(after->FrameCount(), before->FrameCount() + 1);
  const std::optional<TKeyValue> key = KeyAt(*after, TKeyChannel::OfJoint(hip), 150);
  ASSERT_TRUE(key);
  // The input 0,0,0,1 is the identity rotation, so w must read back as exactly 1.
  EXPECT_EQ(JointRotationAt(*after, hip, 150).w, 1);
  // The other joints' poses stay where they were, the new row holding their interpolated values.
  const int knee = after->JointIndex("rtknee");
  for (double t : {100.0, 150.0, 175.0, 200.0}) {
    const TQuaternion was = JointRotationAt(*before, knee, t), is = JointRotationAt(*after, knee, t);
    // An absolute dot product of 1 means the same rotation: q and -q turn a joint alike, and the
    // abs covers that.
    EXPECT_NEAR(std::abs(was.x * is.x + was.y * is.y + was.z * is.z + was.w * is.w), 1, 1e-6) << t;
  }
}

// The plan uses default options, the library's counterpart of --reduce-keys 1 given alone, so its
// totals and per-channel counts are the figures the note must print.
TEST_F(CliKeyEdits, ReductionNotesSayTheCountsOfEveryJoint) {
  const TCliRun run = Run({"convert", "wave.seq", "--to", "binary", "-o", "out/reduced.seq", "--reduce-keys", "1"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const auto anim = OpenLikeViewer(Dir.File("wave.seq"));
  const TKeyReductionPlan plan = PlanKeyReduction(*anim, {});
  ASSERT_LT(plan.Report.Kept, plan.Report.Before);  // something to report
  const std::string counts = "wave.seq: --reduce-keys 1: " + std::to_string(plan.Report.Before) + " keys to " +
                             std::to_string(plan.Report.Kept) + " (";
  EXPECT_EQ(run.Err.rfind(counts, 0), 0u) << run.Err;
  // One entry per joint, its counts as the plan's; their sum is the total.
  const size_t kept = run.Err.find("keys kept:");
  ASSERT_NE(kept, std::string::npos) << run.Err;
  size_t sumKept = 0;
  for (const TReducedChannel& channel : plan.Report.Channels) {
    sumKept += channel.Kept;
    // Channels that are not joints count toward the sum but are not looked up by name.
    if (!channel.Channel.IsJoint()) continue;
    const std::string entry = anim->JointName(channel.Channel.Joint) + " " + std::to_string(channel.Kept) + " of " +
                              std::to_string(channel.Before);
    EXPECT_NE(run.Err.find(entry, kept), std::string::npos) << entry << "\n" << run.Err;
  }
  EXPECT_EQ(sumKept, plan.Report.Kept);
  EXPECT_EQ(run.Out, "1 converted, 0 failed\n");
}

// Every malformed value must end the run with exit 2, print nothing on stdout and write no file.
// The message must begin with the option's name. The last case uses --reduce-location without
// --reduce-keys.
TEST_F(CliKeyEdits, MalformedValuesStopTheToolWithTwo) {
  // The arguments, and the option the message names first.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--set-key", "rtelbow@10=0,0,0,0"}, "--set-key"},
      {{"--set-key", "rtelbow@10=euler:1,2"}, "--set-key"},
      {{"--set-key", "rtelbow@x=0,0,0,1"}, "--set-key"},
      {{"--set-key", "rtelbow@10=nan,0,0,1"}, "--set-key"},
      {{"--delete-key", "rtelbow"}, "--delete-key"},
      {{"--delete-key", "rtelbow@1.5"}, "--delete-key"},
      {{"--insert-key", "@3"}, "--insert-key"},
      {{"--move-keys", "20:10+3"}, "--move-keys"},
      {{"--move-keys", "10:20"}, "--move-keys"},
      {{"--mirror-pose", "5=up"}, "--mirror-pose"},
      {{"--reduce-keys", "-1"}, "--reduce-keys"},
      {{"--reduce-keys", "x"}, "--reduce-keys"},
      {{"--reduce-keys", "1", "--reduce-location", "-0.1"}, "--reduce-location"},
      {{"--reduce-location", "0.01"}, "--reduce-location applies to --reduce-keys only"},
  };
  for (const auto& [args, option] : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const TCliRun run = Run({"convert", "wave.seq", "--to", "binary", "-o", "out/bad.seq"}, args);
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err.rfind(option, 0), 0u) << run.Err;
    EXPECT_FALSE(fs::exists(Dir.File("out/bad.seq")));
  }
}

// A joint or key the file lacks fails only that file. stderr prefixes the message with the input's
// name, the count reads 0 converted and 1 failed, and no output is written.
TEST_F(CliKeyEdits, WhatTheFileLacksFailsTheFileWithOne) {
  const std::string joints = "the joints are pelvis, back, neck, head, rtshoulder, rtelbow, rtwrist, lfshoulder";
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--set-key", "nosuch@10=0,0,0,1"}, "--set-key: no joint is named \"nosuch\"; " + joints},
      {{"--delete-key", "nosuch@10"}, "--delete-key: no joint is named \"nosuch\"; " + joints},
      {{"--insert-key", "nosuch@10"}, "--insert-key: no joint is named \"nosuch\"; " + joints},
      {{"--delete-key", "rtelbow@11"}, "--delete-key: \"rtelbow\" has no key at frame 11"},
      {{"--delete-key", "rtelbow@10", "--delete-key", "rtelbow@10"}, "--delete-key: \"rtelbow\" has no key at frame 10"},
      {{"--move-keys", "100:120+3"}, "--move-keys: no key lies in the frames 100 to 120"},
      {{"--move-keys", "10:20-30"}, "--move-keys: frame -20 lies before the first frame of a binary animation (1)"},
      {{"--set-key", "rtelbow@0=0,0,0,1"}, "--set-key: frame 0 lies before the first frame of a binary animation (1)"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(message);
    const TCliRun run = Run({"convert", "wave.seq", "--to", "binary", "-o", "out/refused.seq"}, args);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, "wave.seq: " + message + "\n");
    EXPECT_EQ(run.Out, "0 converted, 1 failed\n");
    EXPECT_FALSE(fs::exists(Dir.File("out/refused.seq")));
  }
}

}  // namespace
}  // namespace kalivor::test
