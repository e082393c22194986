// `convert` to and from BVH end to end: the outputs equal what the library writes, the import's
// notes, the options that apply and those that do not, and files that fail.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CliRun.h"
#include "model/SeqAnimation.h"
#include "motion/BvhExport.h"
#include "motion/BvhImport.h"
#include "motion/FigureMotion.h"
#include "motion/SkeletonFile.h"
#include "motion/TimelineEdits.h"
#include "support/SeqBinaryBytes.h"
#include "support/TestSupport.h"

namespace kalivor::test {
namespace {

namespace fs = std::filesystem;

// The built-in skeleton with the arms 10 cm longer.
constexpr const char* kLongArms =
    "pelvis: : 0, 1.00, 0\n"
    "back: pelvis: 0, 0.10, 0\n"
    "neck: back: 0, 0.42, 0\n"
    "head: neck: 0, 0.13, 0.02\n"
    "rtshoulder: back: -0.19, 0.38, 0\n"
    "rtelbow: rtshoulder: 0, -0.40, 0\n"
    "rtwrist: rtelbow: 0, -0.36, 0\n"
    "lfshoulder: back: 0.19, 0.38, 0\n"
    "lfelbow: lfshoulder: 0, -0.40, 0\n"
    "lfwrist: lfelbow: 0, -0.36, 0\n";

// Fixture for the BVH tests: each test gets a fresh temporary folder holding copies of the example
// and test-data files, so the tool can write beside its inputs without touching the originals.
class CliBvh : public ::testing::Test {
 protected:
  // Copies the inputs under the short names that the command lines use, since every run takes its
  // relative paths from this folder.
  void SetUp() override {
    fs::copy_file(ExampleFile("wave-binary.seq"), Dir.File("wave.seq"));
    fs::copy_file(ExampleFile("walk-text.seq"), Dir.File("walk.seq"));
    fs::copy_file(TestDataFile("bvh/tpose-sl.bvh"), Dir.File("tpose.bvh"));
    fs::copy_file(TestDataFile("bvh/generic-root.bvh"), Dir.File("generic.bvh"));
    WriteText(Dir.File("long-arms.txt"), kLongArms);
    // The OFFSET line has two numbers, so the reader reaches "}" on the fifth line, which is the
    // message FilesThatFailAreReportedAndOthersGoOn expects.
    WriteText(Dir.File("bad.bvh"), "HIERARCHY\nROOT hip\n{\n  OFFSET 0 0\n}\n");
  }

  // Runs the tool with the fixture's folder as its working folder, so names like "wave.seq"
  // resolve to the copies.
  TCliRun Run(const std::vector<std::string>& Args) { return RunCli(Args, Dir.Path().string()); }

  using TEditFn = std::function<void(TSeqAnimation&)>;

  // Builds the BVH text the library writes for Input: load, renumber, edit, set the skeleton,
  // rebuild the motion, then write the text. The tool's output is compared against this byte for
  // byte.
  std::string LibraryBvh(const std::string& Input, const TBvhExportOptions& Options, const TSkeleton& Skeleton = DefaultSkeleton(),
                         const TEditFn& Edit = {}) {
    TSeqAnimation anim;
    anim.LoadFromFile(Dir.File(Input));
    // The tool opens a SEQ as the viewer does, with its frames renumbered, so the expected
    // animation must be renumbered too or frame-based output would differ.
    anim.RebaseFrameNumbers();
    // Edits go before Rebuild so that the motion poses the edited animation, as the tool does for
    // an export.
    if (Edit) Edit(anim);
    TFigureMotion motion;
    // The skeleton must be set before Rebuild, since Rebuild poses the animation on it; this is
    // how --skeleton reaches the expected output.
    motion.SetSkeleton(Skeleton);
    motion.Rebuild(anim);
    return BvhText(motion, Options);
  }

