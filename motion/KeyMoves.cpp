// Keys moved in time: by a number of frames, or spread about a frame.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "motion/KeyEdits.h"

namespace kalivor {

namespace {

// The first frame position whose number is N or above.
int FirstFrameFrom(const TSeqAnimation& Anim, int64_t N) {
  int low = 0, high = Anim.FrameCount();
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (Anim.FrameNumber(middle) >= N)
      high = middle;
    else
      low = middle + 1;
  }
  return low;
}

// Whether the selected keys are every key of the frames First to Last, of every channel.
bool HoldsWholeFrames(const TSeqAnimation& Anim, const std::vector<std::pair<TKeyChannel, std::vector<int32_t>>>& Keys,
                      int32_t First, int32_t Last) {
  size_t selected = 0, there = 0;
  for (const auto& [channel, frames] : Keys) selected += frames.size();
  for (const TKeySpan& span : EveryChannel(Anim, First, Last)) {
    there += KeyFrames(Anim, span.Channel, First, Last).size();
    if (there > selected) return false;
  }
  return there == selected;
}

// The frames numbered First to Last moved by Delta: their numbers changed in place when no other
// frame stands between where they are and where they go, all frames numbered again otherwise.
void ShiftFrames(TSeqAnimation& Anim, int32_t First, int32_t Last, int32_t Delta) {
  const int from = FirstFrameFrom(Anim, First), to = FirstFrameFrom(Anim, int64_t{Last} + 1) - 1;
  const bool inPlace = Delta > 0 ? to + 1 >= Anim.FrameCount() || int64_t{Anim.FrameNumber(to + 1)} > int64_t{Last} + Delta
                                 : from == 0 || int64_t{Anim.FrameNumber(from - 1)} < int64_t{First} + Delta;
  if (inPlace) {
    for (int p = from; p <= to; ++p) Anim.FrameAt(p)->FrameNumber += Delta;
    return;
  }
  std::vector<int32_t> numbers(static_cast<size_t>(Anim.FrameCount()));
  for (int p = 0; p < Anim.FrameCount(); ++p) numbers[static_cast<size_t>(p)] = Anim.FrameNumber(p) + (p >= from && p <= to ? Delta : 0);
  Anim.RenumberFrames(numbers);
}

}  // namespace

bool TMoveKeysEdit::Apply(TSeqAnimation& Anim) {
  Begin();
  Moved = 0;
  Block.reset();
  const auto keys = SelectedKeys(Anim, Selection);
  if (keys.empty()) return Refuse("the selection holds no key");
  int32_t first = std::numeric_limits<int32_t>::max(), last = std::numeric_limits<int32_t>::min();
  for (const auto& [channel, frames] : keys) {
    for (const int64_t end : {int64_t{frames.front()} + Delta, int64_t{frames.back()} + Delta})
      if (std::string problem = CheckFrame(Anim, end); !problem.empty()) return Refuse(problem);
    first = std::min(first, frames.front());
    last = std::max(last, frames.back());
    Moved += frames.size();
  }
  if (Delta == 0) return true;
  // Whole frames, where no other frame stands: they move as they are.
  if (HoldsWholeFrames(Anim, keys, first, last)) {
    const int from = FirstFrameFrom(Anim, int64_t{first} + Delta);
    bool free = true;
    for (int p = from; p < Anim.FrameCount() && free && Anim.FrameNumber(p) <= int64_t{last} + Delta; ++p)
      free = Anim.FrameNumber(p) >= first && Anim.FrameNumber(p) <= last;
    if (free) {
      ShiftFrames(Anim, first, last, Delta);
      Block = std::make_pair(first, last);
      BlockScope = TEditScope::Nothing();
      BlockScope.Frames = true;
      for (const auto& [channel, frames] : keys) {
        if (channel.IsJoint())
          BlockScope.Joints.push_back(channel.Joint);
        else
          BlockScope.Figure = true;
      }
      return true;
    }
  }
  for (const auto& [channel, frames] : keys) {
    std::vector<TFrameMove> moves;
    moves.reserve(frames.size());
    for (const int32_t frame : frames) moves.push_back({frame, static_cast<int32_t>(frame + Delta)});
    Writes.Move(channel, std::move(moves));
  }
  Writes.Apply(Anim);
  return true;
}

void TMoveKeysEdit::Revert(TSeqAnimation& Anim) {
  if (!Block) {
    TKeyEdit::Revert(Anim);
    return;
  }
  ShiftFrames(Anim, Block->first + Delta, Block->second + Delta, -Delta);
  Block.reset();
}

bool TScaleKeysEdit::Apply(TSeqAnimation& Anim) {
  Begin();
  if (!std::isfinite(Factor)) return Refuse("the factor must be a finite number");
  const auto keys = SelectedKeys(Anim, Selection);
  if (keys.empty()) return Refuse("the selection holds no key");
  struct TLanding {
    int64_t To;
    int64_t Distance;  // from the pivot, before
    int32_t From;
  };
  std::vector<std::pair<TKeyChannel, std::vector<TLanding>>> plans;
  for (const auto& [channel, frames] : keys) {
    std::vector<TLanding> landings;
    for (const int32_t frame : frames) {
      const int64_t offset = int64_t{frame} - Pivot;
      // Rounded half away from the pivot; a product beyond the frame numbers is refused below.
      const double scaled = std::round(static_cast<double>(offset) * Factor);
      const int64_t to = std::fabs(scaled) < 0x1p62 ? Pivot + static_cast<int64_t>(scaled)
                                                     : (scaled < 0 ? std::numeric_limits<int64_t>::min() / 2
                                                                   : std::numeric_limits<int64_t>::max() / 2);
      if (std::string problem = CheckFrame(Anim, to); !problem.empty()) return Refuse(problem);
      landings.push_back({to, std::llabs(offset), frame});
    }
    plans.emplace_back(channel, std::move(landings));
  }
  for (auto& [channel, landings] : plans) {
    // Of the keys that land on one frame, the nearest to the pivot stays (the earlier of two as near).
    std::sort(landings.begin(), landings.end(), [](const TLanding& a, const TLanding& b) {
      if (a.To != b.To) return a.To < b.To;
      return a.Distance != b.Distance ? a.Distance < b.Distance : a.From < b.From;
    });
    std::vector<TFrameMove> moves;
    for (size_t i = 0; i < landings.size(); ++i) {
      const TLanding& landing = landings[i];
      if (i > 0 && landings[i - 1].To == landing.To) {
        Writes.Clear(channel, landing.From);
        continue;
      }
      if (landing.To != landing.From) moves.push_back({landing.From, static_cast<int32_t>(landing.To)});
    }
    if (!moves.empty()) Writes.Move(channel, std::move(moves));
  }
  Writes.Apply(Anim);
  return true;
}

}  // namespace kalivor
