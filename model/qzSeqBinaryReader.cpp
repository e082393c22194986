#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <unordered_map>

#include "model/qzSeq.h"
#include "model/qzSeqBinaryFormat.h"
#include "model/qzSeqFileRead.h"

namespace kalivor {

namespace {

constexpr size_t kTrackKeySize = 4 + 16;  // frame number, then w, x, y, z
// Key positions taken across all tracks at a time: a few hundred frames stay in the cache.
constexpr size_t kKeysPerBlock = 256;

float BigEndianF32(const uint8_t* p) { return std::bit_cast<float>(LoadBigEndianU32(p)); }

// Counts and frame numbers are u32 fields taken as two's complement (well defined since C++20).
int32_t BigEndianI32(const uint8_t* p) { return static_cast<int32_t>(LoadBigEndianU32(p)); }

[[noreturn]] void ThrowEndOfFile(size_t Position) {
  throw ESeqError("Unexpected end of file at byte " + std::to_string(Position));
}

// A cursor over the file's bytes; every read is checked against what remains.
class TBinaryIn {
 public:
  explicit TBinaryIn(std::span<const uint8_t> Data) : Bytes(Data) {}

  size_t Remaining() const { return Bytes.size() - Pos; }

  const uint8_t* Take(size_t Count) {
    if (Count > Remaining()) ThrowEndOfFile(Pos);
    const uint8_t* p = Bytes.data() + Pos;
    Pos += Count;
    return p;
  }
  uint16_t U16() {
    const uint8_t* p = Take(2);
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
  }
  int32_t I32() { return BigEndianI32(Take(4)); }

  // A u16 length counting a terminating byte that is dropped unread; L = 0 and 1 are both empty.
  std::string_view Name() {
    const uint16_t length = U16();
    const uint8_t* p = Take(length);
    return length <= 1 ? std::string_view() : std::string_view(reinterpret_cast<const char*>(p), length - 1u);
  }

  // The keys of a count read just before: the whole block is checked once, so the caller may walk
  // it without further checks. A count of 0 or below announces nothing.
  std::span<const uint8_t> Keys(int32_t Count, size_t KeySize) {
    if (Count <= 0) return {};
    const size_t count = static_cast<size_t>(Count);
    if (count > Remaining() / KeySize)
      throw ESeqError("Unexpected end of file at byte " + std::to_string(Pos) + ": " + std::to_string(count) +
                      " keys announced, room for " + std::to_string(Remaining() / KeySize));
    return {Take(count * KeySize), count * KeySize};
  }

 private:
  std::span<const uint8_t> Bytes;
  size_t Pos = 0;
};

// The keys of one track or end group as they stand in the data, checked before any frame is made.
struct TKeySequence {
  std::span<const uint8_t> Keys;
  size_t KeySize;
  int Definition;  // the joint of a track; -1 for an end group
  int Group;       // the number of an end group, from 1
  std::string_view Name;

  size_t Count() const { return Keys.size() / KeySize; }
};

// Builds the frames of one binary file whose joint definitions are all known. Every frame is made
// before the first key is applied, once the samples that the fill will give them are known to
// stay within the limit. The model's find-or-add lookups are linear in the samples of a frame
// when these are not in definition order, which would make a file with many joints quadratic:
// this keeps, per frame, where each definition's sample is, and remembers which frame the
// previous sequence had at each key position (sequences usually name the same frames in the same
// order), so that a key costs constant time.
class TFrameBuilder {
 public:
  TFrameBuilder(TqzSeqAnim& Anim, std::span<const TKeySequence> Sequences, size_t KeyPositions)
      : Anim(Anim), Joints(Anim.JointCount()), Seen(KeyPositions, TSeen{0, -1}) {
    MakeFrames(Sequences);
  }

  // The slot of frame Number, met at position Position (below KeyPositions) of a sequence.
  int SlotOf(size_t Position, int32_t Number) {
    TSeen& seen = Seen[Position];
    if (seen.Slot < 0 || seen.Number != Number) seen = TSeen{Number, SlotOfNumber.find(Number)->second};
    return seen.Slot;
  }

  TqzSeqFrame& Frame(int Slot) { return *Slots[static_cast<size_t>(Slot)].Frame; }

