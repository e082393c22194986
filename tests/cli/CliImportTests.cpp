// kalivor-cli's imports of glTF and FBX files, and the options every import shares (--names,
// --bvh-up, --clip): what they print, what they refuse.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CliRun.h"
#include "model/SeqAnimation.h"
#include "support/TestSupport.h"

namespace kalivor::test {
namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary folder holding three interchange samples (glb, fbx, bvh) and a
// names table. Run starts the tool from that folder, so plain file names resolve there.
class CliImport : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"tpose-library-m.glb", "apose-library-cm.fbx", "tpose-generic-cm-zup.bvh"})
      fs::copy_file(TestDataFile(std::string("interchange/") + name), Dir.File(name));
    // The table maps three library joint names to target names, one "source = target" line each.
    // With it the import keeps 3 joints instead of 20.
    WriteText(Dir.File("names.txt"), "mixamorig:Hips = pelvis\nmixamorig:Spine = back\nmixamorig:Neck = neck\n");
  }
  TCliRun Run(const std::vector<std::string>& Args) { return RunCli(Args, Dir.Path().string()); }
  TTempDir Dir;
};

// The import's notes go to stderr and the count goes to stdout. Two spine joints are folded into
// their parents, which leaves 20 joints; the saved file must hold the same 20 joints and 4 frames.
TEST_F(CliImport, ConvertsAGlbAndAnFbxAndSaysWhatTheImportDid) {
  TCliRun run = Run({"convert", "tpose-library-m.glb", "--to", "binary", "-o", "walk.seq"});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Err,
            "tpose-library-m.glb: library names (detected), metres (the file's unit), clip \"Clip\" (1 of 1), 4 frames at 30 "
            "per second, 20 joints\n"
            "tpose-library-m.glb: folded into their parents: mixamorig:Spine1, mixamorig:Spine2\n");
  EXPECT_EQ(run.Out, "1 converted, 0 failed\n");
  TSeqAnimation anim;
  anim.LoadFromFile(Dir.File("walk.seq"));
  EXPECT_EQ(anim.JointCount(), 20);
  EXPECT_EQ(anim.FrameCount(), 4);

  // The FBX gives its unit as centimetres and its only clip is named "Scene"; otherwise its notes
  // match the glb's.
  run = Run({"convert", "apose-library-cm.fbx", "--to", "text", "-o", "fbx.seq"});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Err,
            "apose-library-cm.fbx: library names (detected), centimetres (the file's unit), clip \"Scene\" (1 of 1), 4 "
            "frames at 30 per second, 20 joints\n"
            "apose-library-cm.fbx: folded into their parents: mixamorig:Spine1, mixamorig:Spine2\n");
}

// The BVH carries no unit, so the notes give centimetres from a hip height of 100, and +z is
// detected as up from the feet to the head. find is used because the run prints other lines as
// well.
TEST_F(CliImport, TheUpAxisIsNotedAndCanBeGiven) {
  TCliRun run = Run({"convert", "tpose-generic-cm-zup.bvh", "--to", "binary", "-o", "a.seq"});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_NE(run.Err.find("tpose-generic-cm-zup.bvh: generic names (detected), centimetres (hip height 100), 4 frames at "
                         "24 per second resampled to 4 at 30, 20 joints\n"
                         "tpose-generic-cm-zup.bvh: up +z (detected: from the feet to the head), stood up to +y; the "
                         "figure faces +z\n"),
            std::string::npos)
      << run.Err;
  // With --bvh-up y the notes say inches from a hip height of 11.
  run = Run({"convert", "tpose-generic-cm-zup.bvh", "--to", "binary", "-o", "b.seq", "--bvh-up", "y"});
  // Told wrong, the import takes the figure's back for its height.
  EXPECT_EQ(run.Err.rfind("tpose-generic-cm-zup.bvh: generic names (detected), inches (hip height 11), ", 0), 0u) << run.Err;
  // With the axis given, the up line names the option as its source and has no "stood up" step.
  EXPECT_NE(run.Err.find("tpose-generic-cm-zup.bvh: up +y (--bvh-up); the figure faces +z\n"), std::string::npos) << run.Err;
}

