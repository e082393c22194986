#pragma once

// The question before unsaved changes would be lost (another file opened, the window closed):
// save them, discard them, or cancel what was about to happen.

#include <QString>

#include <cstdint>
#include <functional>

namespace kalivor {

class TAnimationDocument;
class TDialogs;

class TUnsavedChangesGuard {
 public:
  // Saves the animation as a file of Kind (1 binary, 2 text) with the dialogs of that save; true
  // when the file was written.
  using TSave = std::function<bool(uint8_t Kind)>;

  TUnsavedChangesGuard(const TAnimationDocument& Document, TDialogs& Dialogs, TSave Save);

  // True when the animation may be replaced or the window closed: nothing unsaved, or the user
  // saved it (in the kind of its file) or chose to discard it. Before names what is about to
  // happen ("opening walk.seq", "exiting").
  bool MayDiscardChanges(const QString& Before) const;

 private:
  const TAnimationDocument& Document;
  TDialogs& Dialogs;
  TSave Save;
};

}  // namespace kalivor