  // Imports Input through the library and saves it as the tool would, returning the saved bytes.
  // It writes expected.seq each time, so a caller must read the result before calling again.
  std::vector<uint8_t> LibraryImport(const std::string& Input, const TBvhImportOptions& Options, bool Text,
                                     const TEditFn& Edit = {}) {
    TSeqAnimation anim;
    TBvhImportOptions options = Options;
    // The import depends on the target format: ImportNotesAndRefusals shows a text target keeping
    // up to 1000 frames per second where a binary one resamples above 30. Kind is therefore set
    // from Text so the library matches the tool.
    options.Kind = Text ? 2 : 1;
    LoadBvhAnimation(Dir.File(Input), DefaultSkeleton(), options, anim);
    if (Edit) Edit(anim);
    const std::string path = Dir.File("expected.seq");
    // These are the text-save arguments convert uses when no text option is given: no walking
    // correction, 30 tags, stretch 1.
    if (Text)
      anim.SaveText(false, 30, 1, path);
    else
      EXPECT_TRUE(anim.SaveBinary(path));
    return ReadBytes(path);
  }

  TTempDir Dir;
};

// Each case's expected text is made by LibraryBvh with the same rate, conventions and skeleton
// that the arguments ask for.
TEST_F(CliBvh, ExportEqualsWhatTheLibraryWrites) {
  struct TCase {
    std::vector<std::string> Args;
    double Rate;
    TPoseConventions Conventions;
    bool LongArms;
  };
  const TCase cases[] = {
      {{"convert", "wave.seq", "--to", "bvh", "-o", "out.bvh"}, 30, {}, false},
      {{"convert", "walk.seq", "--to", "bvh", "-o", "out.bvh"}, 30, {}, false},
      {{"convert", "walk.seq", "--to", "bvh", "-o", "out.bvh", "--bvh-fps", "24"}, 24, {}, false},
      {{"convert", "wave.seq", "--to", "bvh", "-o", "out.bvh", "--mirror-z", "--turn"}, 30, {true, true, false}, false},
      {{"convert", "wave.seq", "--to", "bvh", "-o", "out.bvh", "--skeleton", "long-arms.txt"}, 30, {}, true},
  };
  // The long-arms case must stay last, because the check after the loop reads the out.bvh that it
  // leaves.
  for (const TCase& c : cases) {
    // Without --force, convert refuses an existing output, so the previous case's file is removed
    // first.
    fs::remove(Dir.File("out.bvh"));
    const TCliRun run = Run(c.Args);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "1 converted, 0 failed\n");
    EXPECT_EQ(run.Err, "");
    TBvhExportOptions options;
    options.FramesPerSecond = c.Rate;
    options.Conventions = c.Conventions;
    // An arm length of 0.40 m becomes "OFFSET 0.000000 -40.000000 0.000000" in centimetres; the
    // check after the loop looks for that text.
    const std::string expected = c.LongArms ? LibraryBvh(c.Args[1], options, LoadSkeletonFile(Dir.File("long-arms.txt")))
                                            : LibraryBvh(c.Args[1], options);
    EXPECT_EQ(ReadText(Dir.File("out.bvh")), expected) << c.Args.back();
  }
  // The longer arms are in the file.
  EXPECT_NE(ReadText(Dir.File("out.bvh")).find("OFFSET 0.000000 -40.000000 0.000000"), std::string::npos);
}

// The notes on standard error must be exact, and the saved bytes must equal a library import made
// with the same options and format.
TEST_F(CliBvh, ImportEqualsWhatTheLibraryMakesAndSaysWhatItDid) {
  struct TCase {
    std::vector<std::string> Args;
    TBvhImportOptions Options;
    bool Text;
    std::string Err;
  };
  // Mirrors "--bvh-names generic --bvh-scale 0.5" of the third case.
  TBvhImportOptions generic;
  generic.Names = EBvhNames::Generic;
  generic.Scale = 0.5;
  const TBvhImportOptions defaults;
  const TCase cases[] = {
      {{"convert", "tpose.bvh", "--to", "binary", "-o", "out.seq"}, defaults, false,
       "tpose.bvh: sl names (detected), centimetres (hip height 92), 3 frames at 30 per second, 18 joints\n"
       "tpose.bvh: folded into their parents: chest\n"},
      {{"convert", "tpose.bvh", "--to", "text", "-o", "out.seq"}, defaults, true,
       "tpose.bvh: sl names (detected), centimetres (hip height 92), 3 frames at 30 per second, 18 joints\n"
       "tpose.bvh: folded into their parents: chest\n"},
      {{"convert", "generic.bvh", "--to", "binary", "-o", "out.seq", "--bvh-names", "generic", "--bvh-scale", "0.5"},
       generic, false,
       "generic.bvh: generic names, --bvh-scale, 3 frames at 30 per second, 10 joints\n"
       "generic.bvh: folded into their parents: Root, Spine1, Spine2\n"},
  };
  for (const TCase& c : cases) {
    fs::remove(Dir.File("out.seq"));
    const TCliRun run = Run(c.Args);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "1 converted, 0 failed\n");
    EXPECT_EQ(run.Err, c.Err);
    EXPECT_EQ(ReadBytes(Dir.File("out.seq")), LibraryImport(c.Args[1], c.Options, c.Text)) << c.Args[1];
  }
}

