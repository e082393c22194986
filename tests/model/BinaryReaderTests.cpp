/*
 * Tests the binary SEQ reader of TSeqAnimation. Byte buffers are built by hand, most of them with
 * the TSeqBytes builder, and loaded through LoadBinaryFromBuffer or LoadBinary; the tests then
 * check the joints, frames, per-frame samples and end-group values, or the exact message of a
 * rejected load. The table of read cases runs through one loop that also checks that every frame
 * ends with exactly one sample per joint. Other tests cut a valid file at every length and
 * announce counts the data cannot hold. Some time a small and a large input through CompareGrowth
 * to show that the sample limit and the fill of missing samples stay linear. In the builder's
 * track keys, the first number is the frame and the next four are the rotation's w, x, y and z, as
 * the checks read them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "model/SeqAnimation.h"
#include "support/Growth.h"
#include "support/SampleEdit.h"
#include "support/SeqBinaryBytes.h"
#include "support/TestSupport.h"

namespace kalivor {
namespace {

using test::SeqErrorOf;
using test::SmallSeqFile;
using test::TSeqBytes;

// Kept as named floats so that the track and group builders can write them and the checks can
// compare against the same values.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Spaces are skipped wherever they stand, and every other pair of characters becomes one byte read
// in base 16. For example, "7F7F 00" gives the three bytes 0x7F, 0x7F and 0x00. Each
// space-separated group therefore needs an even number of digits.
std::vector<uint8_t> Hex(std::string_view Text) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < Text.size();) {
    if (Text[i] == ' ') {
      ++i;
      continue;
    }
    bytes.push_back(static_cast<uint8_t>(std::stoi(std::string(Text.substr(i, 2)), nullptr, 16)));
    i += 2;
  }
  return bytes;
}

// Returns what SeqErrorOf reports for the load. The table test expects "(no error)" for a load
// that succeeds.
std::string LoadError(TSeqAnimation& Anim, const std::vector<uint8_t>& Data) {
  return SeqErrorOf([&] { Anim.LoadBinaryFromBuffer(Data); });
}

// Frame numbers in the order the animation holds its frames. The tests expect them sorted
// ascending as signed numbers.
std::vector<int32_t> FrameNumbers(const TSeqAnimation& Anim) {
  std::vector<int32_t> numbers;
  for (int i = 0; i < Anim.FrameCount(); ++i) numbers.push_back(Anim.FrameNumber(i));
  return numbers;
}

// Groups holds 1-based group numbers: 1 to 3 are the location flags X, Y and Z, 4 is the rotation
// and 5 to 9 are the extra groups. Every listed flag must be set and every other flag cleared. For
// example, {1, 2} on a frame that also has HasRotation fails on group 4.
void ExpectOnlyGroupFlags(const TSeqFrame& f, std::initializer_list<int> Groups) {
  const bool flags[9] = {f.HasLocationX, f.HasLocationY, f.HasLocationZ, f.HasRotation, f.HasGroup5,
                         f.HasGroup6,    f.HasGroup7,    f.HasGroup8,    f.HasGroup9};
  bool expected[9] = {};
  for (int g : Groups) expected[g - 1] = true;
  for (int g = 0; g < 9; ++g) EXPECT_EQ(flags[g], expected[g]) << "group " << g + 1 << " of frame " << f.FrameNumber;
}

// Every frame holds exactly one sample per definition after a read.
void ExpectFilled(const TSeqAnimation& Anim) {
  // Within each frame, three checks together prove exactly one sample per joint: each sample's
  // stored index must equal the lookup of its name, no joint may appear twice, and the count must
  // equal JointCount.
  for (int i = 0; i < Anim.FrameCount(); ++i) {
    const TSeqFrame& f = *Anim.FrameAt(i);
    // Marks the joints already met in this frame and is reset for every frame.
    std::vector<bool> seen(static_cast<size_t>(Anim.JointCount()));
    const std::vector<TFrameSample> samples = test::FrameSampleList(Anim, f.FrameNumber);
    for (const TFrameSample& s : samples) {
      const int d = Anim.JointIndex(s.Name);
      ASSERT_EQ(d, s.Joint) << s.Name << " in frame " << f.FrameNumber;
      EXPECT_FALSE(seen[static_cast<size_t>(d)]) << s.Name << " twice in frame " << f.FrameNumber;
      seen[static_cast<size_t>(d)] = true;
    }
    EXPECT_EQ(static_cast<int>(samples.size()), Anim.JointCount()) << "frame " << f.FrameNumber;
  }
}

// The literal bytes are first compared with SmallSeqFile, which pins the builder used by the other
// tests to a known file. Then the fields read from it are checked.
TEST(SeqBinaryReader, ReadsTheSmallCompleteFile) {
  const std::vector<uint8_t> file = Hex(
      "7F7F7F79 0001 0000 0001 000100 00077065 6C766973 00"
      "00077065 6C766973 00 00000010 00000001 00000001 3F800000 00000000 00000000 00000000"
      "00000004"
      "00000004 00000001 00000001 00000000"
      "00000004 00000001 00000001 00000000"
      "00000004 00000001 00000001 00000000"
      "00000010 00000001 00000001 3F800000 00000000 00000000 00000000");
  ASSERT_EQ(file, SmallSeqFile());  // the builder of the other tests makes the same bytes

  TSeqAnimation anim;
  ASSERT_TRUE(anim.LoadBinaryFromBuffer(file));
  // The header keeps all four bytes as they were read.
  EXPECT_EQ(anim.Header, std::string("\x7F\x7F\x7F\x79", 4));
  EXPECT_EQ(anim.ModelName, "");
  EXPECT_EQ(anim.RootName, "pelvis");
  EXPECT_EQ(anim.FileKind, 1);
  EXPECT_EQ(anim.FramesPerSecond, 30.0);
  ASSERT_EQ(anim.JointCount(), 1);
  EXPECT_EQ(anim.JointName(0), "pelvis");
  EXPECT_TRUE(anim.FindJoint("pelvis")->HasRotation);
  ASSERT_EQ(FrameNumbers(anim), std::vector<int32_t>{1});
  const std::optional<TSeqJoint> pelvis = anim.FindFrameJoint(1, "pelvis");
  ASSERT_TRUE(pelvis.has_value());
  EXPECT_TRUE(pelvis->HasRotation);
  EXPECT_EQ(pelvis->Rotation.x, 0);
  EXPECT_EQ(pelvis->Rotation.y, 0);
  EXPECT_EQ(pelvis->Rotation.z, 0);
  EXPECT_EQ(pelvis->Rotation.w, 1);
  // The file's four end groups set frame 1's location and rotation, so only the flags of groups 1
  // to 4 are on.
  EXPECT_EQ(anim.EndGroupCount, 4);
  const TSeqFrame& f = *anim.FindFrame(1);
  EXPECT_EQ(f.LocationX, 0);
  EXPECT_EQ(f.LocationY, 0);
  EXPECT_EQ(f.LocationZ, 0);
  EXPECT_EQ(f.RotationW, 1);
  EXPECT_EQ(f.RotationX, 0);
  EXPECT_EQ(f.RotationY, 0);
  EXPECT_EQ(f.RotationZ, 0);
  ExpectOnlyGroupFlags(f, {1, 2, 3, 4});
}

// One row of the table: a file, and the checks its load must pass.
struct TReadCase {
  const char* Name;
  std::vector<uint8_t> File;
  std::function<void(const TSeqAnimation&)> Check;
};

std::vector<TReadCase> ReadCases() {
  std::vector<TReadCase> cases;
  cases.push_back({"no end groups",
                   TSeqBytes().Start(2, 1).Track("pelvis", {{1, 1, 0, 0, 0}, {2, 1, 0, 0, 0}}).U32(0).Data(),
                   [](const TSeqAnimation& a) {
                     // An end-group count of 0 leaves every group flag clear in both frames.
                     EXPECT_EQ(a.EndGroupCount, 0);
                     ASSERT_EQ(a.FrameCount(), 2);
                     for (int i = 0; i < 2; ++i) ExpectOnlyGroupFlags(*a.FrameAt(i), {});
                   }});
  cases.push_back({"two end groups",
                   TSeqBytes().Start(3, 1).Track("pelvis", {{1, 1, 0, 0, 0}}).U32(2).Group(1, {{1, {0.5f}}, {3, {2}}})
                       .Group(2, {{3, {-7}}}).Data(),
                   [](const TSeqAnimation& a) {
                     EXPECT_EQ(a.EndGroupCount, 2);
                     // Frames come from keys: group 2 is keyed only in frame 3, so frame 1 gets
                     // group 1 alone and frame 3 gets both groups.
                     ASSERT_EQ(FrameNumbers(a), (std::vector<int32_t>{1, 3}));
                     ExpectOnlyGroupFlags(*a.FindFrame(1), {1});
                     ExpectOnlyGroupFlags(*a.FindFrame(3), {1, 2});
                     EXPECT_EQ(a.FindFrame(1)->LocationX, 0.5f);
                     EXPECT_EQ(a.FindFrame(3)->LocationX, 2);
                     EXPECT_EQ(a.FindFrame(3)->LocationY, -7);
                   }});
  cases.push_back({"nine end groups",
                   TSeqBytes().Start(1, 0).U32(9).Group(1, {{1, {1}}}).Group(2, {{1, {2}}}).Group(3, {{1, {3}}})
                       .Group(4, {{1, {0.5f, 0.25f, 0.125f, 2}}}).Group(5, {{1, {5}}}).Group(6, {{1, {6}}})
                       .Group(7, {{1, {7}}}).Group(8, {{1, {8}}}).Group(9, {{1, {9, 10, 11, 12}}}).Data(),
                   [](const TSeqAnimation& a) {
                     // With no tracks, the frames come from the end groups alone. Groups 4 and 9
                     // carry four values each and the other groups one, so frame 1 holds the
                     // fifteen values in the order listed below.
                     EXPECT_EQ(a.EndGroupCount, 9);
                     const TSeqFrame& f = *a.FindFrame(1);
                     ExpectOnlyGroupFlags(f, {1, 2, 3, 4, 5, 6, 7, 8, 9});
                     const std::vector<float> values = {f.LocationX, f.LocationY, f.LocationZ, f.RotationW, f.RotationX,
                                                        f.RotationY, f.RotationZ, f.Group5,    f.Group6,    f.Group7,
                                                        f.Group8,    f.Group9W,   f.Group9X,   f.Group9Y,   f.Group9Z};
                     const std::vector<float> expected = {1, 2, 3, 0.5f, 0.25f, 0.125f, 2, 5, 6, 7, 8, 9, 10, 11, 12};
                     EXPECT_EQ(values, expected);
                   }});
  // Nothing of a tenth group is read: the bytes after the ninth are not even a valid group.
  cases.push_back({"twelve end groups announced",
                   TSeqBytes().Start(1, 0).U32(12).Group(1, {}).Group(2, {}).Group(3, {}).Group(4, {}).Group(5, {})
                       .Group(6, {}).Group(7, {}).Group(8, {}).Group(9, {{4, {9, 0, 0, 0}}}).U32(0x7FFFFFFF).Data(),
                   [](const TSeqAnimation& a) {
                     // The announced count is stored as read, 12, though only nine groups are
                     // parsed.
                     EXPECT_EQ(a.EndGroupCount, 12);
                     ASSERT_EQ(FrameNumbers(a), std::vector<int32_t>{4});
                     ExpectOnlyGroupFlags(*a.FindFrame(4), {9});
                   }});
  // The fourth header byte is not part of the check, so 0x00 there loads and is kept in Header.
  cases.push_back({"fourth header byte", TSeqBytes().Start(1, 0, "", "", 0x00).U32(0).Data(),
                   [](const TSeqAnimation& a) { EXPECT_EQ(a.Header, std::string("\x7F\x7F\x7F\x00", 4)); }});
  cases.push_back({"frame made by an end group only",
                   TSeqBytes().Start(7, 2).Track("pelvis", {{1, 1, 0, 0, 0}}).Track("neck", {{1, 0, 1, 0, 0}}).U32(1)
                       .Group(1, {{7, {3}}}).Data(),
                   [](const TSeqAnimation& a) {
                     // Frame 7 exists only through group 1. The fill gives both joints a sample
                     // there in definition order, without rotation and with the identity w of 1.
                     ASSERT_EQ(FrameNumbers(a), (std::vector<int32_t>{1, 7}));
                     const TSeqFrame& f = *a.FindFrame(7);
                     const std::vector<TFrameSample> samples = test::FrameSampleList(a, 7);
                     ASSERT_EQ(samples.size(), 2u);
                     EXPECT_EQ(samples[0].Name, "pelvis");
                     EXPECT_EQ(samples[1].Name, "neck");
                     for (const TFrameSample& s : samples) {
                       EXPECT_FALSE(s.Sample.HasRotation) << s.Name;
                       EXPECT_EQ(s.Sample.Rotation.w, 1) << s.Name;
                     }
                     ExpectOnlyGroupFlags(f, {1});
                   }});
  cases.push_back({"keys in any order",
                   TSeqBytes().Start(10, 1).Track("pelvis", {{10, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {5, 0, 0, 1, 0}}).U32(0)
                       .Data(),
                   [](const TSeqAnimation& a) {
                     // Keys written at frames 10, 0 and 5 come out as frames 0, 5 and 10.
                     ASSERT_EQ(FrameNumbers(a), (std::vector<int32_t>{0, 5, 10}));
                     EXPECT_EQ(a.FindFrameJoint(0, "pelvis")->Rotation.x, 1);
                     EXPECT_EQ(a.FindFrameJoint(5, "pelvis")->Rotation.y, 1);
                     EXPECT_EQ(a.FindFrameJoint(10, "pelvis")->Rotation.w, 1);
                   }});
  cases.push_back({"duplicate keys: the later one wins",
                   TSeqBytes().Start(2, 1).Track("pelvis", {{2, 1, 0, 0, 0}, {2, 0, 0, 0, 1}}).U32(1)
                       .Group(1, {{2, {4}}, {2, {8}}}).Data(),
                   [](const TSeqAnimation& a) {
                     // Both track keys and both group keys hit frame 2. The second track key gives
                     // z = 1 and w = 0, and the second group value, 8, replaces 4.
                     ASSERT_EQ(FrameNumbers(a), std::vector<int32_t>{2});
                     EXPECT_EQ(a.FindFrameJoint(2, "pelvis")->Rotation.z, 1);
                     EXPECT_EQ(a.FindFrameJoint(2, "pelvis")->Rotation.w, 0);
                     EXPECT_EQ(a.FindFrame(2)->LocationX, 8);
                   }});
  cases.push_back({"names differing in case feed one joint",
                   TSeqBytes().Start(2, 3).Track("Pelvis", {{1, 1, 0, 0, 0}}).Track("neck", {{2, 1, 0, 0, 0}})
                       .Track("PELVIS", {{2, 0, 1, 0, 0}, {1, 0, 0, 1, 0}}).U32(0).Data(),
                   [](const TSeqAnimation& a) {
                     // Names match without regard to case, so three tracks give two joints, named
                     // by the first spelling met. In frame 1, PELVIS's key (y) replaces the key of
                     // Pelvis (w).
                     ASSERT_EQ(a.JointCount(), 2);
                     EXPECT_EQ(a.JointName(0), "Pelvis");
                     EXPECT_EQ(a.FindFrameJoint(1, "pelvis")->Rotation.y, 1);
                     // In frame 2, the key of neck comes before the key of PELVIS in the file, so
                     // the sample order is neck then PELVIS.
                     EXPECT_EQ(a.FindFrameJoint(2, "pelvis")->Rotation.x, 1);
                     // Frame 2 met the joint first under the second spelling.
                     EXPECT_EQ(test::FrameSampleNames(a, 2), (std::vector<std::string>{"neck", "PELVIS"}));
                     // Frame 1 met the joint first as "Pelvis" from the first track. neck has no
                     // key in frame 1, so the fill appends it.
                     EXPECT_EQ(test::FrameSampleNames(a, 1), (std::vector<std::string>{"Pelvis", "neck"}));
                   }});
  cases.push_back({"names of length 0 and without their last 00",
                   TSeqBytes().Raw("\x7F\x7F\x7F\x79").U16(1).U16(0).U16(2).U16(0).U16(3).Raw("abc")
                       .U16(0).U32(16).U32(1).U32(1).F32(1).F32(0).F32(0).F32(0)
                       .Name("knee").U32(16).U32(0).U32(0).Data(),
                   [](const TSeqAnimation& a) {
                     // A name's length counts a final byte that is dropped, whatever that byte is,
                     // so a length of 3 with "abc" reads as "ab". Lengths of 0 give the empty
                     // model name and the empty name of joint 0, and that joint is still found by
                     // the empty name.
                     EXPECT_EQ(a.ModelName, "");
                     EXPECT_EQ(a.RootName, "ab");
                     ASSERT_EQ(a.JointCount(), 2);
                     EXPECT_EQ(a.JointName(0), "");
                     EXPECT_TRUE(a.FindFrameJoint(1, "")->HasRotation);
                     EXPECT_TRUE(a.FindJoint("knee")->HasRotation);
                   }});
  cases.push_back({"a track without keys still gives a joint",
                   TSeqBytes().Start(2, 2).Track("pelvis", {{1, 1, 0, 0, 0}, {2, 1, 0, 0, 0}}).Track("tail", {}).U32(0)
                       .Data(),
                   [](const TSeqAnimation& a) {
                     // The keyless track still defines "tail", with rotation on the joint itself.
                     // Its samples in frames 1 and 2 come from the fill and have no rotation.
                     EXPECT_TRUE(a.FindJoint("tail")->HasRotation);
                     EXPECT_FALSE(a.FindFrameJoint(1, "tail")->HasRotation);
                     EXPECT_FALSE(a.FindFrameJoint(2, "tail")->HasRotation);
                   }});
  // Counts are signed: 2^31 and more announce nothing, so the bytes after them are the next fields.
  cases.push_back({"counts of 2^31 and above announce nothing",
                   TSeqBytes().Start(1, 2).Name("pelvis").U32(16).U32(0x80000000u).Track("neck", {{1, 1, 0, 0, 0}})
                       .U32(0xFFFFFFFFu).Data(),
                   [](const TSeqAnimation& a) {
                     // The count of two tracks still holds: pelvis's negative key count reads as
                     // no keys, so neck's bytes follow directly. The end-group count 0xFFFFFFFF is
                     // stored as -1, and no group is read.
                     EXPECT_EQ(a.JointCount(), 2);
                     EXPECT_EQ(FrameNumbers(a), std::vector<int32_t>{1});
                     EXPECT_FALSE(a.FindFrameJoint(1, "pelvis")->HasRotation);
                     EXPECT_EQ(a.EndGroupCount, -1);
                   }});
  cases.push_back({"frame numbers at the ends of the 32-bit range",
                   TSeqBytes().Start(1, 1).Track("pelvis", {{0x7FFFFFFFu, 1, 0, 0, 0}, {0xFFFFFFFFu, 1, 0, 0, 0}})
                       .U32(1).Group(1, {{0x80000000u, {1}}}).Data(),
                   [](const TSeqAnimation& a) {
                     // Frame numbers are read as signed 32-bit values: 0x80000000 is the minimum,
                     // 0xFFFFFFFF is -1 and 0x7FFFFFFF is the maximum, sorted in that order.
                     EXPECT_EQ(FrameNumbers(a), (std::vector<int32_t>{std::numeric_limits<int32_t>::min(), -1,
                                                                      std::numeric_limits<int32_t>::max()}));
                   }});
  // The frames are first taken from the longest track alone; these files prove that guess wrong.
  cases.push_back({"a shorter track keyed in a frame that the longest track lacks",
                   TSeqBytes().Start(4, 2).Track("pelvis", {{1, 1, 0, 0, 0}, {2, 1, 0, 0, 0}, {3, 1, 0, 0, 0}})
                       .Track("neck", {{1, 0, 1, 0, 0}, {4, 0, 0, 1, 0}}).U32(0).Data(),
                   [](const TSeqAnimation& a) {
                     // Frame 4 is keyed only by neck, the shorter track, yet it must be in the
                     // frame list. Pelvis gets a filled sample there without rotation.
                     ASSERT_EQ(FrameNumbers(a), (std::vector<int32_t>{1, 2, 3, 4}));
                     EXPECT_EQ(a.FindFrameJoint(4, "neck")->Rotation.y, 1);
                     EXPECT_TRUE(a.FindFrameJoint(4, "neck")->HasRotation);
                     EXPECT_FALSE(a.FindFrameJoint(4, "pelvis")->HasRotation);
                     EXPECT_FALSE(a.FindFrameJoint(2, "neck")->HasRotation);
                     EXPECT_EQ(a.FindFrameJoint(3, "pelvis")->Rotation.w, 1);
                   }});
  cases.push_back({"an end group keyed in a frame that no track has",
                   TSeqBytes().Start(5, 1).Track("pelvis", {{1, 1, 0, 0, 0}, {2, 1, 0, 0, 0}}).U32(1)
                       .Group(1, {{5, {0.25f}}}).Data(),
                   [](const TSeqAnimation& a) {
                     // Frame 5 comes only from the end group, so pelvis's sample there is filled.
                     ASSERT_EQ(FrameNumbers(a), (std::vector<int32_t>{1, 2, 5}));
                     EXPECT_EQ(a.FindFrame(5)->LocationX, 0.25);
                     ExpectOnlyGroupFlags(*a.FindFrame(5), {1});
                     EXPECT_FALSE(a.FindFrameJoint(5, "pelvis")->HasRotation);
                   }});
  cases.push_back({"NaN and infinite values are kept as data",
                   TSeqBytes().Start(1, 1).Track("pelvis", {{1, kNaN, kInf, -kInf, -0.0f}}).U32(4)
                       .Group(1, {{1, {kNaN}}})
                       .Group(2, {}).Group(3, {}).Group(4, {{1, {kInf, kNaN, 0, 0}}}).Data(),
                   [](const TSeqAnimation& a) {
                     // Values pass through unchanged, including the sign of -0.0.
                     const TSeqJoint s = *a.FindFrameJoint(1, "pelvis");
                     EXPECT_TRUE(std::isnan(s.Rotation.w));
                     EXPECT_EQ(s.Rotation.x, std::numeric_limits<double>::infinity());
                     EXPECT_EQ(s.Rotation.y, -std::numeric_limits<double>::infinity());
                     EXPECT_TRUE(std::signbit(s.Rotation.z));
                     const TSeqFrame& f = *a.FindFrame(1);
                     EXPECT_TRUE(std::isnan(f.LocationX));
                     EXPECT_EQ(f.RotationW, kInf);
                     EXPECT_TRUE(std::isnan(f.RotationX));
                   }});
  return cases;
}

TEST(SeqBinaryReader, ReadsTheCasesOfTheTable) {
  for (const TReadCase& c : ReadCases()) {
    SCOPED_TRACE(c.Name);
    TSeqAnimation anim;
    // Set beforehand so that the cases expecting 0 or -1 show that the reader writes the count
    // rather than keeping an old one.
    anim.EndGroupCount = 99;
    ASSERT_EQ(LoadError(anim, c.File), "(no error)");
    EXPECT_EQ(anim.FileKind, 1);
    c.Check(anim);
    // Every case must also leave one sample per joint in every frame.
    ExpectFilled(anim);
  }
}

TEST(SeqBinaryReader, RejectsFilesWithoutTheMarker) {
  // The inputs are: nothing at all, two bytes, a third byte that differs from the marker, and a
  // line of text.
  for (const std::string_view start : {std::string_view(""), std::string_view("\x7F\x7F"),
                                       std::string_view("\x7F\x7F\x7E\x79\0\1\0\0\0\0", 10),
                                       std::string_view("AWSQ Version=1 Limbs=1 Duration=33\n")}) {
    TSeqAnimation anim;
    const std::vector<uint8_t> data(start.begin(), start.end());
    EXPECT_EQ(LoadError(anim, data), "This is not a valid SEQ file!") << start;
    // A rejected load leaves FileKind at 0 and no frames.
    EXPECT_EQ(anim.FileKind, 0);
    EXPECT_EQ(anim.FrameCount(), 0);
  }
}

TEST(SeqBinaryReader, FailsCleanlyOnEveryCutOfAValidFile) {
  const std::vector<uint8_t> full = TSeqBytes()
                                        .Start(3, 2, "avatar", "pelvis")
                                        .Track("pelvis", {{1, 1, 0, 0, 0}, {3, 0, 1, 0, 0}})
                                        .Track("neck", {{2, 0, 0, 1, 0}})
                                        .U32(9)
                                        .Group(1, {{1, {1}}})
                                        .Group(2, {})
                                        .Group(3, {{2, {3}}})
                                        .Group(4, {{3, {1, 0, 0, 0}}})
                                        .Group(5, {})
                                        .Group(6, {})
                                        .Group(7, {})
                                        .Group(8, {{1, {8}}})
                                        .Group(9, {{1, {1, 0, 0, 0}}})
                                        .Data();
  // Cut runs from 0 to one byte short of the whole file.
  for (size_t cut = 0; cut < full.size(); ++cut) {
    // Each cut in a buffer of its own size, so that a read past its end is a read past the data.
    const std::vector<uint8_t> part(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
    TSeqAnimation anim;
    const std::string error = LoadError(anim, part);
    // Cuts of 0 to 2 bytes fail as not being SEQ at all. From 3 bytes on, the failure must be an
    // end-of-file error instead, which shows that the check rests on the first three bytes.
    if (cut < 3) {
      EXPECT_EQ(error, "This is not a valid SEQ file!") << cut;
    } else {
      const std::string prefix = "Unexpected end of file at byte ";
      ASSERT_EQ(error.substr(0, prefix.size()), prefix) << "cut at " << cut << ": " << error;
      // The byte named must lie within the part given; for example, a cut at 30 must report an
      // offset of 30 or less. stoul reads the leading digits and stops at any detail that follows
      // them.
      EXPECT_LE(std::stoul(error.substr(prefix.size())), cut) << error;
    }
  }
  TSeqAnimation anim;
  // The uncut file loads, so every failure above came from the cut alone.
  EXPECT_TRUE(anim.LoadBinaryFromBuffer(full));
  EXPECT_EQ(FrameNumbers(anim), (std::vector<int32_t>{1, 2, 3}));
}

TEST(SeqBinaryReader, RejectsCountsAndLengthsThatTheDataCannotHold) {
  struct TCase {
    const char* Name;
    std::vector<uint8_t> File;
    const char* Error;
  };
  // A track key is a U32 frame and four F32s, 20 bytes, so 60 bytes hold 3 keys, and the 36 bytes
  // left in the third case hold 1. A group 1 key is a frame and one value, 8 bytes, so "12345678"
  // holds 1. Start and the U16 take 24 bytes, as the Raw size shows, so byte 24 is where the long
  // name would begin.
  const std::vector<TCase> cases = {
      {"2^31 - 1 keys of a track",
       TSeqBytes().Start(1, 1).Name("pelvis").U32(16).U32(0x7FFFFFFF).Raw(std::string(60, '\0')).Data(),
       "Unexpected end of file at byte 39: 2147483647 keys announced, room for 3"},
      {"2^31 - 1 keys of an end group", TSeqBytes().Start(1, 0).U32(1).U32(4).U32(0x7FFFFFFF).Raw("12345678").Data(),
       "Unexpected end of file at byte 34: 2147483647 keys announced, room for 1"},
      {"two keys where one fits", TSeqBytes().Start(1, 1).Name("pelvis").U32(16).U32(2).U32(1).F32(1).F32(0).F32(0)
                                      .F32(0).U32(2).F32(1).F32(0).F32(0).Data(),
       "Unexpected end of file at byte 39: 2 keys announced, room for 1"},
      {"a 65,535-byte name in a 100-byte file",
       TSeqBytes().Start(1, 1).U16(0xFFFF).Raw(std::string(100 - 24, 'a')).Data(),
       "Unexpected end of file at byte 24"},
      {"65,535 joints announced, one present", TSeqBytes().Start(1, 0xFFFF).Track("pelvis", {}).Data(),
       "Unexpected end of file at byte 39"},
  };
  // Each message must match exactly, including the offset and the room counted.
  for (const TCase& c : cases) {
    TSeqAnimation anim;
    EXPECT_EQ(LoadError(anim, c.File), c.Error) << c.Name;
  }
}

// Work that grows with the square of the joints would show as a ratio far above that of the sizes.
TEST(SeqBinaryReader, BoundsTheSamplesThatTheFillWouldMake) {
  // J joints, each with one key at a frame of its own: J^2 samples after the fill, 4.3e9 for 65,535.
  const auto fileOf = [](uint32_t Joints) {
    // The frame (first) argument of Start equals the joint count.
    TSeqBytes file;
    file.Start(static_cast<uint16_t>(Joints), static_cast<uint16_t>(Joints));
    for (uint32_t j = 0; j < Joints; ++j) file.Track(std::string("j").append(std::to_string(j)), {{j, 1, 0, 0, 0}});
    file.U32(0);
    return file.Data();
  };
  // The small file has 65535 / kGrowthFactor joints and the large one 65535.
  const std::vector<uint8_t> small = fileOf(0xFFFF / test::kGrowthFactor), large = fileOf(0xFFFF);
  TSeqAnimation anim;
  // 65535 frames times 65535 joints is about 4.3e9 samples, far above the default limit named in
  // the message.
  EXPECT_EQ(LoadError(anim, large), "Too many samples: 65535 frames of 65535 joints exceed the limit of 10000000");
  EXPECT_EQ(anim.FrameCount(), 0);  // nothing was made
  // Both loads are timed and their errors ignored. Rejection must cost about linear time in the
  // file's size, so the product of frames and joints has to be checked before any sample is made.
  const test::TGrowth growth = test::CompareGrowth([&] { LoadError(anim, small); }, [&] { LoadError(anim, large); });
  EXPECT_TRUE(growth.Linear()) << growth.Small << " s, then " << growth.Large;
}

// The frames taken from the longest track alone may be fewer than the file's: the limit applies to
// the file's, and the message counts them.
TEST(SeqBinaryReader, SampleLimitCountsEveryFrameOfTheFile) {
  struct TCase {
    const char* What;
    std::vector<uint8_t> File;
    int64_t Limit;
    std::string Error;
  };
  // First case: the longest track has 2 frames, and 2 × 2 = 4 fits a limit of 5, but the file's 4
  // frames give 8. Second case: the longest track's 3 frames already give 6, yet the message still
  // counts all 4 frames of the file. Third case: 3 frames × 2 = 6 equals the limit and loads, so
  // only a count above the limit fails.
  const TCase cases[] = {
      {"the longest track's frames fit, the file's do not",
       TSeqBytes().Start(4, 2).Track("pelvis", {{1, 1, 0, 0, 0}, {2, 1, 0, 0, 0}}).Track("neck", {{3, 1, 0, 0, 0}, {4, 1, 0, 0, 0}})
           .U32(0).Data(),
       5, "Too many samples: 4 frames of 2 joints exceed the limit of 5"},
      {"the longest track's frames alone exceed the limit",
       TSeqBytes().Start(3, 2).Track("pelvis", {{1, 1, 0, 0, 0}, {2, 1, 0, 0, 0}, {3, 1, 0, 0, 0}}).Track("neck", {{4, 1, 0, 0, 0}})
           .U32(0).Data(),
       5, "Too many samples: 4 frames of 2 joints exceed the limit of 5"},
      {"exactly the limit", TSeqBytes().Start(3, 2).Track("pelvis", {{1, 1, 0, 0, 0}, {2, 1, 0, 0, 0}}).Track("neck", {{3, 1, 0, 0, 0}})
           .U32(0).Data(),
       6, "(no error)"},
  };
  for (const TCase& c : cases) {
    TSeqAnimation anim;
    // The limit is set on the animation before the load and is read by it.
    anim.SampleLimit = c.Limit;
    EXPECT_EQ(LoadError(anim, c.File), c.Error) << c.What;
  }
}

TEST(SeqBinaryReader, StaysLinearWhenSamplesAreOutOfDefinitionOrder) {
  // The first joint has no key in frame 1, so every later joint's sample there stands one place
  // before its definition's position.
  const auto fileOf = [](int Joints) {
    TSeqBytes file;
    // j0's only key is in frame 2. Every other joint keys frame 1, with z of 1.
    file.Start(2, static_cast<uint16_t>(Joints)).Track("j0", {{2, 1, 0, 0, 0}});
    for (int j = 1; j < Joints; ++j) file.Track(std::string("j").append(std::to_string(j)), {{1, 0, 0, 0, 1}});
    file.U32(0);
    return file.Data();
  };
  constexpr int kJoints = 30000;
  const std::vector<uint8_t> small = fileOf(kJoints / test::kGrowthFactor), large = fileOf(kJoints);
  TSeqAnimation anim;
  // Both loads must succeed, and their times must grow in proportion to the joints, not to their
  // square.
  const test::TGrowth growth = test::CompareGrowth([&] { ASSERT_TRUE(anim.LoadBinaryFromBuffer(small)); },
                                                  [&] { ASSERT_TRUE(anim.LoadBinaryFromBuffer(large)); });
  EXPECT_TRUE(growth.Linear()) << growth.Small << " s, then " << growth.Large;
  ExpectFilled(anim);
  // Samples stand in the order in which the keys created them; the fill appends the rest.
  const std::vector<TFrameSample> f = test::FrameSampleList(anim, 1);
  // In frame 1, the keys of j1 onward made samples in track order, and the fill put j0 last, at
  // index 29999.
  EXPECT_EQ(f[0].Name, "j1");
  EXPECT_EQ(f[kJoints - 1].Name, "j0");
  EXPECT_FALSE(f[kJoints - 1].Sample.HasRotation);
  EXPECT_TRUE(anim.FindFrameJoint(1, "j29999")->HasRotation);
  // In frame 2, j0 came first from its own key, and the fill appended j1 next.
  EXPECT_EQ(test::FrameSampleList(anim, 2)[1].Name, "j1");
}

// Long tracks are read a few hundred key positions at a time across all tracks: the result must
// still be that of reading the tracks one after the other.
TEST(SeqBinaryReader, LongTracksGiveTheResultOfTheFileOrder) {
  TSeqBytes file;
  // Track "a" announces 300 keys, written one by one below.
  file.Start(1296, 2).Name("a").U32(16).U32(300);
  file.U32(7).F32(0).F32(0).F32(1).F32(0);  // position 0: frame 7, y
  // Positions 1 to 279 take frames 1000 to 1278.
  for (uint32_t i = 1; i < 280; ++i) file.U32(999 + i).F32(1).F32(0).F32(0).F32(0);
  file.U32(7).F32(0).F32(0).F32(0).F32(1);  // position 280: frame 7 again, z wins over y
  // Positions 281 to 298 take frames 1279 to 1296.
  for (uint32_t i = 281; i < 299; ++i) file.U32(998 + i).F32(1).F32(0).F32(0).F32(0);
  file.U32(5).F32(0).F32(1).F32(0).F32(0);  // position 299: frame 5, x
  file.Track("b", {{5, 0.5f, 0, 0, 0}}).U32(1).Group(1, {{5, {3}}});
  TSeqAnimation anim;
  ASSERT_TRUE(anim.LoadBinaryFromBuffer(file.Data()));
  ExpectFilled(anim);
  // Track "a" gives frames 7 and 5 plus 279 + 18 = 297 others. Track "b" and the group only add to
  // frame 5 again, so there are 299 frames in all.
  EXPECT_EQ(anim.FrameCount(), 2 + 297);
  const std::vector<TFrameSample> five = test::FrameSampleList(anim, 5);
  // Frame 5 met the key of "b" before the last key of "a" here, yet "a" comes first as in the file.
  EXPECT_EQ(five[0].Name, "a");
  EXPECT_EQ(five[1].Name, "b");
  EXPECT_EQ(five[0].Sample.Rotation.x, 1);
  EXPECT_EQ(five[1].Sample.Rotation.w, 0.5);
  EXPECT_EQ(anim.FindFrame(5)->LocationX, 3);
  // The later key at position 280 wins in frame 7: z is 1 and y is back to 0.
  const TSeqJoint seven = *anim.FindFrameJoint(7, "a");
  EXPECT_EQ(seven.Rotation.y, 0);
  EXPECT_EQ(seven.Rotation.z, 1);
  EXPECT_FALSE(anim.FindFrameJoint(7, "b")->HasRotation);
  // "b" has no key in frame 7, so its filled sample follows the sample of "a".
  EXPECT_EQ(test::FrameSampleList(anim, 7)[1].Name, "b");
}

TEST(SeqBinaryReader, LoadsAFileByName) {
  test::TTempDir dir;
  test::WriteBytes(dir.File("small.seq"), SmallSeqFile());
  TSeqAnimation anim;
  ASSERT_TRUE(anim.LoadBinary(dir.File("small.seq")));
  EXPECT_EQ(anim.FindFrameJoint(1, "pelvis")->Rotation.w, 1);

  const std::string missing = dir.File("missing.seq");
  // The message names the path and gives the system's error text.
  EXPECT_EQ(SeqErrorOf([&] { anim.LoadBinary(missing); }),
            "Cannot open \"" + missing + "\": No such file or directory");
  // The failed load clears what the first load filled: FileKind is back to 0 and there are no
  // frames.
  EXPECT_EQ(anim.FileKind, 0);
  EXPECT_EQ(anim.FrameCount(), 0);
  // A directory fails when it is opened, with the system's error text.
  EXPECT_EQ(SeqErrorOf([&] { anim.LoadBinary(dir.Path().string()); }),
            "Cannot open \"" + dir.Path().string() + "\": Is a directory");
}

}  // namespace
}  // namespace kalivor
