/*
 * TBvhCommands adds Export BVH to the File menu and keeps it enabled only while an animation is
 * loaded, following the document's reset, change and file signals. An export prepares the shared
 * save dialog, remembers the chosen folder, and writes the motion with the preview's conventions
 * under a busy cursor. Failures show as an error message and success as a status bar note.
 * ImportBvhFile wraps LoadBvhAnimation and turns its report into a one-line status text.
 */
#include "app/window/BvhCommands.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QStatusBar>

#include <exception>

#include "app/dialogs/Dialogs.h"
#include "app/dialogs/FileDialogs.h"
#include "app/document/AnimationDocument.h"
#include "app/document/DocumentMotion.h"
#include "app/preview/SkeletonView.h"
#include "app/window/FileNames.h"
#include "app/window/WindowSettings.h"
#include "model/SeqAnimation.h"
#include "motion/BvhExport.h"
#include "motion/BvhImport.h"

namespace kalivor {

namespace {

// How long the status bar shows what an export or an import did.
constexpr int kStatusMs = 10000;

}  // namespace

// The menu is the QObject parent, so this object is destroyed with the menu. The referenced
// objects must outlive it.
TBvhCommands::TBvhCommands(const TAnimationDocument& Document, const TDocumentMotion& Motion,
                           const TSkeletonView& Preview, TDialogs& Dialogs, TWindowSettings& Settings,
                           TFileDialog& SaveDialog, QMenu& Menu, QStatusBar& StatusBar)
    : QObject(&Menu),
      Document(Document),
      Motion(Motion),
      Preview(Preview),
      Dialogs(Dialogs),
      Settings(Settings),
      SaveDialog(SaveDialog),
      StatusBar(StatusBar) {
  mnuExportBVH = Menu.addAction("&Export BVH...");
  mnuExportBVH->setObjectName("mnuExportBVH");
  connect(mnuExportBVH, &QAction::triggered, this, &TBvhCommands::mnuExportBVHClick);
  connect(&Document, &TAnimationDocument::AnimationReset, this, &TBvhCommands::UpdateEnabled);
  connect(&Document, &TAnimationDocument::AnimationChanged, this, &TBvhCommands::UpdateEnabled);
  connect(&Document, &TAnimationDocument::FileChanged, this, &TBvhCommands::UpdateEnabled);
  // Called once here so the action's state is right before any signal arrives.
  UpdateEnabled();
}

void TBvhCommands::UpdateEnabled() { mnuExportBVH->setEnabled(Document.Anim().IsLoaded()); }

void TBvhCommands::mnuExportBVHClick() {
  TFileDialog& dialog = SaveDialog;
  dialog.Title = "Export BVH";
  dialog.Filter = kBvhMotionFilter;
  dialog.DefaultExt = "bvh";
  dialog.InitialDir = Settings.SaveDir;
  const QFileInfo document(Document.FileName());
  // Suggests the document's name with a .bvh suffix: "walk.seq" becomes "walk.bvh" and "a.b.seq"
  // becomes "a.b.bvh". A document without a name gives an empty suggestion.
  dialog.FileName = Document.FileName().isEmpty() ? QString() : document.completeBaseName() + ".bvh";
  const bool chosen = Dialogs.ExecuteFileDialog(dialog);
  // The filter is cleared before the cancel return, so the shared dialog never keeps it.
  dialog.Filter.clear();
  if (!chosen) return;
  // The folder is remembered as soon as a name is chosen, even if the export then fails.
  Settings.SaveDir = FolderOf(dialog.FileName);
  const QString name = QFileInfo(dialog.FileName).fileName();
  try {
    // The busy cursor lives only inside the try block, so it has ended before any message is
    // shown.
    const TBusyCursor busy(Dialogs);
    // The figure as the preview poses it: its skeleton and its conventions.
    TBvhExportOptions options;
    options.Conventions = Preview.Conventions();
    SaveBvh(Motion.Motion(), options, FileSystemName(dialog.FileName));
  } catch (const std::exception& e) {
    Dialogs.ShowMessage(name + ": " + QString::fromStdString(e.what()), TMessageKind::Error);
    return;
  }
  // Reached only when SaveBvh returned without throwing.
  StatusBar.showMessage("Exported " + name, kStatusMs);
}

QString ImportBvhFile(const std::string& FileName, const TSkeleton& Skeleton, TSeqAnimation& Anim) {
  const TBvhImportReport report = LoadBvhAnimation(FileName, Skeleton, TBvhImportOptions(), Anim);
  // The names and unit texts fill %1 and %2 in one arg call; the frames read and the frame rate
  // fill %3 and %4.
  QString text = QString("Imported BVH: %1 names, %2, %3 frames at %4 per second")
                     .arg(BvhNamesText(report.Names), BvhUnitText(report.Unit))
                     .arg(report.FramesRead)
                     .arg(report.FrameRate);
  // A resampled import adds the number of frames written at 30 per second.
  if (report.Resampled) text += QString(" resampled to %1 at 30").arg(report.FramesWritten);
  if (!report.Folded.empty()) {
    QStringList folded;
    // The folded joints are listed joined by commas.
    for (const std::string& joint : report.Folded) folded << QString::fromStdString(joint);
    text += "; folded into their parents: " + folded.join(", ");
  }
  return text;
}

}  // namespace kalivor
