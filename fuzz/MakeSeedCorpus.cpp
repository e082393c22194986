// Writes the seed corpus of the fuzz targets: small files of both variants and BVH files, valid ones and the edge
// cases that the readers must survive, made here by hand (not by our writers, so that a writer's
// mistake cannot hide in the seeds). Each file goes to the folder of every target it suits.
//
//   MakeSeedCorpus DIR          writes DIR/<target>/<file>
//   MakeSeedCorpus --check DIR  fails when DIR differs from what would be written

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/SeqBinaryBytes.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using kalivor::test::TSeqBytes;

// Copies the bytes a TSeqBytes has built into a string, the form that TSeed and the file writers
// take.
std::string Bytes(const TSeqBytes& File) { return std::string(File.Data().begin(), File.Data().end()); }

// Frame numbers are u32 fields read as signed.
constexpr uint32_t Frame(int32_t n) { return static_cast<uint32_t>(n); }

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// One seed file. The four For flags pick its target folders in the order of kTargets: load, binary
// round trip, text round trip, BVH import. ForBvh defaults to false, so the binary and text
// helpers' three-flag initialisers leave it off.
struct TSeed {
  std::string Name;
  std::string Bytes;
  bool ForLoad, ForBinary, ForText;
  bool ForBvh = false;
};

