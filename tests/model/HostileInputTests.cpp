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
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "model/qzSeq.h"
#include "support/SeqBinaryBytes.h"
#include "support/TestSupport.h"

// Every operator new of this test program is counted, so that a test can see the most bytes that
// one load held at a time. A single request above kRefusedSize fails at once, so that a reader
// that believes an absurd count fails the test instead of the machine.
namespace {

std::atomic<size_t> gLiveBytes{0};
std::atomic<size_t> gPeakBytes{0};
constexpr size_t kBlockHeader = alignof(std::max_align_t);  // keeps the alignment of new
constexpr size_t kRefusedSize = size_t{1} << 30;

}  // namespace

void* operator new(std::size_t Size) {
  if (Size > kRefusedSize) throw std::bad_alloc();
  void* block = std::malloc(Size + kBlockHeader);
  if (!block) throw std::bad_alloc();
  std::memcpy(block, &Size, sizeof Size);
  const size_t live = gLiveBytes.fetch_add(Size) + Size;
  size_t peak = gPeakBytes.load();
  while (live > peak && !gPeakBytes.compare_exchange_weak(peak, live)) {
  }
  return static_cast<char*>(block) + kBlockHeader;
}

void operator delete(void* Pointer) noexcept {
  if (!Pointer) return;
  char* block = static_cast<char*>(Pointer) - kBlockHeader;
  size_t size = 0;
  std::memcpy(&size, block, sizeof size);
  gLiveBytes.fetch_sub(size);
  std::free(block);
}

void operator delete(void* Pointer, std::size_t) noexcept { operator delete(Pointer); }

namespace kalivor {
namespace {

using test::TSeqBytes;

constexpr size_t kMiB = size_t{1} << 20;

struct TLoadCost {
  bool Loaded = false;
  std::string Error;
  double Seconds = 0;    // of processor time, which a busy machine does not stretch
  size_t PeakBytes = 0;  // above what was held before the load
};

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

TLoadCost MeasureLoad(const std::string& FileName, int64_t SampleLimit = kMaxSamples) {
  TqzSeqAnim anim;
  anim.SampleLimit = SampleLimit;
  TLoadCost cost;
  const size_t before = gLiveBytes.load();
  gPeakBytes.store(before);
  const double start = ThreadSeconds();
  try {
    cost.Loaded = anim.LoadFromFile(FileName);
  } catch (const ESeqError& e) {
    cost.Error = e.what();
  }
  cost.Seconds = ThreadSeconds() - start;
  cost.PeakBytes = gPeakBytes.load() - before;
  return cost;
}

// The fastest of a few runs, which shields the comparison from caches and page faults; the
// memory does not vary between runs.
TLoadCost BestOf(int Runs, const std::string& FileName) {
  TLoadCost best = MeasureLoad(FileName);
  for (int r = 1; r < Runs; ++r) best.Seconds = std::min(best.Seconds, MeasureLoad(FileName).Seconds);
  return best;
}

TEST(HostileInput, MeterSeesWhatALoadHolds) {
  // A sanity check of the counting itself: a load that holds a file's frames shows them.
  test::TTempDir dir;
  constexpr int kFrames = 20'000;
  std::string text = "AWSQ Version=1 Limbs=1 Duration=0\r\npelvis frames=" + std::to_string(kFrames) + "\r\n";
  for (int t = 0; t < kFrames; ++t) text += std::to_string(t) + " 1 0 0 10 0 0 0\r\n";
  test::WriteText(dir.File("frames.seq"), text);
  const TLoadCost cost = MeasureLoad(dir.File("frames.seq"));
  ASSERT_TRUE(cost.Loaded) << cost.Error;
  EXPECT_GT(cost.PeakBytes, size_t{kFrames} * sizeof(TqzSeqFrame));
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
    EXPECT_LT(cost.Seconds, 1.0) << c.Name;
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

// A reader whose work or memory grows with the square of a line or of the blocks takes 16 times
// as much for 4 times the size; linear work takes 4. The factor of 8 leaves room for a busy
// machine and for containers that double their capacity.
TEST(HostileInput, TextLoadGrowsLinearlyWithTheFile) {
  constexpr size_t kSmall = 384 * 1024, kLarge = 4 * kSmall;
  test::TTempDir dir;
  for (const TTextShape& shape : TextShapes()) {
    test::WriteText(dir.File("small.seq"), shape.Make(kSmall));
    test::WriteText(dir.File("large.seq"), shape.Make(kLarge));
    const TLoadCost small = BestOf(2, dir.File("small.seq"));
    const TLoadCost large = BestOf(2, dir.File("large.seq"));
    EXPECT_EQ(small.Loaded, large.Loaded) << shape.Name << ": " << small.Error << " / " << large.Error;
    EXPECT_LT(large.Seconds, 8 * small.Seconds + 0.05) << shape.Name << ": " << small.Seconds << " s, then " << large.Seconds;
    EXPECT_LT(large.Seconds, 10.0) << shape.Name;
    EXPECT_LT(large.PeakBytes, 8 * small.PeakBytes + kMiB)
        << shape.Name << ": " << small.PeakBytes << " bytes, then " << large.PeakBytes;
  }
}

}  // namespace
}  // namespace kalivor
