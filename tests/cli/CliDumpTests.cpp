// `dump` and `info` run on small files, compared with the JSON and the text they must print.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CliRun.h"
#include "support/SeqBinaryBytes.h"
#include "support/TestSupport.h"

namespace kalivor::test {
namespace {

// Groups 5 to 7 of MixedBinary carry these values. JSON numbers cannot hold NaN or the infinities,
// so the expected dump writes them as the strings "NaN", "Infinity" and "-Infinity".
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Frames 0 and 1 (so the viewer would move them to 1 and 2), a model name in Windows-1252, a
// joint name that JSON must escape, single-precision values that do not widen to short decimals,
// and all nine end groups, with NaN and the infinities among them.
std::vector<uint8_t> MixedBinary() {
  // Each group maps to a frame column in kMixedJson. Groups 1 and 2 fill location x and y at frame
  // 1, with -0.0f kept as -0. The empty group 3 leaves z without a key. Group 4 is rotation_wxyz,
  // groups 5 to 8 fill groups_5_8, and group 9 fills group9_wxyz. The U32(9) ahead of them matches
  // end_group_count 9.
  return TSeqBytes()
      .Start(2, 2, "m\xE9", "pelvis")
      .Track("pelvis", {{0, 1, 0, 0, 0}, {1, 0.5f, 0.5f, 0.5f, -0.5f}})
      .Track("a\"b\\c", {{1, 0.1f, 0, 0, 1}})
      .U32(9)
      .Group(1, {{0, {1.5f}}})
      .Group(2, {{0, {-0.0f}}})
      .Group(3, {})
      .Group(4, {{0, {1, 0, 0, 0}}})
      .Group(5, {{1, {kNaN}}})
      .Group(6, {{1, {kInf}}})
      .Group(7, {{1, {-kInf}}})
      .Group(8, {{0, {0.1f}}})
      .Group(9, {{1, {0.5f, 0.5f, -0.5f, 0.5f}}})
      .Data();
}

// A raw string cannot hold escapes, so the model is spliced in by string concatenation as the
// UTF-8 form of the Windows-1252 name. Floats such as 0.1f appear at full double precision,
// 0.10000000149011612. Joint rotations turn from the track's w-first order around to xyzw: key
// (0.1, 0, 0, 1) becomes [0, 0, 1, 0.10000000149011612]. The second joint has no key at frame 1,
// so there it shows has_rotation false with identity values.
constexpr const char* kMixedJson = R"({
  "file": "mixed.seq",
  "kind": "binary",
  "rebased_from": 0,
  "header": "7F7F7F79",
  "model": "m)" "\xC3\xA9" R"(",
  "root": "pelvis",
  "frames_per_second": 30,
  "end_group_count": 9,
  "joints": [
    {"name": "pelvis", "has_rotation": true, "has_location": false, "has_scale": false},
    {"name": "a\"b\\c", "has_rotation": true, "has_location": false, "has_scale": false}
  ],
  "frames": [
    {
      "frame": 1,
      "location": [1.5, -0, 0],
      "location_keys": [true, true, false],
      "rotation_wxyz": [1, 0, 0, 0],
      "rotation_key": true,
      "groups_5_8": [0, 0, 0, 0.10000000149011612],
      "groups_5_8_keys": [false, false, false, true],
      "group9_wxyz": [1, 0, 0, 0],
      "group9_key": false,
      "samples": [
        {"joint": "pelvis", "rotation_xyzw": [0, 0, 0, 1], "has_rotation": true, "location": [0, 0, 0], "has_location": false, "location_keys": [false, false, false], "scale": [1, 1, 1], "has_scale": false},
        {"joint": "a\"b\\c", "rotation_xyzw": [0, 0, 0, 1], "has_rotation": false, "location": [0, 0, 0], "has_location": false, "location_keys": [false, false, false], "scale": [1, 1, 1], "has_scale": false}
      ]
    },
    {
      "frame": 2,
      "location": [0, 0, 0],
      "location_keys": [false, false, false],
      "rotation_wxyz": [1, 0, 0, 0],
      "rotation_key": false,
      "groups_5_8": ["NaN", "Infinity", "-Infinity", 0],
      "groups_5_8_keys": [true, true, true, false],
      "group9_wxyz": [0.5, 0.5, -0.5, 0.5],
      "group9_key": true,
      "samples": [
        {"joint": "pelvis", "rotation_xyzw": [0.5, 0.5, -0.5, 0.5], "has_rotation": true, "location": [0, 0, 0], "has_location": false, "location_keys": [false, false, false], "scale": [1, 1, 1], "has_scale": false},
        {"joint": "a\"b\\c", "rotation_xyzw": [0, 0, 1, 0.10000000149011612], "has_rotation": true, "location": [0, 0, 0], "has_location": false, "location_keys": [false, false, false], "scale": [1, 1, 1], "has_scale": false}
      ]
    }
  ]
}
)";

