/*
 * Exercises the binary SEQ writer of TSeqAnimation by loading, building or randomly filling
 * animations and comparing the saved bytes with ones built by TSeqBytes. Two sinks sit under the
 * writer: one keeps every byte and counts calls, the other refuses bytes past a limit to act as a
 * full disk. The tests cover several areas: the canonical form of rewritten files, the
 * OnIncompleteEndGroups question when there are fewer than four end groups, renumbering frames to
 * 30 per second from 1, and format limits. They also cover chunked output, the place named in each
 * ESeqError message, random round trips, and SaveBinary leaving an existing target untouched when
 * a save fails.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/SeqAnimation.h"
#include "support/SampleEdit.h"
#include "support/SeqBinaryBytes.h"
#include "support/TestSupport.h"

namespace kalivor {
namespace {

using test::SeqErrorOf;
using test::SmallSeqFile;
using test::TSeqBytes;

// Keeps every byte the writer hands over and counts Write calls, so a test can compare the output
// and also check how the writer batches it.
class TMemorySink : public TByteSink {
 public:
  void Write(const uint8_t* Data, size_t Size) override {
    Bytes.insert(Bytes.end(), Data, Data + Size);
    // Counts calls, not bytes; BuffersTheSinkInLargeChunks bounds this number.
    ++Writes;
  }
  std::vector<uint8_t> Bytes;
  int Writes = 0;
};

// Accepts Limit bytes, then fails as a full disk would.
class TFailingSink : public TByteSink {
 public:
  explicit TFailingSink(size_t Limit) : Limit(Limit) {}
  // The check runs before Written grows, so a Write that would cross Limit accepts none of its
  // bytes; with a Limit of 0 the first non-empty Write already throws.
  void Write(const uint8_t*, size_t Size) override {
    if (Written + Size > Limit) throw std::runtime_error("No space left on device");
    Written += Size;
  }

 private:
  size_t Limit;
  size_t Written = 0;
};

// A false return is recorded as a test failure, but the bytes gathered so far are still returned
// to the caller.
std::vector<uint8_t> Saved(TSeqAnimation& Anim) {
  TMemorySink sink;
  EXPECT_TRUE(Anim.SaveBinaryToSink(sink));
  return sink.Bytes;
}

// The load result is not checked here; the callers compare the saved bytes instead.
std::vector<uint8_t> ReadAndWrite(const std::vector<uint8_t>& File) {
  TSeqAnimation anim;
  anim.LoadBinaryFromBuffer(File);
  return Saved(anim);
}

// An animation at 30 frames per second as the model holds it after a Clear.
void AddKey(TSeqAnimation& Anim, int32_t Frame, std::string_view Joint, const TQuaternion& q) {
  // Marks the joint itself as rotated, then sets both rotation and flag on its sample at Frame; a
  // sample without the flag is not written as a key (see frame 3 in
  // RoundsRotationsToSinglesInTheOrderWXYZ).
  Anim.FindOrAddJoint(Joint).SetHasRotation(true);
  test::ChangeSample(Anim, Frame, Joint, [&](TSeqJoint& sample) {
    sample.SetRotation(q);
    sample.SetHasRotation(true);
  });
}

// Checks both the sink path and the file path, and that SaveBinary leaves no other entry beside
// out.seq in the folder.
TEST(SeqBinaryWriter, WritesTheSmallFileBackByteForByte) {
  TSeqAnimation anim;
  ASSERT_TRUE(anim.LoadBinaryFromBuffer(SmallSeqFile()));
  EXPECT_EQ(Saved(anim), SmallSeqFile());

  test::TTempDir dir;
  ASSERT_TRUE(anim.SaveBinary(dir.File("out.seq")));
  EXPECT_EQ(test::ReadBytes(dir.File("out.seq")), SmallSeqFile());
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.seq"});
}

// In is loaded and saved again; the result must equal Out, or In itself when Out is empty.
struct TWriteBackCase {
  const char* Name;
  std::vector<uint8_t> In;
  std::vector<uint8_t> Out;  // empty: the same bytes as In
};

std::vector<TWriteBackCase> WriteBackCases() {
  std::vector<TWriteBackCase> cases;
  // The header's fourth byte 0x42, the model and root names and the keyless track "neck" must all
  // survive unchanged.
  cases.push_back({"fourth header byte and names",
                   TSeqBytes().Start(3, 2, "avatar", "root", 0x42).Track("pelvis", {{1, 1, 0, 0, 0}, {3, 0, 1, 0, 0}})
                       .Track("neck", {}).U32(4).Group(1, {{2, {0.5f}}}).Group(2, {}).Group(3, {})
                       .Group(4, {{1, {1, 0, 0, 0}}, {3, {0, 0, 0, 1}}}).Data(),
                   {}});
  // Keys come out sorted by frame; of the two keys at frame 5 the later one, (0,0,1,0), is kept
  // and the earlier one dropped.
  cases.push_back({"keys in any order and duplicate keys",
                   TSeqBytes().Start(5, 1).Track("pelvis", {{5, 1, 0, 0, 0}, {1, 0, 1, 0, 0}, {5, 0, 0, 1, 0}}).U32(1)
                       .Group(1, {{5, {1}}, {1, {2}}}).Data(),
                   TSeqBytes().Start(5, 1).Track("pelvis", {{1, 0, 1, 0, 0}, {5, 0, 0, 1, 0}}).U32(1)
                       .Group(1, {{1, {2}}, {5, {1}}}).Data()});
  // Joint names compare without regard to case: "PELVIS" joins the track first read as "Pelvis",
  // the track count falls from 2 to 1 and the first spelling stays.
  cases.push_back({"names differing in case make one track",
                   TSeqBytes().Start(2, 2).Track("Pelvis", {{1, 1, 0, 0, 0}}).Track("PELVIS", {{2, 0, 1, 0, 0}}).U32(0)
                       .Data(),
                   TSeqBytes().Start(2, 1).Track("Pelvis", {{1, 1, 0, 0, 0}, {2, 0, 1, 0, 0}}).U32(0).Data()});
  // Groups 5 to 9 are kept in memory but never written; TotalFrames is computed again.
  cases.push_back({"nine end groups",
                   TSeqBytes().Start(999, 1).Track("pelvis", {{1, 1, 0, 0, 0}}).U32(9).Group(1, {{1, {1}}})
                       .Group(2, {{1, {2}}}).Group(3, {{1, {3}}}).Group(4, {{2, {1, 0, 0, 0}}}).Group(5, {{1, {5}}})
                       .Group(6, {}).Group(7, {}).Group(8, {}).Group(9, {{2, {1, 0, 0, 0}}}).Data(),
                   TSeqBytes().Start(2, 1).Track("pelvis", {{1, 1, 0, 0, 0}}).U32(4).Group(1, {{1, {1}}})
                       .Group(2, {{1, {2}}}).Group(3, {{1, {3}}}).Group(4, {{2, {1, 0, 0, 0}}}).Data()});
  // Every frame moves up by one: keys at 0 and 5 become 1 and 6, group 4's key at 10 becomes 11,
  // and TotalFrames goes from 0 to 11.
  cases.push_back({"frame numbers from 0 are moved to start at 1",
                   TSeqBytes().Start(0, 1).Track("pelvis", {{0, 1, 0, 0, 0}, {5, 1, 0, 0, 0}}).U32(4).Group(1, {})
                       .Group(2, {}).Group(3, {}).Group(4, {{10, {1, 0, 0, 0}}}).Data(),
                   TSeqBytes().Start(11, 1).Track("pelvis", {{1, 1, 0, 0, 0}, {6, 1, 0, 0, 0}}).U32(4).Group(1, {})
                       .Group(2, {}).Group(3, {}).Group(4, {{11, {1, 0, 0, 0}}}).Data()});
  // The raw input must read to the same content that the expected bytes hold in canonical form: an
  // empty model name, root "ab" and one keyless track with an empty name.
  cases.push_back({"names of length 0 and without their last 00",
                   TSeqBytes().Raw("\x7F\x7F\x7F\x79").U16(1).U16(0).U16(1).U16(0).U16(3).Raw("abc").U16(0).U32(16)
                       .U32(0).U32(4).Group(1, {{1, {1}}}).Group(2, {}).Group(3, {}).Group(4, {}).Data(),
                   TSeqBytes().Start(1, 1, "", "ab").Track("", {}).U32(4).Group(1, {{1, {1}}}).Group(2, {}).Group(3, {})
                       .Group(4, {}).Data()});
  // Figure-level values are singles in memory: they go back bit for bit, signalling NaN included.
  const float signalling = std::bit_cast<float>(0x7F800001u), payload = std::bit_cast<float>(0xFFC12345u);
  // Out is empty, so each NaN bit pattern must come back exactly, in groups 1, 2 and all four
  // values of group 4.
  cases.push_back({"NaN end-group values",
                   TSeqBytes().Start(1, 0).U32(4).Group(1, {{1, {signalling}}}).Group(2, {{1, {payload}}}).Group(3, {})
                       .Group(4, {{1, {signalling, payload, 0, 1}}}).Data(),
                   {}});
  return cases;
}

TEST(SeqBinaryWriter, WritesReadFilesBackInTheirCanonicalForm) {
  for (const TWriteBackCase& c : WriteBackCases()) {
    SCOPED_TRACE(c.Name);
    const std::vector<uint8_t> written = ReadAndWrite(c.In);
    EXPECT_EQ(written, c.Out.empty() ? c.In : c.Out);
    // Writing the output again must reproduce it, so the canonical form is stable under a second
    // load and save.
    EXPECT_EQ(ReadAndWrite(written), written);
  }
}

// Count must not exceed the size; the caller at 183 checks this first with ASSERT_GE.
std::vector<uint8_t> Tail(const std::vector<uint8_t>& Bytes, size_t Count) {
  return {Bytes.end() - static_cast<std::ptrdiff_t>(Count), Bytes.end()};
}

// The handler is called only when EndGroupCount is below 4 and a handler is set. It receives Add
// as false; answering yes writes the default resting groups, answering no writes what the
// animation has. Counts of 4 or more write exactly four groups, so 9 gives own4.
TEST(SeqBinaryWriter, AsksBeforeWritingFewerThanFourEndGroups) {
  const std::vector<uint8_t> defaults = TSeqBytes().RestingEndGroups().Data();
  const std::vector<uint8_t> none = TSeqBytes().U32(0).Data();
  const std::vector<uint8_t> own2 = TSeqBytes().U32(2).Group(1, {{2, {5}}}).Group(2, {{1, {6}}}).Data();
  const std::vector<uint8_t> own4 = TSeqBytes().U32(4).Group(1, {{2, {5}}}).Group(2, {{1, {6}}}).Group(3, {})
                                        .Group(4, {}).Data();
  struct TCase {
    int32_t EndGroupCount;
    std::optional<bool> Answer;  // none: no handler
    bool Asked;
    std::vector<uint8_t> Tail;
  };
  // For example, {2, {}, false, own2}: without a handler nothing is asked and the two own groups
  // are written; {-3, false, true, none}: a negative count is asked about like 0 and, when
  // refused, writes a count of 0.
  const std::vector<TCase> cases = {
      {0, false, true, none},   {0, true, true, defaults}, {2, true, true, defaults}, {2, false, true, own2},
      {2, {}, false, own2},     {-3, false, true, none},   {4, true, false, own4},    {9, true, false, own4},
  };
  for (const TCase& c : cases) {
    const char* answer = !c.Answer ? "none" : *c.Answer ? "yes" : "no";
    SCOPED_TRACE(testing::Message() << c.EndGroupCount << " groups, answer " << answer);
    TSeqAnimation anim;
    anim.Clear();
    AddKey(anim, 1, "pelvis", {});
    // Gives group 2 a key at frame 1 with value 6 and group 1 a key at frame 2 with value 5, the
    // values that own2 and own4 expect.
    anim.FindOrAddFrame(1).LocationY = 6;
    anim.FindOrAddFrame(1).HasLocationY = true;
    anim.FindOrAddFrame(2).LocationX = 5;
    anim.FindOrAddFrame(2).HasLocationX = true;
    anim.EndGroupCount = c.EndGroupCount;
    int asked = 0;
    if (c.Answer) {
      anim.OnIncompleteEndGroups = [&](bool& Add) {
        ++asked;
        EXPECT_FALSE(Add);
        Add = *c.Answer;
      };
    }
    const std::vector<uint8_t> bytes = Saved(anim);
    EXPECT_EQ(asked, c.Asked ? 1 : 0);
    ASSERT_GE(bytes.size(), c.Tail.size());
    EXPECT_EQ(Tail(bytes, c.Tail.size()), c.Tail);
    EXPECT_EQ(anim.EndGroupCount, c.EndGroupCount);  // the defaults go to the file only
  }
}

// Builds the bytes of one whole track so that Contains can look for it anywhere in a saved file.
std::vector<uint8_t> Track(std::string_view Joint, std::initializer_list<test::TRotationKey> Keys) {
  return TSeqBytes().Track(Joint, Keys).Data();
}

bool Contains(const std::vector<uint8_t>& Bytes, const std::vector<uint8_t>& Part) {
  return std::search(Bytes.begin(), Bytes.end(), Part.begin(), Part.end()) != Bytes.end();
}

TEST(SeqBinaryWriter, ConvertsFrameNumbersToThirtyPerSecondFromOne) {
  // As read from a text file: milliseconds from 0. 0, 20, 33 and 67 ms become 1, 2, 2 and 3.
  TSeqAnimation anim;
  anim.Clear();
  // At 1000 frames per second the frame numbers are milliseconds: 20 ms times 30/1000 is 0.6,
  // rounding to 1, plus 1 gives 2; 33 ms gives 0.99, also 2; 67 ms gives 2.01, so 3.
  anim.FramesPerSecond = 1000;
  AddKey(anim, 0, "pelvis", {0, 0, 0, 1});
  AddKey(anim, 20, "pelvis", {1, 0, 0, 0});
  AddKey(anim, 33, "pelvis", {0, 1, 0, 0});
  AddKey(anim, 67, "pelvis", {0, 0, 1, 0});
  anim.FindOrAddFrame(33).HasLocationX = true;  // the first key at its binary number is written
  anim.FindOrAddFrame(33).LocationX = 7;
  anim.FindOrAddFrame(67).HasLocationX = true;
  anim.FindOrAddFrame(67).LocationX = 8;
  anim.EndGroupCount = 1;
  const std::vector<uint8_t> bytes = Saved(anim);
  // TotalFrames is a big-endian 16-bit value in bytes 4 and 5, as also read at 248 and 261.
  EXPECT_EQ(bytes[4], 0);
  EXPECT_EQ(bytes[5], 3);  // TotalFrames
  EXPECT_TRUE(Contains(bytes, Track("pelvis", {{1, 1, 0, 0, 0}, {2, 0, 1, 0, 0}, {3, 0, 0, 0, 1}})));
  EXPECT_EQ(Tail(bytes, 28), TSeqBytes().U32(1).Group(1, {{2, {7}}, {3, {8}}}).Data());
}

TEST(SeqBinaryWriter, KeepsFrameArithmeticWithin64Bits) {
  // First frame -2^31, last 2^31 - 1: the last one's binary number would be 2^32, which a reader
  // takes back as another frame. Such an animation is refused, nothing is written.
  TSeqAnimation anim;
  anim.Clear();
  // Frame -2^31 becomes binary frame 1, so 2^31 - 1, which is 2^32 - 1 frames later, would become
  // 2^32, one past what 32 bits hold.
  AddKey(anim, std::numeric_limits<int32_t>::min(), "pelvis", {0, 0, 0, 1});
  AddKey(anim, std::numeric_limits<int32_t>::max(), "pelvis", {1, 0, 0, 0});
  anim.EndGroupCount = 4;
  TMemorySink refusedSink;
  try {
    anim.SaveBinaryToSink(refusedSink);
    ADD_FAILURE() << "frames 2^32 apart were written";
  } catch (const ESeqError& e) {
    EXPECT_THAT(e.what(), testing::StartsWith("The frames span more than a binary SEQ file can number: frame "
                                              "2147483647 would be written as 4294967296"));
  }
  // The span is refused before any Write reaches the sink.
  EXPECT_TRUE(refusedSink.Bytes.empty());

  // The widest span that fits: frame numbers 1 and 2^31 - 1.
  TSeqAnimation widest;
  widest.Clear();
  // Frame 0 becomes 1 and frame 2^31 - 2 becomes 2^31 - 1, the largest number that still fits.
  AddKey(widest, 0, "pelvis", {});
  AddKey(widest, std::numeric_limits<int32_t>::max() - 1, "pelvis", {});
  EXPECT_FALSE(Saved(widest).empty());

  // 70,000 frames: TotalFrames keeps the low 16 bits (70000 - 65536).
  TSeqAnimation wide;
  wide.Clear();
  AddKey(wide, 1, "pelvis", {});
  AddKey(wide, 70000, "pelvis", {});
  const std::vector<uint8_t> wideBytes = Saved(wide);
  // Frame 1 stays 1, so the last binary frame is 70000, and 70000 - 65536 = 4464.
  EXPECT_EQ((wideBytes[4] << 8) | wideBytes[5], 4464);

  // A frame rate of 0 gives no finite binary numbers: refused rather than written as nonsense.
  wide.FramesPerSecond = 0;
  TMemorySink zeroRate;
  EXPECT_THROW(wide.SaveBinaryToSink(zeroRate), ESeqError);
}

TEST(SeqBinaryWriter, TotalFramesOfOneHundredTwentyFrames) {
  TSeqAnimation anim;
  anim.Clear();
  for (int32_t n = 1; n <= 120; ++n) AddKey(anim, n, "pelvis", {});
  const std::vector<uint8_t> bytes = Saved(anim);
  // Frames 1 to 120 stay 1 to 120, so TotalFrames equals the last number.
  EXPECT_EQ((bytes[4] << 8) | bytes[5], 120);
}

// Frame 1's quaternion {0.1, 0.2, 0.3, 0.927} is written as the singles 0.927, 0.1, 0.2, 0.3. For
// frame 2, 3.4028235e38 rounds to the largest float, 1e300 and -1e300 overflow to plus and minus
// infinity, and the NaN z is checked after reading back. The key count is 2 because frame 3's
// sample loses its flag.
TEST(SeqBinaryWriter, RoundsRotationsToSinglesInTheOrderWXYZ) {
  TSeqAnimation anim;
  anim.Clear();
  AddKey(anim, 1, "pelvis", {0.1, 0.2, 0.3, 0.927});
  AddKey(anim, 2, "pelvis", {1e300, -1e300, std::numeric_limits<double>::quiet_NaN(), 3.4028235e38});
  AddKey(anim, 3, "pelvis", {});
  test::ChangeSample(anim, 3, "pelvis", [](TSeqJoint& s) { s.SetHasRotation(false); });
  anim.FindOrAddJoint("neck");  // a joint without keys gets an empty track
  const std::vector<uint8_t> bytes = Saved(anim);
  constexpr float kInf = std::numeric_limits<float>::infinity();
  EXPECT_TRUE(Contains(bytes, TSeqBytes().Name("pelvis").U32(16).U32(2).U32(1).F32(0.927f).F32(0.1f).F32(0.2f)
                                  .F32(0.3f).U32(2).F32(std::numeric_limits<float>::max()).F32(kInf).F32(-kInf)
                                  .Data()));
  EXPECT_TRUE(Contains(bytes, TSeqBytes().Name("neck").U32(16).U32(0).Data()));
  TSeqAnimation back;
  back.LoadBinaryFromBuffer(bytes);
  EXPECT_TRUE(std::isnan(back.FindFrameJoint(2, "pelvis")->Rotation.z));
}

// With no frames the save returns false before any Write, and SaveBinary creates no file at all.
TEST(SeqBinaryWriter, WritesNothingWithoutFrames) {
  TSeqAnimation anim;
  anim.Clear();
  anim.FindOrAddJoint("pelvis");
  TMemorySink sink;
  EXPECT_FALSE(anim.SaveBinaryToSink(sink));
  EXPECT_EQ(sink.Writes, 0);
  test::TTempDir dir;
  EXPECT_FALSE(anim.SaveBinary(dir.File("out.seq")));
  EXPECT_TRUE(dir.Entries().empty());

  // A first frame numbered -1 is a frame, not the sign of an empty animation.
  AddKey(anim, -1, "pelvis", {});
  ASSERT_TRUE(anim.SaveBinary(dir.File("out.seq")));
  EXPECT_TRUE(Contains(test::ReadBytes(dir.File("out.seq")), Track("pelvis", {{1, 1, 0, 0, 0}})));
}

// Names of up to 65534 characters are written and read back; 65535 is refused. Errors carry the
// place as "\rat group G\rframe F, joint J", and group -1 with frame 0 means nothing past the
// header was reached.
TEST(SeqBinaryWriter, RefusesWhatTheFormatCannotHold) {
  TSeqAnimation anim;
  anim.Clear();
  const std::string longest(65534, 'n');
  AddKey(anim, 1, longest, {});
  TSeqAnimation back;
  ASSERT_TRUE(back.LoadBinaryFromBuffer(Saved(anim)));
  EXPECT_EQ(back.JointName(0), longest);

  anim.RootName = longest + "n";
  TMemorySink sink;
  EXPECT_EQ(SeqErrorOf([&] { anim.SaveBinaryToSink(sink); }),
            "A name of 65535 characters is too long for a binary SEQ file\rat group -1\rframe 0, joint ");

  TSeqAnimation many;
  many.Clear();
  AddKey(many, 1, "j0", {});
  // Together with "j0" this makes 65536 joints, one more than the format allows.
  for (int j = 1; j <= 0xFFFF; ++j) many.FindOrAddJoint(std::string("j").append(std::to_string(j)));
  EXPECT_EQ(SeqErrorOf([&] { many.SaveBinaryToSink(sink); }),
            "A binary SEQ file holds at most 65535 joints, not 65536\rat group -1\rframe 0, joint ");
}

// 30000 frames times 4 joints give over 2,000,000 bytes but at most 3 Write calls, so the writer
// hands over large chunks rather than each value.
TEST(SeqBinaryWriter, BuffersTheSinkInLargeChunks) {
  TSeqAnimation anim;
  anim.Clear();
  for (int32_t n = 1; n <= 30000; ++n)
    for (const char* joint : {"pelvis", "neck", "head", "back"}) AddKey(anim, n, joint, {});
  TMemorySink sink;
  ASSERT_TRUE(anim.SaveBinaryToSink(sink));
  ASSERT_GT(sink.Bytes.size(), size_t{2'000'000});
  EXPECT_LE(sink.Writes, 3);
}

TEST(SeqBinaryWriter, SaysWhereAFailedWriteWas) {
  TSeqAnimation anim;
  anim.Clear();
  for (int32_t n = 1; n <= 3; ++n) AddKey(anim, n, "pelvis", {});
  anim.EndGroupCount = 4;
  // Nothing reached the sink: the failure is at the first bytes, the header.
  TFailingSink atOnce(0);
  EXPECT_EQ(SeqErrorOf([&] { anim.SaveBinaryToSink(atOnce); }), "No space left on device\rat group -1\rframe 0, joint ");

  // The handler's exception is wrapped with the place reached when it was asked: group 0 at frame
  // 3, the last frame, not the header.
  anim.OnIncompleteEndGroups = [](bool&) { throw std::runtime_error("asked too much"); };
  anim.EndGroupCount = 1;
  TMemorySink sink;
  EXPECT_EQ(SeqErrorOf([&] { anim.SaveBinaryToSink(sink); }), "asked too much\rat group 0\rframe 3, joint ");
}

// The output is written in chunks of a megabyte; a sink that fills up at any byte is told apart:
// the message names the group, the joint and the frame of the key whose bytes it refused.
TEST(SeqBinaryWriter, AFullSinkNamesTheKeyItRefused) {
  // Each pelvis and neck key takes 20 bytes after a 9-byte name and 8 more bytes; end group 1 keys
  // take 8 bytes and exist only at even frames. A limit inside a key's bytes must name that key's
  // frame.
  constexpr int32_t kFrames = 60000;
  TSeqAnimation big;
  big.Clear();
  for (int32_t n = 1; n <= kFrames; ++n) {
    AddKey(big, n, "pelvis", {});
    AddKey(big, n, "neck", {});
    TSeqFrame& f = *big.FindFrame(n);
    f.HasLocationX = n % 2 == 0;  // end group 1: keys at even frames only
  }
  big.EndGroupCount = 1;
  const std::vector<uint8_t> file = Saved(big);
  const auto offsetAfter = [&](const std::vector<uint8_t>& Pattern) {
    const auto it = std::search(file.begin(), file.end(), Pattern.begin(), Pattern.end());
    EXPECT_NE(it, file.end());
    return static_cast<size_t>(it - file.begin()) + Pattern.size();
  };
  const size_t pelvisName = offsetAfter(TSeqBytes().Name("pelvis").Data()) - 9;
  const size_t pelvisKeys = pelvisName + 9 + 8;
  const size_t neckKeys = offsetAfter(TSeqBytes().Name("neck").U32(16).U32(kFrames).Data());
  // After neck's 60000 keys come three 4-byte fields before the first key of end group 1.
  const size_t groupKeys = neckKeys + 20 * kFrames + 4 + 4 + 4;
  struct TCase {
    size_t Limit;
    std::string Place;
  };
  // Example: pelvisKeys + 20 * 52428 + 19 lies inside key 52429, and since 20 * 52428 = 1048560
  // that key ends past 1048576, the first megabyte. groupKeys + 801 lies in group key 100, the
  // 101st even frame, which is frame 202.
  const TCase cases[] = {
      {10, "group -1\rframe 0, joint "},
      {pelvisName + 3, "group 0\rframe 0, joint pelvis"},
      {pelvisKeys, "group 0\rframe 1, joint pelvis"},
      {pelvisKeys + 20 * 1000 + 7, "group 0\rframe 1001, joint pelvis"},
      {pelvisKeys + 20 * 52428 + 19, "group 0\rframe 52429, joint pelvis"},  // across the first chunk's end
      {neckKeys + 20 * 59999, "group 0\rframe 60000, joint neck"},
      {groupKeys + 8 * 100 + 1, "group 1\rframe 202, joint "},
  };
  for (const TCase& c : cases) {
    TFailingSink full(c.Limit);
    EXPECT_EQ(SeqErrorOf([&] { big.SaveBinaryToSink(full); }), "No space left on device\rat " + c.Place) << c.Limit;
  }
}

// Random animations at 30 frames per second, first frame 1, as a binary file is read.
class TRandomAnimation {
 public:
  // Seeding mt19937 makes each seed give the same animation on every run.
  explicit TRandomAnimation(uint32_t Seed) : Random(Seed) {}

  void Fill(TSeqAnimation& Anim) {
    Anim.Clear();
    // The header byte, the optional model name and EndGroupCount from 0 to 9 cover counts below,
    // at and above 4.
    Anim.Header[3] = static_cast<char>(Pick(0, 255));
    Anim.ModelName = Pick(0, 1) ? "model" + std::to_string(Pick(0, 99)) : "";
    Anim.RootName = "root";
    Anim.EndGroupCount = Pick(0, 9);
    const int joints = Pick(1, 8);
    for (int j = 0; j < joints; ++j) Anim.FindOrAddJoint("joint" + std::to_string(j)).SetHasRotation(true);
    const int last = Pick(1, 90);
    // Frame 1 always exists, so binary numbering starts there and needs no shift.
    Anim.FindOrAddFrame(1);
    for (int32_t n = 2; n <= last; ++n)
      if (Pick(0, 2) > 0) Anim.FindOrAddFrame(n);
    for (int i = 0; i < Anim.FrameCount(); ++i) {
      TSeqFrame& f = *Anim.FrameAt(i);
      // A key in the first and the last frame keeps both in the file, so a second save numbers the
      // frames and TotalFrames as the first did.
      const bool edge = i == 0 || i == Anim.FrameCount() - 1;
      for (int j = 0; j < joints; ++j) {
        TSeqJoint s;
        s.SetRotation({Value(), Value(), Value(), Value()});
        s.SetHasRotation((edge && j == 0) || Pick(0, 1) == 1);
        Anim.SetSample(i, j, s);
      }
      f.LocationX = static_cast<float>(Value());
      f.LocationY = static_cast<float>(Value());
      f.LocationZ = static_cast<float>(Value());
      f.RotationW = static_cast<float>(Value());
      f.RotationX = static_cast<float>(Value());
      f.HasLocationX = Pick(0, 1);
      f.HasLocationY = Pick(0, 1);
      f.HasLocationZ = Pick(0, 1);
      f.HasRotation = Pick(0, 1);
      // Group 5 is never written, so ExpectSameKeys expects HasGroup5 to be false after reading
      // back.
      f.Group5 = 5;
      f.HasGroup5 = Pick(0, 1);
    }
  }

 private:
  // Both bounds are inclusive, so Pick(0, 1) returns 0 or 1.
  int Pick(int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(Random); }
  double Value() { return std::uniform_real_distribution<double>(-2, 2)(Random); }

  std::mt19937 Random;
};

// The writer stores singles, so expected values are the originals narrowed to float.
float Single(double v) { return static_cast<float>(v); }

void ExpectSameKeys(const TSeqAnimation& Original, const TSeqAnimation& Back) {
  // A negative count reads back as 0 and counts above 4 read back as 4, the most that is written.
  const int groups = std::clamp(Original.EndGroupCount, 0, 4);
  EXPECT_EQ(Back.EndGroupCount, groups);
  EXPECT_EQ(Back.Header, Original.Header);
  EXPECT_EQ(Back.ModelName, Original.ModelName);
  ASSERT_EQ(Back.JointCount(), Original.JointCount());
  for (int i = 0; i < Original.FrameCount(); ++i) {
    const TSeqFrame& f = *Original.FrameAt(i);
    const TSeqFrame* b = Back.FindFrame(f.FrameNumber);
    for (int j = 0; j < Original.JointCount(); ++j) {
      const std::string name = Original.JointName(j);
      const TSeqJoint s = *Original.Sample(i, j);
      // A frame missing from Back yields nullopt, which counts as a sample without rotation.
      const std::optional<TSeqJoint> r = b ? Back.Sample(Back.FramePosition(f.FrameNumber), j) : std::nullopt;
      ASSERT_EQ(r && r->HasRotation, s.HasRotation) << name << " at " << f.FrameNumber;
      if (!s.HasRotation) continue;
      EXPECT_EQ(r->Rotation.x, Single(s.Rotation.x));
      EXPECT_EQ(r->Rotation.y, Single(s.Rotation.y));
      EXPECT_EQ(r->Rotation.z, Single(s.Rotation.z));
      EXPECT_EQ(r->Rotation.w, Single(s.Rotation.w));
    }
    const bool has[4] = {f.HasLocationX, f.HasLocationY, f.HasLocationZ, f.HasRotation};
    const bool backHas[4] = {b && b->HasLocationX, b && b->HasLocationY, b && b->HasLocationZ, b && b->HasRotation};
    for (int g = 0; g < 4; ++g)
      EXPECT_EQ(backHas[g], has[g] && g < groups) << "group " << g + 1 << " at " << f.FrameNumber;
    if (!b) continue;
    const float values[5] = {b->LocationX, b->LocationY, b->LocationZ, b->RotationW, b->RotationX};
    const float expected[5] = {f.LocationX, f.LocationY, f.LocationZ, f.RotationW, f.RotationX};
    for (int v = 0; v < 5; ++v) {
      // RotationW and RotationX, values 3 and 4, both belong to end group 4 and so depend on its
      // flag, HasRotation.
      if (backHas[std::min(v, 3)]) {
        EXPECT_EQ(values[v], expected[v]) << "value " << v << " at " << f.FrameNumber;
      }
    }
    EXPECT_FALSE(b->HasGroup5);
  }
  // No key appears that the original did not have.
  for (int i = 0; i < Back.FrameCount(); ++i) EXPECT_NE(Original.FindFrame(Back.FrameNumber(i)), nullptr);
}

TEST(SeqBinaryWriter, RandomAnimationsRoundTrip) {
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    TRandomAnimation random(seed);
    TSeqAnimation original;
    random.Fill(original);
    const std::vector<uint8_t> first = Saved(original);
    TSeqAnimation back;
    ASSERT_TRUE(back.LoadBinaryFromBuffer(first));
    ExpectSameKeys(original, back);
    // Saving the read-back animation must give the same bytes as the first save.
    EXPECT_EQ(Saved(back), first);
  }
}

// When the handler throws, SaveBinary leaves the old target bytes in place and no other file
// behind in the folder.
TEST(SeqBinaryWriterAtomic, ReplacesAnExistingFileOnlyWhenAllWasWritten) {
  test::TTempDir dir;
  const std::string target = dir.File("anim.seq");
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  test::WriteBytes(target, old);
  TSeqAnimation anim;
  anim.LoadBinaryFromBuffer(SmallSeqFile());
  anim.EndGroupCount = 2;
  anim.OnIncompleteEndGroups = [](bool&) { throw std::runtime_error("cancelled"); };
  EXPECT_EQ(SeqErrorOf([&] { anim.SaveBinary(target); }), "cancelled\rat group 0\rframe 1, joint ");
  EXPECT_EQ(test::ReadBytes(target), old);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"anim.seq"});

  // A failure without a message passes unchanged, and cleans up too.
  anim.OnIncompleteEndGroups = [](bool&) { throw 42; };
  EXPECT_THROW(anim.SaveBinary(target), int);
  EXPECT_EQ(test::ReadBytes(target), old);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"anim.seq"});

  // With four groups the handler is not asked, so the save completes and replaces "old" with
  // SmallSeqFile.
  anim.EndGroupCount = 4;
  ASSERT_TRUE(anim.SaveBinary(target));
  EXPECT_EQ(test::ReadBytes(target), SmallSeqFile());
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"anim.seq"});
}

TEST(SeqBinaryWriterAtomic, LeavesAFolderInTheTargetsPlaceAlone) {
  test::TTempDir dir;
  const std::string target = dir.File("taken");
  std::filesystem::create_directory(target);
  test::WriteBytes(dir.File("taken/inside"), {1, 2, 3});
  TSeqAnimation anim;
  anim.LoadBinaryFromBuffer(SmallSeqFile());
  const std::string error = SeqErrorOf([&] { anim.SaveBinary(target); });
  EXPECT_THAT(error, testing::StartsWith("Cannot replace \"" + target + "\": "));
  // Group 4 means all groups were written and only replacing the target failed; the folder and its
  // contents stay as they were.
  EXPECT_THAT(error, testing::EndsWith("\rat group 4\rframe 1, joint "));
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"taken"});
  EXPECT_EQ(test::ReadBytes(dir.File("taken/inside")), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(SeqBinaryWriterAtomic, ReportsAFileThatCannotBeCreatedUnwrapped) {
  test::TTempDir dir;
  const std::string target = dir.File("missing/anim.seq");
  TSeqAnimation anim;
  anim.LoadBinaryFromBuffer(SmallSeqFile());
  // A file that cannot be created is reported without the "\rat group" place suffix.
  EXPECT_EQ(SeqErrorOf([&] { anim.SaveBinary(target); }),
            "Cannot create \"" + target + "\": No such file or directory");
}

}  // namespace
}  // namespace kalivor
