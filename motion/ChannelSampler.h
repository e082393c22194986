#pragma once

// Every channel of an animation at any time, from its keys: what the edits that put keys where the
// animation had none (crop, retime, knit a loop) write there. Joint rotations and the figure's
// location and rotation come from the key index, exactly as the pose evaluation has them; joint
// locations and scales and the end groups 5 to 9 follow the same rules (linear between keys,
// spherical for rotations, held outside, TScalarTrack and TRotationTrack).

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "geometry/Quaternion.h"
#include "model/SeqAnimation.h"
#include "motion/KeyIndex.h"

namespace kalivor {

// A joint's channels and what makes a sample a key of each: HasRotation; any of the four location
// flags; HasScale.
enum class EJointChannel { Rotation, Location, Scale };
inline constexpr std::array<EJointChannel, 3> kJointChannels = {EJointChannel::Rotation, EJointChannel::Location,
                                                                EJointChannel::Scale};

// The frame-level channels (end groups) by number: 0 to 2 the figure's location x, y, z, 3 its
// rotation, 4 to 7 the groups 5 to 8, 8 the group 9 (a quaternion).
inline constexpr int kFigureChannelCount = 9;

bool IsJointKey(EJointChannel Channel, const TSeqJoint& Sample);
bool IsFigureKey(int Channel, const TSeqFrame& Frame);

class TChannelSampler {
 public:
  // Reads Anim's keys once; nothing of Anim is kept.
  explicit TChannelSampler(const TSeqAnimation& Anim);

  const TKeyIndex& Keys() const { return Index; }

  // The frame numbers of the keys of a channel, ascending.
  std::span<const int32_t> JointKeyFrames(int Joint, EJointChannel Channel) const;
  std::span<const int32_t> FigureKeyFrames(int Channel) const;

  // Makes the channel a key of Sample (or Frame) with its value at T, or, with a Weight above 0,
  // with that value blended towards its value at Towards (spherically for rotations, linearly
  // otherwise; a Weight of 1 gives the value at Towards exactly). Figure channels are stored in
  // single precision, as frames hold them. The other channels are left as they are.
  void SetJointKey(int Joint, EJointChannel Channel, double T, TSeqJoint& Sample, double Towards = 0,
                   double Weight = 0) const;
  void SetFigureKey(int Channel, double T, TSeqFrame& Frame, double Towards = 0, double Weight = 0) const;

 private:
  struct TVectorTrack {
    TScalarTrack Axis[3];
    TVec3 At(double T) const { return {Axis[0].At(T), Axis[1].At(T), Axis[2].At(T)}; }
  };

  TKeyIndex Index;
  std::vector<TVectorTrack> Locations;  // per joint
  std::vector<uint8_t> LocationFlags;   // per joint: the location flags of its first location key
  std::vector<TVectorTrack> Scales;     // per joint
  TScalarTrack Groups[4];               // end groups 5 to 8
  TRotationTrack Group9;
};

}  // namespace kalivor
