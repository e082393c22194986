// The example animations kept in examples/ are exactly what the generator in the repository
// writes with the present library, and they open as the kinds their names say.

#include <gtest/gtest.h>

#include "CliRun.h"
#include "model/SeqAnimation.h"
#include "support/TestSupport.h"

namespace kalivor::test {
namespace {

TEST(Examples, GeneratorReproducesTheCommittedFiles) {
  TTempDir dir;
  ASSERT_EQ(RunMakeExamples(dir.Path().string()), 0);
  for (const char* name :
       {"walk-binary.seq", "walk-text.seq", "run-binary.seq", "wave-binary.seq", "damaged/wave-damaged.seq"})
    EXPECT_EQ(ReadBytes(dir.File(name)), ReadBytes(ExampleFile(name)))
        << name << " is out of date: run kalivor-make-examples examples";
}

TEST(Examples, OpenAsTheirKindWithoutCorrection) {
  const std::pair<const char*, uint8_t> cases[] = {
      {"walk-binary.seq", 1}, {"walk-text.seq", 2}, {"run-binary.seq", 1}, {"wave-binary.seq", 1}};
  for (const auto& [name, kind] : cases) {
    TSeqAnimation anim;
    ASSERT_TRUE(anim.LoadFromFile(ExampleFile(name))) << name;
    EXPECT_EQ(anim.FileKind, kind) << name;
    EXPECT_GE(anim.JointCount(), 5) << name;
    EXPECT_GE(anim.FrameCount(), 10) << name;
    EXPECT_EQ(anim.EndGroupCount, 4) << name;
    EXPECT_FALSE(anim.RebaseFrameNumbers()) << name;
  }
}

// Every example but the damaged one is clean: `check` finds nothing in it, not even a note, and says
// so with exit code 0 even when asked to fail on information. The damaged one keeps its faults.
TEST(Examples, CheckFindsNothingButInTheDamagedOne) {
  for (const char* name : {"walk-binary.seq", "walk-text.seq", "run-binary.seq", "wave-binary.seq"}) {
    const TCliRun run = RunCli({"check", "--fail-on", "info", ExampleFile(name)});
    EXPECT_EQ(run.ExitCode, 0) << name << ": " << run.Out << run.Err;
    EXPECT_EQ(run.Out, "") << name;
    EXPECT_EQ(run.Err, "") << name;
  }
  const TCliRun damaged = RunCli({"check", "--fail-on", "warning", ExampleFile("damaged/wave-damaged.seq")});
  EXPECT_EQ(damaged.ExitCode, 1);
  EXPECT_NE(damaged.Out.find(" warning rotation-spike 31 rtwrist: "), std::string::npos) << damaged.Out;
}

}  // namespace
}  // namespace kalivor::test
