#pragma once

// The glTF and FBX bridge of the File menu: Export glTF..., and the import of a glTF (.gltf, .glb)
// or FBX (.fbx) file that the open command or a drop names.

#include <QObject>
#include <QString>

#include <string>

class QAction;
class QMenu;
class QStatusBar;

namespace kalivor {

class TAnimationDocument;
class TDialogs;
class TDocumentMotion;
class TSeqAnimation;
class TSkeleton;
class TSkeletonView;
struct TFileDialog;
struct TWindowSettings;

class TGltfCommands : public QObject {
  Q_OBJECT

 public:
  // Adds Export glTF... to Menu, enabled while an animation is loaded. The export writes Motion's
  // figure with the conventions that Preview poses it by, as a .glb, or as a .gltf with its buffer
  // beside it when the chosen name ends in .gltf; it asks for the file in SaveDialog, starting in
  // the settings' save folder, and before it replaces the buffer of another file. The status bar
  // says what was exported.
  TGltfCommands(const TAnimationDocument& Document, const TDocumentMotion& Motion, const TSkeletonView& Preview,
                TDialogs& Dialogs, TWindowSettings& Settings, TFileDialog& SaveDialog, QMenu& Menu,
                QStatusBar& StatusBar);

  QAction* mnuExportGltf;

  // File > Export glTF...: the animation as the preview poses it, its body and one clip.
  void mnuExportGltfClick();

 private:
  void UpdateEnabled();

  const TAnimationDocument& Document;
  const TDocumentMotion& Motion;
  const TSkeletonView& Preview;
  TDialogs& Dialogs;
  TWindowSettings& Settings;
  TFileDialog& SaveDialog;
  QStatusBar& StatusBar;
};

// Whether FileName names a glTF or FBX file that the viewer imports (by its extension).
bool IsSceneFile(const QString& FileName);

// Imports the first clip of the glTF or FBX file FileName (a file system name) into Anim, fitted to
// Skeleton; what the import did, for the status bar. Raises like the readers.
QString ImportSceneFile(const std::string& FileName, const TSkeleton& Skeleton, TSeqAnimation& Anim);

}  // namespace kalivor
