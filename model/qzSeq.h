#pragma once

// The animation model: joint records, frames and the animation that holds them, with the readers,
// writers and edits that work on a whole animation. No user interface, no process-wide state.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "geometry/GeometryLong.h"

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

// Frame number written with at least 12 digits, zero padded; a negative number gets a leading "-".
std::string FrameKey(int32_t n);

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

// Joint records by name, in insertion order, at most one per name (ASCII case folding); a name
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
  // Position of the record named Name, or -1. Hint, when in range, is tried first: callers that
  // know where the record usually is (its definition's position) get a constant-time lookup.
  int IndexOf(std::string_view Name, int Hint = -1) const;
  TqzSeqJoint* Find(std::string_view Name, int Hint = -1);
  const TqzSeqJoint* Find(std::string_view Name, int Hint = -1) const;
  // The record named Name, or a new default record appended under Name as given.
  TqzSeqJoint& FindOrAdd(std::string_view Name, int* Position = nullptr, int Hint = -1);
  // Appends without looking for an existing record of that name (caller guarantees uniqueness).
  TqzSeqJoint& Append(std::string_view Name, const TqzSeqJoint& Joint = TqzSeqJoint());
  void RemoveAt(int i);
  // Inserts before position i (0..Count()); for putting back a record that an undoable edit took out.
  void InsertAt(int i, std::string_view Name, const TqzSeqJoint& Joint);
  void RenameAt(int i, std::string_view NewName);
  void Clear() { Items.clear(); }
  void Reserve(int n) { Items.reserve(static_cast<size_t>(n)); }
  void ShrinkToFit() { Items.shrink_to_fit(); }

  std::vector<TqzNamedJoint>::iterator begin() { return Items.begin(); }
  std::vector<TqzNamedJoint>::iterator end() { return Items.end(); }
  std::vector<TqzNamedJoint>::const_iterator begin() const { return Items.begin(); }
  std::vector<TqzNamedJoint>::const_iterator end() const { return Items.end(); }

 private:
  std::vector<TqzNamedJoint> Items;
};

// One frame: the samples of the joints in it and the figure-level channels (end groups) that a
// binary file stores after the joint tracks, in single precision, quaternions w first.
class TqzSeqFrame {
 public:
  explicit TqzSeqFrame(int32_t Number) : FrameNumber(Number) {}

  TqzJointList Joints;
  float LocationX = 0, LocationY = 0, LocationZ = 0;              // end groups 1 to 3
  float RotationW = 1, RotationX = 0, RotationY = 0, RotationZ = 0;  // end group 4
  float Group5 = 0, Group6 = 0, Group7 = 0, Group8 = 0;          // end groups 5 to 8
  float Group9W = 1, Group9X = 0, Group9Y = 0, Group9Z = 0;      // end group 9
  bool HasLocationX = false, HasLocationY = false, HasLocationZ = false;
  bool HasRotation = false;
  bool HasGroup5 = false, HasGroup6 = false, HasGroup7 = false, HasGroup8 = false, HasGroup9 = false;
  int32_t FrameNumber;

  // The sample named Name (any letter case), or a new default sample appended under Name.
  TqzSeqJoint& FindOrAddJoint(std::string_view Name, int* Position = nullptr, int Hint = -1) {
    return Joints.FindOrAdd(Name, Position, Hint);
  }
  // Removes the first sample named Name; false when there is none.
  bool DeleteJoint(std::string_view Name);
  // Gives the name New to every sample named Old; true when at least one was renamed.
  bool RenameJoint(std::string_view Old, std::string_view New);
  // Deep copy: samples, channels, flags and the frame number.
  void Assign(const TqzSeqFrame& Source) { *this = Source; }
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

// Frames times joints above this makes a binary file fail instead of exhausting memory.
inline constexpr int64_t kMaxSamples = 10'000'000;

// ---- Undo support (model/qzSeqEditInverses.cpp) ----
// A joint taken out of an animation whole, to be put back exactly: its definition with its
// spelling and position, and each frame's sample with its place in that frame.
struct TqzRemovedSample {
  int32_t FramePosition;
  int32_t Slot;  // position among the frame's samples
  TqzSeqJoint Sample;
};
struct TqzRemovedJoint {
  int Position = -1;  // of the definition; -1 when nothing was taken
  std::string Name;   // the definition's spelling
  TqzSeqJoint Definition;
  std::vector<TqzRemovedSample> Samples;  // in frame order
  // Samples spelt otherwise than the definition (another letter case): index into Samples, spelling.
  std::vector<std::pair<int32_t, std::string>> OtherSpellings;
};
// ---- end of undo support ----

// One animation: joint definitions in insertion order, frames in ascending frame number.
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
  // The binary reader refuses a file whose frames times joints exceed this (memory grows with it,
  // about 150 bytes per sample). Kept by Clear and not copied by Assign, like the callback.
  int64_t SampleLimit = kMaxSamples;

