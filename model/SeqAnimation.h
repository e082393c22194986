#pragma once

// The animation model: joint records, frames and the animation that holds them, with the readers,
// writers and edits that work on a whole animation. No user interface, no process-wide state.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "geometry/Quaternion.h"
#include "model/ColumnBlock.h"

namespace kalivor {

// The one error type of readers and writers; what() is the user's text, exact and stable.
class ESeqError : public std::runtime_error {
 public:
  explicit ESeqError(const std::string& Message) : std::runtime_error(Message) {}
};

// +1 for x >= 0 (both zeros), -1 otherwise (negative or NaN). Never 0.
int32_t SignOf(double x);
// v rounded to single precision; beyond the single range it becomes an infinity of its sign (a
// plain conversion would be undefined there). NaN stays NaN.
float ToSingle(double v);
// WrapAngle with a period of 360 degrees.
double WrapDegrees(double value);

// Joint names compare by ASCII case folding: a-z equal A-Z, no other byte folds.
bool SameJointName(std::string_view A, std::string_view B);

// Why a text SEQ file cannot carry Name as a joint name, or empty text when it can: its reader
// splits a joint line into tokens at blanks, control bytes, "," and ";", skips a line that begins
// with a comment character (\ / # ! $ ; ' ", the quote also opening a quoted token), treats "="
// as a key's separator, and ignores a joint line without a name.
std::string TextNameProblem(std::string_view Name);

// Frame number written with at least 12 digits, zero padded; a negative number gets a leading "-".
std::string FrameKey(int32_t n);

// Whether the viewer corrects the frame numbers of an animation of FileKind whose first frame is
// FirstFrame when it opens its file ("Correcting binary Frame offset from 0 to 1..."): a binary
// SEQ starts at frame 1, a text SEQ at frame 0. RebaseFrameNumbers makes the correction.
bool NeedsFrameOffsetCorrection(uint8_t FileKind, int32_t FirstFrame);

// One joint record: a joint definition (held by the animation, only its flags matter) or a joint
// sample in one frame (held by that frame). Its name is the key under which its owner holds it.
class TqzSeqJoint {
 public:
  // The flags together, between the rotation and the scale: a sample takes 88 bytes instead of
  // 96 (which counts when an animation holds millions), and the rotation and its flag stay close.
  TVec3 Location{0, 0, 0};
  TQuaternion Rotation{0, 0, 0, 1};
  bool HasRotation = false;
  bool HasLocation = false;
  bool HasLocationY = false;
  bool HasLocationX = false;
  bool HasLocationZ = false;
  bool HasScale = false;
  TVec3 Scale{1, 1, 1};

  void Assign(const TqzSeqJoint& Source) { *this = Source; }

  double GetQuatW() const { return Rotation.w; }
  double GetQuatX() const { return Rotation.x; }
  double GetQuatY() const { return Rotation.y; }
  double GetQuatZ() const { return Rotation.z; }
  void SetQuatW(double v) { Rotation.w = v; }
  void SetQuatX(double v) { Rotation.x = v; }
  void SetQuatY(double v) { Rotation.y = v; }
  void SetQuatZ(double v) { Rotation.z = v; }
  // Stores the quaternion as given (no normalisation).
  void SetRotation(const TQuaternion& q) { Rotation = q; }
  double RotationModulus() const;

  // A stored component of magnitude below 1e-6 reads as +-1e-6 (sign by SignOf), so a scale is
  // never written or interpolated as 0. The stored value is not changed.
  double GetScaleX() const;
  double GetScaleY() const;
  double GetScaleZ() const;
  void SetScaleX(double v) { Scale.x = v; }
  void SetScaleY(double v) { Scale.y = v; }
  void SetScaleZ(double v) { Scale.z = v; }