// Times 40 and 73 (moved to 0 and 33), a pelvis with a scale track whose first scale is stored
// as 0, and a joint without one. Angle 0 is the identity whatever the axis; the reader builds it
// from the angle -0 about (0, 0, -1), which leaves the signs of zero that the dump must keep.
constexpr const char* kSmallText =
    "AWSQ Version=1 Limbs=2 Duration=33\r\n"
    "pelvis frames=2\r\n"
    "40 0 0 1 0 1 2.5 -3 0 2 0.5\r\n"
    "73 0 0 1 0 0 0 0 1 1 1\r\n"
    "head frames=2\r\n"
    "40 0 0 1 0 0.5 0 0\r\n"
    "73 0 0 1 0 0 0 0\r\n";

constexpr const char* kSmallTextJson = R"({
  "file": "small.seq",
  "kind": "text",
  "rebased_from": 40,
  "header": "7F7F7F79",
  "model": "small.seq",
  "root": "pelvis",
  "frames_per_second": 1000,
  "end_group_count": 4,
  "joints": [
    {"name": "pelvis", "has_rotation": true, "has_location": true, "has_scale": true},
    {"name": "head", "has_rotation": true, "has_location": true, "has_scale": false}
  ],
  "frames": [
    {
      "frame": 0,
      "location": [10, 25, -30],
      "location_keys": [true, true, true],
      "rotation_wxyz": [1, 0, 0, 0],
      "rotation_key": true,
      "groups_5_8": [0, 0, 0, 0],
      "groups_5_8_keys": [false, false, false, false],
      "group9_wxyz": [1, 0, 0, 0],
      "group9_key": false,
      "samples": [
        {"joint": "pelvis", "rotation_xyzw": [-0, -0, 0, 1], "has_rotation": true, "location": [10, 25, -30], "has_location": true, "location_keys": [true, true, true], "scale": [0, 2, 0.5], "has_scale": true},
        {"joint": "head", "rotation_xyzw": [-0, -0, 0, 1], "has_rotation": true, "location": [5, 0, 0], "has_location": true, "location_keys": [true, true, true], "scale": [1, 1, 1], "has_scale": false}
      ]
    },
    {
      "frame": 33,
      "location": [0, 0, 0],
      "location_keys": [true, true, true],
      "rotation_wxyz": [1, 0, 0, 0],
      "rotation_key": false,
      "groups_5_8": [0, 0, 0, 0],
      "groups_5_8_keys": [false, false, false, false],
      "group9_wxyz": [1, 0, 0, 0],
      "group9_key": false,
      "samples": [
        {"joint": "pelvis", "rotation_xyzw": [-0, -0, 0, 1], "has_rotation": true, "location": [0, 0, 0], "has_location": true, "location_keys": [true, true, true], "scale": [1, 1, 1], "has_scale": true},
        {"joint": "head", "rotation_xyzw": [-0, -0, 0, 1], "has_rotation": true, "location": [0, 0, 0], "has_location": true, "location_keys": [true, true, true], "scale": [1, 1, 1], "has_scale": false}
      ]
    }
  ]
}
)";

