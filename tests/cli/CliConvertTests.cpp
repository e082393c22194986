// `convert` end to end: every output is compared with what the library writes for the same file
// opened as the viewer opens it, with the same edits and the same save options.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

#include "CliRun.h"
#include "model/SeqAnimation.h"
#include "motion/TimelineEdits.h"
#include "support/SeqBinaryBytes.h"
#include "support/TestSupport.h"

namespace kalivor::test {
namespace {

namespace fs = std::filesystem;

using TEditFn = std::function<void(TSeqAnimation&)>;

// Three joints over frames 1 and 2, and three end groups (the figure's location, no rotation)
// with keys at frame 2 only: every edit option leaves a visible trace in a binary output.
std::vector<uint8_t> EditFixture() {
  return TSeqBytes()
      .Start(2, 3, "fixture", "pelvis")
      .Track("pelvis", {{1, 1, 0, 0, 0}, {2, 0.5f, 0.5f, -0.5f, 0.5f}})
      .Track("neck", {{1, 0.5f, -0.5f, 0.5f, 0.5f}})
      .Track("head", {{2, 0, 1, 0, 0}})
      .U32(3)
      .Group(1, {{2, {1}}})
      .Group(2, {{2, {2}}})
      .Group(3, {{2, {3}}})
      .Data();
}

// Joints outside the traditional 30 tags ("hair" is tag 31, "custom" none), and a pelvis that
// moves forward along z, so the tag range and the walking correction change a text output.
std::vector<uint8_t> TextOptionsFixture() {
  return TSeqBytes()
      .Start(3, 3)
      .Track("pelvis", {{1, 1, 0, 0, 0}, {2, 0.5f, 0.5f, 0.5f, 0.5f}, {3, 1, 0, 0, 0}})
      .Track("hair", {{1, 1, 0, 0, 0}, {3, 0, 0, 1, 0}})
      .Track("custom", {{1, 1, 0, 0, 0}, {3, 0, 0, 0, 1}})
      .U32(3)
      .Group(1, {{1, {0}}, {3, {0}}})
      .Group(2, {{1, {1}}, {3, {1}}})
      .Group(3, {{1, {0}}, {2, {5}}, {3, {20}}})
      .Data();
}

std::vector<uint8_t> FramelessFixture() { return TSeqBytes().Start(0, 1).Track("pelvis", {}).U32(0).Data(); }

// Opens a file as the viewer does: load, then the first frame moved to 1 (binary) or 0 (text).
std::unique_ptr<TSeqAnimation> OpenLikeViewer(const std::string& FileName) {
  auto anim = std::make_unique<TSeqAnimation>();
  anim->LoadFromFile(FileName);
  anim->RebaseFrameNumbers();
  return anim;
}

class CliConvert : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBytes(Dir.File("edit.seq"), EditFixture());
    WriteBytes(Dir.File("options.seq"), TextOptionsFixture());
    WriteBytes(Dir.File("frameless.seq"), FramelessFixture());
    WriteText(Dir.File("bad.seq"), kNotSeqText);
    fs::copy_file(ExampleFile("wave-binary.seq"), Dir.File("wave.seq"));
    fs::copy_file(ExampleFile("walk-text.seq"), Dir.File("walk.seq"));
    fs::create_directory(Dir.File("out"));
    fs::create_directory(Dir.File("expected"));
  }

  // Runs the tool in the test's folder with Args, then More.
  TCliRun Run(std::vector<std::string> Args, const std::vector<std::string>& More = {}) {
    Args.insert(Args.end(), More.begin(), More.end());
    return RunCli(Args, Dir.Path().string());
  }

  // What the library writes for Input with Edit applied, saved as a binary SEQ.
  std::vector<uint8_t> LibraryBinary(const std::string& Input, const TEditFn& Edit = nullptr, bool AddEndGroups = false) {
    auto anim = OpenLikeViewer(Dir.File(Input));
    if (Edit) Edit(*anim);
    if (AddEndGroups) anim->OnIncompleteEndGroups = [](bool& Add) { Add = true; };
    const std::string path = Dir.File("expected/" + std::to_string(++ExpectedCount) + ".seq");
    EXPECT_TRUE(anim->SaveBinary(path));
    return ReadBytes(path);
  }