  void SetHasLocation(bool v) { HasLocation = v; }
  void SetHasLocationX(bool v) { HasLocationX = v; }
  void SetHasLocationY(bool v) { HasLocationY = v; }
  void SetHasLocationZ(bool v) { HasLocationZ = v; }
  void SetHasRotation(bool v) { HasRotation = v; }
  void SetHasScale(bool v) { HasScale = v; }
};

struct TqzNamedJoint {
  std::string Name;
  TqzSeqJoint Joint;
};

// Joint definitions by name, in insertion order, at most one per name (ASCII case folding); a name
// keeps the spelling with which it was added. Records are held by value: a pointer or reference
// to one stays valid only until the next addition or removal.
class TqzJointList {
 public:
  int Count() const { return static_cast<int>(Items.size()); }
  bool Empty() const { return Items.empty(); }
  // Name at position i; empty text outside 0..Count()-1.
  const std::string& Name(int i) const;
  TqzSeqJoint& At(int i) { return Items[static_cast<size_t>(i)].Joint; }
  const TqzSeqJoint& At(int i) const { return Items[static_cast<size_t>(i)].Joint; }
  // Position of the record named Name, or -1. Hint, when in range, is tried first.
  int IndexOf(std::string_view Name, int Hint = -1) const;
  const TqzSeqJoint* Find(std::string_view Name, int Hint = -1) const;

  std::vector<TqzNamedJoint>::const_iterator begin() const { return Items.begin(); }
  std::vector<TqzNamedJoint>::const_iterator end() const { return Items.end(); }

 private:
  friend class TqzSeqAnim;
  TqzSeqJoint& Append(std::string_view Name, const TqzSeqJoint& Joint = TqzSeqJoint());
  void Insert(int i, std::string_view Name, const TqzSeqJoint& Joint);
  void RemoveAt(int i);
  void RenameAt(int i, std::string_view NewName);
  void Clear() { Items.clear(); }

  std::vector<TqzNamedJoint> Items;
};

// One frame: its number and the figure-level channels (end groups) that a binary file stores
// after the joint tracks, in single precision, quaternions w first. The joints' samples in the
// frame are held by the animation, in the timelines of the joints (TqzJointTimeline).
class TqzSeqFrame {
 public:
  explicit TqzSeqFrame(int32_t Number) : FrameNumber(Number) {}

  float LocationX = 0, LocationY = 0, LocationZ = 0;              // end groups 1 to 3
  float RotationW = 1, RotationX = 0, RotationY = 0, RotationZ = 0;  // end group 4
  float Group5 = 0, Group6 = 0, Group7 = 0, Group8 = 0;          // end groups 5 to 8
  float Group9W = 1, Group9X = 0, Group9Y = 0, Group9Z = 0;      // end group 9
  bool HasLocationX = false, HasLocationY = false, HasLocationZ = false;
  bool HasRotation = false;
  bool HasGroup5 = false, HasGroup6 = false, HasGroup7 = false, HasGroup8 = false, HasGroup9 = false;
  int32_t FrameNumber;

  // Copies the channels, their flags and the frame number.
  void Assign(const TqzSeqFrame& Source) { *this = Source; }
  // End group 4, the figure's rotation, as a quaternion.
  TQuaternion FigureRotation() const { return {RotationX, RotationY, RotationZ, RotationW}; }
};

// The six key flags of a sample as bits, as a timeline keeps them.
enum ESampleFlag : uint8_t {
  kSampleHasRotation = 1,
  kSampleHasLocation = 2,
  kSampleHasLocationX = 4,
  kSampleHasLocationY = 8,
  kSampleHasLocationZ = 16,
  kSampleHasScale = 32,
};
uint8_t SampleFlags(const TqzSeqJoint& Sample);
void ApplySampleFlags(uint8_t Flags, TqzSeqJoint& Sample);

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
class TqzJointTimeline {
 public:
  int Count() const { return Size; }
  int FramePosition(int k) const { return Positions.empty() ? k : Positions[static_cast<size_t>(k)]; }
  // The k of the sample in the frame at position Frame, or -1 when the joint has none there.
  int Find(int Frame) const;
  // The first k whose frame position is Frame or later (Count() when none).
  int LowerBound(int Frame) const;

