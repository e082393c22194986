#pragma once

// The holder of the viewer's two file dialogs. Their settings persist between uses; the dialogs
// themselves are shown through the modal layer (Dialogs.h).

#include <QObject>

#include "app/dialogs/Dialogs.h"

namespace kalivor {

// The filter of the save dialogs.
inline const QString kSeqAnimationFilter = QStringLiteral("SEQ Animation (*.seq)|*.seq");
// The filter of the open dialog: SEQ files and the BVH files that the viewer imports.
inline const QString kOpenAnimationFilter = QStringLiteral("SEQ Animation or BVH Motion (*.seq *.bvh)|*.seq *.bvh");
// The filter of the BVH export.
inline const QString kBvhMotionFilter = QStringLiteral("BVH Motion (*.bvh)|*.bvh");

class TFileDialogs : public QObject {
  Q_OBJECT

 public:
  explicit TFileDialogs(QObject* Parent);

  // The file must exist.
  TFileDialog OpenDialog;
  // Asks before an existing file is overwritten.
  TFileDialog SaveDialog;
};

}  // namespace kalivor
