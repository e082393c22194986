#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/NumberText.h"
#include "motion/TimelineEdits.h"

namespace kalivor {

namespace {

// Six decimals at most, trailing zeros dropped; an exponent for the huge ones.
std::string Number(double v) { return FormatForMessage(v, 6); }

}  // namespace

bool TRetimeEdit::Apply(TSeqAnimation& Anim) {
  Reason.clear();
  if (!(std::isfinite(Speed) && Speed > 0)) return Refuse("the speed must be a number above 0");
  const double fps = Anim.FramesPerSecond;
  if (!(std::isfinite(Rate) && Rate >= 0)) return Refuse("the frame rate must be a number above 0");
  if (Rate > 0 && !(std::isfinite(fps) && fps > 0)) return Refuse("the animation has no frame rate");
  if (Rate > fps)
    return Refuse("at most " + Number(fps) + " frames per second fit the frame numbers of this animation, not " +
                  Number(Rate));
  const int frames = Anim.FrameCount();
  if (frames == 0) return Refuse("the animation has no frames");

  const int64_t first = Anim.FirstFrameNumber(), last = Anim.LastFrameNumber();
  const double duration = static_cast<double>(last - first) / Speed;
  // Rounded up, and shown at its own source time: the time map stays one straight line, so that
  // the frames between keys show what the animation showed (the last pose holds beyond the end).
  // The small allowance keeps a whole quotient that division left a hair above from rounding up.
  const double end = static_cast<double>(first) + std::ceil(duration - 1e-9);
  if (!(end <= INT32_MAX)) return Refuse("the retimed animation would end beyond frame " + std::to_string(INT32_MAX));
  const int64_t lastNumber = static_cast<int64_t>(end);
  const double step = Rate > 0 ? fps / Rate : 0;
  // Bounded before anything is made: the frames of the result times its joints.
  const double count = Rate > 0 ? std::floor(duration / step) + 2 : static_cast<double>(frames);
  const double joints = std::max(1, Anim.JointCount());
  if (count * joints > static_cast<double>(Anim.SampleLimit))
    return Refuse("the retimed animation would hold " + Number(std::floor(count)) + " frames of " + Number(joints) +
                  " joints, more than the limit of " + std::to_string(Anim.SampleLimit) + " samples");

  // A frame of the result shows the animation at its own time times the speed, and carries over
  // an old frame that stands exactly there.
  std::vector<TPlannedFrame> plan;
  const auto add = [&](int64_t number) {
    if (!plan.empty() && plan.back().Number >= number) return;
    const double source = static_cast<double>(first) + static_cast<double>(number - first) * Speed;
    int old = -1;
    if (source == std::floor(source) && source >= INT32_MIN && source <= INT32_MAX)
      old = Anim.FramePosition(static_cast<int32_t>(source));
    plan.push_back({static_cast<int32_t>(number), old, source});
  };
  if (Rate > 0) {
    // Bounded by the span itself, not by the rounded number: a step beyond the 64-bit range (a rate
    // far below a frame a second, or an infinite step) would round to nonsense and never reach the
    // last frame. The first frame stays whatever the step.
    const double span = static_cast<double>(lastNumber - first);
    add(first);
    for (int64_t k = 1; static_cast<double>(k) * step < span; ++k) {
      const int64_t number = first + std::llround(static_cast<double>(k) * step);
      if (number >= lastNumber) break;
      add(number);
    }
  } else {
    for (int p = 0; p + 1 < frames; ++p) {
      const int64_t number = first + std::llround(static_cast<double>(Anim.FrameNumber(p) - first) / Speed);
      if (number >= lastNumber) break;
      add(number);
    }
  }
  add(lastNumber);
  Rebuild.Apply(Anim, std::move(plan), true);
  return true;
}

}  // namespace kalivor