  TQuaternion Rotation(int k) const;
  TVec3 Location(int k) const;
  // The stored scale (the floor of TqzSeqJoint's getters is not applied).
  TVec3 Scale(int k) const;
  uint8_t Flags(int k) const { return FlagBits[static_cast<size_t>(k)] & kKeyFlags; }
  // Whether the sample's frame lists it among the samples it lists last (TqzSeqAnim).
  bool ListedLast(int k) const { return (FlagBits[static_cast<size_t>(k)] & kListedLast) != 0; }
  bool HasRotation(int k) const { return (Flags(k) & kSampleHasRotation) != 0; }
  // The whole sample as a record.
  TqzSeqJoint Sample(int k) const;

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
  void Append(int Frame, const TqzSeqJoint& Value);
  // Inserts a sample at k (the order of frame positions must stay ascending).
  void Insert(int k, int Frame, const TqzSeqJoint& Value);
  void Erase(int k);
  void Set(int k, const TqzSeqJoint& Value);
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
  // Negates the x and z components of every rotation (exact in either precision).
  void NegateRotationsXZ();
  // The samples in the frames at Taken (ascending positions) move to Out (replaced), each into the
  // frame of its index in Taken; the others move back by the number of taken frames before theirs.
  void SplitFrames(const std::vector<int32_t>& Taken, TqzJointTimeline& Out);
  // The reverse: frames are inserted at Inserted (ascending positions among the frames afterwards),
  // the samples move up to make room, and the samples of Piece (frame = index in Inserted) go in.
  void MergeFrames(const std::vector<int32_t>& Inserted, const TqzJointTimeline& Piece);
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

// A joint taken out of an animation whole, to be put back exactly: its definition with its
// spelling and position, its timeline, and where a frame lists its samples in an order of its
// own, the sample's place in that frame; samples spelt otherwise than the definition.
struct TqzRemovedJoint {
  int Position = -1;  // of the definition; -1 when nothing was taken
  std::string Name;   // the definition's spelling
  TqzSeqJoint Definition;
  TqzJointTimeline Samples;
  // (sample k, place among its frame's samples) for frames that keep their own order.
  std::vector<std::pair<int32_t, int32_t>> Places;
  // (sample k, spelling) for samples spelt otherwise.
  std::vector<std::pair<int32_t, std::string>> OtherSpellings;
};

// One sample of a frame, as the frame lists it: the joint (its definition's position), the
// spelling of its name in that frame, and its values.
struct TqzFrameSample {
  int Joint;
  std::string_view Name;
  TqzSeqJoint Sample;
};

// Frames taken out of an animation whole, to be put back exactly (or frames made elsewhere, to be
// put in): their positions, their records, each joint's samples in them and how each frame lists
// its samples.
struct TqzTakenFrames {
  // How one frame lists its samples: every sample in the frame's order, each with its spelling
  // (empty text for the definition's own).
  using TOrder = std::vector<std::pair<int32_t, std::string>>;
  struct TListing {
    int32_t Order = -1;      // into Orders; -1 when the frame lists its samples in the plain order
    int32_t LastJoint = -1;  // no sample of the frame has a joint position above this
    bool Tail = false;       // some samples of the frame may be listed last
  };
  // Ascending positions of the frames in the animation that holds them.
  std::vector<int32_t> Positions;
  std::vector<TqzSeqFrame> Frames;
  // One per joint of the animation; a sample's frame position is the frame's index here.
  std::vector<TqzJointTimeline> Samples;
  // One per frame; empty (all plain) for frames made elsewhere.
  std::vector<TListing> Listings;
  std::vector<TOrder> Orders;
};

// Destination of the binary writer's bytes; Write throws on failure. Tests use sinks that fail.
class TByteSink {
 public:
  virtual ~TByteSink() = default;
  virtual void Write(const uint8_t* Data, size_t Size) = 0;
};

// Called before a binary save of an animation with fewer than four end groups; sets Add to true
// to have a default set of four written instead.
using TIncompleteEndGroupsEvent = std::function<void(bool& Add)>;

// Frames times joints above this makes a binary file, or the resampling, fail instead of
// exhausting memory.
inline constexpr int64_t kMaxSamples = 10'000'000;

// One animation: joint definitions in insertion order, frames in ascending frame number, and for
// each joint its timeline of samples. A sample is addressed by the position of its frame and the
// position of its joint's definition. Every frame also lists its samples in an order of its own
// (the order in which they were added) and under a spelling of its own (the definition's, or the
// one a file gave in another letter case), which dump shows. Usually that order costs nothing:
// the samples a frame does not list last, by joint position, then those it lists last (a binary
// file's samples without a key), by joint position; only a frame in another order keeps a list.
class TqzSeqAnim {
 public:
  TqzSeqAnim() = default;
  TqzSeqAnim(const TqzSeqAnim&) = delete;
  TqzSeqAnim& operator=(const TqzSeqAnim&) = delete;

