// One joint's samples over time: frame positions, rotations, locations, scales and flags in
// separate contiguous blocks, each as narrow as its values allow.

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "model/ExactSingle.h"
#include "model/SeqAnimation.h"

namespace kalivor {

namespace {

// Compares the bit pattern, not the value, so -0.0 does not count as zero; a location with a
// negative zero is therefore stored and read back with its sign.
bool IsPositiveZero(double v) { return std::bit_cast<uint64_t>(v) == 0; }
bool IsOne(double v) { return v == 1.0; }  // 1.0 has one representation

// A location is the default only when all three components are +0.0, the value that Location
// returns when no location column is held.
bool IsDefaultLocation(const TVec3& v) { return IsPositiveZero(v.x) && IsPositiveZero(v.y) && IsPositiveZero(v.z); }
// A scale is the default only when all three components equal 1.0, the value that Scale returns
// when no scale column is held.
bool IsDefaultScale(const TVec3& v) { return IsOne(v.x) && IsOne(v.y) && IsOne(v.z); }

// Inserts the Width values of one sample before sample At, that is, at element At * Width; for
// example, At 2 and Width 4 insert at element 8.
template <class T, class A>
void InsertValues(std::vector<T, A>& Values, size_t At, size_t Width, const T* Source) {
  Values.insert(Values.begin() + static_cast<std::ptrdiff_t>(At * Width), Source, Source + Width);
}

// Empties a column and gives its block back (assigning {} would keep the block).
template <class TColumn>
void Release(TColumn& Column) {
  TColumn().swap(Column);
}

// Removes the Width values of sample At, the elements At * Width to At * Width + Width - 1.
template <class T, class A>
void EraseValues(std::vector<T, A>& Values, size_t At, size_t Width) {
  const auto first = Values.begin() + static_cast<std::ptrdiff_t>(At * Width);
  Values.erase(first, first + static_cast<std::ptrdiff_t>(Width));
}

// Gathers whole samples, with their key flags and whether they are listed last, into the blocks
// that Adopt takes over (and narrows as the values allow).
class TTimelineBuilder {
 public:
  // Each column is reserved in its own width: four values per rotation, three per location and per
  // scale, and one per position and per flag byte.
  void Reserve(size_t Count) {
    Positions.reserve(Count);
    Rotations.reserve(4 * Count);
    Locations.reserve(3 * Count);
    Scales.reserve(3 * Count);
    Flags.reserve(Count);
  }
  // Reads sample k of From back as doubles, with widened singles and the defaults for absent
  // locations and scales, so that Adopt can choose the narrowest form again. The listed-last state
  // becomes bit 64 of the flag byte.
  void Add(int32_t Frame, const TJointTimeline& From, int k) {
    Positions.push_back(Frame);
    const TQuaternion q = From.Rotation(k);
    Rotations.insert(Rotations.end(), {q.x, q.y, q.z, q.w});
    const TVec3 l = From.Location(k);
    Locations.insert(Locations.end(), {l.x, l.y, l.z});
    const TVec3 s = From.Scale(k);
    Scales.insert(Scales.end(), {s.x, s.y, s.z});
    Flags.push_back(static_cast<uint8_t>(From.Flags(k) | (From.ListedLast(k) ? kListedLastBit : 0)));
  }
  // The blocks are moved out, so each builder is finished only once.
  void Finish(TJointTimeline& Out) {
    Out.Adopt(std::move(Positions), std::move(Rotations), std::move(Locations), std::move(Scales), std::move(Flags));
  }

