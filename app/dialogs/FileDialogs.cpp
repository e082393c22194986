#include "app/dialogs/FileDialogs.h"

namespace kalivor {

TDataModule1::TDataModule1(QObject* Parent) : QObject(Parent) {
  setObjectName("DataModule1");
  OpenDialog1.Kind = TqzFileDialog::EKind::Open;
  SaveDialog1.Kind = TqzFileDialog::EKind::Save;
}

}  // namespace kalivor
