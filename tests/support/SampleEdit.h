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
TSeqJoint ChangeSample(TSeqAnimation& Anim, int32_t n, std::string_view Name, TChange Change) {
  TSeqJoint sample = Anim.FindFrameJoint(n, Name).value_or(TSeqJoint());
  Change(sample);
  Anim.SetFrameJoint(n, Name, sample);
  return sample;
}

// The sample of Name in frame n, added as a default one when missing.
inline TSeqJoint AddSample(TSeqAnimation& Anim, int32_t n, std::string_view Name) {
  return ChangeSample(Anim, n, Name, [](TSeqJoint&) {});
}

// The samples of frame n (which must exist) in the frame's own order.
inline std::vector<TFrameSample> FrameSampleList(const TSeqAnimation& Anim, int32_t n) {
  std::vector<TFrameSample> samples;
  Anim.FrameSamples(Anim.FramePosition(n), samples);
  return samples;
}

// Their names as the frame spells them.
inline std::vector<std::string> FrameSampleNames(const TSeqAnimation& Anim, int32_t n) {
  std::vector<std::string> names;
  for (const TFrameSample& s : FrameSampleList(Anim, n)) names.emplace_back(s.Name);
  return names;
}

}  // namespace kalivor::test
