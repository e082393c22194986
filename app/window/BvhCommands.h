#pragma once

// The BVH bridge of the File menu: Export BVH..., and the import of a .bvh file that the open
// command or a drop names.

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

class TBvhCommands : public QObject {
  Q_OBJECT

 public:
  // Adds Export BVH... to Menu, enabled while an animation is loaded. The export writes Motion's
  // figure with the conventions that Preview poses it by, and asks for the file in SaveDialog,
  // starting in the settings' save folder. The status bar says what was exported.
  TBvhCommands(const TAnimationDocument& Document, const TDocumentMotion& Motion, const TSkeletonView& Preview,
               TDialogs& Dialogs, TWindowSettings& Settings, TFileDialog& SaveDialog, QMenu& Menu,
               QStatusBar& StatusBar);

  QAction* mnuExportBVH;

  // File > Export BVH...: the animation as the preview poses it (its skeleton and conventions), at
  // 30 frames per second.
  void mnuExportBVHClick();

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

// Imports the BVH file FileName (a file system name) into Anim, fitted to Skeleton; what the
// import did, for the status bar. Raises like the readers.
QString ImportBvhFile(const std::string& FileName, const TSkeleton& Skeleton, TSeqAnimation& Anim);

}  // namespace kalivor
