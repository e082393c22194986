/*
 * Generates the benchmark inputs in memory from smooth formulas for joint rotations and the
 * figure's path, written as big-endian binary SEQ bytes by TBigEndianOut and as text rows by
 * TTextOut. BinaryInput, TextInput and LoadedAnim build each frame count once into function-local
 * maps, whose elements stay in place on later inserts, so returned references remain valid.
 * LoadedAnim parses the cached binary bytes, and BenchTempDir's static folder lives until exit.
 */
#include "bench/BenchInputs.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>

#include "geometry/JointTags.h"
#include "geometry/Quaternion.h"

namespace kalivor::bench {

namespace {

// One smooth, different motion per joint, so that no value repeats and nothing compresses.
TQuaternion JointRotation(int Joint, int Frame) {
  // Each joint's axis differs through sin and cos of Joint+1, and the angle swings within ±0.8
  // radians with a phase shifted by 0.37 per joint.
  TVec3 axis{std::sin(Joint + 1.0), std::cos(Joint + 1.0), 0.3};
  const double angle = 0.8 * std::sin(0.05 * Frame + 0.37 * Joint);
  return QuatFromAxisAngle(axis, angle);
}

// The figure walks forward along z and sways a little.
TVec3 FigureLocation(int Frame) {
  // Frame 100 gives (1, 0.9 + 0.02·sin 20, 50).
  return {0.01 * Frame, 0.9 + 0.02 * std::sin(0.2 * Frame), 0.5 * Frame};
}

TQuaternion FigureRotation(int Frame) { return QuatFromAxisAngle({0, 1, 0}, 0.1 * std::sin(0.01 * Frame)); }

class TBigEndianOut {
 public:
  explicit TBigEndianOut(size_t Capacity) { Bytes.reserve(Capacity); }
  void U16(uint16_t v) {
    Bytes.push_back(static_cast<uint8_t>(v >> 8));
    Bytes.push_back(static_cast<uint8_t>(v));
  }
  void U32(uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) Bytes.push_back(static_cast<uint8_t>(v >> shift));
  }
  // Narrows to float and writes its bit pattern big-endian; memcpy copies the bits without reading
  // a float through an integer type.
  void F32(double v) {
    const float f = static_cast<float>(v);
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    U32(bits);
  }
  // The length prefix counts the terminating zero: "pelvis" writes 7, its six letters, then 0.
  void Name(std::string_view s) {
    U16(static_cast<uint16_t>(s.size() + 1));
    Bytes.insert(Bytes.end(), s.begin(), s.end());
    Bytes.push_back(0);
  }
  std::vector<uint8_t> Take() { return std::move(Bytes); }

 private:
  std::vector<uint8_t> Bytes;
};

class TTextOut {
 public:
  explicit TTextOut(size_t Capacity) { Text.reserve(Capacity); }
  void Raw(std::string_view s) { Text += s; }
  void Int(long long v) {
    char buf[24];
    // 24 characters hold any long long, which needs at most 20 with its sign.
    Text.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
  }
  void Fixed(double v, int Decimals) {
    char buf[64];
    Text.append(buf, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, Decimals).ptr);
  }
  std::string Take() { return std::move(Text); }

 private:
  std::string Text;
};

// Milliseconds at 30 frames per second counted from frame 1: frame 1 is 0, frame 2 rounds 33.3 to
// 33, and frame 31 is 1000.
int TextTime(int Frame) { return static_cast<int>(std::lround((Frame - 1) * 1000.0 / 30.0)); }

class TTempFolder {
 public:
  TTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kalivor-bench-XXXXXX").string();
    // mkdtemp replaces XXXXXX in place and creates the folder, so Path holds the real name.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    Path = pattern;
  }
  ~TTempFolder() {
    std::error_code ignored;
    // Removal errors are ignored, so the destructor does not throw.
    std::filesystem::remove_all(Path, ignored);
  }
  std::string Path;
};

}  // namespace

