#pragma once

// Playback of an animation at its own rate: the playhead is moved to where a clock says it should
// be, time elapsed since playback started times the rate times the speed. Slow painting therefore
// skips frames and never slows the animation; the time source can be replaced by a fake in tests.

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>

namespace kalivor {

class TPlayhead;

// Nanoseconds from any fixed start, never decreasing.
using TNanosecondClock = std::function<int64_t()>;

class TPlaybackClock : public QObject {
  Q_OBJECT

 public:
  static constexpr double kMinimumSpeed = 0.1;
  static constexpr double kMaximumSpeed = 4.0;

  // Moves Playhead, which it does not own. Uses a monotonic clock (QElapsedTimer) until
  // SetTimeSource replaces it.
  explicit TPlaybackClock(TPlayhead& Playhead, QObject* Parent = nullptr);

  void SetTimeSource(TNanosecondClock Source);
  // The frames to play, first to last, and how many frame numbers pass per second: a binary SEQ's
  // frames per second, 1000 for a text SEQ (its frame numbers are milliseconds).
  void SetRange(double First, double Last, double FramesPerSecond);
  double First() const { return RangeFirst; }
  double Last() const { return RangeLast; }
  // Kept within kMinimumSpeed and kMaximumSpeed; the playhead continues from where it is.
  void SetSpeed(double Speed);
  double Speed() const { return PlaySpeed; }
  void SetLoop(bool Loop) { Looping = Loop; }
  bool Loop() const { return Looping; }

  bool IsPlaying() const { return Playing; }
  // Starts from the playhead (from the first frame when it is at or after the last and not looping).
  void Play();
  void Pause();
  void TogglePlay();
  // Moves the playhead to the clock's time. The timer calls it about 60 times a second.
  void Tick();

 signals:
  void PlayingChanged(bool Playing);

 private:
  void Anchor();
  void PlayheadMoved();

  TPlayhead& Playhead;
  TNanosecondClock Now;
  QTimer Timer;
  double RangeFirst = 0, RangeLast = 0, Rate = 30, PlaySpeed = 1;
  bool Looping = true;
  bool Playing = false;
  // The playhead's time at AnchorNanoseconds; the clock counts from there.
  double AnchorTime = 0;
  int64_t AnchorNanoseconds = 0;
  // Set while the clock moves the playhead, so that only other moves re-anchor it.
  bool Moving = false;
};

}  // namespace kalivor