  // First four bytes of a binary file (empty until the first Clear, 7F 7F 7F 79 after it).
  std::string Header;
  std::string ModelName;
  std::string RootName;
  // Frame numbers per second: 30 for a binary SEQ, 1000 for a text SEQ (milliseconds).
  double FramesPerSecond = 0.0;
  int32_t EndGroupCount = 0;
  TIncompleteEndGroupsEvent OnIncompleteEndGroups;
  // 0 nothing loaded, 1 binary SEQ, 2 text SEQ.
  uint8_t FileKind = 0;
  // The binary reader refuses a file whose frames times joints exceed this, and the resampling an
  // animation whose result would. Kept by Clear and not copied by Assign, like the callback.
  int64_t SampleLimit = kMaxSamples;
  // Joint names that a reader met in another letter case than the definition it merged them into
  // (two tracks or blocks of one joint): (the definition's spelling, the other spelling), each pair
  // once, in the order met. Cleared by Clear, copied by Assign; edits leave it as the file had it.
  std::vector<std::pair<std::string, std::string>> MergedSpellings;

  void Clear();
  std::string HeaderText() const { return Header; }
  bool IsLoaded() const { return FileKind != 0; }

  // Joint definitions. A new definition has no samples.
  const TqzJointList& Joints() const { return JointDefs; }
  TqzSeqJoint& FindOrAddJoint(std::string_view Name, int* Position = nullptr);
  int JointCount() const { return JointDefs.Count(); }
  std::string JointName(int i) const { return JointDefs.Name(i); }
  TqzSeqJoint* FindJoint(std::string_view Name);
  const TqzSeqJoint* FindJoint(std::string_view Name) const;
  bool HasPelvisJoint() const { return JointIndex("pelvis") >= 0; }
  int JointIndex(std::string_view Name) const;

  // Notes in MergedSpellings that a reader merged Spelling into the definition at Joint, when
  // the two are spelt differently.
  void NoteMergedSpelling(int Joint, std::string_view Spelling);

