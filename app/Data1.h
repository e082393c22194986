#pragma once

// The holder of the viewer's two file dialogs. Their settings persist between uses; the dialogs
// themselves are shown through the modal layer (qzDialogs.h).

#include <QObject>

#include "app/qzDialogs.h"

namespace kalivor {

// The one filter of both file dialogs.
inline const QString kSeqAnimationFilter = QStringLiteral("SEQ Animation (*.seq)|*.seq");

class TDataModule1 : public QObject {
  Q_OBJECT

 public:
  explicit TDataModule1(QObject* Parent);

  // The file must exist.
  TqzFileDialog OpenDialog1;
  // Asks before an existing file is overwritten.
  TqzFileDialog SaveDialog1;
};

}  // namespace kalivor