  TqzSeqJoint& Sample(int Slot, int Definition, std::string_view Name) {
    TFrameSlots& slots = Slots[static_cast<size_t>(Slot)];
    TqzJointList& samples = slots.Frame->Joints;
    if (slots.Aligned) {
      if (Definition < samples.Count()) return samples.At(Definition);
    } else if (const auto it = slots.PositionOfDefinition.find(Definition); it != slots.PositionOfDefinition.end()) {
      return samples.At(it->second);
    }
    const int position = samples.Count();
    if (slots.Aligned && Definition != position) {
      slots.Aligned = false;
      for (int i = 0; i < position; ++i) slots.PositionOfDefinition.emplace(i, i);
    }
    if (!slots.Aligned) slots.PositionOfDefinition.emplace(Definition, position);
    return samples.Append(Name);
  }

  // Every frame gets a default sample of each definition it lacks, in definition order, after the
  // samples that keys made. With InDefinitionOrder those come first in definition order, whatever
  // order the keys arrived in.
  void Fill(bool InDefinitionOrder) {
    for (TFrameSlots& slots : Slots) {
      TqzJointList& samples = slots.Frame->Joints;
      if (slots.Aligned) {
        for (int d = samples.Count(); d < Joints; ++d) samples.Append(Anim.Joints().Name(d));
      } else if (!InDefinitionOrder) {
        for (int d = 0; d < Joints; ++d)
          if (!slots.PositionOfDefinition.contains(d)) samples.Append(Anim.Joints().Name(d));
      } else {
        TqzJointList ordered;
        ordered.Reserve(Joints);
        for (int d = 0; d < Joints; ++d)
          if (const auto it = slots.PositionOfDefinition.find(d); it != slots.PositionOfDefinition.end())
            ordered.Append(samples.Name(it->second), samples.At(it->second));
        for (int d = 0; d < Joints; ++d)
          if (!slots.PositionOfDefinition.contains(d)) ordered.Append(Anim.Joints().Name(d));
        samples = std::move(ordered);
      }
    }
  }

 private:
  struct TFrameSlots {
    explicit TFrameSlots(TqzSeqFrame* Frame) : Frame(Frame) {}
    TqzSeqFrame* Frame;
    // True while sample i of the frame belongs to definition i; the first sample out of that
    // order switches the frame to the map.
    bool Aligned = true;
    std::unordered_map<int, int> PositionOfDefinition;
  };
  struct TSeen {
    int32_t Number;
    int Slot;
  };

  // The frame numbers of all keys, compared with those of the previous sequence at the same
  // position so that most keys cost no lookup. The fill will give every frame a sample of every
  // joint: that count is checked before anything is made. The frames are then made in ascending
  // order, each with room for its samples.
  void MakeFrames(std::span<const TKeySequence> Sequences) {
    const TKeySequence* previous = nullptr;
    for (const TKeySequence& sequence : Sequences) {
      for (size_t k = 0; k < sequence.Count(); ++k) {
        const uint8_t* key = sequence.Keys.data() + k * sequence.KeySize;
        if (previous && k < previous->Count() &&
            std::equal(key, key + 4, previous->Keys.data() + k * previous->KeySize))
          continue;
        SlotOfNumber.try_emplace(BigEndianI32(key), 0);
      }
      if (sequence.Count() > 0) previous = &sequence;
    }
    const int64_t frames = static_cast<int64_t>(SlotOfNumber.size());
    if (frames * Joints > Anim.SampleLimit)
      throw ESeqError("Too many samples: " + std::to_string(frames) + " frames of " + std::to_string(Joints) +
                      " joints exceed the limit of " + std::to_string(Anim.SampleLimit));

    std::vector<int32_t> numbers;
    numbers.reserve(SlotOfNumber.size());
    for (const auto& [number, slot] : SlotOfNumber) numbers.push_back(number);
    std::sort(numbers.begin(), numbers.end());
    Slots.reserve(numbers.size());
    for (const int32_t number : numbers) {
      SlotOfNumber[number] = static_cast<int>(Slots.size());
      TqzSeqFrame& frame = Anim.FindOrAddFrame(number);
      frame.Joints.Reserve(Joints);
      Slots.emplace_back(&frame);
    }
  }

