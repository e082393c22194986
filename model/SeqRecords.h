#pragma once

// The records of an animation: a joint record (a joint's definition, or its sample in one frame),
// the list of joint definitions, a frame with its figure-level channels, the key flags of a
// sample, and the small rules that every reader and writer shares (the error type, frame keys,
// joint-name comparison, single precision).

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/Quaternion.h"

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
class TSeqJoint {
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

  void Assign(const TSeqJoint& Source) { *this = Source; }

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

struct TNamedJoint {
  std::string Name;
  TSeqJoint Joint;
};

// Joint definitions by name, in insertion order, at most one per name (ASCII case folding); a name
// keeps the spelling with which it was added. Records are held by value: a pointer or reference
// to one stays valid only until the next addition or removal.
class TJointList {
 public:
  int Count() const { return static_cast<int>(Items.size()); }
  bool Empty() const { return Items.empty(); }
  // Name at position i; empty text outside 0..Count()-1.
  const std::string& Name(int i) const;
  TSeqJoint& At(int i) { return Items[static_cast<size_t>(i)].Joint; }
  const TSeqJoint& At(int i) const { return Items[static_cast<size_t>(i)].Joint; }
  // Position of the record named Name, or -1. Hint, when in range, is tried first.
  int IndexOf(std::string_view Name, int Hint = -1) const;
  const TSeqJoint* Find(std::string_view Name, int Hint = -1) const;

  std::vector<TNamedJoint>::const_iterator begin() const { return Items.begin(); }
  std::vector<TNamedJoint>::const_iterator end() const { return Items.end(); }

 private:
  friend class TSeqAnimation;
  TSeqJoint& Append(std::string_view Name, const TSeqJoint& Joint = TSeqJoint());
  void Insert(int i, std::string_view Name, const TSeqJoint& Joint);
  void RemoveAt(int i);
  void RenameAt(int i, std::string_view NewName);
  void Clear() { Items.clear(); }

  std::vector<TNamedJoint> Items;
};

// One frame: its number and the figure-level channels (end groups) that a binary file stores
// after the joint tracks, in single precision, quaternions w first. The joints' samples in the
// frame are held by the animation, in the timelines of the joints (TJointTimeline).
class TSeqFrame {
 public:
  explicit TSeqFrame(int32_t Number) : FrameNumber(Number) {}

  float LocationX = 0, LocationY = 0, LocationZ = 0;              // end groups 1 to 3
  float RotationW = 1, RotationX = 0, RotationY = 0, RotationZ = 0;  // end group 4
  float Group5 = 0, Group6 = 0, Group7 = 0, Group8 = 0;          // end groups 5 to 8
  float Group9W = 1, Group9X = 0, Group9Y = 0, Group9Z = 0;      // end group 9
  bool HasLocationX = false, HasLocationY = false, HasLocationZ = false;
  bool HasRotation = false;
  bool HasGroup5 = false, HasGroup6 = false, HasGroup7 = false, HasGroup8 = false, HasGroup9 = false;
  int32_t FrameNumber;

  // Copies the channels, their flags and the frame number.
  void Assign(const TSeqFrame& Source) { *this = Source; }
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
uint8_t SampleFlags(const TSeqJoint& Sample);
void ApplySampleFlags(uint8_t Flags, TSeqJoint& Sample);

}  // namespace kalivor