// BVH files: a figure of Kalivor's names, one of sl names in CR LF and tabs, a generic one under a
// root of its own at 24 frames per second, positions on a child and the channels in odd orders, a
// rate above a frame per millisecond, a figure in inches, and the faults the reader must refuse.
void AddBvhSeeds(std::vector<TSeed>& Seeds) {
  // BVH seeds go only to the FuzzBvhImport folder.
  auto bvh = [&](std::string Name, std::string Text) { Seeds.push_back({std::move(Name), std::move(Text), false, false, false, true}); };
  // Five joints with 6 + 4 × 3 = 18 channels, so each motion row holds 18 values; the last row has
  // angles just short of ±180 and 90.
  const std::string small =
      "HIERARCHY\nROOT pelvis\n{\n  OFFSET 0 0 0\n"
      "  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
      "  JOINT back\n  {\n    OFFSET 0 10 0\n    CHANNELS 3 Zrotation Xrotation Yrotation\n"
      "    JOINT neck\n    {\n      OFFSET 0 42 0\n      CHANNELS 3 Zrotation Xrotation Yrotation\n"
      "      End Site\n      {\n        OFFSET 0 13 2\n      }\n    }\n  }\n"
      "  JOINT lfhip\n  {\n    OFFSET 9 -5 0\n    CHANNELS 3 Zrotation Xrotation Yrotation\n"
      "    JOINT lfknee\n    {\n      OFFSET 0 -44 0\n      CHANNELS 3 Zrotation Xrotation Yrotation\n"
      "      End Site\n      {\n        OFFSET 0 -44 -2\n      }\n    }\n  }\n}\n"
      "MOTION\nFrames: 3\nFrame Time: 0.03333333333333333\n"
      "0 100 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
      "1 99 2 10 90 -30 5 -90 20 180 0 0 -45 10 0 30 0 0\n"
      "2 98 4 720 45 45 0 0 0 0 0 0 0 0 0 -179.999 89.9999 0.5\n";
  bvh("bvh_kalivor_names.bvh", small);
  // Seven joints with 6 + 6 × 3 = 24 channels; the first motion row is split by tabs and the
  // second by spaces, and the arm joints use rotation orders other than the leg's.
  std::string sl =
      "HIERARCHY\r\nROOT hip\r\n{\r\n\tOFFSET 0 0 0\r\n"
      "\tCHANNELS 6 Xposition Yposition Zposition Xrotation Zrotation Yrotation\r\n"
      "\tJOINT abdomen\r\n\t{\r\n\t\tOFFSET 0 8 0\r\n\t\tCHANNELS 3 Xrotation Zrotation Yrotation\r\n"
      "\t\tJOINT chest\r\n\t\t{\r\n\t\t\tOFFSET 0 20 0\r\n\t\t\tCHANNELS 3 Xrotation Zrotation Yrotation\r\n"
      "\t\t\tJOINT lShldr\r\n\t\t\t{\r\n\t\t\t\tOFFSET 17 17 0\r\n\t\t\t\tCHANNELS 3 Zrotation Yrotation Xrotation\r\n"
      "\t\t\t\tJOINT lForeArm\r\n\t\t\t\t{\r\n\t\t\t\t\tOFFSET 28 0 0\r\n\t\t\t\t\tCHANNELS 3 Yrotation Zrotation Xrotation\r\n"
      "\t\t\t\t\tEnd Site\r\n\t\t\t\t\t{\r\n\t\t\t\t\t\tOFFSET 25 0 0\r\n\t\t\t\t\t}\r\n\t\t\t\t}\r\n\t\t\t}\r\n\t\t}\r\n\t}\r\n"
      "\tJOINT rThigh\r\n\t{\r\n\t\tOFFSET -10 -5 0\r\n\t\tCHANNELS 3 Xrotation Zrotation Yrotation\r\n"
      "\t\tJOINT rShin\r\n\t\t{\r\n\t\t\tOFFSET 0 -43 0\r\n\t\t\tCHANNELS 3 Xrotation Zrotation Yrotation\r\n"
      "\t\t\tEnd Site\r\n\t\t\t{\r\n\t\t\t\tOFFSET 0 -42 0\r\n\t\t\t}\r\n\t\t}\r\n\t}\r\n}\r\n"
      "MOTION\r\nFrames: 2\r\nFrame Time: 0.033333\r\n"
      "0\t92\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\r\n"
      "1 91 3 5 -5 10 15 -20 25 -80 10 0 30 -15 5 0 0 0 -30 5 0 60 0 0\r\n";
  bvh("bvh_sl_crlf_tabs.bvh", sl);
  // Ten joints with 6 + 7 × 3 = 27 channels per row; a frame time of 0.0416667 seconds is about 24
  // frames per second, and the offsets are in units far smaller than those of the other figures.
  bvh("bvh_generic_root_24fps.bvh",
      "HIERARCHY\nROOT Root\n{\nOFFSET 0 0 0\nCHANNELS 6 Xposition Yposition Zposition Yrotation Xrotation Zrotation\n"
      "JOINT Hips\n{\nOFFSET 0 0.9 0\nCHANNELS 3 Zrotation Xrotation Yrotation\n"
      "JOINT Spine\n{\nOFFSET 0 0.1 0\nCHANNELS 3 Zrotation Xrotation Yrotation\n"
      "JOINT Spine1\n{\nOFFSET 0 0.2 0\nCHANNELS 3 Zrotation Xrotation Yrotation\n"
      "JOINT LeftArm\n{\nOFFSET 0.2 0.1 0\nCHANNELS 3 Zrotation Xrotation Yrotation\n"
      "JOINT LeftHandThumb1\n{\nOFFSET 0.5 0 0.05\nCHANNELS 3 Zrotation Xrotation Yrotation\nEnd Site\n{\nOFFSET 0.03 0 0\n}\n}\n"
      "JOINT LeftHandIndex1\n{\nOFFSET 0.55 0 0\nCHANNELS 3 Zrotation Xrotation Yrotation\nEnd Site\n{\nOFFSET 0.04 0 0\n}\n}\n}\n}\n}\n"
      "JOINT RightUpLeg\n{\nOFFSET -0.1 -0.05 0\nCHANNELS 3 Zrotation Xrotation Yrotation\nEnd Site\n{\nOFFSET 0 -0.8 0\n}\n}\n}\n}\n"
      "MOTION\nFrames: 3\nFrame Time: 0.0416667\n"
      "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
      "0.1 0 0.2 30 0 0 10 0 0 0 20 0 0 0 40 5 5 5 -5 -5 -5 0 0 90 0 0 0\n"
      "0.2 0.01 0.4 60 0 0 20 0 0 0 40 0 0 0 80 10 10 10 -10 -10 -10 0 0 -90 0 0 0\n");
  // Three joints with 3 + 6 + 1 = 10 channels. Positions sit on a child joint with position and
  // rotation channels interleaved, the root's brace shares its line, one joint has two End Sites,
  // blank lines surround the rows, and numbers are written as 1e1, -0, +2 and .5.
  bvh("bvh_positions_everywhere.bvh",
      "HIERARCHY\nROOT Hips {\n  OFFSET 0 36 0\n  CHANNELS 3 Yrotation Xrotation Zrotation\n"
      "  JOINT LeftUpLeg\n  {\n    OFFSET 3.5 -2 0\n    CHANNELS 6 Zposition Xrotation Yposition Yrotation Xposition Zrotation\n"
      "    JOINT LeftLeg\n    {\n      OFFSET 0 -17 0\n      CHANNELS 1 Xrotation\n"
      "      End Site\n      {\n        OFFSET 0 -17 0\n      }\n      End Site\n      {\n        OFFSET 0 0 0\n      }\n    }\n  }\n}\n"
      "MOTION\nFrames: 2\nFrame Time: 4.1666667e-2\n\n"
      "90 90 90 1e1 -0 +2 .5 3.5 -1.5e-1 45\n\n"
      "-90 89.99999 -90 0 0 0 0 0 0 -45\n");
  // A frame time of 0.0005 seconds is 2000 frames per second, one frame per half millisecond.
  bvh("bvh_two_thousand_fps.bvh",
      "HIERARCHY\nROOT pelvis\n{\nOFFSET 0 1 0\nCHANNELS 4 Yposition Yrotation Xrotation Zrotation\n}\n"
      "MOTION\nFrames: 5\nFrame Time: 0.0005\n1 0 0 0\n1 1 0 0\n1 2 0 0\n1 3 0 0\n1 4 0 0\n");
  // Dropping the last four characters, "0.5\n", and adding "\n" leaves the last row with 17 of its
  // 18 values.
  bvh("bvh_short_line.bvh", small.substr(0, small.size() - 4) + "\n");
  // A frame count of 2147483647, the largest int32, followed by a single one-value row.
  bvh("bvh_absurd_frames.bvh", "HIERARCHY\nROOT pelvis\n{\nOFFSET 0 0 0\nCHANNELS 1 Zrotation\n}\n"
                               "MOTION\nFrames: 2147483647\nFrame Time: 0.03\n0\n");
  // The file starts at ROOT without the HIERARCHY keyword.
  bvh("bvh_no_hierarchy.bvh", "ROOT pelvis\n{\nOFFSET 0 0 0\nCHANNELS 1 Zrotation\n}\nMOTION\nFrames: 1\nFrame Time: 1\n0\n");
}

