// `check` end to end: one line per finding or one JSON object per file, and the exit code that
// --fail-on asks for.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CliRun.h"
#include "support/SeqBinaryBytes.h"
#include "support/TestSupport.h"

namespace kalivor::test {
namespace {

// Frames 0, 3, 6 (1, 4, 7 once the viewer has moved them); "head" flips its sign twice and is
// also spelt "HEAD"; "left hand" has a key of modulus 2 and a name a text file cannot carry; two
// end groups that do not set the initial position.
std::vector<uint8_t> DamagedFile() {
  return TSeqBytes()
      .Start(6, 4, "damaged", "pelvis")
      .Track("pelvis", {{0, 1, 0, 0, 0}, {3, 1, 0, 0, 0}, {6, 1, 0, 0, 0}})
      .Track("head", {{0, 1, 0, 0, 0}, {3, -1, 0, 0, 0}})
      .Track("HEAD", {{6, 1, 0, 0, 0}})
      .Track("left hand", {{0, 2, 0, 0, 0}})
      .U32(2)
      .Group(1, {{0, {0}}})
      .Group(2, {{0, {0}}})
      .Data();
}

// Only a warning: no pelvis.
std::vector<uint8_t> WarningOnlyFile() {
  return TSeqBytes().Start(1, 1).Track("back", {{1, 1, 0, 0, 0}}).RestingEndGroups().Data();
}

// Only information: a name that is no joint tag.
std::vector<uint8_t> InfoOnlyFile() {
  return TSeqBytes().Start(1, 2).Track("pelvis", {{1, 1, 0, 0, 0}}).Track("prop", {{1, 1, 0, 0, 0}}).RestingEndGroups().Data();
}

class CliCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBytes(Dir.File("damaged.seq"), DamagedFile());
    WriteBytes(Dir.File("warning.seq"), WarningOnlyFile());
    WriteBytes(Dir.File("info.seq"), InfoOnlyFile());
    WriteBytes(Dir.File("clean.seq"), SmallSeqFile());
    WriteText(Dir.File("bad.seq"), kNotSeqText);
    // A text file whose joint's name a text save refuses ("=" separates a key from its value).
    WriteText(Dir.File("unsafe-text.seq"), "AWSQ Version=1 Limbs=1 Duration=1\r\n"
                                           "pelvis frames=2\r\n0 0 0 1 0 0 0 0\r\n1 0 0 1 0 0 0 0\r\n"
                                           "a=b frames=2\r\n0 0 0 1 0 0 0 0\r\n1 0 0 1 0 0 0 0\r\n");
  }
  TCliRun Run(const std::vector<std::string>& Args) { return RunCli(Args, Dir.Path().string()); }

  TTempDir Dir;
};

TEST_F(CliCheck, PrintsOneLinePerFinding) {
  const TCliRun run = Run({"check", "damaged.seq", "clean.seq"});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Err, "");
  EXPECT_EQ(run.Out,
            "damaged.seq: warning non-unit-quaternion 1 \"left hand\": 1 rotation key has a modulus that differs from 1 "
            "by more than 0.001; the first, in frame 1, has 2.0000\n"
            "damaged.seq: info hemisphere-flip 4 head: 2 pairs of consecutive rotation keys point into opposite "
            "hemispheres (a negative dot product); the first pair ends in frame 4 (players that blend the components "
            "jump there)\n"
            "damaged.seq: info untagged-joint - \"left hand\": not a joint tag: a text save with the tags 1 to 30 or 1 "
            "to 42 leaves it out\n"
            "damaged.seq: warning case-duplicate - head: the file also spells this joint \"HEAD\"; both were read as "
            "one joint\n"
            "damaged.seq: warning text-unsafe-name - \"left hand\": a text save stops at this name, which a text SEQ "
            "file cannot carry: it holds a blank\n"
            "damaged.seq: info first-frame-not-set 1 -: the first frame does not key the figure's location and "
            "rotation: the initial position has not been set\n"
            "damaged.seq: warning incomplete-end-groups - -: the animation has 2 end groups of four; a binary save asks "
            "whether to write the default ones\n"
            "damaged.seq: info frame-offset - -: the first frame is 0, where a binary SEQ starts at 1: opening the "
            "file, the viewer renumbers the frames (a save numbers them from there)\n");
}

