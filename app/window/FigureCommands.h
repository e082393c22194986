#pragma once

// The View menu's commands on the figure in the preview: Play / Pause, the pose conventions (Mirror
// Z, Turn 180 Degrees, Ignore Figure Rotation) and the skeleton the figure stands on (Load
// Skeleton..., Built-in Skeleton). The conventions and the skeleton file are kept in the preview's
// settings.

#include <QObject>
#include <QString>

#include "app/dialogs/Dialogs.h"

class QAction;
class QMenu;

namespace kalivor {

class TAnimationDocument;
class TDocumentMotion;
class TSkeletonView;
struct TPreviewSettings;
struct TWindowSettings;

class TFigureCommands : public QObject {
  Q_OBJECT

 public:
  // Adds its items to Menu. Preview poses the figure by the conventions; Motion takes the
  // skeleton; the skeleton dialog starts in the folder of the last skeleton file, or else in the
  // settings' open folder.
  TFigureCommands(TAnimationDocument& Document, TDocumentMotion& Motion, TSkeletonView& Preview, TDialogs& Dialogs,
                  const TWindowSettings& Settings, TPreviewSettings& PreviewSettings, QMenu& Menu);

  QAction* mnuPlayPause;
  QAction* mnuMirrorZ;
  QAction* mnuTurn;
  QAction* mnuNoFigureRotation;
  QAction* mnuLoadSkeleton;
  QAction* mnuBuiltInSkeleton;

  // Takes the conventions and the skeleton file from the preview's settings, as read from the
  // settings file; a skeleton file that cannot be read is reported and forgotten.
  void ApplySettings();

  void mnuLoadSkeletonClick();
  void mnuBuiltInSkeletonClick();

 private:
  void ConventionsChanged();
  // Binds the animation to the skeleton of the file at Path; a message box names the file and the
  // fault when it cannot be read (the skeleton then stays).
  bool LoadSkeleton(const QString& Path);

  TAnimationDocument& Document;
  TDocumentMotion& Motion;
  TSkeletonView& Preview;
  TDialogs& Dialogs;
  const TWindowSettings& Settings;
  TPreviewSettings& PreviewSettings;
  TFileDialog SkeletonDialog;
};

}  // namespace kalivor
