#pragma once

// The inspector: the window's content beside the preview. The summary, the frame and the joint
// panes at their designed places, and the frame list and the joint list, which grow with the
// inspector (the joint list takes any extra width). It shows the document and keeps no copy of it:
// a pick in a list sets the document's current frame or selected joint, and every change of the
// document comes back through its signals.
//
// While the animation plays, the frame list and the panes follow the current frame at most every
// kFollowNanoseconds, so that they never slow the playback down; they catch up at the latest when
// the playback stops.

#include <QWidget>

#include <cstdint>
#include <memory>

#include "app/preview/PlaybackClock.h"
#include "app/window/FramePane.h"
#include "app/window/JointPane.h"
#include "app/window/SummaryPane.h"

class QLabel;
class QListWidget;

namespace kalivor {

class TAnimationDocument;

class TInspector : public QWidget {
  Q_OBJECT

 public:
  // The designed size, and the least.
  static constexpr int kDesignedWidth = 698;
  static constexpr int kDesignedHeight = 448;
  static constexpr int64_t kFollowNanoseconds = 100'000'000;

  explicit TInspector(TAnimationDocument& Document, QWidget* Parent = nullptr);
  ~TInspector() override;

  // The time source of the following during playback (the playback's own, or a fake in tests).
  void SetTimeSource(TNanosecondClock Source);

  // The user picked an item of the joint list or of the frame list.
  void JointListClicked();
  void FrameListClicked();

  std::unique_ptr<TSummaryPane> Summary;
  std::unique_ptr<TFramePane> FramePane;
  std::unique_ptr<TJointPane> JointPane;
  QLabel* lblFrames;
  QListWidget* lstFrames;
  QLabel* lblJoints;
  QListWidget* lstJoints;

 protected:
  void resizeEvent(QResizeEvent* Event) override;

 private:
  // The views of the document.
  void AnimationReset();
  void AnimationChanged(int Changes);
  void ShowSelectedJoint();
  void ShowCurrentFrame();
  void UpdatePanes();
  void FillJointList();
  void FillFrameList();
  // The playhead moved or the playback stopped: the frame list catches up when it was left behind.
  void PlayheadMoved();
  // Whether the frame list and the panes may show the current frame now.
  bool MayFollow();

  // While one exists, selection changes come from code and run no "user picked" handler.
  class TSelectionGuard {
   public:
    explicit TSelectionGuard(TInspector& Inspector) : Owner(Inspector) { ++Owner.SelectionGuardDepth; }
    ~TSelectionGuard() { --Owner.SelectionGuardDepth; }
    TSelectionGuard(const TSelectionGuard&) = delete;
    TSelectionGuard& operator=(const TSelectionGuard&) = delete;

   private:
    TInspector& Owner;
  };
  void SelectRow(QListWidget* List, int Row);
  void ClearList(QListWidget* List);
  static int SelectedIndex(const QListWidget* List);

  TAnimationDocument& Document;
  int SelectionGuardDepth = 0;
  TNanosecondClock Now;
  // When the frame list last followed the playback, and whether it is behind the playhead.
  int64_t LastFollow = 0;
  bool Behind = false;
};

}  // namespace kalivor