std::vector<uint8_t> MakeBinarySeq(int Frames) {
  // Each key is a 4-byte frame number and four 4-byte floats, 20 bytes; the reserve is only an
  // estimate.
  const size_t trackBytes = static_cast<size_t>(Frames) * 20 + 32;
  TBigEndianOut out(kBenchJointCount * trackBytes + kBenchEndGroupCount * trackBytes + 64);
  out.U32(0x7F7F7F79);
  out.U16(static_cast<uint16_t>(Frames));
  out.U16(0);
  out.U16(kBenchJointCount);
  out.Name("benchfigure");
  out.Name("pelvis");
  for (int j = 0; j < kBenchJointCount; ++j) {
    out.Name(JointTagNames[static_cast<size_t>(j)]);
    // The 16 equals the bytes of the four floats that follow each frame number below.
    out.U32(16);
    out.U32(static_cast<uint32_t>(Frames));
    for (int f = 1; f <= Frames; ++f) {
      const TQuaternion q = JointRotation(j, f);
      out.U32(static_cast<uint32_t>(f));
      out.F32(q.w);
      out.F32(q.x);
      out.F32(q.y);
      out.F32(q.z);
    }
  }
  out.U32(kBenchEndGroupCount);
  // The end groups: three one-float tracks for x, y and z location, then one rotation track.
  for (int axis = 0; axis < 3; ++axis) {
    out.U32(4);
    out.U32(static_cast<uint32_t>(Frames));
    for (int f = 1; f <= Frames; ++f) {
      const TVec3 l = FigureLocation(f);
      out.U32(static_cast<uint32_t>(f));
      out.F32(axis == 0 ? l.x : axis == 1 ? l.y : l.z);
    }
  }
  out.U32(16);
  out.U32(static_cast<uint32_t>(Frames));
  for (int f = 1; f <= Frames; ++f) {
    const TQuaternion q = FigureRotation(f);
    out.U32(static_cast<uint32_t>(f));
    out.F32(q.w);
    out.F32(q.x);
    out.F32(q.y);
    out.F32(q.z);
  }
  return out.Take();
}

std::string MakeTextSeq(int Frames) {
  TTextOut out(static_cast<size_t>(SampleCount(Frames)) * 72 + 4096);
  out.Raw("AWSQ Version=1 Limbs=");
  out.Int(kBenchJointCount);
  out.Raw(" Duration=");
  out.Int(TextTime(Frames));
  out.Raw("\r\n");
  for (int j = 0; j < kBenchJointCount; ++j) {
    const bool pelvis = j == 0;
    out.Raw(JointTagNames[static_cast<size_t>(j)]);
    out.Raw(" frames=");
    out.Int(Frames);
    out.Raw("\r\n");
    for (int f = 1; f <= Frames; ++f) {
      // The text variant stores the rotation with z and w negated, as axis and angle in degrees.
      TQuaternion q = JointRotation(j, f);
      q.z = -q.z;
      q.w = -q.w;
      double ax, ay, az, angle;
      QuatToAxisAngleDegXYZ(q, ax, ay, az, angle);
      angle = WrapDegrees(angle);
      const TVec3 l = pelvis ? FigureLocation(f) : TVec3{0, 0, 0};
      out.Int(TextTime(f));
      for (double v : {ax, ay, az}) {
        out.Raw(" ");
        out.Fixed(v, 6);
      }
      // Location is divided by 10 with z negated, and non-pelvis rows get zeros, so only pelvis
      // rows carry a path.
      for (double v : {angle, l.x / 10, l.y / 10, -l.z / 10}) {
        out.Raw(" ");
        out.Fixed(v, 4);
      }
      out.Raw("\r\n");
    }
  }
  return out.Take();
}

const std::vector<uint8_t>& BinaryInput(int Frames) {
  static std::map<int, std::vector<uint8_t>> cache;
  auto it = cache.find(Frames);
  if (it == cache.end()) it = cache.emplace(Frames, MakeBinarySeq(Frames)).first;
  return it->second;
}

const std::string& TextInput(int Frames) {
  static std::map<int, std::string> cache;
  auto it = cache.find(Frames);
  if (it == cache.end()) it = cache.emplace(Frames, MakeTextSeq(Frames)).first;
  return it->second;
}

const TSeqAnimation& LoadedAnim(int Frames) {
  static std::map<int, std::unique_ptr<TSeqAnimation>> cache;
  auto it = cache.find(Frames);
  if (it == cache.end()) {
    auto anim = std::make_unique<TSeqAnimation>();
    anim->LoadBinaryFromBuffer(BinaryInput(Frames));
    // Throws rather than letting benchmarks time an animation of another size.
    if (anim->FrameCount() != Frames || anim->JointCount() != kBenchJointCount)
      throw std::runtime_error("the generated binary input did not load as generated");
    it = cache.emplace(Frames, std::move(anim)).first;
  }
  return *it->second;
}

const std::string& BenchTempDir() {
  static TTempFolder folder;
  return folder.Path;
}

}  // namespace kalivor::bench
