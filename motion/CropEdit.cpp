#include <string>
#include <utility>
#include <vector>

#include "motion/TimelineEdits.h"

namespace kalivor {

bool TCropEdit::Apply(TSeqAnimation& Anim) {
  Reason.clear();
  const std::string range = std::to_string(First) + ":" + std::to_string(Last);
  if (First > Last) return Refuse("the range " + range + " ends before it begins");
  const int frames = Anim.FrameCount();
  if (frames == 0) return Refuse("the animation has no frames");
  const int32_t first = Anim.FirstFrameNumber(), last = Anim.LastFrameNumber();
  if (Last < first || First > last)
    return Refuse("no frame lies in the range " + range + " (the frames run from " + std::to_string(first) + " to " +
                  std::to_string(last) + ")");

  // The kept frames, and new frames at the ends where the animation goes on beyond them: a key
  // before First or after Last may need one there.
  std::vector<TPlannedFrame> plan;
  const bool addFirst = first < First && Anim.FramePosition(First) < 0;
  const bool addLast = last > Last && Anim.FramePosition(Last) < 0 && !(addFirst && First == Last);
  if (addFirst) plan.push_back({First, -1, static_cast<double>(First)});
  for (int p = 0; p < frames; ++p) {
    const int32_t n = Anim.FrameNumber(p);
    if (n >= First && n <= Last) plan.push_back({n, p, static_cast<double>(n)});
  }
  if (addLast) plan.push_back({Last, -1, static_cast<double>(Last)});
  Rebuild.Apply(Anim, std::move(plan), false);
  return true;
}

}  // namespace kalivor
