/*
 * Builds the View menu's figure items and keeps them, the preview settings and the preview in
 * step. Each of the three convention toggles calls ConventionsChanged, which copies their check
 * marks into the settings and hands them to the preview as one set of conventions; ApplySettings
 * runs the other way, from the settings to the menu. The skeleton file in the settings is set only
 * by a successful LoadSkeleton, and it is cleared by a failed load in ApplySettings or by Built-in
 * Skeleton. The Built-in check mark follows whether that file is empty.
 */
#include "app/window/FigureCommands.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QSignalBlocker>

#include <exception>

#include "app/document/AnimationDocument.h"
#include "app/document/DocumentMotion.h"
#include "app/preview/PlaybackClock.h"
#include "app/preview/PreviewSettings.h"
#include "app/preview/SkeletonView.h"
#include "app/window/FileNames.h"
#include "app/window/WindowSettings.h"
#include "motion/SkeletonFile.h"

namespace kalivor {

TFigureCommands::TFigureCommands(TAnimationDocument& Document, TDocumentMotion& Motion, TSkeletonView& Preview,
                                 TDialogs& Dialogs, const TWindowSettings& Settings,
                                 TPreviewSettings& PreviewSettings, QMenu& Menu)
    : QObject(&Menu),
      Document(Document),
      Motion(Motion),
      Preview(Preview),
      Dialogs(Dialogs),
      Settings(Settings),
      PreviewSettings(PreviewSettings) {
  // Makes a checkable item with the given object name and initial check state; it is used for the
  // convention toggles and for Built-in Skeleton.
  const auto toggle = [&Menu](const char* Name, const QString& Caption, bool Checked) {
    QAction* a = Menu.addAction(Caption);
    a->setObjectName(Name);
    a->setCheckable(true);
    a->setChecked(Checked);
    return a;
  };

  mnuPlayPause = Menu.addAction("P&lay / Pause");
  mnuPlayPause->setObjectName("mnuPlayPause");
  mnuPlayPause->setShortcut(QKeySequence(Qt::Key_Space));
  connect(mnuPlayPause, &QAction::triggered, this, [this] {
    // Space does nothing while the motion has no key frame numbers, so playback is not started on
    // an empty motion.
    if (!this->Motion.Motion().Keys().FrameNumbers().empty()) this->Document.Playback()->TogglePlay();
  });
  Menu.addSeparator();
  mnuMirrorZ = toggle("mnuMirrorZ", "&Mirror Z", false);
  mnuTurn = toggle("mnuTurn", "&Turn 180 Degrees", false);
  mnuNoFigureRotation = toggle("mnuNoFigureRotation", "&Ignore Figure Rotation", false);
  for (QAction* a : {mnuMirrorZ, mnuTurn, mnuNoFigureRotation})
    connect(a, &QAction::toggled, this, &TFigureCommands::ConventionsChanged);
  Menu.addSeparator();
  mnuLoadSkeleton = Menu.addAction("&Load Skeleton...");
  mnuLoadSkeleton->setObjectName("mnuLoadSkeleton");
  connect(mnuLoadSkeleton, &QAction::triggered, this, &TFigureCommands::mnuLoadSkeletonClick);
  mnuBuiltInSkeleton = toggle("mnuBuiltInSkeleton", "&Built-in Skeleton", true);
  connect(mnuBuiltInSkeleton, &QAction::triggered, this, &TFigureCommands::mnuBuiltInSkeletonClick);

  SkeletonDialog.Kind = TFileDialog::EKind::Open;
  SkeletonDialog.Title = "Load Skeleton";
  SkeletonDialog.Filter = "Skeleton file (*.txt)|*.txt";
}

void TFigureCommands::ApplySettings() {
  {
    // One after the other, each would hand the others' unread values to the settings.
    const QSignalBlocker mirror(mnuMirrorZ), turn(mnuTurn), rotation(mnuNoFigureRotation);
    mnuMirrorZ->setChecked(PreviewSettings.MirrorZ);
    mnuTurn->setChecked(PreviewSettings.Turn);
    mnuNoFigureRotation->setChecked(PreviewSettings.NoFigureRotation);
  }
  // The blocked toggles sent nothing, so the conventions reach the settings and the preview here,
  // in one call.
  ConventionsChanged();
  // A remembered skeleton that fails to load is reported by LoadSkeleton and then dropped from the
  // settings, which leaves the built-in item checked.
  if (!PreviewSettings.SkeletonFile.isEmpty() && !LoadSkeleton(PreviewSettings.SkeletonFile))
    PreviewSettings.SkeletonFile.clear();
  mnuBuiltInSkeleton->setChecked(PreviewSettings.SkeletonFile.isEmpty());
}

void TFigureCommands::ConventionsChanged() {
  TPoseConventions conventions;
  conventions.MirrorZ = PreviewSettings.MirrorZ = mnuMirrorZ->isChecked();
  conventions.Turn = PreviewSettings.Turn = mnuTurn->isChecked();
  conventions.NoFigureRotation = PreviewSettings.NoFigureRotation = mnuNoFigureRotation->isChecked();
  Preview.SetConventions(conventions);
}

void TFigureCommands::mnuLoadSkeletonClick() {
  const QString& file = PreviewSettings.SkeletonFile;
  SkeletonDialog.InitialDir = file.isEmpty() ? Settings.OpenDir : FolderOf(file);
  SkeletonDialog.FileName = file.isEmpty() ? QString() : QFileInfo(file).fileName();
  if (Dialogs.ExecuteFileDialog(SkeletonDialog)) LoadSkeleton(SkeletonDialog.FileName);
  // Cancelling or a failed load leaves the skeleton file as it was; either way the check mark is
  // set from it.
  mnuBuiltInSkeleton->setChecked(PreviewSettings.SkeletonFile.isEmpty());
}

void TFigureCommands::mnuBuiltInSkeletonClick() {
  if (!PreviewSettings.SkeletonFile.isEmpty()) {
    Motion.SetSkeleton(DefaultSkeleton());
    PreviewSettings.SkeletonFile.clear();
  }
  // Triggering a checkable item toggles it, so clicking the item while it is checked would clear
  // its mark. It is set again here because the built-in skeleton is in use.
  mnuBuiltInSkeleton->setChecked(true);
}

bool TFigureCommands::LoadSkeleton(const QString& Path) {
  try {
    Motion.SetSkeleton(LoadSkeletonFile(FileSystemName(Path)));
  } catch (const std::exception& e) {
    Dialogs.ShowMessage(QFileInfo(Path).fileName() + ": " + QString::fromStdString(e.what()), TMessageKind::Error);
    return false;
  }
  // Stored only after the skeleton was taken, and as an absolute path, so it does not depend on
  // the current folder.
  PreviewSettings.SkeletonFile = QFileInfo(Path).absoluteFilePath();
  mnuBuiltInSkeleton->setChecked(false);
  return true;
}

}  // namespace kalivor
