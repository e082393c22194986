// Reading FBX rigs through Assimp: the fixture's units, rate, skin and bind pose, and damaged files
// that end in a clear error within bounded memory.

#include <gtest/gtest.h>

#include <algorithm>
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

// A binary FBX whose first "Vertices" array states 2^31 - 2 numbers (a whole number of points, so
// that nothing but its size can refuse it) in the bytes of the fixture's few.
std::vector<uint8_t> BinaryOfAnAbsurdCount() {
  std::vector<uint8_t> bytes = FixtureBytes("apose-generic-m.fbx");
  const std::string name = "Vertices";
  const auto found = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
  if (found == bytes.end() || found[static_cast<std::ptrdiff_t>(name.size())] != 'd') return {};
  const uint8_t count[] = {0xfe, 0xff, 0xff, 0x7f};
  std::copy(std::begin(count), std::end(count), found + static_cast<std::ptrdiff_t>(name.size()) + 1);
  return bytes;
}

// A text FBX whose mesh states 2.1 billion numbers and holds nine.
std::vector<uint8_t> TextOfAnAbsurdCount() {
  const std::string text = R"(; FBX 7.4.0 project file
FBXHeaderExtension:  {
	FBXHeaderVersion: 1003
	FBXVersion: 7400
}
Objects:  {
	Geometry: 1, "Geometry::g", "Mesh" {
		Vertices: *2100000000 {
			a: 0,0,0,1,0,0,0,1,0
		}
		PolygonVertexIndex: *3 {
			a: 0,1,-3
		}
	}
	Model: 2, "Model::m", "Mesh" {
	}
}
Connections:  {
	C: "OO",1,2
	C: "OO",2,0
}
)";
  return {text.begin(), text.end()};
}

// Arrays that state more elements than their bytes hold are refused before Assimp sizes a buffer
// by them: without the check it asks for 4 GiB for the binary one and reserves 8 GiB for the text
// one, and reads the file without the mesh when the request fails.
TEST(FbxReader, ArraysOfAbsurdCountsAreRefusedBeforeTheyAreRead) {
  const struct {
    const char* Name;
    std::vector<uint8_t> Bytes;
    const char* Error;
  } cases[] = {
      {"binary", BinaryOfAnAbsurdCount(), "not an FBX file that can be read: an array states more elements than its bytes hold"},
      {"text", TextOfAnAbsurdCount(), "not an FBX file that can be read: an array states more numbers than the file holds"},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(c.Bytes.empty()) << c.Name;
    test::gRefusedSize = size_t{64} << 20;
    test::gPeakBytes = test::gLiveBytes.load();
    const size_t before = test::gLiveBytes;
    EXPECT_EQ(FbxError(c.Bytes), c.Error) << c.Name;
    EXPECT_LT(test::gPeakBytes - before, size_t{1} << 20) << c.Name;
    test::gRefusedSize = std::numeric_limits<size_t>::max();
  }
}

}  // namespace
}  // namespace kalivor
