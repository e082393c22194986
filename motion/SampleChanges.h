#pragma once

// Samples and frame records changed in place by an edit, with what they were before: the inverse
// of the edits that add or change keys in frames that stay (crop, retime, knit a loop, unflip).

#include <cstdint>
#include <utility>
#include <vector>

#include "model/SeqAnimation.h"

namespace kalivor {

// Whether two samples hold the same bits: values and key flags.
bool SameSample(const TSeqJoint& A, const TSeqJoint& B);
// Whether two frame records hold the same channel bits and flags (their numbers aside).
bool SameFrameChannels(const TSeqFrame& A, const TSeqFrame& B);

class TSampleChanges {
 public:
  // Stores Value as the sample of Joint in the frame at position Frame, remembering what was
  // there (a sample, or none). A value equal to the sample there changes and keeps nothing.
  void SetSample(TSeqAnimation& Anim, int Frame, int Joint, const TSeqJoint& Value);
  // Gives the frame at position Frame the channels and flags of Value (its number stays).
  void SetChannels(TSeqAnimation& Anim, int Frame, const TSeqFrame& Value);
  // Puts back every sample and record as it was, the last change first, and forgets them. The
  // frames must stand at the positions they had when changed.
  void Revert(TSeqAnimation& Anim);

  bool Empty() const { return Samples.empty() && Records.empty(); }
  // Samples and records changed.
  size_t Count() const { return Samples.size() + Records.size(); }

 private:
  struct TSampleChange {
    int32_t Frame;
    int32_t Joint;
    bool Existed;
    TSeqJoint Previous;
  };
  std::vector<TSampleChange> Samples;
  std::vector<std::pair<int32_t, TSeqFrame>> Records;
};

}  // namespace kalivor