  // Frames, in ascending frame number. A pointer or reference to a frame stays valid until the
  // next frame is added or removed. Adding a frame before the last one moves the samples of the
  // later frames (time linear in them): builders add frames in ascending order, or all frames
  // first.
  TqzSeqFrame& FindOrAddFrame(int32_t n, int* Position = nullptr);
  int FrameCount() const { return static_cast<int>(Frames.size()); }
  // Frame number at position i; 0 outside 0..FrameCount()-1.
  int32_t FrameNumber(int i) const;
  int32_t FirstFrameNumber() const;
  int32_t LastFrameNumber() const;
  TqzSeqFrame* FirstFrame();
  const TqzSeqFrame* FirstFrame() const;
  // Frame at position i (nullptr outside the range); constant time.
  TqzSeqFrame* FrameAt(int i);
  const TqzSeqFrame* FrameAt(int i) const;
  // Position of the frame numbered n, or -1.
  int FramePosition(int32_t n) const;
  TqzSeqFrame* FindFrame(int32_t n);
  const TqzSeqFrame* FindFrame(int32_t n) const;
  // Removes the frame at position i with its samples; later frames move one position back.
  void RemoveFrame(int i);
  // Gives the frame at position i the number NewNumbers[i] (one per frame, all different); the
  // frames are then sorted again, each with its samples and its own order (retiming, reversing).
  // Raises std::invalid_argument, changing nothing, when the count or the uniqueness is wrong.
  void RenumberFrames(const std::vector<int32_t>& NewNumbers);
  // Takes out the frames at Positions (ascending, each in range) with their samples and gives
  // them all back; the other frames close up. Time linear in the frames and the samples.
  TqzTakenFrames TakeFrames(const std::vector<int32_t>& Positions);
  // Puts frames in, each at its position among the frames afterwards (Frames.Positions), with their
  // samples and listings: what TakeFrames gave, on the animation as it left it, or frames made
  // elsewhere with one timeline per joint. Their numbers must keep the frames in ascending order
  // and unique; raises std::invalid_argument, changing nothing, otherwise.
  void PutFrames(TqzTakenFrames&& Frames);

  // Samples, by frame position and joint position (both in range). Reading an absent sample
  // gives nothing; writing one adds it, last in its frame's order, spelt as its definition (or as
  // Spelling, when given: the definition's name in another letter case).
  bool HasSample(int Frame, int Joint) const;
  std::optional<TqzSeqJoint> Sample(int Frame, int Joint) const;
  void SetSample(int Frame, int Joint, const TqzSeqJoint& Value, std::string_view Spelling = {});
  // False when there was no sample.
  bool RemoveSample(int Frame, int Joint);
  // Samples of all joints together.
  int64_t SampleCount() const;
  // The sample of the joint named Name (any letter case) in the frame numbered n, if any.
  std::optional<TqzSeqJoint> FindFrameJoint(int32_t n, std::string_view Name) const;
  // Building: the frame numbered n and the definition named Name are added when missing, then the
  // sample is written as SetSample does (spelt as Name when it is added and Name differs in case).
  void SetFrameJoint(int32_t n, std::string_view Name, const TqzSeqJoint& Value);

  // One joint's samples over time (a column walk: constant time per sample).
  const TqzJointTimeline& Timeline(int Joint) const { return Columns[static_cast<size_t>(Joint)]; }
  // One frame's samples in the frame's own order, each under its spelling in the frame; Out is
  // replaced. Time linear in the joints (one lookup in each timeline).
  void FrameSamples(int Frame, std::vector<TqzFrameSample>& Out) const;

  // Removes the joint at position Joint (definition, timeline, its place in every frame) and
  // gives it all back; later joints move one position back. Time linear in the frames.
  TqzRemovedJoint TakeJoint(int Joint);
  // The same for the joint named Name (any letter case), as DeleteJoint removes it; Position -1
  // and nothing changed when no joint has that name.
  TqzRemovedJoint TakeJoint(std::string_view Name);
  // Puts back what TakeJoint removed, on the animation as TakeJoint left it: the definition at its
  // position, every sample at its place in its frame under its spelling.
  void RestoreJoint(TqzRemovedJoint&& Joint);
  // The frames (positions) whose sample of the joint is spelt otherwise than the definition, with
  // that spelling.
  std::vector<std::pair<int32_t, std::string>> OtherSpellings(int Joint) const;
  // How frame Frame spells the name of its sample of Joint: another letter case of the
  // definition's name, or the definition's own (empty text gives the same).
  void SetSampleSpelling(int Frame, int Joint, std::string_view Spelling);

  // Whole animation.
  bool DoIncompleteEndGroups();
  void Assign(const TqzSeqAnim& Source);
  // Moves the first frame to 1 (binary) or 0 (text); false when nothing had to move. When the
  // moved numbers would not fit 32 bits the frames keep their numbers (false as well).
  bool RebaseFrameNumbers();