  void Clear();
  std::string HeaderText() const { return Header; }
  bool IsLoaded() const { return FileKind != 0; }

  // Joint definitions.
  const TqzJointList& Joints() const { return JointDefs; }
  TqzSeqJoint& FindOrAddJoint(std::string_view Name, int* Position = nullptr);
  int JointCount() const { return JointDefs.Count(); }
  std::string JointName(int i) const { return JointDefs.Name(i); }
  TqzSeqJoint* FindJoint(std::string_view Name);
  const TqzSeqJoint* FindJoint(std::string_view Name) const;
  bool HasPelvisJoint() const { return JointIndex("pelvis") >= 0; }
  int JointIndex(std::string_view Name) const;

  // Frames. Pointers to frames stay valid until the frame is removed (Clear, Assign).
  TqzSeqFrame& FindOrAddFrame(int32_t n, int* Position = nullptr);
  int FrameCount() const { return static_cast<int>(FramesByNumber.size()); }
  // Frame number at position i; 0 outside 0..FrameCount()-1.
  int32_t FrameNumber(int i) const;
  int32_t FirstFrameNumber() const;
  int32_t LastFrameNumber() const;
  TqzSeqFrame* FirstFrame();
  const TqzSeqFrame* FirstFrame() const;
  // Frame at position i (nullptr outside the range); constant time once the order is built.
  TqzSeqFrame* FrameAt(int i);
  const TqzSeqFrame* FrameAt(int i) const;
  TqzSeqFrame* FindFrame(int32_t n);
  const TqzSeqFrame* FindFrame(int32_t n) const;
  TqzSeqJoint* FindFrameJoint(int32_t n, std::string_view Name);
  const TqzSeqJoint* FindFrameJoint(int32_t n, std::string_view Name) const;

  // Whole animation.
  bool DoIncompleteEndGroups();
  void Assign(const TqzSeqAnim& Source);
  // Moves the first frame to 1 (binary) or 0 (text); false when nothing had to move.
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
  // Writes a resampled copy; this animation is never changed. Atomic like SaveBinary.
  void SaveText(bool Walking, int32_t TagLimit, double Stretch, const std::string& FileName);
  std::string SaveTextToString(bool Walking, int32_t TagLimit, double Stretch) const;

  // Binary first, then text; on failure the animation is cleared and the text reader's error raised.
  bool LoadFromFile(const std::string& FileName);

  // Resampling before a text save.
  bool Normalise();

  // Joint edits.
  int32_t InvertQuatXZ();
  bool DeleteJoint(std::string_view Name);
  bool RenameJoint(std::string_view Old, std::string_view New);

  // Figure-level edits.
  void Rescale(double X, double Y, double Z);
  bool SetFirstFrame();

  // ---- Undo support (model/qzSeqEditInverses.cpp) ----
  // Removes the joint named Name exactly as DeleteJoint does and hands back all it removed;
  // Position -1 (and nothing changed) when no joint has that name.
  TqzRemovedJoint TakeJoint(std::string_view Name);
  // Puts back what TakeJoint removed, on the animation as TakeJoint left it.
  void RestoreJoint(TqzRemovedJoint&& Joint);
  // ---- end of undo support ----

 private:
  void RebuildJointIndex();
  void EnsureFrameOrder() const;

  TqzJointList JointDefs;
  // Folded name -> position in JointDefs, so that files with many joints stay linear.
  std::unordered_map<std::string, int> JointPositions;
  std::map<int32_t, std::unique_ptr<TqzSeqFrame>> FramesByNumber;
  // Frames by position, rebuilt lazily after an insertion.
  mutable std::vector<TqzSeqFrame*> FrameOrder;
  mutable bool FrameOrderValid = true;
};

}  // namespace kalivor
