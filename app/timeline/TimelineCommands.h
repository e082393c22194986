#pragma once

// The viewer's commands for the timeline edits of motion/TimelineEdits.h: crop, reverse, mirror,
// retime, knit a loop, unflip and drop the untagged joints. Each asks what it needs through the
// window's dialogs, runs as one step of the document's undo stack, and says so when the edit is
// refused. The actions go into the menu given, enabled while an animation is loaded.

#include <QObject>
#include <QString>
#include <memory>

class QAction;
class QMenu;
class QWidget;

namespace kalivor {

class TAnimationDocument;
class TRetimeDialog;
class TTimelineEdit;
class TDialogs;

class TTimelineCommands : public QObject {
  Q_OBJECT

 public:
  // DialogParent owns the retime dialog.
  TTimelineCommands(TAnimationDocument& Document, TDialogs& Dialogs, QMenu& Menu, QWidget* DialogParent);

  QAction* mnuCrop;
  QAction* mnuReverse;
  QAction* mnuMirror;
  QAction* mnuRetime;
  QAction* mnuKnitLoop;
  QAction* mnuUnflip;
  QAction* mnuDropUntagged;
  TRetimeDialog* frmRetime;

  void CropClick();
  void ReverseClick();
  void MirrorClick();
  void RetimeClick();
  void KnitLoopClick();
  void UnflipClick();
  void DropUntaggedClick();

 private:
  // Runs Edit as one undo step named Text; a refusal is shown. True when the edit was done.
  bool Run(std::unique_ptr<TTimelineEdit> Edit, const QString& Text, int Changes);
  void UpdateEnabled();

  TAnimationDocument& Document;
  TDialogs& Dialogs;
  QMenu& Menu;
};

}  // namespace kalivor
