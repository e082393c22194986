// Reading FBX rigs through Assimp: the fixture's units, rate, skin and bind pose, and damaged files
// that end in a clear error within bounded memory.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "model/FileRead.h"
#include "motion/FbxReader.h"
#include "support/AllocationCounter.h"
#include "support/TestSupport.h"

namespace kalivor {
namespace {

std::vector<uint8_t> FixtureBytes(const char* Name) {
  return ReadWholeFile(test::TestDataFile(std::string("interchange/") + Name));
}

std::string FbxError(const std::vector<uint8_t>& Bytes) {
  try {
    ReadFbx(Bytes);
  } catch (const ESceneError& e) {
    return e.what();
  }
  return "";
}

TEST(FbxReader, ReadsTheRigItsUnitItsRateAndItsBindPose) {
  const TRigScene scene = ReadFbx(FixtureBytes("tpose-library-m.fbx"));
  EXPECT_EQ(scene.SkinJoints.size(), 22u);
  ASSERT_EQ(scene.Clips.size(), 1u);
  EXPECT_EQ(scene.FrameRate, 30);
  // Blender writes centimetres, its armature scaled by 100.
  EXPECT_DOUBLE_EQ(scene.MetresPerUnit, 0.01);
  int bound = 0;
  for (const int joint : scene.SkinJoints) bound += scene.Nodes[static_cast<size_t>(joint)].BindWorld ? 1 : 0;
  EXPECT_EQ(bound, 22);
}

TEST(FbxReader, DamagedFilesEndInAClearError) {
  EXPECT_EQ(FbxError({}), "the file is empty");
  const std::string text = "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n";
  EXPECT_NE(FbxError({text.begin(), text.end()}).find("not an FBX file that can be read"), std::string::npos);
  const std::vector<uint8_t> whole = FixtureBytes("apose-generic-m.fbx");
  test::gRefusedSize = size_t{256} << 20;
  // Every byte of the header and the first nodes, then a cut every 997 bytes.
  for (size_t size = 1; size < whole.size(); size += size < 2048 ? 1 : 997) {
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
    test::gPeakBytes = test::gLiveBytes.load();
    const size_t before = test::gLiveBytes;
    const std::string error = FbxError(cut);
    EXPECT_LT(test::gPeakBytes - before, size_t{64} << 20) << "cut at " << size;
    // A cut may leave a file that reads (its last nodes lost); what does not read says why.
    if (!error.empty()) {
      EXPECT_EQ(error.rfind("not an FBX file that can be read", 0), 0u) << error;
    }
  }
  test::gRefusedSize = std::numeric_limits<size_t>::max();
}

}  // namespace
}  // namespace kalivor
