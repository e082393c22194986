// A few keys made into a long timeline: a retime to every frame of a long span, the text save of
// the result, the check of a long animation full of faults. What each holds is measured with the
// allocation counter (support/AllocationCounter), in bytes per frame made, never in time: beside
// the animation it makes, an edit holds a few bytes per frame; a save or a check holds what its
// output needs, not the whole output nor a finding per fault.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "model/SeqAnimation.h"
#include "motion/AnimationCheck.h"
#include "motion/TimelineEdits.h"
#include "support/AllocationCounter.h"
#include "support/SampleEdit.h"
#include "support/TestSupport.h"

namespace kalivor {
namespace {

using test::gLiveBytes;
using test::gPeakBytes;

constexpr size_t kMiB = size_t{1} << 20;

// The most bytes held at a time during Work, above those held before it.
template <class TWork>
size_t PeakBytesOf(TWork&& Work) {
  const size_t before = gLiveBytes.load();
  gPeakBytes.store(before);
  Work();
  return gPeakBytes.load() - before;
}

TQuaternion About(double x, double y, double z, double Degrees) {
  const double h = Degrees * 3.14159265358979323846 / 360;
  return {x * std::sin(h), y * std::sin(h), z * std::sin(h), std::cos(h)};
}

// Joints keyed in two frames only, First and Last, each turning (so that the frames between get
// rotations in double precision) and the pelvis moving; the figure keyed in the first frame.
void MakeTwoKeys(TSeqAnimation& Anim, uint8_t FileKind, int32_t First, int32_t Last, int Joints) {
  Anim.Clear();
  Anim.FileKind = FileKind;
  Anim.FramesPerSecond = FileKind == 1 ? 30 : 1000;
  Anim.EndGroupCount = 4;
  const char* const names[] = {"pelvis", "back", "neck", "head", "lfthigh", "rtthigh"};
  for (int j = 0; j < Joints; ++j) {
    for (const int32_t n : {First, Last}) {
      test::ChangeSample(Anim, n, names[j], [&](TSeqJoint& s) {
        s.SetRotation(About(1, 0.5, 0, n == First ? 10 + j : 70 + j));
        s.HasRotation = true;
        if (j == 0) {
          s.Location = {10, 20, n == First ? 30.0 : 130.0};
          s.HasLocation = s.HasLocationX = s.HasLocationY = s.HasLocationZ = true;
        }
      });
    }
    Anim.FindOrAddJoint(names[j]).HasRotation = true;
  }
  TSeqFrame& first = *Anim.FirstFrame();
  first.HasLocationX = first.HasLocationY = first.HasLocationZ = first.HasRotation = true;
}

struct TRetimeCase {
  const char* Name;
  uint8_t FileKind;
  int32_t First;
  double Rate;
  int Joints;
};

// The frame rate at which every frame number gets a frame: a span of a few frames becomes
// kFrames frames. Beside the animation that it makes (its frames and samples, HeldBytes), the
// retime holds the new frames' positions for its undo (4 bytes a frame, and 4 more while they go
// in), where each merged sample comes from (8 bytes), the frames' states while they are merged (12)
// and a copy of one joint's samples while it is merged (57 for the pelvis here, its rotations and
// locations in double precision): under 96 bytes a frame, whatever the joints. It once held the
// records and samples of every new frame three times over (over 400 bytes a frame).
TEST(LongTimelineMemory, RetimeHoldsAFewBytesPerFrameBesideTheAnimationItMakes) {
  constexpr int32_t kFrames = 100'000;
  const TRetimeCase cases[] = {
      {"binary, one joint", 1, 1, 30, 1},
      {"binary, four joints", 1, 1, 30, 4},
      {"text, one joint", 2, 0, 1000, 1},
      {"text, six joints", 2, 0, 1000, 6},
  };
  for (const TRetimeCase& c : cases) {
    TSeqAnimation anim;
    MakeTwoKeys(anim, c.FileKind, c.First, c.First + kFrames - 1, c.Joints);
    TRetimeEdit retime(1, c.Rate);
    bool applied = false;
    const size_t peak = PeakBytesOf([&] { applied = retime.Apply(anim); });
    ASSERT_TRUE(applied) << c.Name << ": " << retime.Refusal();
    ASSERT_EQ(anim.FrameCount(), kFrames) << c.Name;
    const size_t made = anim.HeldBytes();
    EXPECT_LT(peak, made + 96 * static_cast<size_t>(kFrames))
        << c.Name << ": " << peak << " bytes held at most, " << made << " for the animation made";
    // The edit is whole: undone, the two keyed frames are all that is left.
    retime.Revert(anim);
    EXPECT_EQ(anim.FrameCount(), 2) << c.Name;
  }
}

// A text save to a file writes its text a part at a time: it holds the resampled pelvis and the
// times of the frames (96 bytes a frame) and a part of the text (1 MiB), not the text itself,
// here about 300 bytes a frame.
TEST(LongTimelineMemory, TextSaveToAFileHoldsAPartOfTheTextAtATime) {
  constexpr int32_t kFrames = 100'000;
  TSeqAnimation anim;
  MakeTwoKeys(anim, 2, 0, kFrames - 1, 6);
  TRetimeEdit retime(1, 1000);
  ASSERT_TRUE(retime.Apply(anim));
  test::TTempDir dir;
  const std::string file = dir.File("long.seq");
  const size_t peak = PeakBytesOf([&] { anim.SaveText(false, 42, 1.0, file); });
  const auto written = static_cast<size_t>(std::filesystem::file_size(file));
  EXPECT_GT(written, 250 * static_cast<size_t>(kFrames));
  EXPECT_LT(peak, 100 * static_cast<size_t>(kFrames) + 2 * kMiB) << peak << " bytes held for " << written;
  // What the string save gives, byte for byte.
  EXPECT_EQ(test::ReadText(file), anim.SaveTextToString(false, 42, 1.0));
}

// A long animation whose pelvis spikes at every frame: the check keeps kMaxListedFindings of them
// and a count, so it holds what its key index and the gaps between frames need (about 60 bytes a
// frame), where a finding per spike took some 300.
TEST(LongTimelineMemory, CheckOfAnAnimationFullOfFaultsHoldsABoundedReport) {
  constexpr int32_t kFrames = 100'000;
  TSeqAnimation anim;
  anim.FileKind = 1;
  anim.EndGroupCount = 4;
  anim.FindOrAddJoint("pelvis").HasRotation = true;
  for (int32_t n = 1; n <= kFrames; ++n)
    test::ChangeSample(anim, n, "pelvis", [&](TSeqJoint& s) {
      s.SetRotation(n % 2 ? About(1, 0, 0, 0) : About(1, 0, 0, 90));
      s.HasRotation = true;
    });
  std::vector<TCheckFinding> findings;
  const size_t peak = PeakBytesOf([&] { findings = CheckAnimation(anim); });
  size_t spikes = 0, unlisted = 0;
  for (const TCheckFinding& f : findings)
    if (f.Code == "rotation-spike") {
      ++spikes;
      unlisted += f.Unlisted;
    }
  EXPECT_EQ(spikes, kMaxListedFindings);
  EXPECT_EQ(spikes + unlisted, static_cast<size_t>(kFrames) - 2);
  EXPECT_LT(peak, 80 * static_cast<size_t>(kFrames)) << peak << " bytes held";
}

}  // namespace
}  // namespace kalivor
