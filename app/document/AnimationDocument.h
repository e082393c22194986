#pragma once

// The viewer's document: the one animation, the file it was opened from or last saved to, the
// playhead with the current frame and the playback that moves it, the selected joint and the undo
// stack. Each is one state with a change signal; the window's lists and panes and the preview show
// them and keep no copy. Edits reach the animation only as commands on the undo stack.
//
// The playhead is the time of the viewer, a frame number with fractions (between two frames while
// the animation plays). The current frame is the frame at or before it (the first frame before the
// first); choosing a frame moves the playhead to that frame. The selected joint is also offered by
// name (TJointSelection), which is how the preview names joints; both always name the same joint.

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QUndoStack;

namespace kalivor {

class TJointSelection;
class TPlaybackClock;
class TPlayhead;
class TSeqEdit;
class TSeqAnimation;

class TAnimationDocument : public QObject {
  Q_OBJECT

 public:
  // What an edit, or its undo or redo, changed: the views refresh what shows it.
  enum EChange {
    kJointsChanged = 1,  // names, order or number of the joint definitions
    kFramesChanged = 2,  // numbers or number of the frames
    kValuesChanged = 4,  // samples and figure channels
    kSummaryChanged = 8  // model and root names, end groups
  };
  // For Run: leave the selected joint as it is.
  static constexpr int kKeepJoint = -2;

  explicit TAnimationDocument(QObject* Parent = nullptr);
  ~TAnimationDocument() override;

  TSeqAnimation& Anim() { return *Animation; }
  const TSeqAnimation& Anim() const { return *Animation; }
  QUndoStack* UndoStack() const { return Stack; }
  // The playhead: every move of it may change the current frame. Set it from anywhere.
  TPlayhead* Playhead() const { return Time; }
  // The playback of the animation, which moves the playhead while it plays (the transport and the
  // View menu start and stop it). A new animation, or none, stops it.
  TPlaybackClock* Playback() const { return Clock; }
  bool IsPlaying() const;
  // The selected joint by name: selecting a joint of the animation there selects it here; a name
  // that the animation does not have is refused (the selection goes back to the selected joint).
  TJointSelection* JointSelection() const { return Selection; }

  // The file: its full path, empty while none is open.
  const QString& FilePath() const { return Path; }
  // The name without its folder.
  QString FileName() const;
  // The kind of the file last opened or saved: 1 binary, 2 text, 0 none.
  uint8_t FileKind() const { return Kind; }
  // Whether there are changes that no save holds (the undo stack is not at its clean state).
  bool IsModified() const;
  // Whether a file was ever opened (successfully or not) in this run.
  bool HasOpened() const { return Opened; }

  // Loading a file: BeginLoad before the animation is read (the views empty, the undo stack is
  // cleared), EndLoad after, whether or not the read succeeded (a failed read leaves the
  // animation empty; Path is then forgotten). EndLoad selects the first frame and joint.
  void BeginLoad();
  void EndLoad(const QString& FilePath);
  // The animation was saved to FilePath as Kind: the file shown, the undo stack clean.
  void Saved(const QString& FilePath, uint8_t Kind);

  // The current frame, as a position in the animation's frame list (-1: none, when there are no
  // frames or none was chosen).
  int CurrentFrame() const { return FramePosition; }
  // The current frame's number, 0 when there is none.
  int32_t CurrentFrameNumber() const;
  // Position >= 0 moves the playhead to that frame; -1 leaves the playhead and chooses no frame
  // (until the playhead moves).
  void SetCurrentFrame(int Position);

  // The selected joint, as a position among the joint definitions (-1: none).
  int SelectedJoint() const { return JointPosition; }
  void SelectJoint(int Position);

  // Applies Edit. When it is refused: false, nothing changes. When it changed the animation: one
  // step named Text on the undo stack, whose undo and redo report Changes and select
  // JointAfterRedo / JointAfterUndo (kKeepJoint: unchanged). An edit that changed nothing is
  // dropped.
  // Applied (when given) runs after a successful Apply, before a no-change edit is dropped.
  bool Run(std::unique_ptr<TSeqEdit> Edit, const QString& Text, int Changes, int JointAfterRedo = kKeepJoint,
           int JointAfterUndo = kKeepJoint, const std::function<void(const TSeqEdit&)>& Applied = {});

  // For the undo commands: the animation was changed; positions out of range are brought back,
  // the playhead is put on the current frame when the frames changed.
  void AnimationEdited(int Changes);

 signals:
  // A new animation (or none): everything that shows it starts again.
  void AnimationReset();
  void AnimationChanged(int Changes);
  void CurrentFrameChanged(int Position);
  void SelectedJointChanged(int Position);
  // The file's path or kind.
  void FileChanged();
  void ModifiedChanged(bool Modified);
  // The playback started or stopped.
  void PlayingChanged(bool Playing);

 private:
  // The position of the frame at or before time T (the first frame before the first), -1 without
  // frames.
  int FrameAtTime(double T) const;
  void PlayheadMoved(double T);
  void SelectionNamed(const QString& Name);
  // Names the selected joint in Selection.
  void NameSelectedJoint();
  // The playhead on the current frame's number (0 without one).
  void PutPlayheadOnFrame();

  std::unique_ptr<TSeqAnimation> Animation;
  QUndoStack* Stack;
  TPlayhead* Time;
  TPlaybackClock* Clock;
  TJointSelection* Selection;
  QString Path;
  uint8_t Kind = 0;
  bool Opened = false;
  int FramePosition = -1;
  int JointPosition = -1;
  // Set while the document names the selected joint itself.
  bool Naming = false;
};

}  // namespace kalivor