// rfind with position 0 tests that stderr begins with this line. The table's three names leave 3
// joints.
TEST_F(CliImport, ATableOfNamesAndAClipAreTaken) {
  TCliRun run = Run({"convert", "tpose-library-m.glb", "--to", "text", "-o", "t.seq", "--names", "names.txt", "--clip", "Clip"});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Err.rfind("tpose-library-m.glb: table names, metres (the file's unit), clip \"Clip\" (1 of 1), 4 frames at "
                          "30 per second, 3 joints\n",
                          0),
            0u)
      << run.Err;
  // A clip the file lacks fails that file with exit 1, not with the usage exit 2.
  run = Run({"convert", "tpose-library-m.glb", "--to", "text", "-o", "u.seq", "--clip", "Walk"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err, "tpose-library-m.glb: the file holds no animation named \"Walk\"\n");
  WriteText(Dir.File("bad-names.txt"), "mixamorig:Hips = hips\n");
  // A table that names a joint the skeleton lacks fails the file, and the message gives the
  // table's name and line number.
  run = Run({"convert", "tpose-library-m.glb", "--to", "text", "-o", "v.seq", "--names", "bad-names.txt"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err, "tpose-library-m.glb: bad-names.txt: line 1: \"hips\" is no joint of the skeleton\n");
}

// These options are usage errors (exit 2) when no input needs them. --clip is refused even for a
// BVH, which is an imported file.
TEST_F(CliImport, ImportOptionsWithoutAnImportAreUsageErrors) {
  fs::copy_file(ExampleFile("wave-binary.seq"), Dir.File("wave.seq"));
  const struct {
    std::vector<std::string> Args;
    const char* Message;
  } cases[] = {
      {{"convert", "wave.seq", "--to", "text", "-o", "x.seq", "--names", "names.txt"},
       "--names and --bvh-up apply to imported files (*.bvh, *.gltf, *.glb, *.fbx) only"},
      {{"convert", "wave.seq", "--to", "text", "-o", "x.seq", "--bvh-up", "z"},
       "--names and --bvh-up apply to imported files (*.bvh, *.gltf, *.glb, *.fbx) only"},
      {{"convert", "tpose-generic-cm-zup.bvh", "--to", "text", "-o", "x.seq", "--clip", "Clip"},
       "--clip applies to glTF and FBX inputs (*.gltf, *.glb, *.fbx) only"},
  };
  for (const auto& c : cases) {
    const TCliRun run = Run(c.Args);
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_EQ(run.Err, std::string(c.Message) + "\nRun with --help for more information.\n");
  }
}

// info reports 22 skin joints where convert kept 20, and each clip's length and number of keyed
// nodes; the FBX clip keys 23 nodes.
TEST_F(CliImport, InfoListsTheClipsOfAScene) {
  TCliRun run = Run({"info", "tpose-library-m.glb", "apose-library-cm.fbx"});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Out,
            "File:  tpose-library-m.glb\nSkin Joints:  22\nClips:  1\n  \"Clip\": 0.1 s, 22 nodes keyed\n\n"
            "File:  apose-library-cm.fbx\nSkin Joints:  22\nClips:  1\n  \"Scene\": 0.1 s, 23 nodes keyed\n");
  run = Run({"info", "--json", "tpose-library-m.glb"});
  // The JSON form prints the clip's seconds unrounded, while the text form shows 0.1 s.
  EXPECT_EQ(run.Out, "{\"file\": \"tpose-library-m.glb\", \"skin_joints\": 22, \"clips\": [{\"name\": \"Clip\", \"seconds\": 0.10000000521540642, \"nodes\": 22}]}\n");
  // An empty file fails with exit 1 and a message of its own.
  WriteText(Dir.File("empty.glb"), "");
  run = Run({"info", "empty.glb"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err, "empty.glb: the file is empty\n");
}

}  // namespace
}  // namespace kalivor::test
