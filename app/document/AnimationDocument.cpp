/*
 * Keeps the animation, its file, the current frame, the selected joint and the undo stack in step
 * with the playhead, the playback clock and the name-based joint selection. A playhead move maps
 * to a frame by binary search over frame numbers, and a joint named in the selection comes back
 * through SelectionNamed, where the Naming flag keeps the document's own naming from re-entering.
 * Loading runs BeginLoad, then EndLoad. Edits go through Run onto the undo stack, and
 * AnimationEdited, which the undo commands call, clamps positions and re-emits the changes.
 */
#include "app/document/AnimationDocument.h"

#include <QFileInfo>
#include <QUndoStack>

#include <algorithm>
#include <memory>

#include "app/preview/JointSelection.h"
#include "app/preview/PlaybackClock.h"
#include "app/preview/Playhead.h"
#include "app/undo/SeqEditCommand.h"
#include "model/EditInverses.h"
#include "model/SeqAnimation.h"

namespace kalivor {

TAnimationDocument::TAnimationDocument(QObject* Parent)
    : QObject(Parent),
      Animation(std::make_unique<TSeqAnimation>()),
      Stack(new QUndoStack(this)),
      Time(new TPlayhead(this)),
      Clock(new TPlaybackClock(*Time, this)),
      Selection(new TJointSelection(this)) {
  // The stack's clean flag is reported inverted, as the document's modified state.
  connect(Stack, &QUndoStack::cleanChanged, this, [this](bool Clean) { emit ModifiedChanged(!Clean); });
  connect(Time, &TPlayhead::TimeChanged, this, &TAnimationDocument::PlayheadMoved);
  // Connected first, so that the playback has stopped before anything shows the new animation.
  connect(this, &TAnimationDocument::AnimationReset, Clock, &TPlaybackClock::Pause);
  connect(Clock, &TPlaybackClock::PlayingChanged, this, &TAnimationDocument::PlayingChanged);
  connect(Selection, &TJointSelection::Changed, this, &TAnimationDocument::SelectionNamed);
}

// The commands on the stack refer to the animation: they go first.
TAnimationDocument::~TAnimationDocument() { Stack->clear(); }

// With no path the name is empty instead of coming from an empty QFileInfo.
QString TAnimationDocument::FileName() const { return Path.isEmpty() ? QString() : QFileInfo(Path).fileName(); }

bool TAnimationDocument::IsModified() const { return !Stack->isClean(); }

bool TAnimationDocument::IsPlaying() const { return Clock->IsPlaying(); }

int32_t TAnimationDocument::CurrentFrameNumber() const {
  return FramePosition >= 0 ? Animation->FrameNumber(FramePosition) : 0;
}

void TAnimationDocument::BeginLoad() {
  Stack->clear();
  // Emptied now, so that the views do not show the old animation again just before it goes.
  Animation->Clear();
  // Set before the read's outcome is known, so HasOpened is also true after a failed read.
  Opened = true;
  // With both positions at -1, PutPlayheadOnFrame puts the playhead at 0 and the selection is
  // named empty.
  FramePosition = -1;
  JointPosition = -1;
  PutPlayheadOnFrame();
  NameSelectedJoint();
  // Through the connection made first in the constructor, this also pauses playback.
  emit AnimationReset();
}

void TAnimationDocument::EndLoad(const QString& FilePath) {
  const bool loaded = Animation->IsLoaded();
  Path = loaded ? FilePath : QString();
  // A failed read leaves kind 0, as when no file is open.
  Kind = loaded ? Animation->FileKind : 0;
  FramePosition = Animation->FrameCount() > 0 ? 0 : -1;
  JointPosition = Animation->JointCount() > 0 ? 0 : -1;
  // Cleared again and marked clean, so a freshly loaded animation is never reported modified.
  Stack->clear();
  Stack->setClean();
  PutPlayheadOnFrame();
  NameSelectedJoint();
  emit FileChanged();
  emit AnimationReset();
}

void TAnimationDocument::Saved(const QString& FilePath, uint8_t FileKind) {
  Path = FilePath;
  Kind = FileKind;
  Stack->setClean();
  emit FileChanged();
}

void TAnimationDocument::SetCurrentFrame(int Position) {
  // Positions outside the list become -1: with 3 frames, 5 gives -1.
  if (Position < -1 || Position >= Animation->FrameCount()) Position = -1;
  const bool changed = Position != FramePosition;
  FramePosition = Position;
  // The playhead follows, also onto the frame already current when it stood between frames.
  if (Position >= 0) Time->SetTime(Animation->FrameNumber(Position));
  if (changed) emit CurrentFrameChanged(Position);
}

void TAnimationDocument::SelectJoint(int Position) {
  if (Position < -1 || Position >= Animation->JointCount()) Position = -1;
  if (Position == JointPosition) return;
  JointPosition = Position;
  NameSelectedJoint();
  emit SelectedJointChanged(Position);
}

int TAnimationDocument::FrameAtTime(double T) const {
  const int count = Animation->FrameCount();
  if (count == 0) return -1;
  // Frames are in ascending order of their numbers: the last one at or before T.
  int low = 0, high = count;
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (Animation->FrameNumber(middle) <= T)
      low = middle + 1;
    else
      high = middle;
  }
  return std::max(low - 1, 0);
}

