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
  for (const char* name : {"wave-binary.seq", "walk-text.seq", "damaged/wave-damaged.seq"})
    EXPECT_EQ(ReadBytes(dir.File(name)), ReadBytes(ExampleFile(name)))
        << name << " is out of date: run kalivor-make-examples examples";
}

TEST(Examples, OpenAsTheirKindWithoutCorrection) {
  const std::pair<const char*, uint8_t> cases[] = {{"wave-binary.seq", 1}, {"walk-text.seq", 2}};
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

}  // namespace
}  // namespace kalivor::test