  std::vector<uint8_t> LibraryText(const std::string& Input, bool Walking = false, int32_t TagLimit = 30,
                                   double Stretch = 1.0) {
    auto anim = OpenLikeViewer(Dir.File(Input));
    const std::string path = Dir.File("expected/" + std::to_string(++ExpectedCount) + ".seq");
    anim->SaveText(Walking, TagLimit, Stretch, path);
    return ReadBytes(path);
  }

  TTempDir Dir;
  int ExpectedCount = 0;
};

TEST_F(CliConvert, BothWaysEqualsWhatTheLibraryWrites) {
  for (const std::string input : {"wave.seq", "walk.seq"}) {
    for (const std::string to : {"binary", "text"}) {
      SCOPED_TRACE(input + " to " + to);
      const std::string output = "out/" + to + "-" + input;
      const TCliRun run = Run({"convert", input, "--to", to, "-o", output});
      ASSERT_EQ(run.ExitCode, 0) << run.Err;
      EXPECT_EQ(run.Out, "1 converted, 0 failed\n");
      EXPECT_EQ(run.Err, "");
      EXPECT_EQ(ReadBytes(Dir.File(output)), to == "binary" ? LibraryBinary(input) : LibraryText(input));
    }
  }
}

TEST_F(CliConvert, TextOptionsReachTheWriter) {
  struct TCase {
    std::vector<std::string> Args;
    bool Walking;
    int32_t TagLimit;
    double Stretch;
  };
  const TCase cases[] = {
      {{"--stretch", "2"}, false, 30, 2.0},
      {{"--stretch", " 0.1 "}, false, 30, 0.1},  // the lowest factor, blanks trimmed as in the dialog
      {{"--walking"}, true, 30, 1.0},
      {{"--tags", "any"}, false, -1, 1.0},
      {{"--tags", "42"}, false, 42, 1.0},
      {{"--stretch", "0.5", "--walking", "--tags", "any"}, true, -1, 0.5},
  };
  const std::vector<uint8_t> defaults = LibraryText("options.seq");
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Args));
    const TCliRun run = Run({"convert", "options.seq", "--to", "text", "--force", "-o", "out/options.seq"}, c.Args);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const std::vector<uint8_t> expected = LibraryText("options.seq", c.Walking, c.TagLimit, c.Stretch);
    EXPECT_NE(expected, defaults);  // the option matters for this file
    EXPECT_EQ(ReadBytes(Dir.File("out/options.seq")), expected);
  }
  // Without options: the stretching dialog's defaults.
  ASSERT_EQ(Run({"convert", "options.seq", "--to", "text", "--force", "-o", "out/options.seq"}).ExitCode, 0);
  EXPECT_EQ(ReadBytes(Dir.File("out/options.seq")), defaults);
}

TEST_F(CliConvert, AddEndGroupsAnswersTheQuestionOfTheBinaryWriter) {
  ASSERT_EQ(Run({"convert", "edit.seq", "--to", "binary", "-o", "out/no.seq"}).ExitCode, 0);
  ASSERT_EQ(Run({"convert", "edit.seq", "--to", "binary", "--add-end-groups", "-o", "out/yes.seq"}).ExitCode, 0);
  const std::vector<uint8_t> no = LibraryBinary("edit.seq"), yes = LibraryBinary("edit.seq", nullptr, true);
  EXPECT_NE(no, yes);
  EXPECT_EQ(ReadBytes(Dir.File("out/no.seq")), no);
  EXPECT_EQ(ReadBytes(Dir.File("out/yes.seq")), yes);
}

