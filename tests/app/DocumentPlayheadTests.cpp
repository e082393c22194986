// The document's playhead, its playback and current frame, and the selected joint by position and
// by name: each one state, whoever sets it.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QUndoStack>

#include <memory>

#include "app/document/AnimationDocument.h"
#include "app/preview/JointSelection.h"
#include "app/preview/PlaybackClock.h"
#include "app/preview/Playhead.h"
#include "model/EditInverses.h"
#include "model/SeqAnimation.h"
#include "support/SampleEdit.h"

namespace kalivor {
namespace {

// A text animation with frames 0, 10 and 20 and the joints pelvis, head and neck.
void Open(TAnimationDocument& Document) {
  Document.BeginLoad();
  TSeqAnimation& anim = Document.Anim();
  anim.FileKind = 2;
  for (const char* name : {"pelvis", "head", "neck"}) anim.FindOrAddJoint(name).SetHasRotation(true);
  for (const int32_t n : {0, 10, 20})
    test::ChangeSample(anim, n, "pelvis", [](TSeqJoint& Pelvis) { Pelvis.SetHasRotation(true); });
  Document.EndLoad("/tmp/three.seq");
}

TEST(DocumentPlayhead, TheCurrentFrameIsTheFrameAtOrBeforeThePlayhead) {
  TAnimationDocument document;
  Open(document);
  EXPECT_EQ(document.Playhead()->Time(), 0);
  EXPECT_EQ(document.CurrentFrame(), 0);
  struct TCase {
    double Time;
    int Frame;
  };
  const TCase cases[] = {{9.99, 0}, {10, 1}, {15.5, 1}, {19.999, 1}, {20, 2}, {500, 2}, {-3, 0}, {0, 0}};
  QSignalSpy changes(&document, &TAnimationDocument::CurrentFrameChanged);
  int expectedChanges = 0, previous = 0;
  for (const TCase& c : cases) {
    document.Playhead()->SetTime(c.Time);
    EXPECT_EQ(document.CurrentFrame(), c.Frame) << c.Time;
    EXPECT_EQ(document.CurrentFrameNumber(), c.Frame * 10) << c.Time;
    if (c.Frame != previous) ++expectedChanges;
    previous = c.Frame;
  }
  EXPECT_EQ(changes.count(), expectedChanges);
}

TEST(DocumentPlayhead, ChoosingAFrameMovesThePlayheadAndNoFrameLeavesIt) {
  TAnimationDocument document;
  Open(document);
  QSignalSpy changes(&document, &TAnimationDocument::CurrentFrameChanged);
  document.SetCurrentFrame(2);
  EXPECT_EQ(document.Playhead()->Time(), 20);
  ASSERT_EQ(changes.count(), 1);
  EXPECT_EQ(changes.at(0).at(0).toInt(), 2);

  // Between frames 10 and 20; choosing frame 10 again puts the playhead on it.
  document.Playhead()->SetTime(14);
  EXPECT_EQ(document.CurrentFrame(), 1);
  document.SetCurrentFrame(1);
  EXPECT_EQ(document.Playhead()->Time(), 10);
  EXPECT_EQ(changes.count(), 2);

  document.SetCurrentFrame(-1);
  EXPECT_EQ(document.CurrentFrame(), -1);
  EXPECT_EQ(document.CurrentFrameNumber(), 0);
  EXPECT_EQ(document.Playhead()->Time(), 10);
  // The next move of the playhead has a frame again.
  document.Playhead()->SetTime(12);
  EXPECT_EQ(document.CurrentFrame(), 1);

  // Out of range is none.
  document.SetCurrentFrame(3);
  EXPECT_EQ(document.CurrentFrame(), -1);

  // A new file starts on its first frame; an empty animation at time 0 with no frame.
  Open(document);
  EXPECT_EQ(document.CurrentFrame(), 0);
  EXPECT_EQ(document.Playhead()->Time(), 0);
  document.Playhead()->SetTime(20);
  document.BeginLoad();
  EXPECT_EQ(document.Playhead()->Time(), 0);
  EXPECT_EQ(document.CurrentFrame(), -1);
  document.Playhead()->SetTime(5);
  EXPECT_EQ(document.CurrentFrame(), -1);
}

TEST(DocumentPlayback, PlaysThePlayheadSaysSoAndStopsForANewAnimation) {
  TAnimationDocument document;
  Open(document);
  int64_t now = 0;
  document.Playback()->SetTimeSource([&now] { return now; });
  // The transport gives the range and the rate; a text file's frame numbers are milliseconds.
  document.Playback()->SetRange(0, 20, 1000);
  QSignalSpy playing(&document, &TAnimationDocument::PlayingChanged);
  document.Playback()->Play();
  EXPECT_TRUE(document.IsPlaying());
  now += 15'000'000;
  document.Playback()->Tick();
  EXPECT_DOUBLE_EQ(document.Playhead()->Time(), 15);
  EXPECT_EQ(document.CurrentFrame(), 1);
  ASSERT_EQ(playing.count(), 1);
  EXPECT_TRUE(playing.at(0).at(0).toBool());

  // Whatever shows the new animation finds the playback stopped.
  bool playingWhenReset = true;
  QObject::connect(&document, &TAnimationDocument::AnimationReset, &document,
                   [&] { playingWhenReset = document.IsPlaying(); });
  Open(document);
  EXPECT_FALSE(document.IsPlaying());
  EXPECT_FALSE(playingWhenReset);
  ASSERT_EQ(playing.count(), 2);
  EXPECT_FALSE(playing.at(1).at(0).toBool());
}

TEST(DocumentSelection, TheJointIsOneStateByPositionAndByName) {
  TAnimationDocument document;
  TJointSelection& byName = *document.JointSelection();
  EXPECT_EQ(byName.Joint(), "");
  Open(document);
  EXPECT_EQ(byName.Joint(), "pelvis");

  QSignalSpy selected(&document, &TAnimationDocument::SelectedJointChanged);
  document.SelectJoint(2);
  EXPECT_EQ(byName.Joint(), "neck");
  // Named from outside, as the preview names a clicked joint (letter case as it likes).
  byName.Select("HEAD");
  EXPECT_EQ(document.SelectedJoint(), 1);
  EXPECT_EQ(byName.Joint(), "head");
  EXPECT_EQ(selected.count(), 2);
  // A joint that the animation lacks is refused.
  byName.Select("rtwrist");
  EXPECT_EQ(document.SelectedJoint(), 1);
  EXPECT_EQ(byName.Joint(), "head");
  EXPECT_EQ(selected.count(), 2);
  byName.Select("");
  EXPECT_EQ(document.SelectedJoint(), -1);
  EXPECT_EQ(selected.count(), 3);
  document.SelectJoint(1);

  // A rename, its undo and its redo rename the selection too.
  ASSERT_TRUE(document.Run(std::make_unique<TRenameJointEdit>("head", "skull"), "Rename Joint",
                           TAnimationDocument::kJointsChanged));
  EXPECT_EQ(byName.Joint(), "skull");
  document.UndoStack()->undo();
  EXPECT_EQ(byName.Joint(), "head");
  document.UndoStack()->redo();
  EXPECT_EQ(byName.Joint(), "skull");
  // A delete that selects another joint names it.
  ASSERT_TRUE(document.Run(std::make_unique<TDeleteJointEdit>("skull"), "Delete Joint",
                           TAnimationDocument::kJointsChanged | TAnimationDocument::kValuesChanged, 1, 1));
  EXPECT_EQ(byName.Joint(), "neck");
  document.UndoStack()->undo();
  EXPECT_EQ(byName.Joint(), "skull");
}

}  // namespace
}  // namespace kalivor
