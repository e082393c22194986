// Playback on a fake clock: the playhead is where the elapsed time says, however the ticks fall.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/preview/PlaybackClock.h"
#include "app/preview/Playhead.h"

namespace kalivor {
namespace {

constexpr int64_t kSecond = 1'000'000'000;

// A clock that moves only when the test says so.
struct TFakeTime {
  int64_t Now = 5 * kSecond;
  TNanosecondClock Source() {
    return [this] { return Now; };
  }
};

struct TPlayer {
  TPlayhead Playhead;
  TFakeTime Time;
  TPlaybackClock Clock{Playhead};
  TPlayer(double First, double Last, double Rate) {
    Clock.SetTimeSource(Time.Source());
    Clock.SetRange(First, Last, Rate);
    Playhead.SetTime(First);
  }
  double After(int64_t Nanoseconds) {
    Time.Now += Nanoseconds;
    Clock.Tick();
    return Playhead.Time();
  }
};

TEST(PlaybackClock, TenSecondsAtThirtyFramesPerSecondDoNotDrift) {
  // The rate and range of the 100,000-frame binary file: frames 1 to 100000, 30 per second.
  TPlayer player(1, 100000, 30);
  player.Clock.Play();
  // Ticks of one frame's length as a timer rounds it (33,333,333 ns): 300 of them make 10 s less
  // 100 ns. Adding up steps would drift; the clock must not.
  for (int k = 1; k <= 300; ++k) {
    const double t = player.After(33'333'333);
    ASSERT_NEAR(t, 1 + 30 * (static_cast<double>(k) * 33'333'333e-9), 1e-9) << k;
  }
  EXPECT_NEAR(player.After(100), 301.0, 1e-9);
  EXPECT_TRUE(player.Clock.IsPlaying());
}

TEST(PlaybackClock, SlowPaintingDropsFramesNotTime) {
  TPlayer player(1, 100000, 30);
  player.Clock.Play();
  // A frame that takes half a second to paint: the next tick jumps 15 frames.
  const std::vector<int64_t> gaps = {kSecond / 60, kSecond / 2, kSecond / 60, 3 * kSecond / 10, 7};
  int64_t elapsed = 0;
  for (const int64_t gap : gaps) {
    elapsed += gap;
    EXPECT_NEAR(player.After(gap), 1 + 30 * (static_cast<double>(elapsed) * 1e-9), 1e-9);
  }
}

TEST(PlaybackClock, TextFilesPlayInMilliseconds) {
  TPlayer player(0, 1000, 1000);
  player.Clock.Play();
  EXPECT_NEAR(player.After(kSecond / 4), 250, 1e-9);
}

TEST(PlaybackClock, SpeedIsClampedAndChangesWithoutAJump) {
  TPlayer player(1, 100000, 30);
  player.Clock.Play();
  EXPECT_NEAR(player.After(kSecond), 31, 1e-9);
  player.Clock.SetSpeed(2);
  EXPECT_NEAR(player.Playhead.Time(), 31, 1e-9);
  EXPECT_NEAR(player.After(kSecond), 91, 1e-9);
  player.Clock.SetSpeed(100);
  EXPECT_EQ(player.Clock.Speed(), TPlaybackClock::kMaximumSpeed);
  EXPECT_NEAR(player.After(kSecond), 91 + 120, 1e-9);
  player.Clock.SetSpeed(0.001);
  EXPECT_EQ(player.Clock.Speed(), TPlaybackClock::kMinimumSpeed);
  EXPECT_NEAR(player.After(kSecond), 211 + 3, 1e-9);
}

TEST(PlaybackClock, LoopsOrStopsAtTheLastFrame) {
  TPlayer looping(1, 61, 30);
  looping.Clock.Play();
  // 3 s = 90 frames from frame 1: once round the 60 frames and 30 more.
  EXPECT_NEAR(looping.After(3 * kSecond), 31, 1e-9);
  EXPECT_TRUE(looping.Clock.IsPlaying());

  TPlayer once(1, 61, 30);
  once.Clock.SetLoop(false);
  once.Clock.Play();
  EXPECT_NEAR(once.After(3 * kSecond), 61, 1e-9);
  EXPECT_FALSE(once.Clock.IsPlaying());
  // Playing again from the end starts from the first frame.
  once.Clock.Play();
  EXPECT_EQ(once.Playhead.Time(), 1);
  EXPECT_NEAR(once.After(kSecond), 31, 1e-9);
}

TEST(PlaybackClock, PlaysOnFromWhereTheUserMovesThePlayhead) {
  TPlayer player(1, 100000, 30);
  player.Clock.Play();
  EXPECT_NEAR(player.After(kSecond), 31, 1e-9);
  player.Playhead.SetTime(5000);  // a click in the frame list
  EXPECT_NEAR(player.After(kSecond), 5030, 1e-9);
  // Paused, the clock leaves the playhead alone.
  player.Clock.Pause();
  EXPECT_EQ(player.After(kSecond), 5030);
  player.Clock.Play();
  EXPECT_NEAR(player.After(kSecond / 10), 5033, 1e-9);
}

TEST(PlaybackClock, ReportsPlayingAndPausing) {
  TPlayer player(1, 10, 30);
  std::vector<bool> reports;
  QObject::connect(&player.Clock, &TPlaybackClock::PlayingChanged, [&](bool Playing) { reports.push_back(Playing); });
  player.Clock.TogglePlay();
  player.Clock.Play();  // already playing: nothing to report
  player.Clock.TogglePlay();
  EXPECT_EQ(reports, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace kalivor
