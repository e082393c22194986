#pragma once

// The resampling that a text save writes, one joint at a time: the same values that Normalise
// gives a joint, read without changing the animation.

#include <vector>

#include "model/SeqAnimation.h"

namespace kalivor {

bool HasLocationOrRotationKey(const TSeqJoint& Joint);

inline constexpr uint8_t kLocationOrRotationKeys =
    kSampleHasLocationX | kSampleHasLocationY | kSampleHasLocationZ | kSampleHasRotation;

// Raises ESeqError when frames times joints of the resampled animation exceed its SampleLimit.
void CheckResamplingLimit(const TSeqAnimation& Anim);

// A joint other than the pelvis after resampling: its stored samples (default ones where it has
// none), the first frame made a key, and the last frame given the first frame's pose when the
// joint has keys in the first frame only. Constant time per frame once made (a lookup in the
// joint's timeline); made in time linear in the joint's samples.
class TJointResampling {
 public:
  TJointResampling(const TSeqAnimation& Anim, int Joint);
  TSeqJoint At(int Frame) const;
  // Whether the last frame (of two or more) got the first frame's pose.
  bool CopiesFirstToLast() const { return CopyToLast; }

 private:
  TSeqJoint Stored(int Frame) const;

  const TSeqAnimation& Anim;
  const TJointTimeline& Column;
  const TSeqJoint& Definition;
  TSeqJoint First, Last;
  bool CopyToLast = false;
};

// The pelvis after resampling, in every frame: the figure's location of each frame, the first
// frame made a key, and the five channels filled between and after their keys.
void ResamplePelvis(const TSeqAnimation& Anim, int Pelvis, std::vector<TSeqJoint>& Out);

}  // namespace kalivor