TEST_F(CliConvert, EditOptionsActInTheOrderGiven) {
  struct TCase {
    std::vector<std::string> Args;
    TEditFn Edit;
  };
  const TCase cases[] = {
      {{"--invert-xz"}, [](TSeqAnimation& a) { a.InvertQuatXZ(); }},
      {{"--rename", "head", "skull"}, [](TSeqAnimation& a) { a.RenameJoint("head", "skull"); }},
      {{"--rename", "HEAD", " Head "}, [](TSeqAnimation& a) { a.RenameJoint("HEAD", "Head"); }},
      {{"--delete", "neck"}, [](TSeqAnimation& a) { a.DeleteJoint("neck"); }},
      {{"--root", " hips "}, [](TSeqAnimation& a) { a.RootName = "hips"; }},
      {{"--rescale", "2", "-3", "0.5"}, [](TSeqAnimation& a) { a.Rescale(2, -3, 0.5); }},
      {{"--set-first-frame"}, [](TSeqAnimation& a) { a.SetFirstFrame(); }},
      // The name is free again once its joint is gone.
      {{"--delete", "neck", "--rename", "head", "neck"},
       [](TSeqAnimation& a) {
         a.DeleteJoint("neck");
         a.RenameJoint("head", "neck");
       }},
      {{"--rescale", "10", "10", "10", "--invert-xz", "--rescale", "1", "0", "1", "--invert-xz"},
       [](TSeqAnimation& a) { a.Rescale(10, 0, 10); }},
  };
  const std::vector<uint8_t> unedited = LibraryBinary("edit.seq");
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Args));
    const TCliRun run = Run({"convert", "edit.seq", "--to", "binary", "--force", "-o", "out/edit.seq"}, c.Args);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const std::vector<uint8_t> expected = LibraryBinary("edit.seq", c.Edit);
    EXPECT_NE(expected, unedited);
    EXPECT_EQ(ReadBytes(Dir.File("out/edit.seq")), expected);
  }
}

// Runs a timeline edit as the viewer's command does; it must be accepted.
TEditFn Timeline(std::function<std::unique_ptr<TTimelineEdit>()> Make) {
  return [Make](TSeqAnimation& a) {
    const std::unique_ptr<TTimelineEdit> edit = Make();
    EXPECT_TRUE(edit->Apply(a)) << edit->Refusal();
  };
}

TEST_F(CliConvert, TimelineEditOptionsActInTheOrderGiven) {
  // The pelvis turns one way, then its key points into the other hemisphere: something to unflip.
  WriteBytes(Dir.File("flip.seq"),
             TSeqBytes().Start(2, 1).Track("pelvis", {{1, 1, 0, 0, 0}, {2, -0.5f, 0.5f, -0.5f, -0.5f}}).RestingEndGroups().Data());
  struct TCase {
    std::string Input;
    std::vector<std::string> Args;
    TEditFn Edit;
  };
  const TCase cases[] = {
      {"wave.seq", {"--crop", "10:40"}, Timeline([] { return std::make_unique<TCropEdit>(10, 40); })},
      {"wave.seq", {"--crop", " 2 : 59 "}, Timeline([] { return std::make_unique<TCropEdit>(2, 59); })},
      {"wave.seq", {"--reverse"}, Timeline([] { return std::make_unique<TReverseEdit>(); })},
      {"wave.seq", {"--mirror"}, Timeline([] { return std::make_unique<TMirrorEdit>(); })},
      {"wave.seq", {"--fps", "15"}, Timeline([] { return std::make_unique<TRetimeEdit>(1, 15); })},
      {"wave.seq", {"--speed", "0.75"}, Timeline([] { return std::make_unique<TRetimeEdit>(0.75, 0); })},
      {"wave.seq", {"--knit-loop", "4"}, Timeline([] { return std::make_unique<TKnitLoopEdit>(4); })},
      {"flip.seq", {"--unflip"}, Timeline([] { return std::make_unique<TUnflipEdit>(); })},
      {"options.seq", {"--drop-untagged", "30"}, Timeline([] { return std::make_unique<TDropUntaggedEdit>(30); })},
      {"options.seq", {"--drop-untagged", "42"}, Timeline([] { return std::make_unique<TDropUntaggedEdit>(42); })},
      {"wave.seq",
       {"--crop", "1:31", "--speed", "2", "--mirror"},
       [](TSeqAnimation& a) {
         Timeline([] { return std::make_unique<TCropEdit>(1, 31); })(a);
         Timeline([] { return std::make_unique<TRetimeEdit>(2, 0); })(a);
         Timeline([] { return std::make_unique<TMirrorEdit>(); })(a);
       }},
      {"wave.seq",
       {"--speed", "2", "--crop", "1:31", "--invert-xz"},
       [](TSeqAnimation& a) {
         Timeline([] { return std::make_unique<TRetimeEdit>(2, 0); })(a);
         Timeline([] { return std::make_unique<TCropEdit>(1, 31); })(a);
         a.InvertQuatXZ();
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Input + " " + ::testing::PrintToString(c.Args));
    const TCliRun run = Run({"convert", c.Input, "--to", "binary", "--force", "-o", "out/edited.seq"}, c.Args);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const std::vector<uint8_t> expected = LibraryBinary(c.Input, c.Edit);
    EXPECT_NE(expected, LibraryBinary(c.Input));
    EXPECT_EQ(ReadBytes(Dir.File("out/edited.seq")), expected);
  }
}

TEST_F(CliConvert, RefusedTimelineEditFailsTheFileWithItsReason) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"wave.seq", "--crop", "70:80"}, "wave.seq: --crop: no frame lies in the range 70:80 (the frames run from 1 to 61)"},
      {{"wave.seq", "--fps", "60"}, "wave.seq: --fps: at most 30 frames per second fit the frame numbers of this animation, not 60"},
      {{"frameless.seq", "--knit-loop", "3"}, "frameless.seq: --knit-loop: a loop needs two frames or more"},
      {{"frameless.seq", "--speed", "2"}, "frameless.seq: --speed: the animation has no frames"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(message);
    std::vector<std::string> all = {"convert"};
    all.insert(all.end(), args.begin(), args.end());
    const TCliRun run = Run(all, {"--to", "binary", "-o", "out/refused.seq"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, message + "\n");
    EXPECT_FALSE(fs::exists(Dir.File("out/refused.seq")));
  }
}

