// `convert --to gltf` end to end: the .glb equals what the library writes, --gltf-text writes the
// .gltf and its .bin, the outputs' names and the files they may not replace, the options that apply
// and those that do not.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CliRun.h"
#include "cli/CliLoad.h"
#include "model/SeqAnimation.h"
#include "motion/FigureMotion.h"
#include "motion/GltfExport.h"
#include "support/TestSupport.h"

namespace kalivor::test {
namespace {

namespace fs = std::filesystem;

// Runs the tool on the text walk with --turn and --gltf-fps 24, then builds the same motion
// through the library and compares the .glb byte for byte. The expected name is "walk-text", the
// input's stem, while the output file is walk.glb, so the bytes match only if the tool names the
// scene after its input.
TEST(CliGltf, WritesWhatTheLibraryWrites) {
  TTempDir dir;
  const TCliRun run =
      RunCli({"convert", ExampleFile("walk-text.seq"), "--to", "gltf", "-o", dir.File("walk.glb"), "--turn", "--gltf-fps", "24"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out, "1 converted, 0 failed\n");
  TSeqAnimation anim;
  cli::LoadAsViewer(anim, ExampleFile("walk-text.seq"), true);
  TFigureMotion motion;
  motion.Rebuild(anim);
  // Each option given on the command line is set here as well: --turn as Conventions.Turn and
  // --gltf-fps as FramesPerSecond. Any option left out on either side would change the bytes.
  TGltfExportOptions options;
  options.Conventions.Turn = true;
  options.FramesPerSecond = 24;
  options.Name = "walk-text";
  // Only the Main part of the library's result is compared, and the folder is not listed, so this
  // test says nothing about other files being written.
  EXPECT_EQ(ReadBytes(dir.File("walk.glb")), GltfFileBytes(motion, options).Main);
}

// Each case gets a fresh folder holding only wave.seq and runs the tool from there. The relative
// -o and --out-dir "." therefore land beside the input, and the folder's listing shows every file
// the run left.
TEST(CliGltf, OutputsAndTheirBuffers) {
  struct TCase {
    const char* What;
    std::vector<std::string> Args;  // after the input, wave.seq
    std::vector<std::string> Entries;  // the folder afterwards
  };
  // With -o, the output's stem also names the buffer, so take.gltf gets take.bin. With --out-dir,
  // the input's stem names both files, so wave.seq gives wave.gltf and wave.bin.
  const TCase cases[] = {
      {"a .glb", {"--to", "gltf", "-o", "wave.glb"}, {"wave.glb", "wave.seq"}},
      {"a .gltf and its .bin", {"--to", "gltf", "--gltf-text", "-o", "take.gltf"}, {"take.bin", "take.gltf", "wave.seq"}},
      {"in a folder, .glb", {"--to", "gltf", "--out-dir", "."}, {"wave.glb", "wave.seq"}},
      {"in a folder, .gltf", {"--to", "gltf", "--gltf-text", "--out-dir", "."}, {"wave.bin", "wave.gltf", "wave.seq"}},
  };
  for (const TCase& c : cases) {
    TTempDir dir;
    fs::copy_file(ExampleFile("wave-binary.seq"), dir.File("wave.seq"));
    std::vector<std::string> args = {"convert", "wave.seq"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const TCliRun run = RunCli(args, dir.Path().string());
    EXPECT_EQ(run.ExitCode, 0) << c.What << ": " << run.Err;
    // Comparing the whole listing also shows that nothing else was left behind, such as a
    // temporary file.
    EXPECT_EQ(dir.Entries(), c.Entries) << c.What;
  }
}

// Every case starts from the same folder: three copies of one binary SEQ (wave.seq, take.bin,
// named.glb), old.bin holding "old", and wave.bin as a symbolic link to named.glb. After the run
// nothing in that folder may have changed.
TEST(CliGltf, RefusesToReplaceWhatItMayNot) {
  struct TCase {
    const char* What;
    std::vector<std::string> Args;
    int Exit;
    std::string Err;
  };
  // Exit 1 is a failure of one file, found when its buffer already exists and --force is absent;
  // exit 2 is a usage error and carries the --help line. The last case uses --force and is still
  // refused.
  const TCase cases[] = {
      {"an existing buffer", {"wave.seq", "--to", "gltf", "--gltf-text", "-o", "old.gltf"}, 1,
       "wave.seq: old.bin exists already; --force replaces it\n"},
      {"a buffer that is the input", {"take.bin", "--to", "gltf", "--gltf-text", "-o", "take.gltf", "--force"}, 2,
       "take.bin would write its buffer to take.bin, which is the input take.bin\nRun with --help for more information.\n"},
      {"a buffer that is another input (through a link)",
       {"wave.seq", "named.glb", "--to", "gltf", "--gltf-text", "--out-dir", "."}, 2,
       "wave.seq would write its buffer to ./wave.bin, which is the input named.glb\nRun with --help for more information.\n"},
      {"a SEQ named as its own glTF", {"named.glb", "--to", "gltf", "--force", "-o", "named.glb"}, 2,
       "named.glb would be written to named.glb, which is that input: a SEQ file is never replaced by a glTF file\n"
       "Run with --help for more information.\n"},
  };
  for (const TCase& c : cases) {
    TTempDir dir;
    fs::copy_file(ExampleFile("wave-binary.seq"), dir.File("wave.seq"));
    fs::copy_file(ExampleFile("wave-binary.seq"), dir.File("take.bin"));
    fs::copy_file(ExampleFile("wave-binary.seq"), dir.File("named.glb"));
    WriteText(dir.File("old.bin"), "old");
    // Under --out-dir ".", the buffer for wave.seq is ./wave.bin, and through this link that is
    // named.glb. The tool must therefore compare the files the paths resolve to, not just the
    // names.
    fs::create_symlink("named.glb", dir.File("wave.bin"));
    // The listing is taken after setup, so the check afterwards covers the copies and the link as
    // well as any new entry.
    const std::vector<std::string> before = dir.Entries();
    std::vector<std::string> args = {"convert"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const TCliRun run = RunCli(args, dir.Path().string());
    EXPECT_EQ(run.ExitCode, c.Exit) << c.What;
    EXPECT_EQ(run.Err, c.Err) << c.What;
    EXPECT_EQ(dir.Entries(), before) << c.What;
    // The listing cannot show a file rewritten in place, so the old buffer and both inputs are
    // also checked by their contents.
    EXPECT_EQ(ReadText(dir.File("old.bin")), "old") << c.What;
    for (const char* input : {"take.bin", "named.glb"})
      EXPECT_EQ(ReadBytes(dir.File(input)), ReadBytes(ExampleFile("wave-binary.seq"))) << c.What;
  }
  // With --force an existing buffer is replaced.
  TTempDir dir;
  fs::copy_file(ExampleFile("wave-binary.seq"), dir.File("wave.seq"));
  WriteText(dir.File("old.bin"), "old");
  // These are the arguments of the first refusal case with --force added.
  const TCliRun forced =
      RunCli({"convert", "wave.seq", "--to", "gltf", "--gltf-text", "-o", "old.gltf", "--force"}, dir.Path().string());
  EXPECT_EQ(forced.ExitCode, 0) << forced.Err;
  EXPECT_NE(ReadText(dir.File("old.bin")), "old");
}

// All cases share one folder and name dir/out as the output. Each must end with exit 2 before
// writing anything, so the folder is still empty at the end.
TEST(CliGltf, OptionsThatDoNotApply) {
  struct TCase {
    std::vector<std::string> Args;  // after convert IN -o OUT
    std::string Err;
  };
  // The messages leave out the --help line, which the loop appends. The last two cases mark the
  // ends of the --gltf-fps range: 1000.5 is above the maximum of 1000, and 0 is not above 0.
  const TCase cases[] = {
      {{"--to", "binary", "--gltf-text"}, "--gltf-text and --gltf-fps apply to --to gltf only"},
      {{"--to", "bvh", "--gltf-fps", "24"}, "--gltf-text and --gltf-fps apply to --to gltf only"},
      {{"--to", "gltf", "--bvh-fps", "24"}, "--bvh-fps applies to --to bvh only"},
      {{"--to", "text", "--mirror-z"}, "--mirror-z and --turn apply to --to bvh and --to gltf only"},
      {{"--to", "binary", "--skeleton", "s.txt"}, "--skeleton applies to --to bvh, --to gltf and to imported files (*.bvh, *.gltf, *.glb, *.fbx) only"},
      {{"--to", "gltf", "--gltf-fps", "1000.5"}, "--gltf-fps: at most 1000 frames per second"},
      {{"--to", "gltf", "--gltf-fps", "0"}, "--gltf-fps: '0' is not a number above 0"},
  };
  TTempDir dir;
  for (const TCase& c : cases) {
    std::vector<std::string> args = {"convert", ExampleFile("wave-binary.seq"), "-o", dir.File("out")};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const TCliRun run = RunCli(args);
    EXPECT_EQ(run.ExitCode, 2) << c.Err;
    EXPECT_EQ(run.Err, c.Err + "\nRun with --help for more information.\n");
  }
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{});
}

}  // namespace
}  // namespace kalivor::test
