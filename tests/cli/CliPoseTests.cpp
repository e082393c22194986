// `pose`: the JSON it prints, read back and compared with the pose evaluation, and its errors.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "CliRun.h"
#include "cli/CliLoad.h"
#include "motion/FigureMotion.h"
#include "motion/SkeletonFile.h"
#include "support/RotationExpect.h"
#include "support/SeqBinaryBytes.h"
#include "support/TestSupport.h"

namespace kalivor::test {
namespace {

// One line of "joints", read back.
struct TJointLine {
  std::string Name, Parent;  // Parent "" for null
  TVec3 Position;
  TQuaternion Rotation;
  bool Placed = false;
};

std::vector<double> Numbers(const std::string& Text) {
  std::vector<double> values;
  size_t at = 0;
  while (at < Text.size()) {
    const size_t end = Text.find(',', at);
    values.push_back(std::strtod(Text.substr(at, end - at).c_str(), nullptr));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return values;
}

// The joints of a pose's output, in order; fails the test on a line of another shape.
std::vector<TJointLine> JointLines(const std::string& Out) {
  static const std::regex line(
      R"re(    \{"name": "([^"]*)", "parent": (null|"([^"]*)"), "position": \[([^\]]*)\], "rotation_xyzw": \[([^\]]*)\], "placed": (true|false)\},?)re");
  std::vector<TJointLine> joints;
  const size_t from = Out.find("\"joints\": [\n");
  const size_t to = Out.find("\n  ]\n}\n");
  if (from == std::string::npos || to == std::string::npos) {
    ADD_FAILURE() << "no joints array in\n" << Out;
    return joints;
  }
  std::string body = Out.substr(from + 12, to - from - 12 + 1);
  size_t at = 0;
  while (at < body.size()) {
    const size_t end = body.find('\n', at);
    const std::string text = body.substr(at, end - at);
    at = end + 1;
    std::smatch m;
    if (!std::regex_match(text, m, line)) {
      ADD_FAILURE() << "unexpected line: " << text;
      continue;
    }
    const std::vector<double> p = Numbers(m[4]), r = Numbers(m[5]);
    if (p.size() != 3 || r.size() != 4) {
      ADD_FAILURE() << "numbers missing: " << text;
      continue;
    }
    joints.push_back({m[1], m[3], {p[0], p[1], p[2]}, {r[0], r[1], r[2], r[3]}, m[6] == "true"});
  }
  return joints;
}

// The same pose computed in this process, through the library, as the command must compute it.
void ExpectPoseOf(const std::string& File, double Frame, const TPoseConventions& Conventions,
                  const std::string& SkeletonFile, const std::string& Out) {
  TSeqAnimation anim;
  cli::LoadAsViewer(anim, File, true);
  TFigureMotion motion;
  if (!SkeletonFile.empty()) motion.SetSkeleton(LoadSkeletonFile(SkeletonFile));
  motion.Rebuild(anim);
  TPose pose;
  motion.Evaluate(Frame, Conventions, pose);
  const std::vector<TJointLine> lines = JointLines(Out);
  ASSERT_EQ(lines.size(), pose.Joints.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    const TFigureJoint& joint = motion.Figure().Joint(static_cast<int>(i));
    SCOPED_TRACE(joint.Name);
    EXPECT_EQ(lines[i].Name, joint.Name);
    EXPECT_EQ(lines[i].Parent, joint.Parent < 0 ? "" : motion.Figure().Joint(joint.Parent).Name);
    EXPECT_EQ(lines[i].Placed, joint.Placed);
    // Shortest round-trip numbers: the values read back exactly.
    EXPECT_TRUE(NearVec3(lines[i].Position, pose.Joints[i].Position, 0));
    EXPECT_TRUE(SameRotation(lines[i].Rotation, pose.Joints[i].Rotation, 0));
    EXPECT_EQ(lines[i].Rotation.w, pose.Joints[i].Rotation.w);
  }
}

class CliPose : public ::testing::Test {
 protected:
  CliPose() {
    // Frames 0 and 10 (the viewer shows them as 1 and 11): the pelvis turns 180 degrees about y,
    // a joint that the skeleton does not know, and a figure location.
    WriteBytes(Dir.File("turn.seq"), TSeqBytes()
                                         .Start(11, 3, "turn", "pelvis")
                                         .Track("pelvis", {{0, 1, 0, 0, 0}, {10, 0, 0, 1, 0}})
                                         .Track("Tentacle", {{0, 1, 0, 0, 0}})
                                         .Track("rtelbow", {{0, 1, 0, 0, 0}})
                                         .U32(3)
                                         .Group(1, {{0, {2}}})
                                         .Group(2, {})
                                         .Group(3, {{0, {-1}}, {10, {1}}})
                                         .Data());
    WriteText(Dir.File("bad.seq"), kNotSeqText);
  }
  TCliRun Run(const std::vector<std::string>& Args) { return RunCli(Args, Dir.Path().string()); }
  TTempDir Dir;
};

TEST_F(CliPose, PrintsTheShapeAndTheHandWorkedValues) {
  const TCliRun run = Run({"pose", "turn.seq", "--frame", "6"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  EXPECT_EQ(run.Out.rfind("{\n  \"file\": \"turn.seq\",\n  \"frame\": 6,\n  \"joints\": [\n", 0), 0u) << run.Out;
  const std::vector<TJointLine> joints = JointLines(run.Out);
  ASSERT_EQ(joints.size(), 3u);
  // Skeleton order, then the unplaced joint in the animation's order, named as the file names it.
  EXPECT_EQ(joints[0].Name, "pelvis");
  EXPECT_EQ(joints[0].Parent, "");
  EXPECT_EQ(joints[1].Name, "rtelbow");
  EXPECT_EQ(joints[1].Parent, "pelvis");
  EXPECT_TRUE(joints[1].Placed);
  EXPECT_EQ(joints[2].Name, "Tentacle");
  EXPECT_EQ(joints[2].Parent, "pelvis");
  EXPECT_FALSE(joints[2].Placed);
  // Frame 6 lies halfway between the file's frames 0 and 10: the pelvis is turned 90 degrees
  // about y and the figure has moved from z = -1 to 0 (x held at 2).
  const double h = std::sqrt(0.5);
  EXPECT_TRUE(SameRotation(joints[0].Rotation, {0, h, 0, h}, 1e-12));
  EXPECT_TRUE(NearVec3(joints[0].Position, {2, 1, 0}, 1e-12));
  EXPECT_TRUE(NearVec3(joints[2].Position, {2, 1, 0}, 1e-12));
  // The elbow hangs 0.19 m to the right and 0.18 m up; turned 90 degrees about y, right is +z.
  EXPECT_TRUE(NearVec3(joints[1].Position, {2, 1.18, 0.19}, 1e-12));
}

TEST_F(CliPose, ValuesAreThePoseEvaluation) {
  struct TCase {
    std::vector<std::string> Flags;
    TPoseConventions Conventions;
  };
  const TCase cases[] = {
      {{}, {}},
      {{"--mirror-z"}, {true, false, false}},
      {{"--turn"}, {false, true, false}},
      {{"--no-figure-rotation"}, {false, false, true}},
      {{"--mirror-z", "--turn", "--no-figure-rotation"}, {true, true, true}},
  };
  const std::string wave = ExampleFile("wave-binary.seq");
  for (const TCase& c : cases) {
    for (const double frame : {1.0, 10.5, 61.0, 500.0}) {
      std::vector<std::string> args = {"pose", wave, "--frame", std::to_string(frame)};
      args.insert(args.end(), c.Flags.begin(), c.Flags.end());
      const TCliRun run = Run(args);
      SCOPED_TRACE(args.back() + " at " + std::to_string(frame));
      ASSERT_EQ(run.ExitCode, 0) << run.Err;
      ExpectPoseOf(wave, frame, c.Conventions, "", run.Out);
    }
  }
  // The text example, in milliseconds, its pelvis carrying the figure's location.
  const std::string walk = ExampleFile("walk-text.seq");
  const TCliRun run = Run({"pose", walk, "--frame", "250"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  ExpectPoseOf(walk, 250, {}, "", run.Out);
}

TEST_F(CliPose, OtherSkeletonFromAFile) {
  WriteText(Dir.File("tall.txt"), "# two joints\npelvis: : 0, 2, 0\nrtelbow: pelvis: 0, 0.5, 0\n");
  const TCliRun run = Run({"pose", "turn.seq", "--frame", "1", "--skeleton", "tall.txt"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  ExpectPoseOf(Dir.File("turn.seq"), 1, {}, Dir.File("tall.txt"), run.Out);
  const std::vector<TJointLine> joints = JointLines(run.Out);
  ASSERT_EQ(joints.size(), 3u);
  EXPECT_TRUE(NearVec3(joints[1].Position, {2, 2.5, -1}, 1e-12));

  WriteText(Dir.File("broken.txt"), "pelvis: : 0, 2, 0\nrtelbow: hips: 0, 0.5, 0\n");
  const TCliRun broken = Run({"pose", "turn.seq", "--frame", "1", "--skeleton", "broken.txt"});
  EXPECT_EQ(broken.ExitCode, 1);
  EXPECT_EQ(broken.Out, "");
  EXPECT_EQ(broken.Err, "broken.txt: line 2: the parent \"hips\" of \"rtelbow\" is not defined on an earlier line\n");
}

TEST_F(CliPose, ErrorsAndExitCodes) {
  struct TCase {
    std::vector<std::string> Args;
    int ExitCode;
    std::string ErrStart;
  };
  const TCase cases[] = {
      {{"pose", "turn.seq"}, 2, "--frame is required"},
      {{"pose", "--frame", "1"}, 2, "FILE is required"},
      {{"pose", "turn.seq", "--frame", "abc"}, 2, "--frame: 'abc' is not a decimal frame number\n"},
      {{"pose", "turn.seq", "--frame", "nan"}, 2, "--frame: 'nan' is not a decimal frame number\n"},
      {{"pose", "turn.seq", "--frame", "1,5"}, 2, "--frame: '1,5' is not a decimal frame number\n"},
      {{"pose", "bad.seq", "--frame", "1"}, 1, std::string("bad.seq: ") + kNotSeqMessage + "\n"},
      {{"pose", "missing.seq", "--frame", "1"}, 1, "missing.seq: "},
      {{"pose", "turn.seq", "--frame", "1", "--skeleton", "missing.txt"}, 1, "missing.txt: Cannot open"},
  };
  for (const TCase& c : cases) {
    const TCliRun run = Run(c.Args);
    SCOPED_TRACE(c.Args.back());
    EXPECT_EQ(run.ExitCode, c.ExitCode);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err.rfind(c.ErrStart, 0), 0u) << run.Err;
  }
  // A negative frame is a frame, not an option; before the first frame the first pose holds.
  const TCliRun early = Run({"pose", "turn.seq", "--frame=-3.5"});
  ASSERT_EQ(early.ExitCode, 0) << early.Err;
  EXPECT_NE(early.Out.find("\"frame\": -3.5,"), std::string::npos);
}

TEST_F(CliPose, NeverStartsQt) {
  // With Qt's plug-in debugging on, a Qt start would print to standard error.
  setenv("QT_DEBUG_PLUGINS", "1", 1);
  setenv("QT_QPA_PLATFORM", "nosuchplatform", 1);
  const TCliRun run = Run({"pose", "turn.seq", "--frame", "1"});
  unsetenv("QT_DEBUG_PLUGINS");
  unsetenv("QT_QPA_PLATFORM");
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Err, "");
}

}  // namespace
}  // namespace kalivor::test