 private:
  // Must equal the listed-last bit that TJointTimeline keeps, because Adopt copies the flag bytes
  // as they are given.
  static constexpr uint8_t kListedLastBit = 64;  // as Adopt takes it
  std::vector<int32_t> Positions;
  std::vector<double> Rotations, Locations, Scales;
  std::vector<uint8_t> Flags;
};

}  // namespace

// Without positions, sample k stands in frame k, so the answer is Frame clamped to 0..Size; with
// Size 5, Frame 7 gives 5 and Frame -2 gives 0. With positions, a binary search runs over the
// ascending positions.
int TJointTimeline::LowerBound(int Frame) const {
  if (Positions.empty()) return std::clamp(Frame, 0, Size);
  return static_cast<int>(std::lower_bound(Positions.begin(), Positions.end(), Frame) - Positions.begin());
}

// With positions {0, 3, 7}, Frame 3 gives k 1; Frame 4 gives LowerBound 2, and since Positions[2]
// is 7, the result is -1.
int TJointTimeline::Find(int Frame) const {
  if (Positions.empty()) return Frame >= 0 && Frame < Size ? Frame : -1;
  const int k = LowerBound(Frame);
  return k < Size && Positions[static_cast<size_t>(k)] == Frame ? k : -1;
}

// Only one of the two rotation columns holds values, as DoubleRotations says; singles are widened,
// which is exact.
TQuaternion TJointTimeline::Rotation(int k) const {
  const size_t i = 4 * static_cast<size_t>(k);
  if (DoubleRotations) return {DoubleValues[i], DoubleValues[i + 1], DoubleValues[i + 2], DoubleValues[i + 3]};
  return {SingleValues[i], SingleValues[i + 1], SingleValues[i + 2], SingleValues[i + 3]};
}

// Double locations take precedence, then singles; when neither column is held, every sample is at
// the origin.
TVec3 TJointTimeline::Location(int k) const {
  const size_t i = 3 * static_cast<size_t>(k);
  if (!Locations.empty()) return {Locations[i], Locations[i + 1], Locations[i + 2]};
  if (!SingleLocations.empty()) return {SingleLocations[i], SingleLocations[i + 1], SingleLocations[i + 2]};
  return {0, 0, 0};
}

// An absent scale column means every sample has a scale of 1, 1, 1.
TVec3 TJointTimeline::Scale(int k) const {
  if (Scales.empty()) return {1, 1, 1};
  const size_t i = 3 * static_cast<size_t>(k);
  return {Scales[i], Scales[i + 1], Scales[i + 2]};
}

TSeqJoint TJointTimeline::Sample(int k) const {
  TSeqJoint s;
  s.Rotation = Rotation(k);
  s.Location = Location(k);
  s.Scale = Scale(k);
  ApplySampleFlags(Flags(k), s);
  return s;
}

// Counts capacity, not size, so room that Reserve took but no sample uses is counted too; a flag
// takes one byte.
size_t TJointTimeline::HeldBytes() const {
  return Positions.capacity() * sizeof(int32_t) + SingleValues.capacity() * sizeof(float) +
         DoubleValues.capacity() * sizeof(double) + Locations.capacity() * sizeof(double) +
         SingleLocations.capacity() * sizeof(float) +
         Scales.capacity() * sizeof(double) + FlagBits.capacity();
}

// Resets every field to its default: no samples, single-precision rotations, no positions,
// locations or scales.
void TJointTimeline::Clear() { *this = TJointTimeline(); }

// Grows only the columns already in use, so a timeline without positions stays without them, and
// absent locations and scales stay absent. The rotations are reserved in whichever precision is
// held.
void TJointTimeline::Reserve(int Count) {
  const auto n = static_cast<size_t>(Count);
  if (!Positions.empty()) Positions.reserve(n);
  (DoubleRotations ? DoubleValues.reserve(4 * n) : SingleValues.reserve(4 * n));
  if (!Locations.empty()) Locations.reserve(3 * n);
  if (!SingleLocations.empty()) SingleLocations.reserve(3 * n);
  if (!Scales.empty()) Scales.reserve(3 * n);
  FlagBits.reserve(n);
}

void TJointTimeline::ShrinkToFit() {
  Positions.shrink_to_fit();
  SingleValues.shrink_to_fit();
  DoubleValues.shrink_to_fit();
  SingleLocations.shrink_to_fit();
  Locations.shrink_to_fit();
  Scales.shrink_to_fit();
  FlagBits.shrink_to_fit();
}

// Widens every single, which is exact, and drops the single-precision column. After this call the
// rotations stay in doubles.
void TJointTimeline::MakeDouble() {
  if (DoubleRotations) return;
  DoubleValues.assign(SingleValues.begin(), SingleValues.end());
  SingleValues = decltype(SingleValues)();
  DoubleRotations = true;
}

// Writes the identity positions 0..Size-1, so no frame changes, and later inserts or shifts can
// edit them. An empty timeline keeps no positions.
void TJointTimeline::MakeSparse() {
  if (!Positions.empty() || Size == 0) return;
  Positions.resize(static_cast<size_t>(Size));
  for (int k = 0; k < Size; ++k) Positions[static_cast<size_t>(k)] = k;
}

// Creates the location column at its narrowest: single-precision zeros for every sample.
void TJointTimeline::MakeLocations() {
  if (!HoldsLocations()) SingleLocations.assign(3 * static_cast<size_t>(Size), 0.0f);
}

// Widens the single locations exactly to doubles and drops the singles.
void TJointTimeline::MakeDoubleLocations() {
  if (!Locations.empty()) return;
  Locations.assign(SingleLocations.begin(), SingleLocations.end());
  SingleLocations = std::vector<float>();
}

// Creates the scale column with 1, 1, 1 for every sample.
void TJointTimeline::MakeScales() {
  if (Scales.empty()) Scales.assign(3 * static_cast<size_t>(Size), 1.0);
}

// Keeps the singles only while all four components are exact singles. A component such as 0.1,
// which has no exact float form, widens the whole column once, and the value is then written as
// doubles.
void TJointTimeline::StoreRotation(size_t k, const TQuaternion& q) {
  const size_t i = 4 * k;
  if (!DoubleRotations) {
    float x, y, z, w;
    if (ExactSingle(q.x, x) && ExactSingle(q.y, y) && ExactSingle(q.z, z) && ExactSingle(q.w, w)) {
      SingleValues[i] = x;
      SingleValues[i + 1] = y;
      SingleValues[i + 2] = z;
      SingleValues[i + 3] = w;
      return;
    }
    MakeDouble();
  }
  DoubleValues[i] = q.x;
  DoubleValues[i + 1] = q.y;
  DoubleValues[i + 2] = q.z;
  DoubleValues[i + 3] = q.w;
}

void TJointTimeline::SetRotation(int k, const TQuaternion& q) { StoreRotation(static_cast<size_t>(k), q); }

// Writing the origin to a timeline without locations costs nothing. Any other value creates the
// column, which then widens to doubles on the first value that is not exactly a single.
void TJointTimeline::SetLocation(int k, const TVec3& v) {
  if (!HoldsLocations()) {
    if (IsDefaultLocation(v)) return;
    MakeLocations();
  }
  const size_t i = 3 * static_cast<size_t>(k);
  if (Locations.empty()) {
    float x, y, z;
    if (ExactSingle(v.x, x) && ExactSingle(v.y, y) && ExactSingle(v.z, z)) {
      SingleLocations[i] = x;
      SingleLocations[i + 1] = y;
      SingleLocations[i + 2] = z;
      return;
    }
    MakeDoubleLocations();
  }
  Locations[i] = v.x;
  Locations[i + 1] = v.y;
  Locations[i + 2] = v.z;
}

// Scales are held only in doubles; the column is created on the first value that is not 1, 1, 1.
void TJointTimeline::SetScale(int k, const TVec3& v) {
  if (Scales.empty()) {
    if (IsDefaultScale(v)) return;
    MakeScales();
  }
  const size_t i = 3 * static_cast<size_t>(k);
  Scales[i] = v.x;
  Scales[i + 1] = v.y;
  Scales[i + 2] = v.z;
}

// Each setter may create or widen a column, so after Set the Holds... queries can answer
// differently.
void TJointTimeline::Set(int k, const TSeqJoint& Value) {
  SetRotation(k, Value.Rotation);
  SetLocation(k, Value.Location);
  SetScale(k, Value.Scale);
  SetFlags(k, SampleFlags(Value));
}

// All columns in use first get placeholders at k: the identity, the origin, unit scale and no
// flags. This keeps every column the same length, so that index k lines up in each. Set runs after
// ++Size because MakeLocations and MakeScales size new columns from Size.
void TJointTimeline::Insert(int k, int Frame, const TSeqJoint& Value) {
  const auto at = static_cast<size_t>(k);
  // Only a sample added after the last one, in the next frame, keeps samples in frames 0, 1, 2...
  if (!(Positions.empty() && k == Size && Frame == Size)) {
    // With no positions and Size 3, Insert(3, 5, v) first writes {0, 1, 2} and then inserts 5,
    // giving {0, 1, 2, 5}.
    MakeSparse();
    Positions.insert(Positions.begin() + k, Frame);
  }
  static constexpr float kSingleIdentity[4] = {0, 0, 0, 1};
  static constexpr double kDoubleIdentity[4] = {0, 0, 0, 1};
  static constexpr double kZero[3] = {0, 0, 0};
  static constexpr double kOne[3] = {1, 1, 1};
  if (DoubleRotations)
    InsertValues(DoubleValues, at, 4, kDoubleIdentity);
  else
    InsertValues(SingleValues, at, 4, kSingleIdentity);
  static constexpr float kSingleZero[3] = {0, 0, 0};
  if (!Locations.empty()) InsertValues(Locations, at, 3, kZero);
  if (!SingleLocations.empty()) InsertValues(SingleLocations, at, 3, kSingleZero);
  if (!Scales.empty()) InsertValues(Scales, at, 3, kOne);
  // The new sample starts without the listed-last bit; SetFlags in Set leaves that bit as it is.
  FlagBits.insert(FlagBits.begin() + k, uint8_t{0});
  ++Size;
  Set(k, Value);
}

void TJointTimeline::Append(int Frame, const TSeqJoint& Value) { Insert(Size, Frame, Value); }

// With no positions and Size 4, erasing k 3 keeps frames 0..2 without positions. Erasing k 1
// instead writes {0, 1, 2, 3} and then removes the second entry, giving {0, 2, 3}.
void TJointTimeline::Erase(int k) {
  const auto at = static_cast<size_t>(k);
  // A sample taken from the middle leaves a gap in the frames: positions are needed from then on.
  if (Positions.empty() && k != Size - 1) MakeSparse();
  if (!Positions.empty()) Positions.erase(Positions.begin() + k);
  if (DoubleRotations)
    EraseValues(DoubleValues, at, 4);
  else
    EraseValues(SingleValues, at, 4);
  if (!Locations.empty()) EraseValues(Locations, at, 3);
  if (!SingleLocations.empty()) EraseValues(SingleLocations, at, 3);
  if (!Scales.empty()) EraseValues(Scales, at, 3);
  FlagBits.erase(FlagBits.begin() + k);
  --Size;
  // An empty timeline drops its positions, so a later Append at frame 0 again needs none.
  if (Size == 0) Positions.clear();
}

// Rebuilds SingleValues and FlagBits with an allocator bound to Block. With no positions,
// locations or scales, every sample stands in its own frame at the origin with unit scale, and the
// flags are zeroed.
void TJointTimeline::MakeDenseUnset(int Frames, const std::shared_ptr<TColumnBlock>& Block) {
  Clear();
  Size = Frames;
  SingleValues = decltype(SingleValues)(TColumnAllocator<float>(Block));
  SingleValues.resize(4 * static_cast<size_t>(Frames));  // left unwritten: the caller writes them
  FlagBits = decltype(FlagBits)(TColumnAllocator<uint8_t>(Block));
  FlagBits.assign(static_cast<size_t>(Frames), 0);
}

// True only when the allocator uses a block, rotations exist and their storage lies inside that
// block. A block without room leaves the column on the heap.
bool TJointTimeline::InSharedBlock() const {
  const auto allocator = SingleValues.get_allocator();
  return allocator.UsesBlock() && !SingleValues.empty() && allocator.SharedBlock()->Holds(SingleValues.data());
}

// Without positions and Size 4, ShiftFrames(2, 1) gives {0, 1, 3, 4}. When no sample stands at or
// after At, nothing changes and no positions are written.
void TJointTimeline::ShiftFrames(int At, int Delta) {
  const int k = LowerBound(At);
  if (k == Size) return;
  MakeSparse();
  for (size_t i = static_cast<size_t>(k); i < Positions.size(); ++i) Positions[i] += Delta;
}

// With positions {0, 2, 5}, RemoveFrame(2) erases k 1, giving {0, 5}, and ShiftFrames(3, -1) then
// gives {0, 4}.
void TJointTimeline::RemoveFrame(int Frame) {
  const int k = Find(Frame);
  if (k >= 0) Erase(k);
  ShiftFrames(Frame + 1, -1);
  // Samples in frames 0, 1, 2, ... need no positions.
  if (!Positions.empty() && Positions.back() == Size - 1 && (Size == 0 || Positions.front() == 0))
    Positions = std::vector<int32_t>();
}

void TJointTimeline::NegateRotationsXZ() {
  // Negation only flips the sign bit, of a single as of the double it widens to.
  const auto negate = [](auto& Values) {
    // Steps through whole quaternions, x at i and z at i + 2. The column not in use is empty, so
    // its loop does nothing.
    for (size_t i = 0; i + 3 < Values.size(); i += 4) {
      Values[i] = -Values[i];
      Values[i + 2] = -Values[i + 2];
    }
  };
  negate(SingleValues);
  negate(DoubleValues);
}

// The variable before counts the taken frames below the current sample's frame. With Taken {1, 4}
// and samples in frames 0, 1, 2, 4 and 5, the kept samples land in frames 0, 1 and 3, and the
// samples of frames 1 and 4 go to frames 0 and 1 of Out.
void TJointTimeline::SplitFrames(const std::vector<int32_t>& Taken, TJointTimeline& Out) {
  TTimelineBuilder kept, taken;
  kept.Reserve(static_cast<size_t>(Size));
  size_t before = 0;  // taken frames before the sample's frame
  for (int k = 0; k < Size; ++k) {
    const int32_t frame = FramePosition(k);
    while (before < Taken.size() && Taken[before] < frame) ++before;
    if (before < Taken.size() && Taken[before] == frame)
      taken.Add(static_cast<int32_t>(before), *this, k);
    else
      kept.Add(frame - static_cast<int32_t>(before), *this, k);
  }
  taken.Finish(Out);
  kept.Finish(*this);
}

// Merges two ascending streams, with INT32_MAX standing for an exhausted one. Sets wins a tie, so
// its sample replaces the own sample, even in a removed frame. With own frames {0, 2, 4}, Sets {2,
// 3} and Removals {4}, the result holds frames 0 and 3 and the sample of Sets in frame 2.
void TJointTimeline::ReplaceSamples(const TJointTimeline& Sets, const std::vector<int32_t>& Removals) {
  TTimelineBuilder result;
  result.Reserve(static_cast<size_t>(Size) + static_cast<size_t>(Sets.Count()));
  int k = 0, s = 0;
  size_t r = 0;
  while (k < Size || s < Sets.Count()) {
    const int32_t own = k < Size ? FramePosition(k) : INT32_MAX;
    const int32_t set = s < Sets.Count() ? Sets.FramePosition(s) : INT32_MAX;
    if (set <= own) {
      result.Add(set, Sets, s++);
      if (set == own) ++k;
      continue;
    }
    while (r < Removals.size() && Removals[r] < own) ++r;
    if (r == Removals.size() || Removals[r] != own) result.Add(own, *this, k);
    ++k;
  }
  result.Finish(*this);
}

void TJointTimeline::MergeFrames(const std::vector<int32_t>& Inserted, const TJointTimeline& Piece) {
  const size_t total = static_cast<size_t>(Size) + static_cast<size_t>(Piece.Count());
  // Where each sample of the result comes from (k of this timeline, or -1 - k of Piece), and its
  // frame. Frame p of this timeline becomes the p-th position that Inserted leaves free.
  std::vector<int32_t> from, frames;
  from.reserve(total);
  frames.reserve(total);
  size_t before = 0;  // inserted positions at or before the sample's new frame
  int next = 0;       // the next sample of Piece
  const auto fromPiece = [&](int32_t Frame) {
    from.push_back(-1 - next++);
    frames.push_back(Frame);
  };
  // With Inserted {1, 3}, own frames 0, 1 and 2, and Piece frames {0, 1}, the own samples land in
  // frames 0, 2 and 4, and the Piece samples in frames 1 and 3.
  for (int k = 0; k < Size; ++k) {
    const int32_t frame = FramePosition(k);
    while (before < Inserted.size() && Inserted[before] <= frame + static_cast<int32_t>(before)) {
      while (next < Piece.Count() && Piece.FramePosition(next) == static_cast<int>(before)) fromPiece(Inserted[before]);
      ++before;
    }
    from.push_back(k);
    frames.push_back(frame + static_cast<int32_t>(before));
  }
  while (next < Piece.Count()) fromPiece(Inserted[static_cast<size_t>(Piece.FramePosition(next))]);

  // Each column is merged in the width the two timelines hold it in (doubles when either holds
  // doubles), then narrowed or dropped as Adopt would: a merge of millions of samples holds no more
  // than the merged column beside the two timelines.
  const auto merge = [&](auto& Merged, size_t Width, auto&& Value) {
    // Value reads component c of sample k from this timeline or from Piece, as from says.
    Merged.resize(Width * total);
    for (size_t i = 0; i < total; ++i) {
      const bool own = from[i] >= 0;
      const auto k = static_cast<size_t>(own ? from[i] : -1 - from[i]);
      for (size_t c = 0; c < Width; ++c) Merged[Width * i + c] = Value(own ? *this : Piece, k, c);
    }
  };
  // Rotations are merged in doubles when either timeline holds doubles.
  const bool doubleRotations = DoubleRotations || Piece.DoubleRotations;
  std::vector<double> doubles;
  decltype(SingleValues) singles;
  if (doubleRotations) {
    merge(doubles, 4, [](const TJointTimeline& t, size_t k, size_t c) {
      return t.DoubleRotations ? t.DoubleValues[4 * k + c] : static_cast<double>(t.SingleValues[4 * k + c]);
    });
    // Checked before the singles are made: usually some value is not exact, and they are not made.
    float single = 0;
    // The variable single only receives ExactSingle's output. The copy below narrows without loss,
    // because every value passed the check.
    if (std::all_of(doubles.begin(), doubles.end(), [&](double v) { return ExactSingle(v, single); })) {
      singles.resize(doubles.size());
      std::copy(doubles.begin(), doubles.end(), singles.begin());
      Release(doubles);
    }
  } else {
    merge(singles, 4, [](const TJointTimeline& t, size_t k, size_t c) { return t.SingleValues[4 * k + c]; });
  }
  // The flags are copied whole, so the listed-last bits come along.
  decltype(FlagBits) flags(total);
  for (size_t i = 0; i < total; ++i)
    flags[i] = from[i] >= 0 ? FlagBits[static_cast<size_t>(from[i])] : Piece.FlagBits[static_cast<size_t>(-1 - from[i])];

  const auto location = [](const TJointTimeline& t, size_t k, size_t c) {
    return !t.Locations.empty() ? t.Locations[3 * k + c]
                                : !t.SingleLocations.empty() ? static_cast<double>(t.SingleLocations[3 * k + c]) : 0.0;
  };
  std::vector<double> doubleLocations;
  std::vector<float> singleLocations;
  // When either timeline holds double locations, the merge runs in doubles. The result is dropped
  // when all values are +0.0, narrowed when all are exact singles, and otherwise kept as doubles.
  if (!Locations.empty() || !Piece.Locations.empty()) {
    merge(doubleLocations, 3, location);
    if (std::all_of(doubleLocations.begin(), doubleLocations.end(), IsPositiveZero)) {
      Release(doubleLocations);
    } else {
      float single = 0;
      if (std::all_of(doubleLocations.begin(), doubleLocations.end(), [&](double v) { return ExactSingle(v, single); })) {
        singleLocations.assign(doubleLocations.begin(), doubleLocations.end());
        Release(doubleLocations);
      }
    }
  } else if (!SingleLocations.empty() || !Piece.SingleLocations.empty()) {
    merge(singleLocations, 3, [](const TJointTimeline& t, size_t k, size_t c) {
      return t.SingleLocations.empty() ? 0.0f : t.SingleLocations[3 * k + c];
    });
    // A zero bit pattern means +0.0f only, so a negative zero keeps the column.
    if (std::all_of(singleLocations.begin(), singleLocations.end(), [](float v) { return std::bit_cast<uint32_t>(v) == 0; }))
      Release(singleLocations);
  }
  std::vector<double> scales;
  if (!Scales.empty() || !Piece.Scales.empty()) {
    merge(scales, 3, [](const TJointTimeline& t, size_t k, size_t c) { return t.Scales.empty() ? 1.0 : t.Scales[3 * k + c]; });
    // Unit scale everywhere drops the column, as Adopt would.
    if (std::all_of(scales.begin(), scales.end(), IsOne)) Release(scales);
  }
  // As Adopt: positions 0 to total - 1 take no room.
  if (total == 0 || (frames.front() == 0 && frames.back() == static_cast<int32_t>(total) - 1)) Release(frames);
  Release(from);
  // Clear runs only after both timelines have been fully read into the merged columns, and before
  // they are moved in.
  Clear();
  Size = static_cast<int>(total);
  Positions = std::move(frames);
  // Follows whether the doubles survived the narrowing above.
  DoubleRotations = !doubles.empty();
  DoubleValues = std::move(doubles);
  SingleValues = std::move(singles);
  FlagBits = std::move(flags);
  SingleLocations = std::move(singleLocations);
  Locations = std::move(doubleLocations);
  Scales = std::move(scales);
}

// The variable frames holds each sample's new frame, and order lists the samples sorted by it; the
// sort needs no stability because a permutation gives distinct frames. For samples in frames 0, 1
// and 2 with NewFrame {2, 0, 1}, order is {1, 2, 0} and the positions are 0..2, so they are
// dropped.
void TJointTimeline::PermuteFrames(const std::vector<int32_t>& NewFrame) {
  if (Size == 0) return;
  std::vector<int32_t> frames(static_cast<size_t>(Size));
  for (int k = 0; k < Size; ++k) frames[static_cast<size_t>(k)] = NewFrame[static_cast<size_t>(FramePosition(k))];
  std::vector<int32_t> order(static_cast<size_t>(Size));
  for (int k = 0; k < Size; ++k) order[static_cast<size_t>(k)] = k;
  std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return frames[static_cast<size_t>(a)] < frames[static_cast<size_t>(b)]; });
  const auto permute = [&](auto& Values, size_t Width) {
    if (Values.empty()) return;
    // Each column is gathered into a copy of itself, so the copy has the right length and
    // allocator type before it replaces the column.
    auto moved = Values;
    for (size_t k = 0; k < order.size(); ++k)
      std::copy_n(Values.begin() + static_cast<std::ptrdiff_t>(Width * static_cast<size_t>(order[k])), Width,
                  moved.begin() + static_cast<std::ptrdiff_t>(Width * k));
    Values = std::move(moved);
  };
  permute(SingleValues, 4);
  permute(DoubleValues, 4);
  permute(SingleLocations, 3);
  permute(Locations, 3);
  permute(Scales, 3);
  permute(FlagBits, 1);
  std::vector<int32_t> positions(static_cast<size_t>(Size));
  for (size_t k = 0; k < order.size(); ++k) positions[k] = frames[static_cast<size_t>(order[k])];
  Positions = positions.front() == 0 && positions.back() == Size - 1 ? std::vector<int32_t>() : std::move(positions);
}