// A round trip: export with the tool, then import the tool's own BVH. The note must detect seq
// names and use the skeleton's offsets.
TEST_F(CliBvh, SeqToBvhAndBackThroughTheTool) {
  ASSERT_EQ(Run({"convert", "wave.seq", "--to", "bvh", "-o", "wave.bvh"}).ExitCode, 0);
  const TCliRun back = Run({"convert", "wave.bvh", "--to", "binary", "-o", "back.seq"});
  ASSERT_EQ(back.ExitCode, 0) << back.Err;
  // Every frame of the example (1 to 61, keyed in each) and every joint come back.
  TSeqAnimation example;
  ASSERT_TRUE(example.LoadFromFile(Dir.File("wave.seq")));
  // The joint count comes from the example file itself, so the expected note follows the example's
  // contents.
  const std::string joints = std::to_string(example.JointCount());
  EXPECT_EQ(back.Err, "wave.bvh: seq names (detected), centimetres (the skeleton's offsets), 61 frames at 30 per second, " +
                          joints + " joints\n");
  TSeqAnimation anim;
  ASSERT_TRUE(anim.LoadFromFile(Dir.File("back.seq")));
  EXPECT_EQ(anim.FrameCount(), 61);
  EXPECT_EQ(anim.JointCount(), example.JointCount());
}

