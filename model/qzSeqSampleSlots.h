#pragma once

// Where each joint definition's sample stands in a frame, found in one pass over the frame.

#include <vector>

#include "model/qzSeq.h"

namespace kalivor {

// Fills Slots (one entry per joint definition of Anim) with the position of that joint's sample in
// Frame.Joints, or -1 when the frame has none. A sample that stands at its definition's position
// (the usual case) is recognised by one name comparison; any other goes through the animation's
// name index, so the work stays linear in the frame's samples. Samples without a definition are
// ignored; of two samples with one name the first counts, as for FindOrAddJoint.
inline void MapFrameSamples(const TqzSeqAnim& Anim, const TqzSeqFrame& Frame, std::vector<int>& Slots) {
  const TqzJointList& definitions = Anim.Joints();
  const int jointCount = definitions.Count();
  Slots.assign(static_cast<size_t>(jointCount), -1);
  const int sampleCount = Frame.Joints.Count();
  for (int s = 0; s < sampleCount; ++s) {
    const std::string& name = Frame.Joints.Name(s);
    const int d = (s < jointCount && SameJointName(name, definitions.Name(s))) ? s : Anim.JointIndex(name);
    if (d >= 0 && Slots[static_cast<size_t>(d)] < 0) Slots[static_cast<size_t>(d)] = s;
  }
}

}  // namespace kalivor
