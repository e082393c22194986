#pragma once

// Building animations in tests: one sample changed in place, and a frame's samples as it lists
// them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/SeqAnimation.h"

namespace kalivor::test {

// Gives Change the sample of Name in frame n (a default one when there is none), then stores it,
// adding the frame, the definition and the sample as needed (a new sample is spelt as Name).
// Returns the stored sample.
template <class TChange>
TqzSeqJoint ChangeSample(TqzSeqAnim& Anim, int32_t n, std::string_view Name, TChange Change) {
  TqzSeqJoint sample = Anim.FindFrameJoint(n, Name).value_or(TqzSeqJoint());
  Change(sample);
  Anim.SetFrameJoint(n, Name, sample);
  return sample;
}

// The sample of Name in frame n, added as a default one when missing.
inline TqzSeqJoint AddSample(TqzSeqAnim& Anim, int32_t n, std::string_view Name) {
  return ChangeSample(Anim, n, Name, [](TqzSeqJoint&) {});
}

// The samples of frame n (which must exist) in the frame's own order.
inline std::vector<TqzFrameSample> FrameSampleList(const TqzSeqAnim& Anim, int32_t n) {
  std::vector<TqzFrameSample> samples;
  Anim.FrameSamples(Anim.FramePosition(n), samples);
  return samples;
}

// Their names as the frame spells them.
inline std::vector<std::string> FrameSampleNames(const TqzSeqAnim& Anim, int32_t n) {
  std::vector<std::string> names;
  for (const TqzFrameSample& s : FrameSampleList(Anim, n)) names.emplace_back(s.Name);
  return names;
}

}  // namespace kalivor::test
