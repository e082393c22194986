#pragma once

// The holder of the viewer's two file dialogs. Their settings persist between uses; the dialogs
// themselves are shown through the modal layer (Dialogs.h).

#include <QObject>

#include "app/dialogs/Dialogs.h"

namespace kalivor {

// The filter of the save dialogs.
inline const QString kSeqAnimationFilter = QStringLiteral("SEQ Animation (*.seq)|*.seq");
// The filter of the open dialog: SEQ files and the BVH files that the viewer imports.
inline const QString kOpenAnimationFilter =
    QStringLiteral("SEQ Animation, BVH Motion, glTF or FBX (*.seq *.bvh *.glb *.gltf *.fbx)|*.seq *.bvh *.glb *.gltf *.fbx");
// The filter of the BVH export.
inline const QString kBvhMotionFilter = QStringLiteral("BVH Motion (*.bvh)|*.bvh");
// The glTF export: a .glb, or a .gltf with its buffer beside it.
inline const QString kGltfFilter = QStringLiteral("glTF 2.0 (*.glb *.gltf)|*.glb *.gltf");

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