  TqzSeqAnim& Anim;
  const int Joints;
  std::vector<TFrameSlots> Slots;
  std::unordered_map<int32_t, int> SlotOfNumber;
  std::vector<TSeen> Seen;
};

void ReadEndGroup(TqzSeqFrame& Frame, const TEndGroupFields& Fields, const uint8_t* Value) {
  for (size_t i = 0; i < Fields.ValueCount(); ++i) Frame.*Fields.Values[i] = BigEndianF32(Value + 4 * i);
  Frame.*Fields.Flag = true;
}

}  // namespace

bool TqzSeqAnim::LoadBinary(const std::string& FileName) {
  Clear();
  return LoadBinaryFromBuffer(ReadWholeFile(FileName));
}

bool TqzSeqAnim::LoadBinaryFromBuffer(std::span<const uint8_t> Data) {
  Clear();
  TBinaryIn in(Data);
  if (Data.size() < 3 || Data[0] != 0x7F || Data[1] != 0x7F || Data[2] != 0x7F)
    throw ESeqError("This is not a valid SEQ file!");
  const uint8_t* header = in.Take(4);
  Header.assign(reinterpret_cast<const char*>(header), 4);
  FramesPerSecond = 30.0;
  FileKind = 1;

  in.U16();  // TotalFrames: derived from the keys, not trusted
  in.U16();  // reserved
  const int trackCount = in.U16();
  ModelName = in.Name();
  RootName = in.Name();

  // The whole layout first: a damaged file fails before any frame is made, and the number of
  // joints is known when the frames are.
  std::vector<TKeySequence> sequences;
  for (int t = 0; t < trackCount; ++t) {
    const std::string_view name = in.Name();
    int definition = 0;
    FindOrAddJoint(name, &definition).SetHasRotation(true);
    in.Take(4);  // ValueSize: the shape of a value follows from the kind of track
    sequences.push_back(TKeySequence{in.Keys(in.I32(), kTrackKeySize), kTrackKeySize, definition, 0, name});
  }
  const bool oneTrackPerJoint = JointCount() == trackCount;
  EndGroupCount = in.I32();
  for (int g = 1; g <= std::min(EndGroupCount, kMaxEndGroups); ++g) {
    in.Take(4);  // ValueSize: the shape follows from the group's number
    const size_t keySize = 4 + 4 * kEndGroupFields[g - 1].ValueCount();
    sequences.push_back(TKeySequence{in.Keys(in.I32(), keySize), keySize, -1, g, {}});
  }

  // Keys of one sequence must be applied in file order (a later key of a frame overwrites an
  // earlier one); different sequences only meet in the order of the samples of a frame. With one
  // track per joint the fill puts that order right, so keys are taken in blocks of positions
  // across all sequences, which keeps the frames being filled in the cache. Two tracks of one
  // joint (names that differ in case) compete for the same samples, their spelling and their
  // values: such files are read in file order.
  size_t longest = 0;
  for (const TKeySequence& sequence : sequences) longest = std::max(longest, sequence.Count());
  const size_t block = oneTrackPerJoint ? std::min(longest, kKeysPerBlock) : longest;
  TFrameBuilder frames(*this, sequences, block);
  for (size_t first = 0; first < longest; first += block) {
    for (const TKeySequence& sequence : sequences) {
      const size_t end = std::min(sequence.Count(), first + block);
      for (size_t k = first; k < end; ++k) {
        const uint8_t* key = sequence.Keys.data() + k * sequence.KeySize;
        const int slot = frames.SlotOf(k - first, BigEndianI32(key));
        if (sequence.Definition < 0) {
          ReadEndGroup(frames.Frame(slot), kEndGroupFields[sequence.Group - 1], key + 4);
          continue;
        }
        TqzSeqJoint& sample = frames.Sample(slot, sequence.Definition, sequence.Name);
        sample.SetHasRotation(true);
        sample.SetQuatW(BigEndianF32(key + 4));
        sample.SetQuatX(BigEndianF32(key + 8));
        sample.SetQuatY(BigEndianF32(key + 12));
        sample.SetQuatZ(BigEndianF32(key + 16));
      }
    }
  }
  frames.Fill(oneTrackPerJoint);
  return true;
}

}  // namespace kalivor