// A joint track without keys and no end groups: an animation without frames.
std::vector<uint8_t> FramelessBinary() { return TSeqBytes().Start(0, 1).Track("pelvis", {}).U32(0).Data(); }

// With no frames, rebased_from is -1 rather than null, frames is an empty array and the model is
// an empty string.
constexpr const char* kFramelessJson = R"({
  "file": "frameless.seq",
  "kind": "binary",
  "rebased_from": -1,
  "header": "7F7F7F79",
  "model": "",
  "root": "pelvis",
  "frames_per_second": 30,
  "end_group_count": 0,
  "joints": [
    {"name": "pelvis", "has_rotation": true, "has_location": false, "has_scale": false}
  ],
  "frames": []
}
)";

class CliDump : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBytes(Dir.File("mixed.seq"), MixedBinary());
    WriteText(Dir.File("small.seq"), kSmallText);
    WriteBytes(Dir.File("frameless.seq"), FramelessBinary());
    WriteText(Dir.File("bad.seq"), kNotSeqText);
  }
  // Passes the temporary directory along with the arguments, which is what lets the tests name
  // files such as mixed.seq without a directory.
  TCliRun Run(const std::vector<std::string>& Args) { return RunCli(Args, Dir.Path().string()); }

  // Google Test builds a new fixture for each test, so every test starts with its own directory
  // holding the same four files.
  TTempDir Dir;
};

// The whole of stdout is compared byte for byte, trailing newline included. Streaming file into
// each assertion names the case that failed.
TEST_F(CliDump, PrintsTheWholeAnimationAsExpected) {
  const std::pair<const char*, const char*> cases[] = {
      {"mixed.seq", kMixedJson}, {"small.seq", kSmallTextJson}, {"frameless.seq", kFramelessJson}};
  for (const auto& [file, json] : cases) {
    const TCliRun run = Run({"dump", file});
    EXPECT_EQ(run.ExitCode, 0) << file;
    EXPECT_EQ(run.Err, "") << file;
    EXPECT_EQ(run.Out, json) << file;
  }
}