// The timeline edits act on what a BVH file imports to, before the save, and on the animation that
// a BVH export poses, in the order given.
TEST_F(CliBvh, TimelineEditsApplyToImportsAndExports) {
  ASSERT_EQ(Run({"convert", "wave.seq", "--to", "bvh", "-o", "wave.bvh"}).ExitCode, 0);
  // Wraps a factory for a timeline edit into a TEditFn. Each call makes a fresh edit, and a
  // refused Apply fails the test with its Refusal text.
  const auto timeline = [](std::function<std::unique_ptr<TTimelineEdit>()> Make) -> TEditFn {
    return [Make](TSeqAnimation& a) {
      const std::unique_ptr<TTimelineEdit> edit = Make();
      EXPECT_TRUE(edit->Apply(a)) << edit->Refusal();
    };
  };
  struct TCase {
    std::string Input;
    std::string To;
    std::vector<std::string> Edits;
    TEditFn Edit;
  };
  // The first four cases go through the import path; the last three go through the export path.
  const TCase cases[] = {
      {"wave.bvh", "text", {"--reverse"}, timeline([] { return std::make_unique<TReverseEdit>(); })},
      {"wave.bvh", "binary", {"--crop", "5:20"}, timeline([] { return std::make_unique<TCropEdit>(5, 20); })},
      {"wave.bvh", "binary",
       {"--mirror", "--speed", "2"},
       [&](TSeqAnimation& a) {
         // Mirror before retime, matching "--mirror --speed 2"; this case checks that the edits
         // run in the order given.
         timeline([] { return std::make_unique<TMirrorEdit>(); })(a);
         timeline([] { return std::make_unique<TRetimeEdit>(2, 0); })(a);
       }},
      {"generic.bvh", "text", {"--knit-loop", "2"}, timeline([] { return std::make_unique<TKnitLoopEdit>(2); })},
      {"wave.seq", "bvh", {"--reverse"}, timeline([] { return std::make_unique<TReverseEdit>(); })},
      {"wave.seq", "bvh",
       {"--crop", "10:40", "--fps", "15"},
       [&](TSeqAnimation& a) {
         timeline([] { return std::make_unique<TCropEdit>(10, 40); })(a);
         // The pairs match the options in the cases: --speed 2 builds TRetimeEdit(2, 0), and --fps
         // 15 builds TRetimeEdit(1, 15).
         timeline([] { return std::make_unique<TRetimeEdit>(1, 15); })(a);
       }},
      {"walk.seq", "bvh", {"--mirror"}, timeline([] { return std::make_unique<TMirrorEdit>(); })},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Input + " --to " + c.To + " " + ::testing::PrintToString(c.Edits));
    const std::string output = c.To == "bvh" ? "edited.bvh" : "edited.seq";
    // Every case writes to the same output, so --force lets it replace the previous case's file.
    std::vector<std::string> args = {"convert", c.Input, "--to", c.To, "--force", "-o", output};
    args.insert(args.end(), c.Edits.begin(), c.Edits.end());
    const TCliRun run = Run(args);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    if (c.To == "bvh") {
      const std::string expected = LibraryBvh(c.Input, {}, DefaultSkeleton(), c.Edit);
      // The edited output must differ from the unedited one; otherwise an option the tool ignored
      // would still pass.
      EXPECT_NE(expected, LibraryBvh(c.Input, {}));
      EXPECT_EQ(ReadText(Dir.File(output)), expected);
    } else {
      const TBvhImportOptions options;
      const bool text = c.To == "text";
      const std::vector<uint8_t> expected = LibraryImport(c.Input, options, text, c.Edit);
      // LibraryImport rewrites expected.seq, but the first result has already been read into
      // expected.
      EXPECT_NE(expected, LibraryImport(c.Input, options, text));
      EXPECT_EQ(ReadBytes(Dir.File(output)), expected);
    }
  }
}

// A BVH of a hips and a spine joint: Frames frames at FrameTime, the lengths times Factor, the hips
// moving 1 cm a frame.
std::string SmallBvh(const std::string& FrameTime, int Frames, double Factor) {
  // %.17g prints enough digits for a double to read back exactly, so the lengths and positions the
  // BVH reader sees are the values computed here.
  auto number = [](double Value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", Value);
    return std::string(text);
  };
  // Hip height is 95 × Factor, which the notes report; the Frame Time row is the 18th row of this
  // text, which the refusals quote.
  std::string text = "HIERARCHY\nROOT Hips\n{\n  OFFSET 0 0 0\n  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
                     "  JOINT Spine\n  {\n    OFFSET 0 " + number(10 * Factor) + " 0\n    CHANNELS 3 Zrotation Xrotation Yrotation\n"
                     "    End Site\n    {\n      OFFSET 0 " + number(20 * Factor) + " 0\n    }\n  }\n}\n"
                     "MOTION\nFrames: " + std::to_string(Frames) + "\nFrame Time: " + FrameTime + "\n";
  // Each row holds nine values: the six root channels, then Spine's three. For example, with k = 3
  // and Factor 1 the row is "3 95 0 0 0 0 0 0 0".
  for (int k = 0; k < Frames; ++k) text += number(k * Factor) + " " + number(95 * Factor) + " 0 0 0 0 0 0 0\n";
  return text;
}

