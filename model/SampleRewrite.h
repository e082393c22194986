#pragma once

// Writes of one joint's samples in some frames, for the key edits: TSeqAnimation::RewriteSamples
// makes them and hands back the writes that undo them, in the same form.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/JointTimeline.h"
#include "model/SeqRecords.h"

namespace kalivor {

class TSeqAnimation;

class TSampleRewrite {
 public:
  // Where a sample goes in a frame that lists its samples in an order of its own: its index there
  // and its spelling (empty text for the definition's).
  struct TPlace {
    int32_t Frame;
    int32_t Place;
    std::string Spelling;
  };

  // The frame at position Frame gets Value. ListedLast says, for a frame that lists its samples
  // without a key after the others (a binary file's), whether this one is among them. Frames of
  // successive calls ascend.
  void Set(int32_t Frame, const TSeqJoint& Value, bool ListedLast = false);
  // The sample in the frame at position Frame goes (nothing happens when there is none). Frames of
  // successive calls ascend and differ from those of Set.
  void Remove(int32_t Frame);
  // Where the sample set in Frame goes when it is added to a frame with its own order: without a
  // place it goes last.
  void PlaceIn(int32_t Frame, int32_t Place, std::string Spelling);

  bool Empty() const { return Values.Count() == 0 && Removals.empty(); }
  size_t Count() const { return static_cast<size_t>(Values.Count()) + Removals.size(); }
  const TJointTimeline& Sets() const { return Values; }
  const std::vector<int32_t>& Removed() const { return Removals; }
  const std::vector<TPlace>& Places() const { return PlaceList; }
  // The place given for Frame, or nullptr.
  const TPlace* PlaceOf(int32_t Frame) const;
  size_t HeldBytes() const;

 private:
  friend class TSeqAnimation;

  TJointTimeline Values;          // the samples to set, at their frames, with the listed-last bit
  std::vector<int32_t> Removals;  // ascending frame positions
  std::vector<TPlace> PlaceList;  // ascending frames; rare (frames with their own order)
};

}  // namespace kalivor
