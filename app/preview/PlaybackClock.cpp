/*
 * Drives the playhead from a nanosecond clock. Each Tick computes the time from the last anchor, a
 * playhead time paired with a clock reading, instead of stepping; past the range it wraps when
 * looping, or otherwise stops at the last frame. Changes of range, speed or time source, and
 * playhead moves made outside the clock, re-anchor it, so playback continues from where the
 * playhead stands. The Moving flag tells the clock's own moves apart from the others.
 */
#include "app/preview/PlaybackClock.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/preview/Playhead.h"

namespace kalivor {

TPlaybackClock::TPlaybackClock(TPlayhead& Playhead, QObject* Parent) : QObject(Parent), Playhead(Playhead) {
  // Held by shared_ptr so every copy of the Now lambda keeps the timer alive.
  auto elapsed = std::make_shared<QElapsedTimer>();
  elapsed->start();
  Now = [elapsed] { return static_cast<int64_t>(elapsed->nsecsElapsed()); };
  Timer.setTimerType(Qt::PreciseTimer);
  // 16 ms gives roughly 60 ticks a second.
  Timer.setInterval(16);
  connect(&Timer, &QTimer::timeout, this, &TPlaybackClock::Tick);
  connect(&Playhead, &TPlayhead::TimeChanged, this, &TPlaybackClock::PlayheadMoved);
}

void TPlaybackClock::SetTimeSource(TNanosecondClock Source) {
  Now = std::move(Source);
  Anchor();
}

void TPlaybackClock::SetRange(double First, double Last, double FramesPerSecond) {
  RangeFirst = First;
  RangeLast = std::max(First, Last);
  // A rate that is not finite, or is zero or below, falls back to 30.
  Rate = std::isfinite(FramesPerSecond) && FramesPerSecond > 0 ? FramesPerSecond : 30;
  Anchor();
}

void TPlaybackClock::SetSpeed(double Speed) {
  if (!std::isfinite(Speed)) return;
  // Re-anchored first, so the time played so far keeps the old speed.
  if (Playing) Tick();
  PlaySpeed = std::clamp(Speed, kMinimumSpeed, kMaximumSpeed);
  Anchor();
}

void TPlaybackClock::Play() {
  if (Playing) return;
  const double t = Playhead.Time();
  // Example: with range 0 to 100 and no loop, t = 100 restarts at 0. With t = 150, playback
  // restarts at 0 even when looping.
  if ((t >= RangeLast && !Looping) || t < RangeFirst || t > RangeLast) {
    Moving = true;
    Playhead.SetTime(RangeFirst);
    Moving = false;
  }
  Playing = true;
  Anchor();
  Timer.start();
  emit PlayingChanged(true);
}

void TPlaybackClock::Pause() {
  if (!Playing) return;
  Playing = false;
  Timer.stop();
  emit PlayingChanged(false);
}

void TPlaybackClock::TogglePlay() {
  if (Playing)
    Pause();
  else
    Play();
}

void TPlaybackClock::Tick() {
  if (!Playing) return;
  // From the anchor, never by adding up steps: no error accumulates however the ticks fall.
  const double elapsedSeconds = static_cast<double>(Now() - AnchorNanoseconds) * 1e-9;
  double t = AnchorTime + elapsedSeconds * Rate * PlaySpeed;
  bool ended = false;
  if (t > RangeLast) {
    const double span = RangeLast - RangeFirst;
    if (Looping && span > 0) {
      // Example: range 0 to 100, looping, t = 130 gives 30. An empty span cannot loop and ends at
      // the last frame instead.
      t = RangeFirst + std::fmod(t - RangeFirst, span);
    } else {
      t = RangeLast;
      ended = true;
    }
  }
  Moving = true;
  Playhead.SetTime(t);
  Moving = false;
  // Paused after the last frame is set, so the final pose is shown.
  if (ended) Pause();
}

void TPlaybackClock::Anchor() {
  AnchorTime = Playhead.Time();
  AnchorNanoseconds = Now();
}

void TPlaybackClock::PlayheadMoved() {
  // Someone else moved the playhead (a click in the frame list, the timeline): play on from there.
  if (!Moving) Anchor();
}

}  // namespace kalivor