// What the import chose is in its note, and what it refuses fails the file (exit 1, no output).
TEST_F(CliBvh, ImportNotesAndRefusals) {
  struct TCase {
    const char* What;
    std::string Bvh;
    std::vector<std::string> Options;
    int ExitCode;
    std::string Err;
  };
  // A Frame Time of 0.0005 gives 2000 frames per second. Text targets are resampled to 1000 and
  // binary targets to 30, as the notes show.
  const TCase cases[] = {
      {"a rate above 1000 to text", SmallBvh("0.0005", 10, 1), {"--to", "text"}, 0,
       "in.bvh: generic names (detected), centimetres (hip height 95), 10 frames at 2000 per second resampled to 5 at "
       "1000, 2 joints\n"},
      {"a rate of 1000 to text", SmallBvh("0.001", 10, 1), {"--to", "text"}, 0,
       "in.bvh: generic names (detected), centimetres (hip height 95), 10 frames at 1000 per second, 2 joints\n"},
      {"a rate above 30 to binary", SmallBvh("0.0005", 200, 1), {"--to", "binary"}, 0,
       "in.bvh: generic names (detected), centimetres (hip height 95), 200 frames at 2000 per second resampled to 3 at "
       "30, 2 joints\n"},
      {"positions beyond single precision before the scale", SmallBvh("0.033333", 2, 1e40), {"--to", "binary", "--bvh-scale", "1e-42"}, 0,
       "in.bvh: generic names (detected), --bvh-scale, 2 frames at 30 per second, 2 joints\n"},
      {"positions beyond single precision after the scale", SmallBvh("0.033333", 2, 1e40), {"--to", "binary"}, 1,
       "in.bvh: frame 1: the position of \"Hips\" is out of range\n"},
      {"a Frame Time whose rate is infinite", SmallBvh("1e-310", 2, 1), {"--to", "binary"}, 1,
       "in.bvh: line 18: Frame Time: expects a number of seconds from 0.000001 to 1000000, not \"1e-310\"\n"},
      {"a Frame Time of months", SmallBvh("1e7", 2, 1), {"--to", "text"}, 1,
       "in.bvh: line 18: Frame Time: expects a number of seconds from 0.000001 to 1000000, not \"1e7\"\n"},
  };
  for (const TCase& c : cases) {
    WriteText(Dir.File("in.bvh"), c.Bvh);
    // The file is removed so that the existence check below reflects this case alone.
    fs::remove(Dir.File("out.seq"));
    std::vector<std::string> args{"convert", "in.bvh", "-o", "out.seq"};
    args.insert(args.end(), c.Options.begin(), c.Options.end());
    const TCliRun run = Run(args);
    EXPECT_EQ(run.ExitCode, c.ExitCode) << c.What;
    EXPECT_EQ(run.Err, c.Err) << c.What;
    // An output must exist exactly when the run succeeded.
    EXPECT_EQ(fs::exists(Dir.File("out.seq")), c.ExitCode == 0) << c.What;
  }
}