  // Binary SEQ. LoadBinary raises ESeqError on a file that is not a binary SEQ, that ends early
  // or that declares more than the data can hold.
  bool LoadBinary(const std::string& FileName);
  bool LoadBinaryFromBuffer(std::span<const uint8_t> Data);
  // False (and no file) when there are no frames; raises ESeqError otherwise on failure, leaving
  // an existing file untouched (the data goes to a temporary file renamed over the target).
  bool SaveBinary(const std::string& FileName);
  bool SaveBinaryToSink(TByteSink& Sink);

  // Text SEQ. FileName gives ModelName (the name without its folder).
  bool LoadText(const std::string& FileName);
  bool LoadTextFromBuffer(std::string_view Data, const std::string& FileName);
  // Writes what the resampling (Normalise) would give, for the joints written only; this
  // animation is never changed. Atomic like SaveBinary. Raises ESeqError, writing nothing, when
  // a joint's name cannot be written in a text file (TextNameProblem).
  void SaveText(bool Walking, int32_t TagLimit, double Stretch, const std::string& FileName);
  std::string SaveTextToString(bool Walking, int32_t TagLimit, double Stretch) const;
  // The position of the first joint that a text save with TagLimit writes and whose name a text
  // file cannot carry (TextNameProblem), or -1.
  int FirstJointTextCannotCarry(int32_t TagLimit) const;

  // Binary first, then text; on failure the animation is cleared and the text reader's error raised.
  bool LoadFromFile(const std::string& FileName);

  // Resampling before a text save: every frame gets a sample of every joint. Raises ESeqError,
  // changing nothing, when frames times joints would exceed SampleLimit.
  bool Normalise();

  // Joint edits.
  int32_t InvertQuatXZ();
  bool DeleteJoint(std::string_view Name);
  bool RenameJoint(std::string_view Old, std::string_view New);

  // Figure-level edits.
  void Rescale(double X, double Y, double Z);
  bool SetFirstFrame();
  // Whether the initial position of a binary animation is unset: the viewer's red warning and what
  // SetFirstFrame corrects. A binary SEQ with end groups or a pelvis whose first frame does not key
  // the figure's location (all three axes) and rotation.
  bool InitialPositionUnset() const;

  // Bytes held by the joints' timelines, the frames and the frames' own orders (capacity).
  size_t HeldBytes() const;

 private:
  friend class TSeqStoreAccess;

  // How one frame lists its samples when that differs from the plain order (ascending joint
  // positions, each spelt as its definition): every sample, in the frame's order.
  struct TLayoutEntry {
    int32_t Joint;
    int32_t Spelling;  // into Spellings; -1 for the definition's
  };
  struct TFrameState {
    // Into Layouts, or -1 when the frame lists its samples in the plain order.
    int32_t Layout = -1;
    // No sample of this frame has a joint position above this (an upper bound): a sample added
    // for a later joint keeps the plain order.
    int32_t LastJoint = -1;
    // Some samples of the frame may be listed last.
    bool Tail = false;
  };

  void RebuildJointIndex();
  TqzJointTimeline& Column(int Joint) { return Columns[static_cast<size_t>(Joint)]; }
  int32_t SpellingIndex(std::string_view Spelling);
  // Gives the frame a layout listing its samples in the plain order (when it has none).
  std::vector<TLayoutEntry>& MakeLayout(int Frame);
  void DropLayout(int Frame);
  // Adds frame positions to the frames' states and layouts, as a frame inserted at i does.
  void InsertFrameState(int i);

  TqzJointList JointDefs;
  // Folded name -> position in JointDefs, so that files with many joints stay linear.
  std::unordered_map<std::string, int> JointPositions;
  std::vector<TqzSeqFrame> Frames;
  std::vector<TqzJointTimeline> Columns;  // one per definition
  std::vector<TFrameState> FrameStates;   // one per frame
  std::vector<std::vector<TLayoutEntry>> Layouts;
  std::vector<std::string> Spellings;
};

}  // namespace kalivor
