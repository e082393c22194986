/*
 * Gathers, for each joint, the frame numbers of its samples that carry any location flag. Rebuild
 * replaces every list at once, and Frames reads one list.
 */
#include "draw/JointLocationKeys.h"

#include "model/SeqAnimation.h"

namespace kalivor {

void TJointLocationKeys::Rebuild(const TSeqAnimation& Anim) {
  constexpr uint8_t kLocationFlags = kSampleHasLocation | kSampleHasLocationX | kSampleHasLocationY | kSampleHasLocationZ;
  // assign also discards the lists of an earlier build, so frames removed by an edit leave no
  // ticks.
  ByJoint.assign(static_cast<size_t>(Anim.JointCount()), {});
  for (int j = 0; j < Anim.JointCount(); ++j) {
    const TJointTimeline& samples = Anim.Timeline(j);
    std::vector<int32_t>& frames = ByJoint[static_cast<size_t>(j)];
    for (int k = 0; k < samples.Count(); ++k)
      if (samples.Flags(k) & kLocationFlags) frames.push_back(Anim.FrameNumber(samples.FramePosition(k)));
  }
}

std::span<const int32_t> TJointLocationKeys::Frames(int Joint) const {
  if (Joint < 0 || Joint >= JointCount()) return {};
  return ByJoint[static_cast<size_t>(Joint)];
}

}  // namespace kalivor