TEST_F(CliCheck, JsonHasOneObjectPerFileWithItsFindings) {
  const TCliRun run = Run({"check", "--json", "warning.seq", "clean.seq", "info.seq"});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Out,
            "{\"file\": \"warning.seq\", \"findings\": [{\"code\": \"missing-pelvis\", \"severity\": \"warning\", "
            "\"message\": \"no joint is named pelvis: in a text SEQ file the figure's location has no joint to go "
            "to\", \"frame\": null, \"joint\": null}]}\n"
            "{\"file\": \"clean.seq\", \"findings\": []}\n"
            "{\"file\": \"info.seq\", \"findings\": [{\"code\": \"untagged-joint\", \"severity\": \"info\", "
            "\"message\": \"not a joint tag: a text save with the tags 1 to 30 or 1 to 42 leaves it out\", \"frame\": "
            "null, \"joint\": \"prop\"}]}\n");
  const TCliRun framed = Run({"check", "--json", "damaged.seq"});
  EXPECT_NE(framed.Out.find("{\"code\": \"hemisphere-flip\", \"severity\": \"info\", \"message\": \"2 pairs"),
            std::string::npos)
      << framed.Out;
  EXPECT_NE(framed.Out.find("\"frame\": 4, \"joint\": \"head\"}"), std::string::npos) << framed.Out;
}

// A pelvis that turns 90 degrees out and back at every one of Keys frames: Keys - 2 spikes.
std::vector<uint8_t> SpikyFile(uint32_t Keys) {
  TSeqBytes file;
  file.Start(static_cast<uint16_t>(Keys), 1).Name("pelvis").U32(16).U32(Keys);
  for (uint32_t f = 1; f <= Keys; ++f) {
    if (f % 2 != 0)
      file.U32(f).F32(1).F32(0).F32(0).F32(0);
    else
      file.U32(f).F32(0.70710677f).F32(0.70710677f).F32(0).F32(0);
  }
  return file.RestingEndGroups().Data();
}

// A long run of one fault lists the first kMaxListedFindings findings; the last says how many
// more there are, in the line and in the JSON.
TEST_F(CliCheck, ListsTheFirstFindingsOfACodeAndJointAndCountsTheRest) {
  WriteBytes(Dir.File("spiky.seq"), SpikyFile(30));
  const TCliRun run = Run({"check", "spiky.seq"});
  std::vector<std::string> spikes;
  for (size_t at = 0, end; (end = run.Out.find('\n', at)) != std::string::npos; at = end + 1)
    if (run.Out.find(" rotation-spike ", at) < end) spikes.push_back(run.Out.substr(at, end - at));
  ASSERT_EQ(spikes.size(), 20u) << run.Out;
  EXPECT_EQ(spikes.front(),
            "spiky.seq: warning rotation-spike 2 pelvis: the rotation turns 90.0 degrees to this key in 0.033 s and "
            "90.0 degrees back in 0.033 s (faster than 720 degrees per second)");
  EXPECT_EQ(spikes.back(),
            "spiky.seq: warning rotation-spike 21 pelvis: the rotation turns 90.0 degrees to this key in 0.033 s and "
            "90.0 degrees back in 0.033 s (faster than 720 degrees per second) (8 more like this, not listed)");

  const TCliRun json = Run({"check", "--json", "spiky.seq"});
  EXPECT_NE(json.Out.find("\"frame\": 21, \"joint\": \"pelvis\", \"unlisted\": 8}"), std::string::npos) << json.Out;
  EXPECT_EQ(json.Out.find("\"unlisted\"", json.Out.find("\"unlisted\"") + 1), std::string::npos) << json.Out;
}

// A finding that covers a run of frames gives its first frame in the line and in the JSON, the
// run in its message, and its last frame in the JSON.
TEST_F(CliCheck, GroundFindingsCoverARunOfFrames) {
  // A text file's pelvis row carries the figure's location in tenths of its value: 1.05 m down.
  WriteText(Dir.File("sunk.seq"), "AWSQ Version=1 Limbs=1 Duration=300\r\npelvis frames=4\r\n"
                                  "0 0 0 1 0 0 0 0\r\n100 0 0 1 0 0 -0.105 0\r\n200 0 0 1 0 0 -0.105 0\r\n"
                                  "300 0 0 1 0 0 0 0\r\n");
  const std::string message =
      "is 5 cm under the ground at its lowest, in frame 100, and more than 2 cm under it in frames 100 to 200";
  const TCliRun run = Run({"check", "sunk.seq"});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Out, "sunk.seq: warning below-ground 100 pelvis: " + message + "\n");
  const TCliRun json = Run({"check", "--json", "sunk.seq"});
  EXPECT_EQ(json.Out, "{\"file\": \"sunk.seq\", \"findings\": [{\"code\": \"below-ground\", \"severity\": \"warning\", "
                      "\"message\": \"" + message + "\", \"frame\": 100, \"joint\": \"pelvis\", \"last_frame\": 200}]}\n");
}

