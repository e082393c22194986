// Files made to hurt the loader: absurd counts in a binary file, and text files of a few megabytes
// built from one endless line or from very many blocks. Each goes the whole way through
// LoadFromFile (the binary attempt, then the text reader on the same bytes). The loader must answer
// quickly, with memory in proportion to the file, never with what the file merely announces.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "model/SeqAnimation.h"
#include "support/AllocationCounter.h"
#include "support/Growth.h"
#include "support/SeqBinaryBytes.h"
#include "support/TestSupport.h"

// Every operator new of this test program is counted (support/AllocationCounter), so that a test
// can see the most bytes that one load held at a time. A single request above 1 GiB fails at
// once, so that a reader that believes an absurd count fails the test instead of the machine.
namespace {

using kalivor::test::gAllocations;
using kalivor::test::gLiveBytes;
using kalivor::test::gPeakBytes;

const bool kRefusesHugeRequests = (kalivor::test::gRefusedSize.store(size_t{1} << 30), true);

}  // namespace

namespace kalivor {
namespace {

using test::TSeqBytes;

constexpr size_t kMiB = size_t{1} << 20;

struct TLoadCost {
  bool Loaded = false;
  std::string Error;
  double Seconds = 0;      // of processor time, which a busy machine does not stretch
  size_t PeakBytes = 0;    // above what was held before the load
  size_t Allocations = 0;  // calls of operator new
};

using test::ThreadSeconds;

// What Work costs: processor time, the most bytes held at a time above those held before, and
// the number of allocations.
template <class TWork>
TLoadCost MeasureWork(TWork&& Work) {
  TLoadCost cost;
  const size_t before = gLiveBytes.load();
  gPeakBytes.store(before);
  const size_t allocations = gAllocations.load();
  const double start = ThreadSeconds();
  Work();
  cost.Seconds = ThreadSeconds() - start;
  cost.PeakBytes = gPeakBytes.load() - before;
  cost.Allocations = gAllocations.load() - allocations;
  return cost;
}

TLoadCost MeasureLoad(const std::string& FileName, int64_t SampleLimit = kMaxSamples) {
  TSeqAnimation anim;
  anim.SampleLimit = SampleLimit;
  bool loaded = false;
  std::string error;
  TLoadCost cost = MeasureWork([&] {
    try {
      loaded = anim.LoadFromFile(FileName);
    } catch (const ESeqError& e) {
      error = e.what();
    }
  });
  cost.Loaded = loaded;
  cost.Error = error;
  return cost;
}

// The fastest of a few runs, which shields the comparison from caches and page faults; the
// memory does not vary between runs.
TEST(HostileInput, MeterSeesWhatALoadHolds) {
  // A sanity check of the counting itself: a load that holds a file's frames shows them.
  test::TTempDir dir;
  constexpr int kFrames = 20'000;
  std::string text = "AWSQ Version=1 Limbs=1 Duration=0\r\npelvis frames=" + std::to_string(kFrames) + "\r\n";
  for (int t = 0; t < kFrames; ++t) text += std::to_string(t) + " 1 0 0 10 0 0 0\r\n";
  test::WriteText(dir.File("frames.seq"), text);
  const TLoadCost cost = MeasureLoad(dir.File("frames.seq"));
  ASSERT_TRUE(cost.Loaded) << cost.Error;
  EXPECT_GT(cost.PeakBytes, size_t{kFrames} * sizeof(TSeqFrame));
}

// Each binary file announces far more than it holds, or more than memory should hold. Neither
// reader accepts it, so the user sees the text reader's verdict.
TEST(HostileInput, AbsurdBinaryCountsFailFastInLittleMemory) {
  struct TCase {
    const char* Name;
    std::vector<uint8_t> File;
  };
  std::vector<TCase> cases;
  cases.push_back({"2^31 - 1 keys of a track in a 60-byte file",
                   TSeqBytes().Start(1, 1).Name("pelvis").U32(16).U32(0x7FFFFFFF).Raw(std::string(21, '\1')).Data()});
  cases.push_back({"2^31 keys (a negative count), then 2^31 - 1 end groups of 2^31 - 1 keys",
                   TSeqBytes().Start(1, 1).Name("pelvis").U32(16).U32(0x80000000u).U32(0x7FFFFFFF).U32(4)
                       .U32(0x7FFFFFFF).Raw("12345678").Data()});
  cases.push_back({"65,535 joints announced, one present", TSeqBytes().Start(1, 0xFFFF).Track("pelvis", {}).Data()});
  cases.push_back({"a 65,535-byte name in a 100-byte file",
                   TSeqBytes().Start(1, 1).U16(0xFFFF).Raw(std::string(100 - 24, 'a')).Data()});
  {
    // 65,535 joints with one key each at a frame of its own: 4.3e9 samples once every frame holds
    // every joint, from 2.4 MB.
    TSeqBytes file;
    file.Start(0xFFFF, 0xFFFF);
    for (uint32_t j = 0; j < 0xFFFF; ++j) file.Track("j" + std::to_string(j), {{j, 1, 0, 0, 0}});
    file.U32(0);
    cases.push_back({"65,535 joints with one key each at different frames", file.Data()});
  }

  test::TTempDir dir;
  for (const TCase& c : cases) {
    test::WriteBytes(dir.File("hostile.seq"), c.File);
    const TLoadCost cost = MeasureLoad(dir.File("hostile.seq"));
    EXPECT_FALSE(cost.Loaded) << c.Name;
    EXPECT_EQ(cost.Error, "This is not a valid text SEQ file: AWSQ") << c.Name;
    // Work in proportion to the file, not to the counts: a few allocations per track at most.
    EXPECT_LT(cost.Allocations, 64 + c.File.size() / 4) << c.Name << ": " << cost.Allocations << " allocations";
    // The file's bytes and what the binary reader built from them before it gave up: a joint
    // definition costs a few times the bytes of its track. What the counts announce (gigabytes)
    // must not show.
    EXPECT_LT(cost.PeakBytes, kMiB + 16 * c.File.size()) << c.Name << ": " << cost.PeakBytes << " bytes";
  }
}

// Every frame of a binary animation holds a sample of every joint, so a file with J empty tracks
// and F frames of end-group keys, about 8 (J + F) bytes, needs J x F samples. The sample limit is
// what bounds that: a file at the limit loads in memory proportional to the limit (about 150
// bytes per sample), one frame more fails at once.
TEST(HostileInput, SampleLimitBoundsWhatAFewBytesCanAskFor) {
  constexpr int kJoints = 100;
  constexpr int64_t kLimit = 200'000;
  auto fileOf = [](int Frames) {
    TSeqBytes file;
    file.Start(1, kJoints);
    for (int j = 0; j < kJoints; ++j) file.Track("j" + std::to_string(j), {});
    file.U32(1).U32(4).U32(static_cast<uint32_t>(Frames));
    for (int f = 0; f < Frames; ++f) file.U32(static_cast<uint32_t>(f)).F32(0);
    return file;
  };
  test::TTempDir dir;
  const TSeqBytes atLimit = fileOf(static_cast<int>(kLimit / kJoints));
  test::WriteBytes(dir.File("limit.seq"), atLimit.Data());
  const TLoadCost loaded = MeasureLoad(dir.File("limit.seq"), kLimit);
  ASSERT_TRUE(loaded.Loaded) << loaded.Error;
  EXPECT_LT(loaded.PeakBytes, static_cast<size_t>(kLimit) * 160 + 16 * atLimit.Size());

  test::WriteBytes(dir.File("over.seq"), fileOf(static_cast<int>(kLimit / kJoints) + 1).Data());
  const TLoadCost refused = MeasureLoad(dir.File("over.seq"), kLimit);
  EXPECT_FALSE(refused.Loaded);
  EXPECT_LT(refused.PeakBytes, kMiB + 16 * atLimit.Size());
}

// Text files of about Size bytes, each either loaded or refused by the text reader.
struct TTextShape {
  const char* Name;
  std::function<std::string(size_t)> Make;
};

constexpr std::string_view kHeader = "AWSQ Version=1 Limbs=1 Duration=0\r\n";
constexpr std::string_view kBlock = "pelvis frames=2\r\n0 1 0 0 10 1 2 3\r\n40 1 0 0 20 1 2 3\r\n";

std::string Repeat(std::string_view Piece, size_t Size) {
  std::string text;
  text.reserve(Size + Piece.size());
  while (text.size() < Size) text += Piece;
  return text;
}

std::vector<TTextShape> TextShapes() {
  return {
      {"a header line with a key whose blanks around '=' never end",
       [](size_t n) { return "AWSQ Version=1 Limbs=1 Duration=0 x=" + std::string(n, ' ') + "y\r\n" + std::string(kBlock); }},
      {"an endless line of '= ' outside a block",
       [](size_t n) { return std::string(kHeader) + Repeat("= ", n) + "\r\n" + std::string(kBlock); }},
      {"a row of endless numbers",
       [](size_t n) {
         return std::string(kHeader) + "pelvis frames=2\r\n0 1 0 0 10 1 2 3 " + Repeat("1 ", n) + "\r\n40 1 0 0 20 1 2 3\r\n";
       }},
      {"a row ending in an unclosed quoted token full of doubled quotes",
       [](size_t n) {
         return std::string(kHeader) + "pelvis frames=2\r\n0 1 0 0 10 1 2 3 1 1 \"" + Repeat("\"\" a", n) +
                "\r\n40 1 0 0 20 1 2 3\r\n";
       }},
      {"blocks of distinct joints sharing two frames",
       [](size_t n) {
         std::string text(kHeader);
         for (int j = 0; text.size() < n; ++j)
           text += "j" + std::to_string(j) + " frames=2\r\n0 1 0 0 10 1 2 3\r\n40 1 0 0 20 1 2 3\r\n";
         return text;
       }},
      {"blocks of one joint, each at new times",
       [](size_t n) {
         std::string text(kHeader);
         for (int t = 0; text.size() < n; t += 2)
           text += "pelvis frames=2\r\n" + std::to_string(t) + " 1 0 0 10 1 2 3\r\n" + std::to_string(t + 1) +
                   " 1 0 0 20 1 2 3\r\n";
         return text;
       }},
      {"joint lines that open no block, then one block",
       [](size_t n) { return std::string(kHeader) + Repeat("x frames=1\r\n", n) + std::string(kBlock); }},
      {"joint lines only, so no frame", [](size_t n) { return std::string(kHeader) + Repeat("j frames=2\r\n", n); }},
  };
}

// A reader whose work or memory grows with the square of a line or of the blocks takes 256 times
// as much for 16 times the size; linear work takes 16. Time is compared by test::CompareGrowth;
// memory and allocations, which do not depend on the machine, by twice the factor of the sizes,
// which leaves room for containers that double their capacity.
constexpr size_t kLinearMemoryBound = 2 * test::kGrowthFactor;

TEST(HostileInput, TextLoadGrowsLinearlyWithTheFile) {
  constexpr size_t kSmall = 96 * 1024, kLarge = test::kGrowthFactor * kSmall;
  test::TTempDir dir;
  for (const TTextShape& shape : TextShapes()) {
    test::WriteText(dir.File("small.seq"), shape.Make(kSmall));
    test::WriteText(dir.File("large.seq"), shape.Make(kLarge));
    const TLoadCost small = MeasureLoad(dir.File("small.seq"));
    const TLoadCost large = MeasureLoad(dir.File("large.seq"));
    EXPECT_EQ(small.Loaded, large.Loaded) << shape.Name << ": " << small.Error << " / " << large.Error;
    const test::TGrowth growth =
        test::CompareGrowth([&] { MeasureLoad(dir.File("small.seq")); }, [&] { MeasureLoad(dir.File("large.seq")); });
    EXPECT_TRUE(growth.Linear()) << shape.Name << ": " << growth.Small << " s, then " << growth.Large;
    EXPECT_LT(large.Allocations, kLinearMemoryBound * small.Allocations + 64)
        << shape.Name << ": " << small.Allocations << " allocations, then " << large.Allocations;
    EXPECT_LT(large.PeakBytes, kLinearMemoryBound * small.PeakBytes + kMiB)
        << shape.Name << ": " << small.PeakBytes << " bytes, then " << large.PeakBytes;
  }
}

// A text file of Joints joints with two rows each, at times of their own: the shape that once made
// edits and writers search every frame for each joint, and the resampling grow with its square.
std::string SparseJoints(int Joints) {
  std::string text(kHeader);
  for (int j = 0; j < Joints; ++j)
    text += "j" + std::to_string(j) + " frames=2\r\n" + std::to_string(2 * j) + " 1 0 0 10 1 2 3\r\n" +
            std::to_string(2 * j + 1) + " 1 0 0 20 1 2 3\r\n";
  return text;
}

// Each operation on sixteen times the joints: work and memory grow in proportion, and so do the
// allocations. The text save is measured with the sample limit lifted, to show the writer itself.
// The joints are few enough that the joint index of the large animation stays near the
// processor: with 20,000 of them, renaming took 19 to 46 times as long as for 1,250 (linear work,
// scattered in memory); with 8,000, 10 to 25 times.
TEST(HostileInput, EditsAndWritersStayLinearOnManyJointsAtTheirOwnTimes) {
  struct TOperation {
    const char* Name;
    std::function<void(TSeqAnimation&)> Run;
  };
  const TOperation operations[] = {
      {"InvertQuatXZ", [](TSeqAnimation& a) { a.InvertQuatXZ(); }},
      {"SaveBinaryToSink",
       [](TSeqAnimation& a) {
         struct TNullSink : TByteSink {
           void Write(const uint8_t*, size_t) override {}
         } sink;
         ASSERT_TRUE(a.SaveBinaryToSink(sink));
       }},
      {"SaveTextToString", [](TSeqAnimation& a) { ASSERT_FALSE(a.SaveTextToString(false, -1, 1.0).empty()); }},
      {"RenameJoint", [](TSeqAnimation& a) { ASSERT_TRUE(a.RenameJoint("j1", "J1")); }},
      {"DeleteJoint then RestoreJoint", [](TSeqAnimation& a) { a.RestoreJoint(a.TakeJoint(1)); }},
  };
  constexpr int kJoints = 8'000;
  TSeqAnimation small, large;
  ASSERT_TRUE(small.LoadTextFromBuffer(SparseJoints(kJoints / test::kGrowthFactor), "small.seq"));
  ASSERT_TRUE(large.LoadTextFromBuffer(SparseJoints(kJoints), "large.seq"));
  small.SampleLimit = large.SampleLimit = INT64_MAX;
  for (const TOperation& op : operations) {
    const TLoadCost smallCost = MeasureWork([&] { op.Run(small); });
    const TLoadCost largeCost = MeasureWork([&] { op.Run(large); });
    const test::TGrowth growth = test::CompareGrowth([&] { op.Run(small); }, [&] { op.Run(large); });
    EXPECT_TRUE(growth.Linear()) << op.Name << ": " << growth.Small << " s, then " << growth.Large;
    EXPECT_LT(largeCost.PeakBytes, kLinearMemoryBound * smallCost.PeakBytes + kMiB)
        << op.Name << ": " << smallCost.PeakBytes << " bytes, then " << largeCost.PeakBytes;
    EXPECT_LT(largeCost.Allocations, kLinearMemoryBound * smallCost.Allocations + 64)
        << op.Name << ": " << smallCost.Allocations << " allocations, then " << largeCost.Allocations;
  }
}

// 2,000 such joints make 4,000 frames: the resampled animation has 8 million samples, within the
// limit, and a text save holds memory in proportion to what it writes. Twice the joints would
// resample to 32 million: the save fails at once, holding nothing large.
TEST(HostileInput, TextSaveOfSparseJointsIsBoundedBeforeItAllocates) {
  TSeqAnimation within, beyond;
  ASSERT_TRUE(within.LoadTextFromBuffer(SparseJoints(2'000), "within.seq"));
  ASSERT_TRUE(beyond.LoadTextFromBuffer(SparseJoints(4'000), "beyond.seq"));
  std::string text;
  const TLoadCost saved = MeasureWork([&] { text = within.SaveTextToString(false, -1, 1.0); });
  EXPECT_LT(saved.PeakBytes, 4 * text.size() + kMiB) << saved.PeakBytes << " bytes for " << text.size();

  std::string error;
  const TLoadCost refused = MeasureWork([&] {
    try {
      beyond.SaveTextToString(false, -1, 1.0);
    } catch (const ESeqError& e) {
      error = e.what();
    }
  });
  EXPECT_EQ(error, "Too many samples to resample: 8000 frames of 4000 joints exceed the limit of 10000000");
  EXPECT_LT(refused.PeakBytes, kMiB);
  EXPECT_LT(refused.Allocations, 16u);
}

}  // namespace
}  // namespace kalivor