void TJointTimeline::Adopt(std::vector<int32_t> FramePositions, std::vector<double> Rotations,
                             std::vector<double> SampleLocations, std::vector<double> SampleScales,
                             std::vector<uint8_t> Flags) {
  Clear();
  // Size comes from the flags, so Flags must hold exactly one byte per sample.
  Size = static_cast<int>(Flags.size());
  // Positions are kept only when they are not exactly 0..Size-1; {0, 1, 2} with Size 3 is dropped,
  // while {0, 2, 3} is kept.
  if (!FramePositions.empty() && !(FramePositions.front() == 0 && FramePositions.back() == Size - 1))
    Positions = std::move(FramePositions);
  decltype(SingleValues) singles(Rotations.size());  // each written below while all are exact
  bool exact = true;
  // Stops at the first value that is not an exact single; the singles are then discarded, so the
  // rest need no writing.
  for (size_t i = 0; i < Rotations.size() && exact; ++i) exact = ExactSingle(Rotations[i], singles[i]);
  if (exact) {
    SingleValues = std::move(singles);
  } else {
    DoubleRotations = true;
    DoubleValues = std::move(Rotations);
  }
  // Empty locations, or all +0.0, store nothing. Otherwise they are stored as singles when every
  // value is exact, and as doubles when not.
  if (!std::all_of(SampleLocations.begin(), SampleLocations.end(), IsPositiveZero)) {
    std::vector<float> narrow(SampleLocations.size());
    bool narrowed = true;
    for (size_t i = 0; i < SampleLocations.size() && narrowed; ++i) narrowed = ExactSingle(SampleLocations[i], narrow[i]);
    if (narrowed)
      SingleLocations = std::move(narrow);
    else
      Locations = std::move(SampleLocations);
  }
  if (!std::all_of(SampleScales.begin(), SampleScales.end(), IsOne)) Scales = std::move(SampleScales);
  FlagBits.assign(Flags.begin(), Flags.end());
}

}  // namespace kalivor
