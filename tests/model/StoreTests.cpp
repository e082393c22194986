// The timeline store behind the animation: exact values in narrow blocks, samples that follow
// their frames, frames that keep their own order, and joints taken out and put back exactly.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/SeqAnimation.h"
#include "support/AnimDump.h"
#include "support/SampleEdit.h"
#include "support/SeqBinaryBytes.h"

namespace kalivor {
namespace {

using test::DumpAnimation;
using test::FrameSampleNames;

uint64_t Bits(double v) { return std::bit_cast<uint64_t>(v); }

TSeqJoint Rotated(double x) {
  TSeqJoint s;
  s.Rotation = {x, -x, 0.5, 1};
  s.HasRotation = true;
  return s;
}

// Values are given back bit for bit, whichever block holds them; the first value that a single
// does not hold turns the joint's rotations to doubles.
TEST(SeqStore, RotationsAreSinglesUntilAValueIsNotAndReadBackExactly) {
  struct TCase {
    const char* What;
    double Value;
    bool Single;
  };
  const TCase cases[] = {
      {"a half", 0.5, true},
      {"minus zero", -0.0, true},
      {"infinity", std::numeric_limits<double>::infinity(), true},
      {"a quiet NaN with a single's payload", std::bit_cast<double>(0x7FF8000020000000ull), true},
      {"the least subnormal single", static_cast<double>(std::numeric_limits<float>::denorm_min()), true},
      {"a tenth", 0.1, false},
      {"beyond the single range", 1e300, false},
      {"a quiet NaN with low payload bits", std::bit_cast<double>(0x7FF8000000000001ull), false},
      {"a signalling NaN", std::bit_cast<double>(0x7FF0000000000001ull), false},
  };
  for (const TCase& c : cases) {
    TSeqAnimation a;
    a.SetFrameJoint(1, "pelvis", Rotated(0.25));
    a.SetFrameJoint(2, "pelvis", Rotated(c.Value));
    EXPECT_EQ(a.Timeline(0).HoldsDoubleRotations(), !c.Single) << c.What;
    EXPECT_EQ(Bits(a.FindFrameJoint(2, "pelvis")->Rotation.x), Bits(c.Value)) << c.What;
    EXPECT_EQ(Bits(a.FindFrameJoint(2, "pelvis")->Rotation.y), Bits(-c.Value)) << c.What;
    EXPECT_EQ(a.FindFrameJoint(1, "pelvis")->Rotation.x, 0.25) << c.What;
  }
}

TEST(SeqStore, LocationsAndScalesTakeRoomOnlyOnceOneDiffersFromTheDefault) {
  TSeqAnimation a;
  for (int32_t n = 0; n < 100; ++n) a.SetFrameJoint(n, "back", Rotated(0.5));
  const TJointTimeline& back = a.Timeline(0);
  EXPECT_FALSE(back.HoldsLocations());
  EXPECT_FALSE(back.HoldsScales());
  const size_t plain = back.HeldBytes();

  test::ChangeSample(a, 50, "back", [](TSeqJoint& s) { s.Location = {0, 0, -0.0}; });
  EXPECT_TRUE(back.HoldsLocations());
  EXPECT_FALSE(back.HoldsDoubleLocations());
  EXPECT_TRUE(std::signbit(a.FindFrameJoint(50, "back")->Location.z));
  EXPECT_FALSE(std::signbit(a.FindFrameJoint(49, "back")->Location.z));
  test::ChangeSample(a, 60, "back", [](TSeqJoint& s) { s.Location = {0.1, 2, 3}; });
  EXPECT_TRUE(back.HoldsDoubleLocations());
  EXPECT_EQ(a.FindFrameJoint(60, "back")->Location.x, 0.1);
  EXPECT_TRUE(std::signbit(a.FindFrameJoint(50, "back")->Location.z));
  test::ChangeSample(a, 70, "back", [](TSeqJoint& s) { s.Scale = {2, 1, 1}; });
  EXPECT_TRUE(back.HoldsScales());
  EXPECT_EQ(a.FindFrameJoint(70, "back")->Scale.x, 2);
  EXPECT_EQ(a.FindFrameJoint(71, "back")->Scale.x, 1);
  EXPECT_GE(back.HeldBytes(), plain + 100 * (24 + 24));
}

TEST(SeqStore, SamplesFollowTheirFramesWhenFramesAreAddedOrRemoved) {
  TSeqAnimation a;
  a.SetFrameJoint(10, "pelvis", Rotated(0.1));
  a.SetFrameJoint(30, "pelvis", Rotated(0.3));
  a.SetFrameJoint(30, "head", Rotated(0.35));
  a.FindOrAddFrame(20);
  a.FindOrAddFrame(5);
  ASSERT_EQ(a.FrameCount(), 4);
  EXPECT_EQ(a.FindFrameJoint(10, "pelvis")->Rotation.x, 0.1);
  EXPECT_EQ(a.FindFrameJoint(30, "pelvis")->Rotation.x, 0.3);
  EXPECT_EQ(a.FindFrameJoint(30, "head")->Rotation.x, 0.35);
  EXPECT_FALSE(a.FindFrameJoint(20, "pelvis").has_value());
  EXPECT_EQ(a.SampleCount(), 3);

  a.RemoveFrame(a.FramePosition(10));
  EXPECT_EQ(a.FrameCount(), 3);
  EXPECT_EQ(a.SampleCount(), 2);
  EXPECT_EQ(a.FindFrameJoint(30, "pelvis")->Rotation.x, 0.3);
  EXPECT_EQ(FrameSampleNames(a, 30), (std::vector<std::string>{"pelvis", "head"}));
  EXPECT_TRUE(a.RemoveSample(a.FramePosition(30), 0));
  EXPECT_FALSE(a.RemoveSample(a.FramePosition(30), 0));
  EXPECT_EQ(FrameSampleNames(a, 30), (std::vector<std::string>{"head"}));
}

// A new sample goes last in its frame, under the spelling it was given; later joints keep the
// plain order, and so does a binary frame whose samples without keys come last.
TEST(SeqStore, NewSamplesGoLastInTheirFrame) {
  TSeqAnimation a;
  ASSERT_TRUE(a.LoadBinaryFromBuffer(test::TSeqBytes()
                                         .Start(2, 3)
                                         .Track("pelvis", {{1, 1, 0, 0, 0}})
                                         .Track("back", {{1, 1, 0, 0, 0}, {2, 1, 0, 0, 0}})
                                         .Track("head", {{2, 1, 0, 0, 0}})
                                         .U32(0)
                                         .Data()));
  EXPECT_EQ(FrameSampleNames(a, 1), (std::vector<std::string>{"pelvis", "back", "head"}));
  EXPECT_EQ(FrameSampleNames(a, 2), (std::vector<std::string>{"back", "head", "pelvis"}));
  a.FindOrAddJoint("tail");
  a.SetFrameJoint(2, "tail", Rotated(0.5));
  EXPECT_EQ(FrameSampleNames(a, 2), (std::vector<std::string>{"back", "head", "pelvis", "tail"}));
  ASSERT_TRUE(a.RemoveSample(a.FramePosition(1), 0));
  a.SetFrameJoint(1, "PELVIS", Rotated(0.5));
  EXPECT_EQ(FrameSampleNames(a, 1), (std::vector<std::string>{"back", "head", "PELVIS"}));
  // Renaming the joint renames every sample of it, whatever spelling a frame gave it.
  ASSERT_TRUE(a.RenameJoint("pelvis", "hips"));
  EXPECT_EQ(FrameSampleNames(a, 1), (std::vector<std::string>{"back", "head", "hips"}));
}

// Taking any joint out and putting it back gives the very same animation: its definition, every
// sample, each sample's place in its frame and its spelling there.
TEST(SeqStore, ATakenJointPutBackGivesTheSameAnimation) {
  std::vector<std::string> files = {
      // Two blocks of one joint, the second later in another spelling: frames in their own order.
      "AWSQ Version=1 Limbs=3 Duration=30\npelvis frames=2\n0 0 0 1 10 1 2 3\n20 0 0 1 20 1 2 3\n"
      "back frames=2\n10 0 0 1 30 0 0 0\n20 0 0 1 40 0 0 0\n"
      "PELVIS frames=2\n10 0 0 1 50 0 0 0\n30 0 0 1 60 0 0 0 2 2 2\n",
  };
  TSeqAnimation binary;
  ASSERT_TRUE(binary.LoadBinaryFromBuffer(test::TSeqBytes()
                                              .Start(3, 3)
                                              .Track("pelvis", {{1, 1, 0, 0, 0}})
                                              .Track("back", {{2, 1, 0, 0, 0}, {3, 0.5f, 0, 0, 0}})
                                              .Track("BACK", {{1, 0, 1, 0, 0}})
                                              .U32(0)
                                              .Data()));
  std::vector<TSeqAnimation*> anims;
  TSeqAnimation text;
  ASSERT_TRUE(text.LoadTextFromBuffer(files[0], "a.seq"));
  ASSERT_EQ(FrameSampleNames(text, 10), (std::vector<std::string>{"back", "PELVIS"}));
  for (TSeqAnimation* a : {&text, &binary}) {
    const std::string whole = DumpAnimation(*a);
    for (int j = 0; j < a->JointCount(); ++j) {
      TSeqAnimation deleted;
      deleted.Assign(*a);
      ASSERT_TRUE(deleted.DeleteJoint(a->JointName(j)));
      TRemovedJoint removed = a->TakeJoint(j);
      EXPECT_EQ(DumpAnimation(*a), DumpAnimation(deleted)) << j;
      a->RestoreJoint(std::move(removed));
      EXPECT_EQ(DumpAnimation(*a), whole) << j;
    }
  }
}

// The two animations whose frames list their samples in orders of their own: a text file with a
// joint's second block spelt otherwise, and a binary file with two tracks of one joint.
void LoadAwkwardPair(TSeqAnimation& Text, TSeqAnimation& Binary) {
  ASSERT_TRUE(Text.LoadTextFromBuffer(
      "AWSQ Version=1 Limbs=3 Duration=30\npelvis frames=2\n0 0 0 1 10 1 2 3\n20 0 0 1 20 1 2 3\n"
      "back frames=2\n10 0 0 1 30 0 0 0\n20 0 0 1 40 0 0 0\n"
      "PELVIS frames=2\n10 0 0 1 50 0 0 0\n30 0 0 1 60 0 0 0 2 2 2\n",
      "a.seq"));
  ASSERT_TRUE(Binary.LoadBinaryFromBuffer(test::TSeqBytes()
                                              .Start(3, 3)
                                              .Track("pelvis", {{1, 1, 0, 0, 0}})
                                              .Track("back", {{2, 1, 0, 0, 0}, {3, 0.5f, 0, 0, 0}})
                                              .Track("BACK", {{1, 0, 1, 0, 0}})
                                              .U32(1)
                                              .Group(1, {{3, {0.25f}}})
                                              .Data()));
}

// Taking any set of frames out gives what removing them one by one gives, and putting them back
// gives the very same animation: records, samples, their places and spellings in their frames.
TEST(SeqStore, TakenFramesPutBackGiveTheSameAnimation) {
  TSeqAnimation text, binary;
  LoadAwkwardPair(text, binary);
  const std::vector<std::vector<int32_t>> positionSets = {{0}, {1}, {2}, {3}, {0, 1}, {0, 3}, {1, 2}, {0, 1, 2, 3}, {}};
  for (TSeqAnimation* a : {&text, &binary}) {
    const std::string whole = DumpAnimation(*a);
    for (const std::vector<int32_t>& positions : positionSets) {
      if (!positions.empty() && positions.back() >= a->FrameCount()) continue;
      SCOPED_TRACE(::testing::PrintToString(positions) + (a == &text ? " text" : " binary"));
      TSeqAnimation removed;
      removed.Assign(*a);
      for (auto p = positions.rbegin(); p != positions.rend(); ++p) removed.RemoveFrame(*p);
      TTakenFrames taken = a->TakeFrames(positions);
      EXPECT_EQ(taken.Frames.size(), positions.size());
      EXPECT_EQ(DumpAnimation(*a), DumpAnimation(removed));
      a->PutFrames(std::move(taken));
      EXPECT_EQ(DumpAnimation(*a), whole);
    }
  }
}

// Frames made elsewhere go in among the others with their samples; numbers out of order or
// positions that do not fit are refused without a change.
TEST(SeqStore, FramesMadeElsewhereGoInAmongTheOthers) {
  TSeqAnimation text, a;
  LoadAwkwardPair(text, a);  // the binary one: frames 1, 2, 3; joints pelvis, back
  const std::vector<std::string> namesInFrame1 = FrameSampleNames(a, 1);
  TTakenFrames made;
  made.Positions = {0, 4, 5};
  for (const int32_t n : {0, 5, 9}) made.Frames.emplace_back(n);
  made.Samples.resize(2);
  made.Samples[1].Append(1, Rotated(0.125));  // back in the frame numbered 5 (index 1)
  made.Samples[0].Append(2, Rotated(0.25));   // pelvis in the frame numbered 9 (index 2)

  TTakenFrames clash = made;
  clash.Frames[1].FrameNumber = 2;
  TTakenFrames misplaced = made;
  misplaced.Positions = {0, 4, 6};
  TTakenFrames shortOfJoints = made;
  shortOfJoints.Samples.pop_back();
  const std::string before = DumpAnimation(a);
  EXPECT_THROW(a.PutFrames(std::move(clash)), std::invalid_argument);
  EXPECT_THROW(a.PutFrames(std::move(misplaced)), std::invalid_argument);
  EXPECT_THROW(a.PutFrames(std::move(shortOfJoints)), std::invalid_argument);
  EXPECT_EQ(DumpAnimation(a), before);

  a.PutFrames(std::move(made));
  std::vector<int32_t> numbers;
  for (int p = 0; p < a.FrameCount(); ++p) numbers.push_back(a.FrameNumber(p));
  EXPECT_EQ(numbers, (std::vector<int32_t>{0, 1, 2, 3, 5, 9}));
  EXPECT_EQ(a.FindFrameJoint(5, "back")->Rotation.x, 0.125);
  EXPECT_FALSE(a.FindFrameJoint(5, "pelvis"));
  EXPECT_EQ(a.FindFrameJoint(9, "pelvis")->Rotation.x, 0.25);
  EXPECT_FALSE(a.FindFrameJoint(0, "back"));
  EXPECT_EQ(FrameSampleNames(a, 0), std::vector<std::string>());
  EXPECT_EQ(a.FindFrameJoint(3, "back")->Rotation.w, 0.5);
  EXPECT_EQ(a.FindFrame(3)->LocationX, 0.25f);
  EXPECT_EQ(FrameSampleNames(a, 1), namesInFrame1);
}

// Renumbering reverses or retimes frames: each frame keeps its channels, its samples and its own
// order; numbers that collide are refused without a change.
TEST(SeqStore, RenumberedFramesKeepTheirSamples) {
  TSeqAnimation a;
  ASSERT_TRUE(a.LoadBinaryFromBuffer(test::TSeqBytes()
                                         .Start(3, 2)
                                         .Track("pelvis", {{1, 1, 0, 0, 0}, {3, 0.5f, 0, 0, 0}})
                                         .Track("back", {{2, 0.25f, 0, 0, 0}, {3, 0.75f, 0, 0, 0}})
                                         .U32(1)
                                         .Group(1, {{2, {7}}})
                                         .Data()));
  const std::string before = DumpAnimation(a);
  EXPECT_THROW(a.RenumberFrames({1, 1, 2}), std::invalid_argument);
  EXPECT_THROW(a.RenumberFrames({1, 2}), std::invalid_argument);
  EXPECT_EQ(DumpAnimation(a), before);

  a.RenumberFrames({30, 20, 10});  // reversed, ten times apart
  ASSERT_EQ(a.FrameCount(), 3);
  EXPECT_EQ(a.FrameNumber(0), 10);
  EXPECT_EQ(a.FindFrameJoint(30, "pelvis")->Rotation.x, 0);  // was frame 1: w 1
  EXPECT_TRUE(a.FindFrameJoint(30, "pelvis")->HasRotation);
  EXPECT_EQ(a.FindFrameJoint(10, "pelvis")->Rotation.w, 0.5);
  EXPECT_EQ(a.FindFrameJoint(20, "back")->Rotation.w, 0.25);
  EXPECT_EQ(a.FindFrame(20)->LocationX, 7);
  EXPECT_EQ(FrameSampleNames(a, 20), (std::vector<std::string>{"back", "pelvis"}));
  EXPECT_EQ(FrameSampleNames(a, 30), (std::vector<std::string>{"pelvis", "back"}));

  a.RenumberFrames({3, 2, 1});
  EXPECT_EQ(DumpAnimation(a), before);
}

// Bytes per sample that the store holds for a binary and a text file of a full skeleton.
TEST(SeqStore, HoldsFewBytesPerSample) {
  constexpr int kJoints = 42, kFrames = 500;
  test::TSeqBytes file;
  file.Start(kFrames, kJoints);
  for (int j = 0; j < kJoints; ++j) {
    file.Name("j" + std::to_string(j)).U32(16).U32(kFrames);
    for (uint32_t n = 1; n <= kFrames; ++n) file.U32(n).F32(0.5f).F32(0.25f).F32(0).F32(1);
  }
  file.U32(0);
  TSeqAnimation binary;
  ASSERT_TRUE(binary.LoadBinaryFromBuffer(file.Data()));
  const double samples = double{kJoints} * kFrames;
  EXPECT_LT(static_cast<double>(binary.HeldBytes()) / samples, 20.0);

  TSeqAnimation text;
  ASSERT_TRUE(text.LoadTextFromBuffer(binary.SaveTextToString(false, -1, 1.0), "a.seq"));
  ASSERT_EQ(text.FrameCount(), kFrames);
  EXPECT_LT(static_cast<double>(text.HeldBytes()) / samples, 64.0);
}

// The binary reader leaves a column's rotations unwritten until the keys come and writes the
// identity for each sample without a key: memory that held another file's values just before (as
// the heap gives it back for a file of the same shape) must not show through.
TEST(SeqStore, SamplesWithoutAKeyReadAsTheIdentityOnMemoryUsedBefore) {
  constexpr int kJoints = 8, kFrames = 300;
  const auto file = [&](bool Sparse) {
    test::TSeqBytes bytes;
    bytes.Start(kFrames, kJoints);
    for (int j = 0; j < kJoints; ++j) {
      const uint32_t step = Sparse && j % 2 == 1 ? 3 : 1;
      bytes.Name("j" + std::to_string(j)).U32(16).U32(kFrames / step);
      for (uint32_t n = 1; n <= kFrames; n += step) bytes.U32(n).F32(0.5f).F32(0.25f).F32(-0.75f).F32(0.125f);
    }
    return bytes.U32(0).Data();
  };
  TSeqAnimation a;
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(a.LoadBinaryFromBuffer(file(false)));
    ASSERT_TRUE(a.LoadBinaryFromBuffer(file(true)));
    for (int f = 0; f < kFrames; ++f) {
      if (a.Sample(f, 1)->HasRotation) continue;
      const TQuaternion q = a.Sample(f, 1)->Rotation;
      ASSERT_TRUE(q.x == 0 && q.y == 0 && q.z == 0 && q.w == 1) << f << ": " << q.x << " " << q.y << " " << q.z << " " << q.w;
    }
  }
}

// The block hands out aligned room until it is full; an allocator, even one moved from, keeps its
// block (the standard's allocators must), and storage that did not come from the block goes back
// to the heap.
TEST(SeqStore, AColumnBlockHandsOutItsRoomOnceAndItsAllocatorsKeepIt) {
  EXPECT_EQ(TColumnBlock::Make(TColumnBlock::kSmallestBlock - 1), nullptr);
  const std::shared_ptr<TColumnBlock> block = TColumnBlock::Make(TColumnBlock::kSmallestBlock);
  ASSERT_NE(block, nullptr);
  void* first = block->Take(3, 1);
  void* aligned = block->Take(16, 16);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(aligned, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 16, 0u);
  EXPECT_TRUE(block->Holds(first) && block->Holds(aligned));
  EXPECT_EQ(block->Take(block->Size(), 1), nullptr);
  EXPECT_EQ(block->Take(0, 1), nullptr);

  TColumnAllocator<float> a(block);
  const TColumnAllocator<float> moved(std::move(a));
  EXPECT_TRUE(a.UsesBlock());  // NOLINT(bugprone-use-after-move): the point of the check
  EXPECT_TRUE(a == moved);
  std::vector<float, TColumnAllocator<float>> column(moved);
  column.resize(block->Size());  // more than the block has left: from the heap
  EXPECT_FALSE(block->Holds(column.data()));
  EXPECT_EQ(block.use_count(), 4);  // block, a, moved and the column's allocator
}

// A binary file big enough gets its rotations and flags from one shared block. Samples without a
// key still read as the identity, a joint taken out keeps its samples after the animation is gone,
// and copies and grown columns leave the block.
TEST(SeqStore, ABigBinaryFilesColumnsShareOneBlockThatLivesAsLongAsAnyOfThem) {
  constexpr int kJoints = 42, kFrames = 3200;  // 17 bytes a sample: above the smallest block
  static_assert(int64_t{kJoints} * kFrames * 17 > int64_t{TColumnBlock::kSmallestBlock});
  const auto value = [](int j, uint32_t n) { return static_cast<float>(j) + static_cast<float>(n) / 4096.0f; };
  test::TSeqBytes file;
  file.Start(kFrames, kJoints);
  for (int j = 0; j < kJoints; ++j) {
    // Odd joints are keyed in every other frame only.
    const uint32_t step = j % 2 == 0 ? 1 : 2;
    file.Name("j" + std::to_string(j)).U32(16).U32(kFrames / step);
    for (uint32_t n = 1; n <= kFrames; n += step) file.U32(n).F32(1).F32(value(j, n)).F32(-value(j, n)).F32(0.5f);
  }
  file.U32(0);

  TRemovedJoint taken;
  TSeqAnimation copy;
  {
    TSeqAnimation a;
    ASSERT_TRUE(a.LoadBinaryFromBuffer(file.Data()));
    ASSERT_EQ(a.FrameCount(), kFrames);
    for (int j = 0; j < kJoints; ++j) {
      EXPECT_TRUE(a.Timeline(j).InSharedBlock()) << j;
      for (int f = 0; f < kFrames; ++f) {
        const TSeqJoint s = *a.Sample(f, j);
        const auto n = static_cast<uint32_t>(f + 1);
        const bool keyed = j % 2 == 0 || f % 2 == 0;
        ASSERT_EQ(s.HasRotation, keyed) << j << " " << f;
        ASSERT_EQ(a.Timeline(j).ListedLast(f), !keyed) << j << " " << f;
        const TQuaternion expected = keyed ? TQuaternion{value(j, n), -value(j, n), 0.5f, 1} : TQuaternion{0, 0, 0, 1};
        ASSERT_EQ(s.Rotation.x, expected.x) << j << " " << f;
        ASSERT_EQ(s.Rotation.y, expected.y) << j << " " << f;
        ASSERT_EQ(s.Rotation.z, expected.z) << j << " " << f;
        ASSERT_EQ(s.Rotation.w, expected.w) << j << " " << f;
      }
    }
    const std::string whole = DumpAnimation(a);
    copy.Assign(a);
    EXPECT_FALSE(copy.Timeline(0).InSharedBlock());
    EXPECT_EQ(DumpAnimation(copy), whole);

    // A value a single does not hold moves that joint's rotations out of the block.
    test::ChangeSample(a, 1, "j2", [](TSeqJoint& s) { s.Rotation.x = 0.1; });
    EXPECT_FALSE(a.Timeline(2).InSharedBlock());
    EXPECT_TRUE(a.Timeline(3).InSharedBlock());
    taken = a.TakeJoint(4);
    ASSERT_TRUE(taken.Samples.InSharedBlock());
  }
  // The animation and its other columns are gone; the taken joint still reads its own samples.
  ASSERT_EQ(taken.Samples.Count(), kFrames);
  for (int k = 0; k < kFrames; ++k)
    ASSERT_EQ(taken.Samples.Rotation(k).x, value(4, static_cast<uint32_t>(k + 1))) << k;
}

}  // namespace
}  // namespace kalivor
