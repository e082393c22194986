#pragma once

// One joint's samples over time, in a few contiguous columns (see TJointTimeline).

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/Quaternion.h"
#include "model/ColumnBlock.h"
#include "model/SeqRecords.h"

namespace kalivor {

// The samples of one joint over time, in frame order: sample k stands in the frame at position
// FramePosition(k) of the animation, and at most one sample stands in a frame. Rotations are
// held in single precision while every one of them is exactly a single, and in double precision
// from the first value that is not; locations and scales take room only once one of them differs
// from the default (0, 0, 0 and 1, 1, 1), locations as singles too while they are exact. Where samples stand in frames 0 to Count() - 1, the
// frame positions take no room either. Reading gives back exactly the doubles that were stored.
//
// A timeline is read through the animation's Timeline(Joint); the changing operations are the
// animation's own (it keeps the frames' order of samples in step). A reference stays valid until
// the animation's joints, frames or samples change.
class TJointTimeline {
 public:
  int Count() const { return Size; }
  int FramePosition(int k) const { return Positions.empty() ? k : Positions[static_cast<size_t>(k)]; }
  // The k of the sample in the frame at position Frame, or -1 when the joint has none there.
  int Find(int Frame) const;
  // The first k whose frame position is Frame or later (Count() when none).
  int LowerBound(int Frame) const;

  TQuaternion Rotation(int k) const;
  TVec3 Location(int k) const;
  // The stored scale (the floor of TSeqJoint's getters is not applied).
  TVec3 Scale(int k) const;
  uint8_t Flags(int k) const { return FlagBits[static_cast<size_t>(k)] & kKeyFlags; }
  // Whether the sample's frame lists it among the samples it lists last (TSeqAnimation).
  bool ListedLast(int k) const { return (FlagBits[static_cast<size_t>(k)] & kListedLast) != 0; }
  bool HasRotation(int k) const { return (Flags(k) & kSampleHasRotation) != 0; }
  // The whole sample as a record.
  TSeqJoint Sample(int k) const;

  bool HoldsDoubleRotations() const { return DoubleRotations; }
  bool HoldsLocations() const { return !Locations.empty() || !SingleLocations.empty(); }
  bool HoldsDoubleLocations() const { return !Locations.empty(); }
  bool HoldsScales() const { return !Scales.empty(); }
  // Bytes of the blocks held (their capacity), for measurements.
  size_t HeldBytes() const;

  // Changing operations, for the animation and its readers, edits and builders only: they do not
  // keep a frame's order of samples (the animation's SetSample and RemoveSample do).
  void Clear();
  // Room for Count samples without growing.
  void Reserve(int Count);
  // Gives back the room beyond the samples held.
  void ShrinkToFit();
  // Appends a sample after the last one; Frame must lie after the last sample's frame.
  void Append(int Frame, const TSeqJoint& Value);
  // Inserts a sample at k (the order of frame positions must stay ascending).
  void Insert(int k, int Frame, const TSeqJoint& Value);
  void Erase(int k);
  void Set(int k, const TSeqJoint& Value);
  void SetRotation(int k, const TQuaternion& q);
  void SetLocation(int k, const TVec3& v);
  void SetScale(int k, const TVec3& v);
  // The six key flags; whether the sample is listed last stays.
  void SetFlags(int k, uint8_t Flags) {
    uint8_t& bits = FlagBits[static_cast<size_t>(k)];
    bits = static_cast<uint8_t>((bits & kListedLast) | (Flags & kKeyFlags));
  }
  void SetListedLast(int k, bool Last) {
    uint8_t& bits = FlagBits[static_cast<size_t>(k)];
    bits = static_cast<uint8_t>(Last ? bits | kListedLast : bits & ~kListedLast);
  }
  // Samples in frames 0 to Frames - 1 at the origin, of unit scale and without flags, whose
  // single-precision rotations the caller writes, every one, before any is read (the binary
  // reader); the old samples are dropped. The rotations and flags are taken from Block while it
  // has room (Block may be null: the heap).
  void MakeDenseUnset(int Frames, const std::shared_ptr<TColumnBlock>& Block);
  // Whether the rotations live in a block shared with other timelines (TColumnBlock).
  bool InSharedBlock() const;
  // Direct access to the single-precision rotations (x, y, z, w per sample) of a timeline that
  // holds no doubles, for the binary reader.
  float* SingleRotations() { return SingleValues.data(); }
  // Frame positions: every sample at a position from At on moves by Delta (a frame was inserted
  // or removed before it).
  void ShiftFrames(int At, int Delta);
  // Drops the sample in frame Frame, if any, and moves the later ones one frame back.
  void RemoveFrame(int Frame);
  // The samples of Sets (at their frame positions, listed-last bits included) replace or join the
  // samples in their frames, and the samples in the frames at Removals (ascending) go; one pass.
  void ReplaceSamples(const TJointTimeline& Sets, const std::vector<int32_t>& Removals);
  // Negates the x and z components of every rotation (exact in either precision).
  void NegateRotationsXZ();
  // The samples in the frames at Taken (ascending positions) move to Out (replaced), each into the
  // frame of its index in Taken; the others move back by the number of taken frames before theirs.
  void SplitFrames(const std::vector<int32_t>& Taken, TJointTimeline& Out);
  // The reverse: frames are inserted at Inserted (ascending positions among the frames afterwards),
  // the samples move up to make room, and the samples of Piece (frame = index in Inserted) go in.
  void MergeFrames(const std::vector<int32_t>& Inserted, const TJointTimeline& Piece);
  // Moves every sample from frame p to frame NewFrame[p] (a permutation of the frames), keeping
  // the samples in ascending frame order.
  void PermuteFrames(const std::vector<int32_t>& NewFrame);
  // Takes over blocks built elsewhere: ascending frame positions, rotations (x, y, z, w per
  // sample), locations and scales (x, y, z per sample, or empty for the defaults) and flags (the
  // six key flags, and 64 for a sample listed last). Each is narrowed or dropped as the rules
  // above allow.
  void Adopt(std::vector<int32_t> FramePositions, std::vector<double> Rotations, std::vector<double> SampleLocations,
             std::vector<double> SampleScales, std::vector<uint8_t> Flags);

 private:
  static constexpr uint8_t kKeyFlags = 63;
  static constexpr uint8_t kListedLast = 64;

  void MakeDouble();
  void MakeSparse();
  void MakeLocations();
  void MakeDoubleLocations();
  void MakeScales();
  void StoreRotation(size_t k, const TQuaternion& q);

  int Size = 0;
  bool DoubleRotations = false;
  std::vector<int32_t> Positions;  // empty while sample k stands in frame k
  std::vector<float, TColumnAllocator<float>> SingleValues;  // x, y, z, w per sample
  std::vector<double> DoubleValues;  // x, y, z, w per sample once a rotation is not a single
  // x, y, z per sample: singles while every one is exactly a single, then doubles; both empty
  // while all are 0, 0, 0.
  std::vector<float> SingleLocations;
  std::vector<double> Locations;
  std::vector<double> Scales;        // x, y, z per sample, or empty when all are 1, 1, 1
  std::vector<uint8_t, TColumnAllocator<uint8_t>> FlagBits;
};

}  // namespace kalivor