TEST_F(CliCheck, ExitCodeFollowsFailOn) {
  struct TCase {
    std::vector<std::string> Args;
    int ExitCode;
  };
  const TCase cases[] = {
      {{"clean.seq"}, 0},
      {{"clean.seq", "--fail-on", "info"}, 0},
      // Its worst finding is a warning: a binary file holds the name that a text save refuses.
      {{"damaged.seq"}, 0},
      {{"damaged.seq", "--fail-on", "warning"}, 1},
      {{"unsafe-text.seq"}, 1},
      {{"warning.seq"}, 0},
      {{"warning.seq", "--fail-on", "error"}, 0},
      {{"warning.seq", "--fail-on", "warning"}, 1},
      {{"warning.seq", "--fail-on", "info"}, 1},
      {{"info.seq", "--fail-on", "warning"}, 0},
      {{"info.seq", "--fail-on", "info"}, 1},
      {{"info.seq", "clean.seq", "--fail-on", "info", "--json"}, 1},
      {{"clean.seq", "bad.seq"}, 1},
      {{"clean.seq", "--fail-on", "fatal"}, 2},
      {{"--fail-on", "info"}, 2},
  };
  for (const TCase& c : cases) {
    std::vector<std::string> args = {"check"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    EXPECT_EQ(Run(args).ExitCode, c.ExitCode) << ::testing::PrintToString(c.Args);
  }
}

TEST_F(CliCheck, AFileThatFailsToLoadIsReportedAndTheOthersAreChecked) {
  const TCliRun run = Run({"check", "bad.seq", "nosuch.seq", "warning.seq"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err.substr(0, run.Err.find('\n') + 1), std::string("bad.seq: ") + kNotSeqMessage + "\n");
  EXPECT_NE(run.Err.find("nosuch.seq: "), std::string::npos) << run.Err;
  EXPECT_EQ(run.Out.rfind("warning.seq: warning missing-pelvis - -: ", 0), 0u) << run.Out;
}

// Files checked at once print what they print one at a time, byte for byte and in the order of
// the files, in lines and in JSON, with the same exit code.
TEST_F(CliCheck, JobsPrintExactlyWhatOneJobPrints) {
  const std::vector<std::string> files = {"damaged.seq", "bad.seq", "clean.seq", "nosuch.seq", "warning.seq",
                                          "unsafe-text.seq", "info.seq", "damaged.seq"};
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{}, std::vector<std::string>{"--json"}, std::vector<std::string>{"--fail-on", "info"}}) {
    TCliRun runs[2];
    const char* const jobs[2] = {"1", "3"};
    for (int r = 0; r < 2; ++r) {
      std::vector<std::string> args = {"check", "--jobs", jobs[r]};
      args.insert(args.end(), files.begin(), files.end());
      args.insert(args.end(), options.begin(), options.end());
      runs[r] = Run(args);
    }
    const std::string shown = ::testing::PrintToString(options);
    EXPECT_EQ(runs[0].ExitCode, 1) << shown;
    EXPECT_NE(runs[0].Out.find("damaged.seq"), std::string::npos) << shown;
    EXPECT_EQ(std::count(runs[0].Err.begin(), runs[0].Err.end(), '\n'), 2) << shown << runs[0].Err;
    EXPECT_EQ(runs[1].ExitCode, runs[0].ExitCode) << shown;
    EXPECT_EQ(runs[1].Out, runs[0].Out) << shown;
    EXPECT_EQ(runs[1].Err, runs[0].Err) << shown;
  }
}

// On a terminal, a batch draws its progress on standard error and erases it at the end; the
// findings on standard output are the same.
TEST_F(CliCheck, ProgressIsShownOnlyOnATerminal) {
  const std::vector<std::string> args = {"check", "warning.seq", "info.seq", "--jobs", "2"};
  const TCliRun plain = Run(args);
  EXPECT_EQ(plain.Err, "");
  const TCliRun terminal = RunCliOnTerminal(args, Dir.Path().string());
  EXPECT_EQ(terminal.ExitCode, plain.ExitCode);
  EXPECT_EQ(terminal.Out, plain.Out);
  EXPECT_NE(terminal.Err.find("[1/2] warning.seq"), std::string::npos) << terminal.Err;
  EXPECT_NE(terminal.Err.find("[2/2] info.seq"), std::string::npos) << terminal.Err;
  EXPECT_EQ(terminal.Err.substr(terminal.Err.size() - 4), "\r\x1b[K");
  // A single file draws none.
  EXPECT_EQ(RunCliOnTerminal({"check", "warning.seq"}, Dir.Path().string()).Err, "");
}

}  // namespace
}  // namespace kalivor::test
