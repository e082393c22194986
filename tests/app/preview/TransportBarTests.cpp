// The transport and its timeline driven by their controls, with the time and the selection kept
// outside them.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "PreviewFixtures.h"
#include "app/preview/JointSelection.h"
#include "app/preview/PlaybackClock.h"
#include "app/preview/Playhead.h"
#include "app/preview/Timeline.h"
#include "app/preview/TransportBar.h"
#include "motion/FigureMotion.h"

namespace kalivor {
namespace {

// Frames 0, 3, 10, 20 and 40; the right elbow keyed at 3, 20 and 40, the pelvis at 0 only.
void BuildSparse(TSeqAnimation& a) {
  // Every frame gets a sample for both joints, but the HasRotation flag makes it a key only on the
  // chosen frames. Frame 10 therefore exists with no key for either joint.
  a.Clear();
  a.FileKind = 1;
  a.FindOrAddJoint("pelvis").HasRotation = true;
  a.FindOrAddJoint("rtelbow").HasRotation = true;
  for (const int32_t n : {0, 3, 10, 20, 40}) {
    TSeqJoint pelvis, elbow;
    pelvis.HasRotation = n == 0;
    elbow.HasRotation = n == 3 || n == 20 || n == 40;
    a.SetFrameJoint(n, "pelvis", pelvis);
    a.SetFrameJoint(n, "rtelbow", elbow);
  }
}

class TransportBarTest : public ::testing::Test {
 protected:
  // Members are declared in construction order: Playhead and Selection exist before Clock and Bar,
  // which take references to them. The clock's time source reads Now, which the tests advance by
  // hand.
  TransportBarTest() : Clock(Playhead), Bar(Playhead, Selection, Clock) {
    BuildSparse(Anim);
    Motion.Rebuild(Anim);
    Clock.SetTimeSource([this] { return Now; });
    Bar.resize(600, 32);
    Bar.SetMotion(&Motion);
    Bar.show();
  }

