/*
 * Adds the glTF export to the File menu and supplies the scene import that the open command calls.
 * The export fills the given save dialog, chooses the container from the chosen suffix and asks
 * before replacing a .gltf's buffer file. It then writes Motion's motion with the preview's
 * conventions under a busy cursor, and reports a failure with the writer's message.
 * ImportSceneFile loads the first clip and turns the import report into one status-bar line.
 */
#include "app/window/GltfCommands.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QStatusBar>
#include <QStringList>

#include <exception>

#include "app/dialogs/Dialogs.h"
#include "app/dialogs/FileDialogs.h"
#include "app/document/AnimationDocument.h"
#include "app/document/DocumentMotion.h"
#include "app/preview/SkeletonView.h"
#include "app/window/FileNames.h"
#include "app/window/WindowSettings.h"
#include "model/SeqAnimation.h"
#include "motion/BvhImport.h"
#include "motion/BvhNames.h"
#include "motion/GltfExport.h"
#include "motion/SceneImport.h"

namespace kalivor {

namespace {

// How long the status bar shows what an export did.
constexpr int kStatusMs = 10000;

// Joins the names in order, separated by ", ": {"a", "b"} gives "a, b".
QString Joined(const std::vector<std::string>& Names) {
  QStringList list;
  for (const std::string& name : Names) list << QString::fromStdString(name);
  return list.join(", ");
}

}  // namespace

TGltfCommands::TGltfCommands(const TAnimationDocument& Document, const TDocumentMotion& Motion,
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
  mnuExportGltf = Menu.addAction("Export &glTF...");
  mnuExportGltf->setObjectName("mnuExportGltf");
  connect(mnuExportGltf, &QAction::triggered, this, &TGltfCommands::mnuExportGltfClick);
  // The export item follows whether an animation is loaded, after each reset, each change and each
  // new file name.
  connect(&Document, &TAnimationDocument::AnimationReset, this, &TGltfCommands::UpdateEnabled);
  connect(&Document, &TAnimationDocument::AnimationChanged, this, &TGltfCommands::UpdateEnabled);
  connect(&Document, &TAnimationDocument::FileChanged, this, &TGltfCommands::UpdateEnabled);
  UpdateEnabled();
}

void TGltfCommands::UpdateEnabled() { mnuExportGltf->setEnabled(Document.Anim().IsLoaded()); }

void TGltfCommands::mnuExportGltfClick() {
  TFileDialog& dialog = SaveDialog;
  dialog.Title = "Export glTF";
  dialog.Filter = kGltfFilter;
  dialog.DefaultExt = "glb";
  dialog.InitialDir = Settings.SaveDir;
  const QFileInfo document(Document.FileName());
  // A document at /x/walk.seq proposes walk.glb; with no document file name the field starts
  // empty.
  dialog.FileName = Document.FileName().isEmpty() ? QString() : document.completeBaseName() + ".glb";
  const bool chosen = Dialogs.ExecuteFileDialog(dialog);
  // The filter is reset right after the dialog, before any early return, so the dialog's next user
  // sets its own.
  dialog.Filter.clear();
  if (!chosen) return;
  Settings.SaveDir = FolderOf(dialog.FileName);
  const QString name = QFileInfo(dialog.FileName).fileName();
  const std::string file = FileSystemName(dialog.FileName);
  TGltfExportOptions options;
  // Only a "gltf" suffix, in any letter case, gives the text container; ".glb" or any other suffix
  // gives binary.
  options.Container =
      QFileInfo(dialog.FileName).suffix().compare("gltf", Qt::CaseInsensitive) == 0 ? EGltfContainer::Text : EGltfContainer::Binary;
  // The exported name comes from the document's file name, so it is empty when the document has
  // none.
  options.Name = document.completeBaseName().toStdString();
  // The file dialog asked about the .gltf alone; its buffer beside it is another file.
  if (options.Container == EGltfContainer::Text) {
    const QFileInfo buffer(QString::fromStdString(GltfBufferPath(file)));
    if (buffer.exists() && !Dialogs.ConfirmYesNo(buffer.fileName() + " exists already. Replace it?")) return;
  }
  try {
    // The busy cursor object lives only within the try block, so it is gone before any error
    // message is shown.
    const TBusyCursor busy(Dialogs);
    // The figure as the preview poses it: its skeleton and its conventions.
    options.Conventions = Preview.Conventions();
    SaveGltf(Motion.Motion(), options, file);
  } catch (const std::exception& e) {
    Dialogs.ShowMessage(name + ": " + QString::fromStdString(e.what()), TMessageKind::Error);
    return;
  }
  // The status message is shown for kStatusMs, ten seconds.
  StatusBar.showMessage("Exported " + name, kStatusMs);
}

bool IsSceneFile(const QString& FileName) { return HasSceneExtension(FileName.toStdString()); }

QString ImportSceneFile(const std::string& FileName, const TSkeleton& Skeleton, TSeqAnimation& Anim) {
  const TSceneImportReport report = LoadSceneAnimation(FileName, Skeleton, TSceneImportOptions(), Anim);
  const TBvhImportReport& r = report.Import;
  // For example: Imported clip "Run" (1 of 3): ..., 120 frames at 30 per second, 22 joints. Each
  // optional part below is added only when the report has something for it.
  QString text = QString("Imported clip \"%1\" (1 of %2): %3 names, %4 frames at %5 per second, %6 joints")
                     .arg(QString::fromStdString(report.Clip))
                     .arg(report.ClipCount)
                     .arg(BvhNamesText(r.Names))
                     .arg(r.FramesRead)
                     .arg(r.FrameRate)
                     .arg(r.Joints.size());
  if (r.Resampled) text += QString(" resampled to %1 at %2").arg(r.FramesWritten).arg(r.ResampledRate);
  // An up axis other than +Y is named, together with the note that the figure was stood up.
  if (r.Up != EFileAxis::PlusY) text += QString("; up %1, stood up").arg(FileAxisText(r.Up));
  if (!r.Folded.empty()) text += "; folded into their parents: " + Joined(r.Folded);
  if (!report.Translated.empty()) text += "; moves ignored: " + Joined(report.Translated);
  if (!report.Scaled.empty()) text += "; scales ignored: " + Joined(report.Scaled);
  return text;
}

}  // namespace kalivor