// Builds every seed in a fixed order; writing and checking both call this, so --check compares
// against exactly what a write would produce.
std::vector<TSeed> Seeds() {
  std::vector<TSeed> seeds;
  // Binary seeds always go to the load target; only the valid ones also go to the binary round
  // trip, and none go to the text one.
  auto binary = [&](std::string Name, const TSeqBytes& File, bool Valid = true) {
    seeds.push_back({std::move(Name), Bytes(File), true, Valid, false});
  };
  // Text seeds always go to the load target; only the valid ones also go to the text round trip.
  auto text = [&](std::string Name, std::string Text, bool Valid = true) {
    seeds.push_back({std::move(Name), std::move(Text), true, false, Valid});
  };

  const std::vector<uint8_t> small = kalivor::test::SmallSeqFile();
  // Pushed directly because SmallSeqFile returns plain bytes rather than a TSeqBytes.
  seeds.push_back({"binary_small.seq", std::string(small.begin(), small.end()), true, true, false});
  // Keys out of order, two keys at one frame, a quaternion that is not unit, a fourth header byte
  // that is not 79, and end-group keys at a frame that no track uses.
  binary("binary_two_joints.seq",
         TSeqBytes()
             .Start(21, 2, "model", "pelvis", 0x78)
             .Track("pelvis", {{10, 0.5f, 0.5f, 0.5f, 0.5f}, {0, 1, 0, 0, 0}, {5, 0, 1, 0, 0}, {5, 0.9f, 0.1f, 0.2f, 0.3f}})
             .Track("lshoulder", {{5, 2, 0, 0, 0}, {0, 0.7071f, 0, 0.7071f, 0}})
             .U32(4)
             .Group(1, {{0, {1.5f}}, {20, {-2.25f}}})
             .Group(2, {{0, {100}}})
             .Group(3, {{10, {-0.0f}}})
             .Group(4, {{0, {1, 0, 0, 0}}, {20, {0, 0, 1, 0}}}));
  // Nine end groups; groups 5 to 9 are keyed at frames 2 and 3, where the only track has no key.
  binary("binary_nine_groups.seq",
         TSeqBytes()
             .Start(1, 1)
             .Track("pelvis", {{1, 1, 0, 0, 0}})
             .U32(9)
             .Group(1, {{1, {1}}})
             .Group(2, {{1, {2}}})
             .Group(3, {{1, {3}}})
             .Group(4, {{1, {1, 0, 0, 0}}})
             .Group(5, {{2, {5}}})
             .Group(6, {{2, {6}}})
             .Group(7, {{2, {7}}})
             .Group(8, {{2, {8}}})
             .Group(9, {{3, {0, 1, 0, 0}}}));
  {
    // The group count field says 12 while the loop writes nine groups, each keyed at frame 1 with
    // four values whose first is the group number.
    TSeqBytes b;
    b.Start(1, 1).Track("pelvis", {{1, 1, 0, 0, 0}}).U32(12);
    for (int g = 1; g <= 9; ++g) b.Group(g, {{1, {static_cast<float>(g), 0, 0, 0}}});
    binary("binary_twelve_groups.seq", b);
  }
  // A track without keys, a negative key count, no end groups.
  binary("binary_no_groups.seq", TSeqBytes()
                                     .Start(1, 3)
                                     .Track("pelvis", {{0, 1, 0, 0, 0}, {1, 1, 0, 0, 0}})
                                     .Track("neck", {})
                                     .Name("head")
                                     .U32(16)
                                     .U32(Frame(-1))
                                     .U32(0));
  // Names that differ in case feed one joint; L = 0 and L = 1 are empty names; a model name
  // without its terminating 00 loses its last character.
  binary("binary_case_names.seq", TSeqBytes()
                                      .Raw("\x7F\x7F\x7F\x79")
                                      .U16(1)
                                      .U16(0)
                                      .U16(3)
                                      .U16(4)
                                      .Raw("abcd")
                                      .U16(1)
                                      .U8(0)
                                      .Track("Pelvis", {{Frame(-5), 1, 0, 0, 0}})
                                      .Track("PELVIS", {{7, 0, 0, 0, 1}})
                                      .U16(0)
                                      .U32(16)
                                      .U32(1)
                                      .U32(7)
                                      .F32(0.5f)
                                      .F32(0.5f)
                                      .F32(-0.5f)
                                      .F32(-0.5f)
                                      .U32(2)
                                      .Group(1, {{Frame(-5), {3}}})
                                      .Group(2, {}));
  // Values that are not numbers, infinities, a negative zero and a subnormal.
  binary("binary_odd_floats.seq",
         TSeqBytes()
             .Start(1, 1)
             .Track("pelvis", {{1, kNaN, 0, 0, 1}, {2, kInf, -kInf, -0.0f, 1e-45f}, {3, 1, 0, 0, 0}})
             .U32(4)
             .Group(1, {{2, {kNaN}}})
             .Group(2, {{2, {kInf}}})
             .Group(3, {{2, {-0.0f}}})
             .Group(4, {{2, {1, 0, 0, 0}}}));
  // The small valid file with its last 7 bytes cut off; it goes to the load target only.
  seeds.push_back({"binary_truncated.seq", std::string(small.begin(), small.end() - 7), true, false, false});
  // Starts with 0xFFFF, and the field that binary_no_groups uses for its negative key count holds
  // 0x7FFFFFFF here, followed by the bytes of one key only; marked invalid, so it reaches only the
  // load target.
  binary("binary_huge_counts.seq",
         TSeqBytes().Start(1, 0xFFFF).Name("pelvis").U32(16).U32(0x7FFFFFFF).U32(1).F32(1).F32(0).F32(0).F32(0), false);
  // A 16-bit length of 0xFFFF followed by only the five bytes of "model", so the name runs past
  // the end of the file.
  binary("binary_long_name.seq", TSeqBytes().Raw("\x7F\x7F\x7F\x79").U16(1).U16(0).U16(1).U16(0xFFFF).Raw("model"),
         false);

  text("text_small.seq",
       "AWSQ Version=1 Limbs=1 Duration=33\r\n"
       "pelvis frames=2\r\n"
       "0 0.000000 0.000000 1.000000 0.0000 0.0000 1.5000 0.0000\r\n"
       "33 1.000000 0.000000 0.000000 270.0000 0.1000 1.5000 -0.2000\r\n");
  // Pelvis rows out of frame order, rows of 11 values that carry scale, and two joint blocks whose
  // names differ only in case under a header that declares two limbs.
  text("text_two_joints_scale.seq",
       "AWSQ Version=1 Limbs=2 Duration=120\r\n"
       "pelvis frames=3\r\n"
       "120 0 1 0 45 0 9 3\r\n"
       "0 0 1 0 0 0 9 0\r\n"
       "40 0 1 0 10 0 9 1\r\n"
       "rShoulder frames=2\r\n"
       "40 0 0 1 90 0 0 0 1 1 1\r\n"
       "80 0.6 0.8 0 180 0 0 0 2 0.5 0\r\n"
       "RSHOULDER frames=2\r\n"
       "80 1 0 0 30 0 0 0 1 1 1\r\n"
       "0 1 0 0 -90 0 0 0 1 1 1\r\n");
  // Lower case and blanks around "=", "," and ";" as separators, comment lines of every kind, a
  // joint line declaring one row, rows with words for numbers, tabs, a quoted token, extra tokens,
  // and lines ended by CR alone and by LF alone.
  text("text_messy.seq",
       "awsq version = 1, limbs =2; duration= 100\r"
       "# a comment\n"
       "hips frames=1\n"
       "\\ backslash\r\n"
       "pelvis frames = 3\n"
       "0\t1 0 0 90 1 2 3\n"
       "// slash\n"
       "10 x y z w 1 2 3\n"
       "short 1 2\n"
       "! bang\n"
       "$ dollar\n"
       "' quote\n"
       "\" double quote\n"
       "100 0 0 1 359.9999 1e1 -2.5E-1 .5 1 2 3 4 5\n"
       "\"l hip\" frames=2\n"
       "lhip frames=2\n"
       "0 0 0 1 10 0 0 0 \"q r\" 1 1\n"
       "50 0 0 0 10 0 0 0\n");
  // The s suffix makes a std::string that keeps the embedded \0; a plain literal would be cut at
  // the NUL when it became the text argument.
  text("text_nul_byte.seq",
       "AWSQ Version=1 Limbs=1 Duration=40\r\npelvis frames=3\r\n0 1 0 0 10 0 0 0\r\n"
       "40 1 0 0 20 0 0 0\r\n80 1 0\0 0 30 0 0 0\r\n"s);
  // Invalid text seeds reach only the load target: a version with a leading zero, no limbs, a
  // fractional duration, a comment before the header, and a three-token row under a joint
  // declaring two frames.
  text("text_bad_version.seq", "AWSQ Version=01 Limbs=1 Duration=0\r\n", false);
  text("text_bad_limbs.seq", "AWSQ Version=1 Limbs=0 Duration=0\r\n", false);
  text("text_bad_duration.seq", "AWSQ Version=1 Limbs=0 Duration=1.5\r\n", false);
  text("text_comment_before_header.seq", "# made by hand\r\nAWSQ Version=1 Limbs=1 Duration=0\r\n", false);
  text("text_no_frames.seq", "AWSQ Version=1 Limbs=1 Duration=0\r\npelvis frames=2\r\n0 1 0\r\n", false);
  // BVH seeds come last, so adding one does not shift the order of the others.
  AddBvhSeeds(seeds);
  return seeds;
}