  TSeqAnimation Anim;
  TFigureMotion Motion;
  TPlayhead Playhead;
  TJointSelection Selection;
  int64_t Now = 0;
  TPlaybackClock Clock;
  TTransportBar Bar;
};

TEST_F(TransportBarTest, PlayButtonStartsAndPausesTheClock) {
  QTest::mouseClick(Bar.btPlay, Qt::LeftButton);
  EXPECT_TRUE(Clock.IsPlaying());
  Now += 500'000'000;
  Clock.Tick();
  // FileKind 1 plays at 30 frames per second here: 500,000,000 ns is 0.5 s, and 0.5 * 30 = 15
  // frames from frame 0.
  EXPECT_NEAR(Playhead.Time(), 15, 1e-9);  // half a second at 30 frames per second
  QTest::mouseClick(Bar.btPlay, Qt::LeftButton);
  EXPECT_FALSE(Clock.IsPlaying());
  // The clock's range runs from the motion's first frame (0) to its last (40).
  EXPECT_EQ(Clock.First(), 0);
  EXPECT_EQ(Clock.Last(), 40);
}

TEST_F(TransportBarTest, StepsGoFromFrameToFrameOfTheAnimation) {
  Playhead.SetTime(4.5);
  // From 4.5, which lies between frames 3 and 10, next goes to 10 and then 20. Previous goes back
  // through 10 and 3 to 0, and stays at 0 on the first frame. Frame 10 counts although nothing is
  // keyed there, so steps follow frames, not keys.
  const std::pair<QToolButton*, double> steps[] = {{Bar.btNextFrame, 10}, {Bar.btNextFrame, 20},
                                                   {Bar.btPreviousFrame, 10}, {Bar.btPreviousFrame, 3},
                                                   {Bar.btPreviousFrame, 0}, {Bar.btPreviousFrame, 0}};
  for (const auto& [button, expected] : steps) {
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(Playhead.Time(), expected);
  }
  // Stepping pauses playback.
  Clock.Play();
  QTest::mouseClick(Bar.btNextFrame, Qt::LeftButton);
  EXPECT_FALSE(Clock.IsPlaying());
}

TEST_F(TransportBarTest, KeyButtonsFollowTheSelectedJointsKeys) {
  EXPECT_FALSE(Bar.btNextKey->isEnabled());  // nothing selected
  // The name differs in case from "rtelbow", and the buttons still become enabled.
  Selection.Select("RtElbow");
  ASSERT_TRUE(Bar.btNextKey->isEnabled());
  Playhead.SetTime(0);
  // From 0 the elbow's keys are 3, 20 and 40, and frame 10 is skipped. A next-key press at the
  // last key stays at 40.
  const std::pair<QToolButton*, double> jumps[] = {{Bar.btNextKey, 3}, {Bar.btNextKey, 20}, {Bar.btNextKey, 40},
                                                   {Bar.btNextKey, 40}, {Bar.btPreviousKey, 20}};
  for (const auto& [button, expected] : jumps) {
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(Playhead.Time(), expected);
  }
  Selection.Select("pelvis");
  // The pelvis has a key only at 0, so a previous-key press from 20 lands there.
  QTest::mouseClick(Bar.btPreviousKey, Qt::LeftButton);
  EXPECT_EQ(Playhead.Time(), 0);
  Selection.Select("nosuchjoint");
  EXPECT_FALSE(Bar.btPreviousKey->isEnabled());
}

TEST_F(TransportBarTest, TimelineClickMovesThePlayheadAndTicksMarkKeys) {
  TTimeline* timeline = Bar.Timeline;
  // XOf maps a frame to its x position on the timeline, so a click there sets the playhead to
  // exactly 20.
  QTest::mouseClick(timeline, Qt::LeftButton, {}, QPoint(static_cast<int>(timeline->XOf(20)), 10));
  EXPECT_EQ(Playhead.Time(), 20);
  // A click past the right edge is clamped to the last frame.
  QTest::mouseClick(timeline, Qt::LeftButton, {}, QPoint(timeline->width() + 50, 10));
  EXPECT_EQ(Playhead.Time(), 40);  // beyond the end: the last frame

  Selection.Select("rtelbow");
  // grab forces a paint, so TicksDrawn counts the ticks for the current selection: 3 for the
  // elbow's keys, 1 for the pelvis's.
  timeline->grab();
  EXPECT_EQ(timeline->TicksDrawn(), 3);
  Selection.Select("pelvis");
  timeline->grab();
  EXPECT_EQ(timeline->TicksDrawn(), 1);
}

TEST_F(TransportBarTest, ManyKeysGiveAtMostOneTickPerColumn) {
  TSeqAnimation dense;
  dense.Clear();
  dense.FindOrAddJoint("pelvis");
  // 100,000 keys on a timeline a few hundred pixels wide would give many keys per pixel column.
  // The limits below allow at most one tick per column, plus one.
  for (int32_t n = 1; n <= 100000; ++n) {
    TSeqJoint s;
    s.HasRotation = true;
    dense.SetFrameJoint(n, "pelvis", s);
  }
  TFigureMotion motion;
  motion.Rebuild(dense);
  Bar.SetMotion(&motion);
  Selection.Select("pelvis");
  Bar.Timeline->grab();
  EXPECT_GT(Bar.Timeline->TicksDrawn(), Bar.Timeline->width() / 2);
  EXPECT_LE(Bar.Timeline->TicksDrawn(), Bar.Timeline->width() + 1);
  // The local motion is destroyed at the end of the test body, while Bar lives on in the fixture.
  // Setting the bar back to the fixture's Motion first means it is not left pointing at a
  // destroyed object.
  Bar.SetMotion(&Motion);
}

TEST_F(TransportBarTest, LoopSpeedAndFrameLabel) {
  Bar.cbLoop->setChecked(false);
  EXPECT_FALSE(Clock.Loop());
  Bar.cbLoop->setChecked(true);
  EXPECT_TRUE(Clock.Loop());
  // The speed items carry their speed as item data, which is why findData picks them. The first
  // item is the slowest, 0.1, shown as "0.1x".
  Bar.cbSpeed->setCurrentIndex(Bar.cbSpeed->findData(4.0));
  EXPECT_EQ(Clock.Speed(), 4);
  Bar.cbSpeed->setCurrentIndex(Bar.cbSpeed->findData(0.1));
  EXPECT_EQ(Clock.Speed(), 0.1);
  EXPECT_EQ(Bar.cbSpeed->itemText(0), "0.1x");
  // The time set from outside shows in the label.
  Playhead.SetTime(12.25);
  // A fractional time is shown with one decimal place; a whole frame, as in the next case, is
  // shown without decimals. The number after the slash is the last frame.
  EXPECT_EQ(Bar.lblFrame->text(), "12.3 / 40");
  Playhead.SetTime(20);
  EXPECT_EQ(Bar.lblFrame->text(), "20 / 40");
}

}  // namespace
}  // namespace kalivor
