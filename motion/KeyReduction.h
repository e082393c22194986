#pragma once

// Key reduction: the keys that the interpolation of their neighbours reproduces within a tolerance
// go, so that dense motion capture (a key per frame per joint) keeps the few keys that matter.
//
// Per channel (each joint's rotation, the figure's location and rotation), from the kept keys on
// either side: every pose stays within Degrees of rotation and Metres of location of the original
// at every frame of the animation between the channel's first and last key, measured as the pose
// evaluation interpolates (spherical for rotations, linear for locations). Always kept: the first
// and the last key, and every key where the motion turns back (the key farthest from the previous
// such key once the motion has come back towards it by more than the tolerance, so that a one-frame
// pop stays and jitter below the tolerance does not count). Between those, each kept key is the
// farthest one from the previous that keeps the tolerance.
//
// A joint's key is its whole sample: where the joint's locations change from key to key (a text
// file's rows), its location is held to Metres as well; a joint with keys that hold no rotation, or
// with changing scales, is left as it is. The figure's three location axes are reduced together as
// one position when they have keys at the same frames (each within Metres / sqrt(3) otherwise).
// End groups 5 to 9 are left as they are.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "motion/KeyEdits.h"

namespace kalivor {

struct TKeyReductionOptions {
  double Degrees = 1;
  double Metres = 0.001;
  // Only keys in frames First to Last may go; the first and the last key of each channel there
  // stay, so that the poses outside do not change.
  int32_t First = std::numeric_limits<int32_t>::min();
  int32_t Last = std::numeric_limits<int32_t>::max();
  // The joints reduced (every joint when empty), and whether the figure's channels are.
  std::vector<int32_t> Joints;
  bool Figure = true;
};

struct TReducedChannel {
  TKeyChannel Channel;
  size_t Before = 0;
  size_t Kept = 0;
};

struct TKeyReductionReport {
  // Every channel with keys among those reduced: figure channels, then joints.
  std::vector<TReducedChannel> Channels;
  size_t Before = 0;
  size_t Kept = 0;
  // The largest difference between the result and the original at the original frames.
  double LargestDegrees = 0;
  double LargestMetres = 0;
};

struct TKeyReductionPlan {
  // The keys that go, channel by channel, frames ascending.
  std::vector<std::pair<TKeyChannel, std::vector<int32_t>>> Removed;
  TKeyReductionReport Report;
};

// Which keys of Anim the reduction removes (Anim unchanged). Degrees and Metres must be finite and
// not negative. Time linear in the keys and frames of the channels, times the logarithm of the
// stretches between kept keys.
TKeyReductionPlan PlanKeyReduction(const TSeqAnimation& Anim, const TKeyReductionOptions& Options);

// The reduction as an undoable edit: keeps the keys removed and the frames left without a key.
// Refused for a tolerance that is negative or not finite.
class TReduceKeysEdit : public TKeyEdit {
 public:
  explicit TReduceKeysEdit(TKeyReductionOptions Options) : Options(std::move(Options)) {}
  bool Apply(TSeqAnimation& Anim) override;
  // What the last Apply did.
  const TKeyReductionReport& Report() const { return Result; }

 private:
  TKeyReductionOptions Options;
  TKeyReductionReport Result;
};

}  // namespace kalivor
