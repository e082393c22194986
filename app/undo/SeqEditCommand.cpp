/*
 * Keeps an edit that was applied before it was pushed. Applied starts true, so the stack's first
 * redo only refreshes. Undo reverts and clears Applied, and a later redo applies again. Refresh
 * reports Changes and selects the joint unless it is kKeepJoint.
 */
#include "app/undo/SeqEditCommand.h"

#include "app/document/AnimationDocument.h"
#include "model/EditInverses.h"

namespace kalivor {

TSeqEditCommand::TSeqEditCommand(TAnimationDocument& Document, std::unique_ptr<TSeqEdit> AppliedEdit,
                                 const QString& Text, int Changes, int JointAfterRedo, int JointAfterUndo)
    : QUndoCommand(Text),
      Document(Document),
      Edit(std::move(AppliedEdit)),
      Changes(Changes),
      JointAfterRedo(JointAfterRedo),
      JointAfterUndo(JointAfterUndo) {}

TSeqEditCommand::~TSeqEditCommand() = default;

void TSeqEditCommand::undo() {
  Edit->Revert(Document.Anim());
  Applied = false;
  Refresh(JointAfterUndo);
}

void TSeqEditCommand::redo() {
  if (!Applied) Applied = Edit->Apply(Document.Anim());
  Refresh(JointAfterRedo);
}

void TSeqEditCommand::Refresh(int Joint) {
  Document.AnimationEdited(Changes);
  if (Joint != TAnimationDocument::kKeepJoint) Document.SelectJoint(Joint);
}

}  // namespace kalivor