// With --no-rebase the file's own frames 0 and 1 stay and rebased_from is null. The trailing comma
// in each search pattern stops "frame": 1 from also matching longer numbers such as 10.
TEST_F(CliDump, NoRebaseKeepsTheFileFrameNumbers) {
  const TCliRun run = Run({"dump", "--no-rebase", "mixed.seq"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_NE(run.Out.find("\"rebased_from\": null,"), std::string::npos);
  EXPECT_NE(run.Out.find("\"frame\": 0,"), std::string::npos);
  EXPECT_NE(run.Out.find("\"frame\": 1,"), std::string::npos);
  EXPECT_EQ(run.Out.find("\"frame\": 2,"), std::string::npos);
}

// The two keys are read as signed 32-bit frames, -2147483648 and 2147483647. Moving the first to 0
// would push the last to 4294967295, beyond that range. So the dump keeps the file numbers and
// reports rebased_from null.
TEST_F(CliDump, FramesThatWouldWrapAreNotRebased) {
  WriteBytes(Dir.File("wide.seq"), TSeqBytes()
                                       .Start(1, 1)
                                       .Track("pelvis", {{0x80000000u, 1, 0, 0, 0}, {0x7FFFFFFFu, 0, 1, 0, 0}})
                                       .U32(0)
                                       .Data());
  const TCliRun run = Run({"dump", "wide.seq"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_NE(run.Out.find("\"rebased_from\": null,"), std::string::npos);
  const size_t first = run.Out.find("\"frame\": -2147483648,"), last = run.Out.find("\"frame\": 2147483647,");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(last, std::string::npos);
  // The negative frame must come out first, which is both the order of the track and the signed
  // order.
  EXPECT_LT(first, last);
}

// The path passed here includes the directory, yet the file field holds only the base name. This
// sample needs no move, so rebased_from is null.
TEST_F(CliDump, FileAlreadyInPlaceIsNotRebased) {
  WriteBytes(Dir.File("small-binary.seq"), SmallSeqFile());
  const TCliRun run = Run({"dump", Dir.File("small-binary.seq")});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_NE(run.Out.find("\"file\": \"small-binary.seq\",\n  \"kind\": \"binary\",\n  \"rebased_from\": null,"),
            std::string::npos)
      << run.Out;
}

// A reader failure gives exit code 1, empty stdout and one stderr line prefixed by the file name
// as it was given.
TEST_F(CliDump, UnreadableFileFailsWithTheReaderMessageAndNoOutput) {
  TCliRun run = Run({"dump", "bad.seq"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Out, "");
  EXPECT_EQ(run.Err, std::string("bad.seq: ") + kNotSeqMessage + "\n");

  // For a missing file only the prefix is checked, along with the fact that some message follows
  // it; the wording is not checked.
  run = Run({"dump", "missing.seq"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Out, "");
  // rfind with start position 0 can only match at the beginning, so a result of 0 means Err starts
  // with the prefix.
  EXPECT_EQ(run.Err.rfind("missing.seq: ", 0), 0u) << run.Err;
  EXPECT_GT(run.Err.size(), std::string("missing.seq: \n").size());
}

// Binary files report a move from 0 to 1, and Total Frames equals the last moved frame, 2.
constexpr const char* kMixedInfo =
    "Correcting binary Frame offset from 0 to 1...\n"
    "File:  mixed.seq\n"
    "Model:  m\xC3\xA9\n"  // names are Windows-1252; the output is UTF-8
    "Root:  pelvis\n"
    "Header:  7F7F7F79\n"
    "Total Joints:  2\n"
    "Total Frames:  2\n"
    "Key Frames:  2\n"
    "Kind:  BINARY\n";

// Text files move their first time, 40, to 0, and Total Frames is 33, the last moved time.
constexpr const char* kSmallTextInfo =
    "Correcting text Frame offset from 40 to 0...\n"
    "File:  small.seq\n"
    "Model:  small.seq\n"
    "Root:  pelvis\n"
    "Header:  7F7F7F79\n"
    "Total Joints:  2\n"
    "Total Frames:  33\n"
    "Key Frames:  2\n"
    "Kind:  TEXT\n";

// A failing file in the middle does not stop the others. The summaries of readable files are
// joined on stdout by one blank line, the error goes to stderr, and the exit code is still 1.
TEST_F(CliDump, InfoShowsTheViewerSummaryOfEachReadableFile) {
  const TCliRun run = Run({"info", "mixed.seq", "bad.seq", "small.seq"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Out, std::string(kMixedInfo) + "\n" + kSmallTextInfo);
  EXPECT_EQ(run.Err, std::string("bad.seq: ") + kNotSeqMessage + "\n");
}

// With --json each file becomes one compact object on its own line, with no enclosing array or
// separator. The object has total_joints, total_frames and key_frames in place of the joints and
// frames lists. The exit code is 0 because both files read.
TEST_F(CliDump, InfoJsonPrintsOneObjectPerLine) {
  const TCliRun run = Run({"info", "--json", "frameless.seq", "small.seq"});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out,
            "{\"file\": \"frameless.seq\", \"kind\": \"binary\", \"rebased_from\": -1, \"header\": \"7F7F7F79\", "
            "\"model\": \"\", \"root\": \"pelvis\", \"total_joints\": 1, \"total_frames\": 0, \"key_frames\": 0}\n"
            "{\"file\": \"small.seq\", \"kind\": \"text\", \"rebased_from\": 40, \"header\": \"7F7F7F79\", "
            "\"model\": \"small.seq\", \"root\": \"pelvis\", \"total_joints\": 2, \"total_frames\": 33, "
            "\"key_frames\": 2}\n");
}

}  // namespace
}  // namespace kalivor::test