// The index order here must match the wanted array in Files, since flag t selects folder
// kTargets[t].
const char* const kTargets[] = {"FuzzLoadFromFile", "FuzzBinaryRoundTrip", "FuzzTextRoundTrip", "FuzzBvhImport"};

// Expands each seed into one path and content pair per folder it is meant for; binary_small.seq,
// for example, yields FuzzLoadFromFile/binary_small.seq and FuzzBinaryRoundTrip/binary_small.seq.
std::vector<std::pair<fs::path, std::string>> Files(const fs::path& Dir) {
  std::vector<std::pair<fs::path, std::string>> files;
  for (const TSeed& seed : Seeds()) {
    const bool wanted[] = {seed.ForLoad, seed.ForBinary, seed.ForText, seed.ForBvh};
    for (int t = 0; t < 4; ++t)
      if (wanted[t]) files.emplace_back(Dir / kTargets[t] / seed.Name, seed.Bytes);
  }
  return files;
}

// Reads the whole file as raw bytes so that CR LF and NUL bytes compare exactly.
std::string ReadFile(const fs::path& File) {
  std::ifstream in(File, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Reports every missing or changed file and every extra file in a target folder, then returns 1 if
// it found any problem and 0 otherwise.
int Check(const fs::path& Dir) {
  int problems = 0;
  std::set<fs::path> expected;
  for (const auto& [file, bytes] : Files(Dir)) {
    expected.insert(file);
    if (!fs::exists(file) || ReadFile(file) != bytes) {
      std::fprintf(stderr, "out of date: %s\n", file.c_str());
      ++problems;
    }
  }
  // Only the folders named in kTargets are scanned; a missing folder is skipped, since its files
  // were already reported as out of date above.
  for (const char* target : kTargets) {
    if (!fs::is_directory(Dir / target)) continue;
    for (const auto& entry : fs::directory_iterator(Dir / target)) {
      // Paths in expected are built as Dir / target / name, the same form the directory iterator
      // yields, so the set lookup matches when the same Dir is passed.
      if (!expected.contains(entry.path())) {
        std::fprintf(stderr, "not made by MakeSeedCorpus: %s\n", entry.path().c_str());
        ++problems;
      }
    }
  }
  if (problems > 0) std::fprintf(stderr, "run MakeSeedCorpus %s to bring the corpus up to date\n", Dir.c_str());
  return problems == 0 ? 0 : 1;
}

// Creates folders as needed and overwrites each seed, stopping with 1 at the first file that
// cannot be written; files no longer in Seeds are left in place, and --check then reports them.
int Write(const fs::path& Dir) {
  for (const auto& [file, bytes] : Files(Dir)) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", file.c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace

// Exit codes: 0 when up to date or written, 1 on a problem, 2 on wrong arguments.
int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--check") == 0) return Check(argv[2]);
  if (argc == 2) return Write(argv[1]);
  std::fprintf(stderr, "usage: MakeSeedCorpus [--check] DIR\n");
  return 2;
}
