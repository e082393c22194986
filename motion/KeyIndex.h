#pragma once

// The keys of an animation, by joint and by channel, in the order of time: what the pose at any
// time is computed from, so that a pose costs a binary search per joint instead of a scan of the
// frames. KeyIndexBuilder.h builds it from an animation; after an edit it is built again.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/Quaternion.h"

namespace kalivor {

// The rotation keys of one channel: frame numbers, strictly ascending, and the rotation stored at
// each, exactly as the animation holds it (not normalised).
class TRotationTrack {
 public:
  // Frame must be above the last key's.
  void Add(int32_t Frame, const TQuaternion& Value) {
    KeyFrames.push_back(Frame);
    KeyValues.push_back(Value);
  }
  void Reserve(size_t Keys) {
    KeyFrames.reserve(Keys);
    KeyValues.reserve(Keys);
  }
  // Gives back the room that Reserve made when less than half of it was used.
  void ShrinkIfSparse();
  int Count() const { return static_cast<int>(KeyFrames.size()); }
  bool Empty() const { return KeyFrames.empty(); }
  std::span<const int32_t> Frames() const { return KeyFrames; }
  std::span<const TQuaternion> Values() const { return KeyValues; }

  // The rotation at time T (a frame number, fractions allowed), of unit length: the spherical
  // interpolation along the shorter arc between the keys before and after T, each normalised
  // first; the first key's rotation before it, the last's after it; the identity without keys. A
  // key that is zero or not finite counts as the identity. At a key's frame: that key, normalised.
  TQuaternion At(double T) const;

 private:
  std::vector<int32_t> KeyFrames;
  std::vector<TQuaternion> KeyValues;
};

// The keys of one number: frame numbers, strictly ascending, and the value at each.
class TScalarTrack {
 public:
  void Add(int32_t Frame, double Value) {
    KeyFrames.push_back(Frame);
    KeyValues.push_back(Value);
  }
  int Count() const { return static_cast<int>(KeyFrames.size()); }
  bool Empty() const { return KeyFrames.empty(); }
  std::span<const int32_t> Frames() const { return KeyFrames; }
  std::span<const double> Values() const { return KeyValues; }

  // The value at T: linear between the keys around it, held before the first and after the last;
  // 0 without keys. A key that is not finite counts as 0.
  double At(double T) const;

 private:
  std::vector<int32_t> KeyFrames;
  std::vector<double> KeyValues;
};

// The first key frame above T, or below T, in Frames (ascending); false when there is none.
bool NextKeyFrame(std::span<const int32_t> Frames, double T, int32_t& Frame);
bool PreviousKeyFrame(std::span<const int32_t> Frames, double T, int32_t& Frame);

class TKeyIndex {
 public:
  // The animation's joints in its order, spelled as it spells them.
  const std::vector<std::string>& JointNames() const { return Names; }
  int JointCount() const { return static_cast<int>(Names.size()); }
  // Position of the joint named Name (ASCII case folding), or -1.
  int JointIndex(std::string_view Name) const;
  // The rotation keys of the Joint-th joint: the frames where its sample holds a rotation key.
  const TRotationTrack& JointRotation(int Joint) const { return Rotations[static_cast<size_t>(Joint)]; }
  // The figure's location, one track per axis (0 x, 1 y, 2 z), and its rotation: the frame-level
  // channels, from the frames that hold a key of each.
  const TScalarTrack& FigureLocation(int Axis) const { return Location[static_cast<size_t>(Axis)]; }
  const TRotationTrack& FigureRotation() const { return Rotation; }
  // Every frame number of the animation, ascending (keys or not).
  std::span<const int32_t> FrameNumbers() const { return Frames; }
  // Frame numbers per second: 30 for a binary SEQ, 1000 for a text SEQ (milliseconds).
  double FramesPerSecond() const { return Rate; }

  // For the builder.
  void Reset(std::vector<std::string> JointNames, double FramesPerSecond);
  TRotationTrack& JointRotation(int Joint) { return Rotations[static_cast<size_t>(Joint)]; }
  TScalarTrack& FigureLocation(int Axis) { return Location[static_cast<size_t>(Axis)]; }
  TRotationTrack& FigureRotation() { return Rotation; }
  void AddFrame(int32_t Frame) { Frames.push_back(Frame); }
  void ReserveFrames(size_t Count) { Frames.reserve(Count); }
  void ClearFrames() { Frames.clear(); }

 private:
  std::vector<std::string> Names;
  std::vector<TRotationTrack> Rotations;
  TScalarTrack Location[3];
  TRotationTrack Rotation;
  std::vector<int32_t> Frames;
  double Rate = 30.0;
};

}  // namespace kalivor
