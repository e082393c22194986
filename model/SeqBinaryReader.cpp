#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "model/ExactSingle.h"
#include "model/FileRead.h"
#include "model/SeqAnimation.h"
#include "model/SeqBinaryFormat.h"
#include "model/StoreAccess.h"

namespace kalivor {

namespace {

constexpr size_t kTrackKeySize = 4 + 16;  // frame number, then w, x, y, z
// How far ahead of the key being read its sequence is fetched into the cache, in bytes: a small
// page (measured on the 20,000-frame file: 1 KB ahead gains less, 8 and 16 KB no more).
constexpr size_t kPrefetchDistance = 4096;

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

// Builds the frames and the joints' timelines of one binary file whose joint definitions are all
// known. Every frame gets a sample of every joint (a default one where the file has no key), so
// each timeline is one block of all frames, made once the count is known to stay within the
// limit. Keys then go straight to their frame: sequences usually name the same frames in the same
// order, so the frame of a key is first looked for where the previous sequence had it.
class TFrameBuilder {
 public:
  // The frames of all keys of Sequences.
  TFrameBuilder(TSeqAnimation& Anim, std::span<const TKeySequence> Sequences, size_t KeyPositions)
      : Anim(Anim), Joints(Anim.JointCount()), Seen(KeyPositions, TSeen{0, -1}) {
    GatherNumbers(Sequences);
    MakeFrames();
  }

  // The frames of the keys of Guide alone, taken as those of every sequence: true of nearly every
  // file (each joint keyed in the same frames), and it spares a pass over all keys. FrameOf tells
  // when a key has no frame; Made() is false when the guess would exceed the sample limit.
  TFrameBuilder(TSeqAnimation& Anim, const TKeySequence& Guide, size_t KeyPositions)
      : Anim(Anim), Joints(Anim.JointCount()), Seen(KeyPositions, TSeen{0, -1}) {
    GatherNumbers(std::span<const TKeySequence>(&Guide, 1));
    if (static_cast<int64_t>(Numbers.size()) * Joints <= Anim.SampleLimit) MakeFrames();
  }

  bool Made() const { return Ready; }

  // The position of frame Number, met at position Position (below KeyPositions) of a sequence;
  // -1 when no frame has that number (only when the frames were guessed).
  int FrameOf(size_t Position, int32_t Number) {
    TSeen& seen = Seen[Position];
    if (seen.Frame < 0 || seen.Number != Number) {
      const auto it = std::lower_bound(Numbers.begin(), Numbers.end(), Number);
      if (it == Numbers.end() || *it != Number) return -1;
      seen = TSeen{Number, static_cast<int>(it - Numbers.begin())};
    }
    return seen.Frame;
  }

  TSeqFrame& Frame(int Position) { return TSeqStoreAccess::Frames(Anim)[static_cast<size_t>(Position)]; }

  // With two tracks of one joint (names that differ in case), a frame lists its samples in the
  // order in which their first keys came, each spelt as that key's track; the samples without
  // keys follow in definition order.
  void RecordTouch(int Frame, int Definition, std::string_view Name) {
    if (Touched.empty()) {
      Touched.assign(Numbers.size() * static_cast<size_t>(Joints), 0);
      Touches.resize(Numbers.size());
    }
    uint8_t& touched = Touched[static_cast<size_t>(Frame) * static_cast<size_t>(Joints) + static_cast<size_t>(Definition)];
    if (touched) return;
    touched = 1;
    Touches[static_cast<size_t>(Frame)].emplace_back(Definition, TSeqStoreAccess::Spelling(Anim, Definition, Name));
  }

  void FinishOrders() {
    if (Touches.empty()) return;
    std::vector<std::pair<int32_t, int32_t>> order;
    for (size_t f = 0; f < Touches.size(); ++f) {
      order = std::move(Touches[f]);
      for (int d = 0; d < Joints; ++d)
        if (!Touched[f * static_cast<size_t>(Joints) + static_cast<size_t>(d)]) order.emplace_back(d, -1);
      TSeqStoreAccess::SetFrameOrder(Anim, static_cast<int>(f), order);
    }
  }

 private:
  struct TSeen {
    int32_t Number;
    int Frame;
  };

