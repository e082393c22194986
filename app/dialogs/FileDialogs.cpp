/*
 * Sets each dialog's kind once; the other settings start empty and persist between uses.
 */
#include "app/dialogs/FileDialogs.h"

namespace kalivor {

TFileDialogs::TFileDialogs(QObject* Parent) : QObject(Parent) {
  setObjectName("FileDialogs");
  OpenDialog.Kind = TFileDialog::EKind::Open;
  SaveDialog.Kind = TFileDialog::EKind::Save;
}

}  // namespace kalivor
