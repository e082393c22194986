#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "model/SeqAnimation.h"
#include "support/SeqBinaryBytes.h"

namespace kalivor {
namespace {

// Equal as rotations: q and -q are the same rotation.
void ExpectSameRotation(TQuaternion q, TQuaternion r, double Tolerance, const std::string& Where) {
  QuatNormalise(q);
  QuatNormalise(r);
  const double sign = (q.x * r.x + q.y * r.y + q.z * r.z + q.w * r.w) < 0 ? -1.0 : 1.0;
  EXPECT_NEAR(q.x, sign * r.x, Tolerance) << Where;
  EXPECT_NEAR(q.y, sign * r.y, Tolerance) << Where;
  EXPECT_NEAR(q.z, sign * r.z, Tolerance) << Where;
  EXPECT_NEAR(q.w, sign * r.w, Tolerance) << Where;
}

struct TBinaryJoint {
  std::string Name;
  std::vector<uint32_t> KeyFrames;
};

// A binary SEQ of frames 1 to FrameCount with pseudo-random rotations and figure locations.
std::vector<uint8_t> MakeBinaryFile(const std::vector<TBinaryJoint>& Joints, uint32_t FrameCount) {
  std::mt19937 random(20240611);
  std::uniform_real_distribution<float> unit(-1, 1), distance(-500, 500);
  test::TSeqBytes bytes;
  bytes.Start(static_cast<uint16_t>(FrameCount), static_cast<uint16_t>(Joints.size()), "walker", "pelvis");
  for (const TBinaryJoint& joint : Joints) {
    bytes.Name(joint.Name).U32(16).U32(static_cast<uint32_t>(joint.KeyFrames.size()));
    for (uint32_t n : joint.KeyFrames) {
      TQuaternion q{unit(random), unit(random), unit(random), unit(random)};
      QuatNormalise(q);
      bytes.U32(n).F32(static_cast<float>(q.w)).F32(static_cast<float>(q.x)).F32(static_cast<float>(q.y)).F32(
          static_cast<float>(q.z));
    }
  }
  bytes.U32(4);
  for (int group = 1; group <= 3; ++group) {
    bytes.U32(4).U32(FrameCount);
    for (uint32_t n = 1; n <= FrameCount; ++n) bytes.U32(n).F32(distance(random));
  }
  bytes.U32(16).U32(1).U32(1).F32(1).F32(0).F32(0).F32(0);
  return bytes.Data();
}

TEST(SeqTextRoundTrip, BinaryToTextKeepsRotationKeysAndPelvisLocations) {
  const std::vector<TBinaryJoint> joints = {
      {"pelvis", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"back", {1, 4, 9}},
      {"lfhip", {3, 10}},
      {"rtknee", {1}},
  };
  TSeqAnimation binary;
  ASSERT_TRUE(binary.LoadBinaryFromBuffer(MakeBinaryFile(joints, 10)));
  ASSERT_EQ(binary.FrameCount(), 10);

  const std::string text = binary.SaveTextToString(false, -1, 1.0);
  TSeqAnimation back;
  ASSERT_TRUE(back.LoadTextFromBuffer(text, "walker.seq"));
  ASSERT_EQ(back.FrameCount(), 10);

  for (const TBinaryJoint& joint : joints) {
    for (uint32_t n : joint.KeyFrames) {
      const int32_t time = static_cast<int32_t>(std::lround((n - 1) * 1000.0 / 30));
      const std::string where = joint.Name + " at frame " + std::to_string(n);
      const std::optional<TSeqJoint> original = binary.FindFrameJoint(static_cast<int32_t>(n), joint.Name);
      const std::optional<TSeqJoint> read = back.FindFrameJoint(time, joint.Name);
      ASSERT_TRUE(original && read) << where;
      EXPECT_TRUE(read->HasRotation) << where;
      // Six decimals of the axis and four of the angle in degrees.
      ExpectSameRotation(read->Rotation, original->Rotation, 1e-5, where);
    }
  }
  // The figure's location travels as the pelvis's; z comes back mirrored, as the format has it.
  for (int i = 0; i < binary.FrameCount(); ++i) {
    const TSeqFrame& original = *binary.FrameAt(i);
    const TSeqFrame& read = *back.FrameAt(i);
    const std::string where = "frame " + std::to_string(original.FrameNumber);
    EXPECT_NEAR(read.LocationX, original.LocationX, 1e-3) << where;
    EXPECT_NEAR(read.LocationY, original.LocationY, 1e-3) << where;
    EXPECT_NEAR(read.LocationZ, -original.LocationZ, 1e-3) << where;
    EXPECT_TRUE(read.HasLocationX && read.HasLocationY && read.HasLocationZ) << where;
  }
}

const char kTextFile[] =
    "AWSQ Version=1 Limbs=3 Duration=100\r\n"
    "# hand-written, rows out of order\r\n"
    "Pelvis frames=3\r\n"
    "100 0.0 1.0 0.0 45.5 1.25 -2.5 3.0\r\n"
    "0 0 0 1 0 0 0 0\r\n"
    "50 0.3 0.4 0.0 -30 10.1234 20.5678 -30.9999\r\n"
    "back frames=2\r\n"
    "0 1 1 1 359.99 0.5 0.5 0.5 1.5 0 -2\r\n"
    "70 -0.2 0.9 0.1 180 0 0 0 1 1 1\r\n"
    "rtknee frames=2\r\n"
    "0 0 0 1 12.3456 0 0 0\r\n"
    "33 0 0 1 0.0001 0 0 0\r\n";

// Rows with rotations and locations drawn at random, as a real recording has them.
std::string RandomTextFile(int Rows) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(-1, 1), angle(0, 360), distance(-200, 200);
  char line[256];
  std::string text = "AWSQ Version=1 Limbs=2 Duration=" + std::to_string(10 * (Rows - 1)) + "\r\n";
  for (const char* joint : {"pelvis", "lfelbow"}) {
    text += std::string(joint) + " frames=" + std::to_string(Rows) + "\r\n";
    for (int r = 0; r < Rows; ++r) {
      std::snprintf(line, sizeof line, "%d %.6f %.6f %.6f %.4f %.4f %.4f %.4f\r\n", 10 * r, unit(random), unit(random),
                    unit(random), angle(random), distance(random), distance(random), distance(random));
      text += line;
    }
  }
  return text;
}

std::string ReadAndSave(const std::string& Text, bool Walking) {
  TSeqAnimation a;
  EXPECT_TRUE(a.LoadTextFromBuffer(Text, "in.seq"));
  return a.SaveTextToString(Walking, -1, 1.0);
}

// The rows with their location z column (the 8th token) taken out.
std::string WithoutZ(const std::string& Text) {
  std::string out;
  size_t start = 0;
  for (size_t end; (end = Text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    std::string line = Text.substr(start, end - start);
    size_t from = 0;
    for (int i = 0; i < 7 && from != std::string::npos; ++i) from = line.find(' ', from + 1);
    if (from != std::string::npos) line.erase(from, line.find(' ', from + 1) - from);
    out += line + "\n";
  }
  return out;
}

std::vector<std::vector<std::string>> TokenLines(const std::string& Text) {
  std::vector<std::vector<std::string>> lines;
  size_t start = 0;
  for (size_t end; (end = Text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.emplace_back();
    const std::string line = Text.substr(start, end - start);
    for (size_t from = 0; from <= line.size();) {
      size_t to = line.find(' ', from);
      if (to == std::string::npos) to = line.size();
      lines.back().push_back(line.substr(from, to - from));
      from = to + 1;
    }
  }
  return lines;
}

// Each save mirrors z and each read keeps it, so a file comes back unchanged after two rounds
// through reader and writer; after one, everything but z is unchanged.
TEST(SeqTextRoundTrip, TextThroughReaderAndWriterTwiceGivesTheSameFile) {
  for (bool walking : {false, true}) {
    const std::string first = ReadAndSave(kTextFile, walking);
    const std::string second = ReadAndSave(first, walking);
    const std::string third = ReadAndSave(second, walking);
    EXPECT_EQ(third, first) << (walking ? "walking" : "standing");
    EXPECT_EQ(WithoutZ(second), WithoutZ(first)) << (walking ? "walking" : "standing");
    EXPECT_NE(second, first);
  }
}

// The reader normalises the axis, whose six printed decimals leave it up to about 1e-6 off unit
// length; so after two rounds an axis component may move by one in its last digit. Nothing else
// may change.
TEST(SeqTextRoundTrip, ArbitraryRotationsKeepAllButTheAxisLastDigit) {
  const std::string first = ReadAndSave(RandomTextFile(500), false);
  const std::string third = ReadAndSave(ReadAndSave(first, false), false);
  const auto a = TokenLines(first), b = TokenLines(third);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(a[i].size(), b[i].size()) << "line " << i;
    for (size_t t = 0; t < a[i].size(); ++t) {
      if (a[i].size() >= 8 && t >= 1 && t <= 3)
        EXPECT_NEAR(std::stod(a[i][t]), std::stod(b[i][t]), 1.5e-6) << "line " << i;
      else
        EXPECT_EQ(a[i][t], b[i][t]) << "line " << i << ", token " << t;
    }
  }
}

}  // namespace
}  // namespace kalivor