  // The frame numbers of all keys, compared with those of the previous sequence at the same
  // position so that most keys are not gathered twice; sorted, they are the frames.
  void GatherNumbers(std::span<const TKeySequence> Sequences) {
    const TKeySequence* previous = nullptr;
    for (const TKeySequence& sequence : Sequences) {
      for (size_t k = 0; k < sequence.Count(); ++k) {
        const uint8_t* key = sequence.Keys.data() + k * sequence.KeySize;
        if (previous && k < previous->Count() &&
            std::equal(key, key + 4, previous->Keys.data() + k * previous->KeySize))
          continue;
        Numbers.push_back(BigEndianI32(key));
      }
      if (sequence.Count() > 0) previous = &sequence;
    }
    if (!std::is_sorted(Numbers.begin(), Numbers.end())) std::sort(Numbers.begin(), Numbers.end());
    Numbers.erase(std::unique(Numbers.begin(), Numbers.end()), Numbers.end());
    Numbers.shrink_to_fit();
  }

  void MakeFrames() {
    const int64_t frames = static_cast<int64_t>(Numbers.size());
    if (frames * Joints > Anim.SampleLimit)
      throw ESeqError("Too many samples: " + std::to_string(frames) + " frames of " + std::to_string(Joints) +
                      " joints exceed the limit of " + std::to_string(Anim.SampleLimit));

    std::vector<TSeqFrame> made;
    made.reserve(Numbers.size());
    for (const int32_t number : Numbers) made.emplace_back(number);
    TSeqStoreAccess::SetFrames(Anim, std::move(made));
    // Every joint's rotations and flags, with room to align each column.
    const size_t perColumn = static_cast<size_t>(frames) * (4 * sizeof(float) + 1) + 2 * alignof(std::max_align_t);
    const std::shared_ptr<TColumnBlock> block = TColumnBlock::Make(perColumn * static_cast<size_t>(Joints));
    for (int d = 0; d < Joints; ++d) TSeqStoreAccess::Column(Anim, d).MakeDenseUnset(static_cast<int>(frames), block);
    Ready = true;
  }