// Runs on every playhead move, including each playback tick, and emits only when the frame
// changes.
void TAnimationDocument::PlayheadMoved(double T) {
  const int position = FrameAtTime(T);
  if (position == FramePosition) return;
  FramePosition = position;
  emit CurrentFrameChanged(position);
}

void TAnimationDocument::SelectionNamed(const QString& Name) {
  // NameSelectedJoint's Select emits Changed, which leads back here; the flag drops that echo.
  if (Naming) return;
  const int position = Name.isEmpty() ? -1 : Animation->JointIndex(JointNameBytes(Name));
  if (!Name.isEmpty() && position < 0) {
    // A joint that the animation lacks (the root that the figure adds) cannot be selected.
    NameSelectedJoint();
    return;
  }
  // Nothing to change, but the selection is named again from the animation, so both keep naming
  // the same joint.
  if (position == JointPosition) {
    NameSelectedJoint();
    return;
  }
  JointPosition = position;
  NameSelectedJoint();
  emit SelectedJointChanged(position);
}

void TAnimationDocument::NameSelectedJoint() {
  Naming = true;
  Selection->Select(JointPosition >= 0 ? JointNameText(Animation->JointName(JointPosition)) : QString());
  Naming = false;
}

void TAnimationDocument::PutPlayheadOnFrame() {
  Time->SetTime(FramePosition >= 0 ? Animation->FrameNumber(FramePosition) : 0);
}

bool TAnimationDocument::Run(std::unique_ptr<TSeqEdit> Edit, const QString& Text, int Changes, int JointAfterRedo,
                             int JointAfterUndo, const std::function<void(const TSeqEdit&)>& Applied) {
  // A refused edit pushes nothing and returns false.
  if (!Edit->Apply(*Animation)) return false;
  if (Applied) Applied(*Edit);
  // An edit that changed nothing is destroyed here with its unique_ptr.
  if (!Edit->Changed()) return true;
  // The stack owns its commands from here on.
  Stack->push(
      std::make_unique<TSeqEditCommand>(*this, std::move(Edit), Text, Changes, JointAfterRedo, JointAfterUndo).release());
  return true;
}

void TAnimationDocument::AnimationEdited(int Changes) {
  // Example: joint 5 with 3 joints left becomes 2. With no joints left, min(5, -1) gives -1. A
  // position of -1 stays -1.
  const int joint = std::min(JointPosition, Animation->JointCount() - 1);
  const int frame = std::min(FramePosition, Animation->FrameCount() - 1);
  const bool jointMoved = joint != JointPosition, frameMoved = frame != FramePosition;
  JointPosition = joint;
  FramePosition = frame;
  // The playhead moves only when a frame remains.
  if (((Changes & kFramesChanged) || frameMoved) && frame >= 0) PutPlayheadOnFrame();
  if ((Changes & kJointsChanged) || jointMoved) NameSelectedJoint();
  // The content signal comes before the position signals, so views refresh before they reselect.
  emit AnimationChanged(Changes);
  if (jointMoved) emit SelectedJointChanged(joint);
  if (frameMoved) emit CurrentFrameChanged(frame);
}

}  // namespace kalivor
