/*
 * Asks before unsaved changes are lost, and saves through the callback when told to.
 */
#include "app/window/UnsavedChangesGuard.h"

#include <utility>

#include "app/dialogs/Dialogs.h"
#include "app/document/AnimationDocument.h"

namespace kalivor {

TUnsavedChangesGuard::TUnsavedChangesGuard(const TAnimationDocument& Document, TDialogs& Dialogs, TSave Save)
    : Document(Document), Dialogs(Dialogs), Save(std::move(Save)) {}

bool TUnsavedChangesGuard::MayDiscardChanges(const QString& Before) const {
  if (!Document.IsModified()) return true;
  // An unnamed document reads "The animation has unsaved changes. Save them before exiting?".
  const QString name = Document.FileName().isEmpty() ? QString("The animation") : Document.FileName();
  switch (Dialogs.AskSaveChanges(name + " has unsaved changes. Save them before " + Before + "?")) {
    case TSaveChoice::Save:
      // A text file is saved as text again; every other file kind is saved as binary, and the
      // result is whether the write succeeded.
      return Save(Document.FileKind() == 2 ? 2 : 1);
    case TSaveChoice::Discard:
      return true;
    default:
      return false;
  }
}

}  // namespace kalivor