TEST_F(CliConvert, RefusedEditFailsTheFileAndWritesNothing) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--rename", "nosuch", "x"}, "--rename: no joint is named \"nosuch\""},
      {{"--rename", "head", "NECK"}, "--rename: a joint named \"NECK\" exists already"},
      {{"--delete", "nosuch"}, "--delete: no joint is named \"nosuch\""},
      {{"--rename", "head", "neck", "--delete", "neck"}, "--rename: a joint named \"neck\" exists already"},
      {{"--delete", "head", "--rename", "head", "x"}, "--rename: no joint is named \"head\""},
  };
  for (const auto& [edits, message] : cases) {
    SCOPED_TRACE(message);
    const TCliRun run = Run({"convert", "edit.seq", "--to", "text", "-o", "out/edit.seq"}, edits);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, "edit.seq: " + message + "\n");
    EXPECT_EQ(run.Out, "0 converted, 1 failed\n");
    EXPECT_FALSE(fs::exists(Dir.File("out/edit.seq")));
  }
}

TEST_F(CliConvert, ConversionThatCannotBeWrittenFailsWithoutOutput) {
  const std::pair<std::string, std::string> cases[] = {
      {"text", "frameless.seq: Could not normalise SEQ\n"},
      {"binary", "frameless.seq: the animation has no frames: nothing to write\n"},
  };
  for (const auto& [to, message] : cases) {
    const TCliRun run = Run({"convert", "frameless.seq", "--to", to, "-o", "out/frameless.seq"});
    EXPECT_EQ(run.ExitCode, 1) << to;
    EXPECT_EQ(run.Err, message);
    EXPECT_TRUE(fs::is_empty(Dir.File("out"))) << to;
  }
  const TCliRun run = Run({"convert", "frameless.seq", "--to", "binary", "--set-first-frame", "-o", "out/f.seq"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err, "frameless.seq: --set-first-frame: the animation has no frames\n");
}

// A joint name that a text file cannot hold fails the file, with the way out; renamed, it converts.
TEST_F(CliConvert, NameTheTextFormatCannotHoldSuggestsRename) {
  TCliRun run = Run({"convert", "edit.seq", "--to", "text", "--tags", "any", "--rename", "head", "left arm", "-o",
                     "out/edit.seq"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err, "edit.seq: The joint name \"left arm\" cannot be written in a text SEQ file: it holds a blank; "
                     "--rename \"left arm\" NEW gives it a name that a text file can hold\n");
  EXPECT_FALSE(fs::exists(Dir.File("out/edit.seq")));
  run = Run({"convert", "edit.seq", "--to", "text", "--tags", "any", "--rename", "head", "left arm", "--rename", "left arm", "left_arm",
             "-o", "out/edit.seq"});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_NE(ReadText(Dir.File("out/edit.seq")).find("left_arm frames="), std::string::npos);
}

TEST_F(CliConvert, ExistingOutputIsReplacedOnlyWithForce) {
  WriteText(Dir.File("out/wave.seq"), "keep me");
  TCliRun run = Run({"convert", "wave.seq", "--to", "text", "-o", "out/wave.seq"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err, "wave.seq: out/wave.seq exists already; --force replaces it\n");
  EXPECT_EQ(ReadText(Dir.File("out/wave.seq")), "keep me");

  run = Run({"convert", "wave.seq", "--to", "text", "--force", "-o", "out/wave.seq"});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(ReadBytes(Dir.File("out/wave.seq")), LibraryText("wave.seq"));
}

TEST_F(CliConvert, OutputMayBeItsOwnInput) {
  const std::vector<uint8_t> waveAsText = LibraryText("wave.seq"), walkAsBinary = LibraryBinary("walk.seq");
  TCliRun run = Run({"convert", "wave.seq", "--to", "text", "-o", "./wave.seq"});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(ReadBytes(Dir.File("wave.seq")), waveAsText);

  // A whole folder converted in place.
  run = Run({"convert", "walk.seq", "edit.seq", "--to", "binary", "--out-dir", "."});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out, "2 converted, 0 failed\n");
  EXPECT_EQ(ReadBytes(Dir.File("walk.seq")), walkAsBinary);
}

TEST_F(CliConvert, BatchGoesOnPastABadFile) {
  const TCliRun run = Run({"convert", "wave.seq", "bad.seq", "missing.seq", "walk.seq", "--to", "text", "--out-dir", "out"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Out, "2 converted, 2 failed\n");
  // One line per failed file, in order, with the reader's own message.
  const std::string badLine = std::string("bad.seq: ") + kNotSeqMessage + "\n";
  ASSERT_EQ(run.Err.rfind(badLine, 0), 0u) << run.Err;
  const std::string rest = run.Err.substr(badLine.size());
  EXPECT_EQ(rest.rfind("missing.seq: ", 0), 0u) << rest;
  EXPECT_EQ(std::count(rest.begin(), rest.end(), '\n'), 1);
  EXPECT_EQ(Dir.Entries().size(), 8u);  // nothing written beside the inputs
  EXPECT_EQ(ReadBytes(Dir.File("out/wave.seq")), LibraryText("wave.seq"));
  EXPECT_EQ(ReadBytes(Dir.File("out/walk.seq")), LibraryText("walk.seq"));
  EXPECT_FALSE(fs::exists(Dir.File("out/bad.seq")));
  EXPECT_FALSE(fs::exists(Dir.File("out/missing.seq")));
}

TEST_F(CliConvert, ProgressIsShownOnlyOnATerminal) {
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(std::string("--jobs ") + jobs);
    const std::vector<std::string> args = {"convert", "wave.seq", "walk.seq", "--to", "binary", "--force", "--out-dir", "out",
                                           "--jobs", jobs};
    const TCliRun plain = Run(args);
    EXPECT_EQ(plain.ExitCode, 0);
    EXPECT_EQ(plain.Err, "");

    const TCliRun terminal = RunCliOnTerminal(args, Dir.Path().string());
    EXPECT_EQ(terminal.ExitCode, 0);
    EXPECT_EQ(terminal.Out, "2 converted, 0 failed\n");
    EXPECT_NE(terminal.Err.find("[1/2] wave.seq"), std::string::npos) << terminal.Err;
    EXPECT_NE(terminal.Err.find("[2/2] walk.seq"), std::string::npos) << terminal.Err;
    // The line is erased at the end, so the terminal is left clean.
    EXPECT_EQ(terminal.Err.substr(terminal.Err.size() - 4), "\r\x1b[K");
  }
}

// Files converted at once print what they print one at a time, byte for byte and in the order of
// the inputs, and write the same files: a batch of successes, failures of every kind (a file no
// reader takes, a missing file, an output that exists, a file without frames, a refused edit) and
// a BVH import with its notes.
TEST_F(CliConvert, JobsPrintAndWriteExactlyWhatOneJobDoes) {
  ASSERT_EQ(Run({"convert", "wave.seq", "--to", "bvh", "-o", "take.bvh"}).ExitCode, 0);
  fs::copy_file(Dir.File("wave.seq"), Dir.File("wave2.seq"));
  const std::vector<std::string> inputs = {"take.bvh", "bad.seq", "wave.seq", "frameless.seq", "missing.seq", "walk.seq",
                                           "edit.seq", "options.seq", "wave2.seq"};
  TCliRun runs[2];
  std::vector<std::vector<uint8_t>> written[2];
  const char* const jobs[2] = {"1", "4"};
  for (int r = 0; r < 2; ++r) {
    fs::remove_all(Dir.File("out"));
    fs::create_directory(Dir.File("out"));
    WriteText(Dir.File("out/walk.seq"), "keep me");
    std::vector<std::string> args = {"convert"};
    args.insert(args.end(), inputs.begin(), inputs.end());
    // --delete fails the files without that joint; --jobs 1 is as if the option were not there.
    for (const char* more : {"--to", "binary", "--add-end-groups", "--delete", "neck", "--out-dir", "out", "--jobs", jobs[r]})
      args.push_back(more);
    runs[r] = Run(args);
    for (const char* name : {"take.seq", "wave.seq", "walk.seq", "edit.seq", "options.seq", "wave2.seq"})
      written[r].push_back(fs::exists(Dir.File(std::string("out/") + name)) ? ReadBytes(Dir.File(std::string("out/") + name))
                                                                            : std::vector<uint8_t>());
  }
  EXPECT_EQ(runs[0].ExitCode, 1);
  EXPECT_EQ(runs[0].Out, "4 converted, 5 failed\n");
  EXPECT_EQ(std::count(runs[0].Err.begin(), runs[0].Err.end(), '\n'), 6) << runs[0].Err;  // the notes of the import too
  EXPECT_EQ(runs[1].ExitCode, runs[0].ExitCode);
  EXPECT_EQ(runs[1].Out, runs[0].Out);
  EXPECT_EQ(runs[1].Err, runs[0].Err);
  EXPECT_EQ(written[1], written[0]);
}

// Two files really are converted at once: each output is a named pipe, whose opening for writing
// waits until a reader opens it. The test opens the second file's pipe first and the first's only
// once the second's has been opened: one file at a time would wait for ever (the test's time-out)
// on the first output, which no one reads yet, before it started the second.
TEST_F(CliConvert, JobsConvertFilesAtOnce) {
  fs::copy_file(Dir.File("wave.seq"), Dir.File("first.seq"));
  fs::copy_file(Dir.File("wave.seq"), Dir.File("second.seq"));
  ASSERT_EQ(mkfifo(Dir.File("out/first.seq").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(Dir.File("out/second.seq").c_str(), 0600), 0);
  const pid_t child = StartCli({"convert", "first.seq", "second.seq", "--to", "binary", "--force", "--out-dir", "out", "--jobs", "2"},
                               Dir.Path().string(), {});
  auto readAll = [](const std::string& Path) {
    std::vector<uint8_t> bytes;
    const int fd = open(Path.c_str(), O_RDONLY);
    EXPECT_GE(fd, 0) << Path;
    uint8_t buffer[4096];
    for (ssize_t got; fd >= 0 && (got = read(fd, buffer, sizeof buffer)) > 0;) bytes.insert(bytes.end(), buffer, buffer + got);
    if (fd >= 0) close(fd);
    return bytes;
  };
  const std::vector<uint8_t> second = readAll(Dir.File("out/second.seq"));
  const std::vector<uint8_t> first = readAll(Dir.File("out/first.seq"));
  EXPECT_EQ(WaitForChild(child), 0);
  const std::vector<uint8_t> expected = LibraryBinary("wave.seq");
  EXPECT_EQ(second, expected);
  EXPECT_EQ(first, expected);
}

// Messages on standard error are UTF-8 whatever the bytes they quote: joint names (Windows-1252 in
// the file) and file names that are not UTF-8 are decoded as dump decodes them, and a name quoted
// in the advice reads back as that joint when given to --rename. A number in a refusal is written
// in a few characters, not in its 309 digits.
TEST_F(CliConvert, MessagesAreUtf8AndTheirNumbersShort) {
  WriteBytes(Dir.File("grip.seq"), TSeqBytes()
                                       .Start(2, 2, "grip", "pelvis")
                                       .Track("pelvis", {{1, 1, 0, 0, 0}, {2, 1, 0, 0, 0}})
                                       .Track("caf\xe9 grip", {{1, 1, 0, 0, 0}})
                                       .RestingEndGroups()
                                       .Data());
  WriteText(Dir.File("caf\xe9.seq"), kNotSeqText);
  struct TCase {
    std::vector<std::string> Args;
    int ExitCode;
    std::string Err;
  };
  const TCase cases[] = {
      {{"grip.seq", "--to", "text", "--tags", "any", "-o", "out/grip.seq"}, 1,
       "grip.seq: The joint name \"caf\xc3\xa9 grip\" cannot be written in a text SEQ file: it holds a blank; --rename "
       "\"caf\xc3\xa9 grip\" NEW gives it a name that a text file can hold\n"},
      {{"grip.seq", "--to", "text", "--tags", "any", "--rename", "caf\xc3\xa9 grip", "caf\xc3\xa9_grip", "-o",
        "out/grip.seq"},
       0, ""},
      {{"grip.seq", "--to", "binary", "--delete", "caf\xc3\xa9 grip", "--force", "-o", "out/grip.seq"}, 0, ""},
      {{"grip.seq", "--to", "binary", "--delete", "th\xc3\xa9", "--force", "-o", "out/grip.seq"}, 1,
       "grip.seq: --delete: no joint is named \"th\xc3\xa9\"\n"},
      {{"caf\xe9.seq", "--to", "binary", "-o", "out/cafe.seq"}, 1,
       std::string("caf\xc3\xa9.seq: ") + kNotSeqMessage + "\n"},
      {{"wave.seq", "--to", "binary", "--fps", "1e308", "-o", "out/fast.seq"}, 1,
       "wave.seq: --fps: at most 30 frames per second fit the frame numbers of this animation, not 1e+308\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Args));
    const TCliRun run = Run({"convert"}, c.Args);
    EXPECT_EQ(run.ExitCode, c.ExitCode);
    EXPECT_EQ(run.Err, c.Err);
  }
  // A new name given in UTF-8 is stored in Windows-1252, as the file spells its names.
  ASSERT_EQ(Run({"convert", "grip.seq", "--to", "text", "--tags", "any", "--rename", "caf\xc3\xa9 grip",
                 "caf\xc3\xa9_grip", "-o", "out/renamed.seq"})
                .ExitCode,
            0);
  EXPECT_NE(ReadText(Dir.File("out/renamed.seq")).find("\ncaf\xe9_grip frames="), std::string::npos);
}

// An animation of one frame saved as text reads back: cropped to one frame, sped up until one
// frame is left, or imported from a BVH of one pose.
TEST_F(CliConvert, OneFrameSavedAsTextReadsBack) {
  // The T-pose's first frame alone.
  const std::string tpose = ReadText(TestDataFile("bvh/tpose-sl.bvh"));
  const size_t motion = tpose.find("MOTION");
  const size_t firstRow = tpose.find("Frame Time:", motion);
  const size_t firstRowEnd = tpose.find('\n', tpose.find('\n', firstRow) + 1);
  std::string onePose = tpose.substr(0, firstRowEnd + 1);
  onePose.replace(onePose.find("Frames: 3"), 9, "Frames: 1");
  WriteText(Dir.File("pose.bvh"), onePose);
  const std::vector<std::vector<std::string>> cases = {
      {"wave.seq", "--crop", "1:1"},
      {"walk.seq", "--crop", "500:500"},
      {"wave.seq", "--speed", "1e308"},
      {"pose.bvh"},
  };
  for (const std::vector<std::string>& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c));
    std::vector<std::string> args = {"convert"};
    args.insert(args.end(), c.begin(), c.end());
    for (const char* more : {"--to", "text", "--force", "-o", "out/one.seq"}) args.push_back(more);
    const TCliRun run = Run(args);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const TCliRun info = Run({"info", "out/one.seq"});
    EXPECT_EQ(info.ExitCode, 0) << info.Err;
    EXPECT_NE(info.Out.find("Key Frames:  1\n"), std::string::npos) << info.Out;
  }
}

}  // namespace
}  // namespace kalivor::test
