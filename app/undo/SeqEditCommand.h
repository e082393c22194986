#pragma once

// One step of the undo stack: an edit of the document's animation, already applied when pushed.
// Undo reverts it, redo applies it again; both tell the document what changed and which joint to
// select.

#include <QUndoCommand>

#include <memory>

namespace kalivor {

class TAnimationDocument;
class TSeqEdit;

class TSeqEditCommand : public QUndoCommand {
 public:
  TSeqEditCommand(TAnimationDocument& Document, std::unique_ptr<TSeqEdit> AppliedEdit, const QString& Text,
                  int Changes, int JointAfterRedo, int JointAfterUndo);
  ~TSeqEditCommand() override;

  void undo() override;
  void redo() override;

 private:
  void Refresh(int Joint);

  TAnimationDocument& Document;
  std::unique_ptr<TSeqEdit> Edit;
  int Changes;
  int JointAfterRedo;
  int JointAfterUndo;
  // The edit was applied before the command was pushed: the stack's first redo only refreshes.
  bool Applied = true;
};

}  // namespace kalivor