  TSeqAnimation& Anim;
  const int Joints;
  bool Ready = false;
  std::vector<int32_t> Numbers;
  std::vector<TSeen> Seen;
  std::vector<uint8_t> Touched;
  std::vector<std::vector<std::pair<int32_t, int32_t>>> Touches;
};

void ReadEndGroup(TSeqFrame& Frame, const TEndGroupFields& Fields, const uint8_t* Value) {
  for (size_t i = 0; i < Fields.ValueCount(); ++i) Frame.*Fields.Values[i] = BigEndianF32(Value + 4 * i);
  Frame.*Fields.Flag = true;
}

}  // namespace

bool TSeqAnimation::LoadBinary(const std::string& FileName) {
  Clear();
  return LoadBinaryFromBuffer(ReadWholeFile(FileName));
}

namespace {

// Reads Data into Anim, cleared before. With GuessFrames, the frames are those of the longest
// sequence; false (Anim to be cleared again) when a key of another sequence has none of them.
bool ReadBinary(TSeqAnimation& Anim, std::span<const uint8_t> Data, bool GuessFrames) {
  TBinaryIn in(Data);
  if (Data.size() < 3 || Data[0] != 0x7F || Data[1] != 0x7F || Data[2] != 0x7F)
    throw ESeqError("This is not a valid SEQ file!");
  const uint8_t* header = in.Take(4);
  Anim.Header.assign(reinterpret_cast<const char*>(header), 4);
  Anim.FramesPerSecond = 30.0;
  Anim.FileKind = 1;

  in.U16();  // TotalFrames: derived from the keys, not trusted
  in.U16();  // reserved
  const int trackCount = in.U16();
  Anim.ModelName = in.Name();
  Anim.RootName = in.Name();

  // The whole layout first: a damaged file fails before any frame is made, and the number of
  // joints is known when the frames are.
  std::vector<TKeySequence> sequences;
  for (int t = 0; t < trackCount; ++t) {
    const std::string_view name = in.Name();
    int definition = 0;
    Anim.FindOrAddJoint(name, &definition).SetHasRotation(true);
    Anim.NoteMergedSpelling(definition, name);
    in.Take(4);  // ValueSize: the shape of a value follows from the kind of track
    sequences.push_back(TKeySequence{in.Keys(in.I32(), kTrackKeySize), kTrackKeySize, definition, 0, name});
  }
  const bool oneTrackPerJoint = Anim.JointCount() == trackCount;
  Anim.EndGroupCount = in.I32();
  for (int g = 1; g <= std::min(Anim.EndGroupCount, kMaxEndGroups); ++g) {
    in.Take(4);  // ValueSize: the shape follows from the group's number
    const size_t keySize = 4 + 4 * kEndGroupFields[g - 1].ValueCount();
    sequences.push_back(TKeySequence{in.Keys(in.I32(), keySize), keySize, -1, g, {}});
  }

  // Keys of one sequence must be applied in file order (a later key of a frame overwrites an
  // earlier one); different sequences only meet in the order of the samples of a frame, which the
  // fill below puts right with one track per joint. So each sequence is read whole, in file order:
  // one stream of keys in and one column out at a time, which the processor prefetches well.
  size_t longest = 0;
  for (const TKeySequence& sequence : sequences) longest = std::max(longest, sequence.Count());
  std::optional<TFrameBuilder> guessed, gathered;
  if (GuessFrames && oneTrackPerJoint) {
    const auto fewerKeys = [](const TKeySequence& a, const TKeySequence& b) { return a.Count() < b.Count(); };
    const auto guide = std::max_element(sequences.begin(), sequences.end(), fewerKeys);
    if (guide != sequences.end() && !guessed.emplace(Anim, *guide, longest).Made()) return false;
  }
  TFrameBuilder& frames = guessed ? *guessed : gathered.emplace(Anim, sequences, longest);
  std::vector<float*> rotations(static_cast<size_t>(Anim.JointCount()));
  std::vector<TJointTimeline*> columns(static_cast<size_t>(Anim.JointCount()));
  for (int d = 0; d < Anim.JointCount(); ++d) {
    columns[static_cast<size_t>(d)] = &TSeqStoreAccess::Column(Anim, d);
    rotations[static_cast<size_t>(d)] = columns[static_cast<size_t>(d)]->SingleRotations();
  }
  for (const TKeySequence& sequence : sequences) {
    for (size_t k = 0; k < sequence.Count(); ++k) {
      const uint8_t* key = sequence.Keys.data() + k * sequence.KeySize;
      // The file's pages come from memory, and the processor's own prefetch stops at the end of
      // each small page: ask for the keys a little ahead.
      __builtin_prefetch(key + kPrefetchDistance);
      const int frame = frames.FrameOf(k, BigEndianI32(key));
      if (frame < 0) return false;
      if (sequence.Definition < 0) {
        ReadEndGroup(frames.Frame(frame), kEndGroupFields[sequence.Group - 1], key + 4);
        continue;
      }
      if (!oneTrackPerJoint) frames.RecordTouch(frame, sequence.Definition, sequence.Name);
      // The file holds w, x, y, z; a timeline x, y, z, w. A later key of a frame overwrites.
      float* q = rotations[static_cast<size_t>(sequence.Definition)] + 4 * static_cast<size_t>(frame);
      q[3] = AsWidened(BigEndianF32(key + 4));
      q[0] = AsWidened(BigEndianF32(key + 8));
      q[1] = AsWidened(BigEndianF32(key + 12));
      q[2] = AsWidened(BigEndianF32(key + 16));
      columns[static_cast<size_t>(sequence.Definition)]->SetFlags(frame, kSampleHasRotation);
    }
  }
  frames.FinishOrders();
  // A sample without a key holds the identity. With one track per joint, a frame lists the
  // samples that keys made first, then those without a key, each by joint.
  for (size_t d = 0; d < columns.size(); ++d) {
    TJointTimeline& column = *columns[d];
    for (int k = 0; k < column.Count(); ++k) {
      if (column.HasRotation(k)) continue;
      float* q = rotations[d] + 4 * static_cast<size_t>(k);
      q[0] = q[1] = q[2] = 0.0f;
      q[3] = 1.0f;
      if (oneTrackPerJoint) column.SetListedLast(k, true);
    }
  }
  if (oneTrackPerJoint)
    for (int f = 0; f < Anim.FrameCount(); ++f) TSeqStoreAccess::MarkTail(Anim, f, Anim.JointCount() - 1);
  return true;
}

}  // namespace

bool TSeqAnimation::LoadBinaryFromBuffer(std::span<const uint8_t> Data) {
  // A reading that stops half-way leaves nothing behind (rotations not yet written among them).
  try {
    Clear();
    if (ReadBinary(*this, Data, true)) return true;
    Clear();
    return ReadBinary(*this, Data, false);
  } catch (...) {
    Clear();
    throw;
  }
}

}  // namespace kalivor