// Each option here either does not apply to the direction of the conversion or has a value out of
// range. Either way the tool reports bad usage (exit 2) and writes nothing.
TEST_F(CliBvh, OptionsThatDoNotApplyAreBadUsage) {
  const std::vector<std::vector<std::string>> cases = {
      {"convert", "wave.seq", "--to", "binary", "-o", "o.seq", "--bvh-fps", "24"},
      {"convert", "wave.seq", "--to", "text", "-o", "o.seq", "--mirror-z"},
      {"convert", "wave.seq", "--to", "binary", "-o", "o.seq", "--turn"},
      {"convert", "wave.seq", "--to", "binary", "-o", "o.seq", "--bvh-names", "sl"},
      {"convert", "wave.seq", "--to", "bvh", "-o", "o.bvh", "--bvh-scale", "0.01"},
      {"convert", "wave.seq", "--to", "binary", "-o", "o.seq", "--skeleton", "long-arms.txt"},
      {"convert", "tpose.bvh", "--to", "bvh", "-o", "o.bvh", "--add-end-groups"},
      {"convert", "tpose.bvh", "--to", "binary", "-o", "o.seq", "--bvh-names", "mixamo"},
      {"convert", "tpose.bvh", "--to", "binary", "-o", "o.seq", "--bvh-scale", "0"},
      {"convert", "tpose.bvh", "--to", "binary", "-o", "o.seq", "--bvh-scale", "-1"},
      {"convert", "wave.seq", "--to", "bvh", "-o", "o.bvh", "--bvh-fps", "0"},
      {"convert", "wave.seq", "--to", "bvh", "-o", "o.bvh", "--bvh-fps", "1001"},
      {"convert", "wave.seq", "--to", "bvh", "-o", "o.bvh", "--bvh-fps", "thirty"},
  };
  for (const std::vector<std::string>& args : cases) {
    const TCliRun run = Run(args);
    // In every case, index 6 is the offending option and index 5 is the output path.
    EXPECT_EQ(run.ExitCode, 2) << args[6] << " " << run.Err;
    EXPECT_NE(run.Err.find("Run with --help"), std::string::npos) << run.Err;
    EXPECT_FALSE(fs::exists(Dir.File(args[5])));
  }
  const std::string help = Run({"convert", "--help"}).Out;
  // Each option refused above must still be documented in the help.
  for (const char* option : {"--bvh-fps", "--mirror-z", "--turn", "--skeleton", "--bvh-names", "--bvh-scale", "bvh"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
}

// A failing file does not stop the batch: exit 1, one converted and one failed.
TEST_F(CliBvh, FilesThatFailAreReportedAndOthersGoOn) {
  fs::create_directories(Dir.File("out"));
  const TCliRun run = Run({"convert", "bad.bvh", "tpose.bvh", "--to", "binary", "--out-dir", "out"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Out, "1 converted, 1 failed\n");
  EXPECT_NE(run.Err.find("bad.bvh: line 5: OFFSET expects a number, not \"}\"\n"), std::string::npos) << run.Err;
  // Each output takes the extension of its kind.
  EXPECT_FALSE(fs::exists(Dir.File("out/bad.seq")));
  // With --out-dir, the output takes the extension of its kind: tpose.bvh becomes tpose.seq.
  EXPECT_TRUE(fs::exists(Dir.File("out/tpose.seq")));
  EXPECT_FALSE(fs::exists(Dir.File("out/tpose.bvh")));

  // A skeleton file that cannot be read fails the file (exit 1), not the usage (exit 2).
  const TCliRun skeleton = Run({"convert", "wave.seq", "--to", "bvh", "-o", "o.bvh", "--skeleton", "missing.txt"});
  EXPECT_EQ(skeleton.ExitCode, 1);
  EXPECT_EQ(skeleton.Out, "0 converted, 1 failed\n");
  EXPECT_EQ(skeleton.Err.rfind("missing.txt: ", 0), 0u) << skeleton.Err;
  EXPECT_FALSE(fs::exists(Dir.File("o.bvh")));
}

// A skeleton length that centimetres cannot hold fails the export: no file is written.
TEST_F(CliBvh, ExportOfLengthsBeyondNumbersFails) {
  // The export writes centimetres, so 1e307 m becomes 1e309 cm, beyond the largest double; the
  // export is refused.
  WriteText(Dir.File("huge.txt"), "pelvis: : 0, 1.00, 0\nback: pelvis: 0, 1e307, 0\nneck: back: 0, 0.42, 0\n");
  const TCliRun run = Run({"convert", "wave.seq", "--to", "bvh", "-o", "o.bvh", "--skeleton", "huge.txt"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Out, "0 converted, 1 failed\n");
  EXPECT_EQ(run.Err, "wave.seq: the offset of \"back\" is too large for a BVH file\n");
  EXPECT_FALSE(fs::exists(Dir.File("o.bvh")));
}

// A joint name that a BVH file cannot hold fails the export, and the old file stays.
TEST_F(CliBvh, ExportThatCannotBeWrittenKeepsTheOldFile) {
  // The second track's name begins with a blank, which a BVH name cannot hold.
  WriteBytes(Dir.File("blank.seq"), TSeqBytes().Start(1, 2).Track("pelvis", {{1, 1, 0, 0, 0}}).Track(" tail", {{1, 1, 0, 0, 0}}).U32(0).Data());
  WriteText(Dir.File("old.bvh"), "old");
  // --force is given so the refusal comes from the name, not from an existing output; the old
  // content must survive the failed write.
  const TCliRun run = Run({"convert", "blank.seq", "--to", "bvh", "-o", "old.bvh", "--force"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err, "blank.seq: the joint name \" tail\" cannot be written in a BVH file\n");
  EXPECT_EQ(ReadText(Dir.File("old.bvh")), "old");
}

}  // namespace
}  // namespace kalivor::test
