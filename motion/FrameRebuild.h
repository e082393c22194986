#pragma once

// The frames of an animation made again after a plan, and taken back exactly: what crop and
// retime have in common. Each planned frame shows the animation as it was at a source time; it
// carries over an old frame as it is (with its samples, their places and spellings) when that
// frame stands at the source time, or is new. Old frames that no planned frame carries go.
//
// Keys are added so that the planned frames show the source animation at their source times:
// - With KeysAtEveryNewFrame, a new frame gets a key of every channel that has keys, from the
//   channel's value at its source time (TChannelSampler).
// - A key of a channel that would go (its frame is not carried) is kept in effect by keys of that
//   channel in the planned frames on either side of its time (the first or the last planned frame
//   for a key before or after all of them), unless they have one already.
// Keys of carried frames stay exactly as they were.

#include <cstdint>
#include <vector>

#include "model/SeqAnimation.h"
#include "motion/SampleChanges.h"

namespace kalivor {

struct TPlannedFrame {
  int32_t Number;
  int32_t Old;    // the position of the old frame carried over as it is, or -1 for a new frame
  double Source;  // a frame number of the animation before the change, fractions allowed
};

class TFrameRebuild {
 public:
  // Gives Anim the frames of Plan: numbers and source times ascending, the carried old frames in
  // ascending order, each standing at its planned frame's source time. Beside the animation it
  // makes, it holds a few bytes per planned frame (and keeps the positions of the new frames for
  // Revert), so that a plan of millions of frames costs what its frames and samples cost; the plan
  // itself goes before the frames go in.
  void Apply(TSeqAnimation& Anim, std::vector<TPlannedFrame> Plan, bool KeysAtEveryNewFrame);
  // Puts Anim back as it was before the last Apply, and forgets what was kept.
  void Revert(TSeqAnimation& Anim);
  bool Changed() const {
    return !Dropped.Positions.empty() || !OldNumbers.empty() || !Changes.Empty() || !Added.empty();
  }

 private:
  TTakenFrames Dropped;           // the old frames that no planned frame carried
  std::vector<int32_t> OldNumbers;  // of the carried frames, when they were renumbered
  TSampleChanges Changes;           // keys added to carried frames
  std::vector<int32_t> Added;       // positions of the new frames
};

}  // namespace kalivor
