#pragma once

// The resampling that a text save writes, one joint at a time: the same values that Normalise
// gives a joint, read without changing the animation.

#include <vector>

#include "model/SeqAnimation.h"

namespace kalivor {

bool HasLocationOrRotationKey(const TqzSeqJoint& Joint);

inline constexpr uint8_t kLocationOrRotationKeys =
    kSampleHasLocationX | kSampleHasLocationY | kSampleHasLocationZ | kSampleHasRotation;

// Raises ESeqError when frames times joints of the resampled animation exceed its SampleLimit.
void CheckResamplingLimit(const TqzSeqAnim& Anim);

// A joint other than the pelvis after resampling: its stored samples (default ones where it has
// none), the first frame made a key, and the last frame given the first frame's pose when the
// joint has keys in the first frame only. Constant time per frame once made (a lookup in the
// joint's timeline); made in time linear in the joint's samples.
class TJointResampling {
 public:
  TJointResampling(const TqzSeqAnim& Anim, int Joint);
  TqzSeqJoint At(int Frame) const;
  // Whether the last frame (of two or more) got the first frame's pose.
  bool CopiesFirstToLast() const { return CopyToLast; }

 private:
  TqzSeqJoint Stored(int Frame) const;

  const TqzSeqAnim& Anim;
  const TqzJointTimeline& Column;
  const TqzSeqJoint& Definition;
  TqzSeqJoint First, Last;
  bool CopyToLast = false;
};

// The pelvis after resampling, in every frame: the figure's location of each frame, the first
// frame made a key, and the five channels filled between and after their keys.
void ResamplePelvis(const TqzSeqAnim& Anim, int Pelvis, std::vector<TqzSeqJoint>& Out);

}  // namespace kalivor
