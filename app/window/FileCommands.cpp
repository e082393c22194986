/*
 * Implements the File menu's open, recent and save commands around the document's animation.
 * LoadSeqFile is the one path by which a file reaches the animation. It asks the guard, brackets
 * the read between Document.BeginLoad and EndLoad, and picks the BVH importer, the scene importer
 * or the SEQ reader by the file name; on success it records the folder and the recent entry. Both
 * save commands ask for their file and then go through SaveToChosenFile, which reports failures
 * and tells the document the saved path and kind. The guard is given the save commands.
 */
#include "app/window/FileCommands.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QStatusBar>
#include <QUrl>

#include <algorithm>
#include <exception>

#include "app/dialogs/Dialogs.h"
#include "app/dialogs/FileDialogs.h"
#include "app/dialogs/StretchingDialog.h"
#include "app/document/AnimationDocument.h"
#include "app/document/DocumentMotion.h"
#include "app/widgets/FormFonts.h"
#include "app/window/BvhCommands.h"
#include "app/window/GltfCommands.h"
#include "app/window/FileNames.h"
#include "app/window/WindowSettings.h"
#include "model/SeqAnimation.h"
#include "motion/BvhReader.h"

namespace kalivor {

namespace {

// A menu entry shows at most this many characters of a path, the middle left out.
constexpr int kRecentEntryLength = 70;

// A path over the limit keeps (70 - 3) / 2 = 33 characters at each end around "...", so the entry
// is 69 characters long.
QString ShortenedPath(const QString& Path) {
  if (Path.size() <= kRecentEntryLength) return Path;
  const int keep = (kRecentEntryLength - 3) / 2;
  return Path.left(keep) + "..." + Path.right(keep);
}

void PrepareSaveDialog(TFileDialog& Dialog, const QString& Title, const QString& SaveDir, const QString& FileName) {
  Dialog.Title = Title;
  Dialog.Filter = kSeqAnimationFilter;
  Dialog.DefaultExt = "seq";
  Dialog.InitialDir = SaveDir;
  Dialog.FileName = FileName;
}

// Rough sizes of a save, to decide whether it shows that it is busy: bytes per joint sample.
constexpr int64_t kBinaryBytesPerSample = 20;
constexpr int64_t kTextBytesPerSample = 70;

// Frames times joints, and an animation with no joints still counts one sample per frame. For
// example, 1000 frames of 20 joints give 20000 samples: 400000 bytes binary or 1400000 text, both
// under the default busy threshold.
int64_t SampleEstimate(const TSeqAnimation& Anim) {
  return static_cast<int64_t>(Anim.FrameCount()) * std::max(1, Anim.JointCount());
}

}  // namespace

// The guard's save callback runs the text save for kind 2 and the binary save for any other kind;
// these are the same codes that SaveToChosenFile hands to Document.Saved.
TFileCommands::TFileCommands(TAnimationDocument& Document, const TDocumentMotion& Motion, TDialogs& Dialogs,
                             TWindowSettings& Settings, QMenu& Menu, QStatusBar& StatusBar, QWidget& DialogParent)
    : QObject(&DialogParent),
      Guard(Document, Dialogs, [this](uint8_t Kind) { return Kind == 2 ? SaveTextCommand() : SaveBinaryCommand(); }),
      Document(Document),
      Motion(Motion),
      Dialogs(Dialogs),
      Settings(Settings),
      StatusBar(StatusBar) {
  // Adds a named item with its shortcut and connects its trigger to Handler on this object.
  const auto action = [this, &Menu](const char* Name, const QString& Caption, const QKeySequence& Keys, auto Handler) {
    QAction* a = Menu.addAction(Caption);
    a->setObjectName(Name);
    a->setShortcuts({Keys});
    connect(a, &QAction::triggered, this, Handler);
    return a;
  };
  mnuOpen = action("mnuOpen", "&Open SEQ", QKeySequence(Qt::CTRL | Qt::Key_O), &TFileCommands::mnuOpenClick);
  mnuOpenRecent = Menu.addMenu("Open &Recent");
  mnuOpenRecent->setObjectName("mnuOpenRecent");
  Menu.addSeparator();
  mnuSaveBinarySEQ = action("mnuSaveBinarySEQ", "Save &Binary SEQ", QKeySequence(Qt::CTRL | Qt::Key_S),
                            &TFileCommands::SaveBinaryCommand);
  mnuSaveTextSEQ = action("mnuSaveTextSEQ", "Save &Text SEQ", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
                          &TFileCommands::SaveTextCommand);

  // The file dialogs are children of this object, while the stretching dialog is a child of
  // DialogParent.
  FileDialogs = new TFileDialogs(this);
  StretchingDialog = new TStretchingDialog(Dialogs, &DialogParent);

  // When the animation reports incomplete end groups, the user's Yes or No decides through Add
  // whether they are added.
  Document.Anim().OnIncompleteEndGroups = [this](bool& Add) { AskAddEndGroups(Add); };
  // The save items follow whether an animation is loaded, after each reset, each change and each
  // new file name.
  connect(&Document, &TAnimationDocument::AnimationReset, this, &TFileCommands::UpdateEnabled);
  connect(&Document, &TAnimationDocument::AnimationChanged, this, &TFileCommands::UpdateEnabled);
  connect(&Document, &TAnimationDocument::FileChanged, this, &TFileCommands::UpdateEnabled);
  UpdateEnabled();
  UpdateRecentMenu();
}

void TFileCommands::ReadSettings(const TIniFile& Ini) {
  RecentFiles.Read(Ini);
  UpdateRecentMenu();
}

void TFileCommands::WriteSettings(TIniFile& Ini) const { RecentFiles.Write(Ini); }

void TFileCommands::UpdateEnabled() {
  const bool loaded = Document.Anim().IsLoaded();
  mnuSaveBinarySEQ->setEnabled(loaded);
  mnuSaveTextSEQ->setEnabled(loaded);
}

void TFileCommands::AskAddEndGroups(bool& Add) {
  Add = Dialogs.ConfirmYesNo("The end groups are incomplete: do you wish to add them?");
}

QString TFileCommands::DroppedFile(const QMimeData& Data) {
  // Only the first URL of the drag counts, and only when it is a local file.
  if (!Data.hasUrls() || Data.urls().isEmpty() || !Data.urls().first().isLocalFile()) return QString();
  return Data.urls().first().toLocalFile();
}

void TFileCommands::mnuOpenClick() {
  TFileDialog& dialog = FileDialogs->OpenDialog;
  // The dialog starts on the current document's name. Its filter is set for this use and cleared
  // afterwards.
  dialog.Filter = kOpenAnimationFilter;
  dialog.InitialDir = Settings.OpenDir;
  dialog.FileName = Document.FileName();
  if (Dialogs.ExecuteFileDialog(dialog)) {
    Settings.OpenDir = FolderOf(dialog.FileName);
    LoadSeqFile(dialog.FileName);
  }
  dialog.Filter.clear();
}

void TFileCommands::OpenRecentFile(const QString& Path) {
  // A missing recent file is dropped from the list before the message is shown, so the menu no
  // longer offers it.
  if (!QFileInfo(Path).isFile()) {
    RecentFiles.Remove(Path);
    UpdateRecentMenu();
    Dialogs.ShowMessage(Path + ": the file no longer exists; it was removed from the recent files.",
                        TMessageKind::Warning);
    return;
  }
  LoadSeqFile(Path);
}

void TFileCommands::LoadSeqFile(const QString& FileName) {
  const QFileInfo info(FileName);
  // A path that is not a file is ignored without a message; the recent command checks first so
  // that it can report that case.
  if (!info.isFile()) return;
  if (!Guard.MayDiscardChanges("opening " + info.fileName())) return;

  // From here both ways out end in Document.EndLoad: on failure with the given name, and otherwise
  // with the name the file will be saved under.
  Document.BeginLoad();
  TSeqAnimation& anim = Document.Anim();
  const bool scene = IsSceneFile(FileName);
  // The BVH test comes first, then the scene extensions; anything else is read as a SEQ file.
  const bool bvh = HasBvhExtension(FileName.toStdString());
  QString imported;
  {
    // For a load, the busy test uses the file's size on disk.
    const bool busy = info.size() > LongOperationBytes;
    if (busy) {
      StatusBar.showMessage("Loading " + info.fileName() + "...");
      // Repaints at once so that the message is drawn before the load runs within this same call.
      StatusBar.repaint();
      Dialogs.BeginBusy();
    }
    try {
      if (bvh)
        imported = ImportBvhFile(FileSystemName(FileName), Motion.Motion().Skeleton(), anim);
      else if (scene)
        imported = ImportSceneFile(FileSystemName(FileName), Motion.Motion().Skeleton(), anim);
      else
        anim.LoadFromFile(FileSystemName(FileName));
    } catch (const std::exception& e) {
      // The busy state and the status message end before the error is shown, and the document
      // still gets its EndLoad.
      if (busy) Dialogs.EndBusy();
      StatusBar.clearMessage();
      Dialogs.ShowMessage(info.fileName() + ": " + QString::fromStdString(e.what()), TMessageKind::Error);
      Document.EndLoad(FileName);
      return;
    }
    if (busy) Dialogs.EndBusy();
    StatusBar.clearMessage();
  }

  // A load that raised nothing may still leave no animation loaded; the frame offsets, the folder
  // and the recent list are then left untouched.
  if (anim.IsLoaded()) {
    const int32_t first = anim.FirstFrameNumber();
    if (NeedsFrameOffsetCorrection(anim.FileKind, first)) {
      const QString kind = anim.FileKind == 1 ? "binary" : "text";
      // A binary file (kind 1) is moved to start at frame 1 and any other kind at 0. The message
      // says whether RebaseFrameNumbers managed the move or the old first frame was kept.
      const int target = anim.FileKind == 1 ? 1 : 0;
      Dialogs.ShowMessage(
          anim.RebaseFrameNumbers()
              ? QString("Correcting %1 Frame offset from %2 to %3...").arg(kind).arg(first).arg(target)
              : QString("Keeping %1 Frame offset %2: the frames do not fit when moved to %3").arg(kind).arg(first).arg(target));
    }
    Settings.OpenDir = FolderOf(FileName);
    RecentFiles.Add(info.absoluteFilePath());
    UpdateRecentMenu();
  }
  // An imported BVH, glTF or FBX file stands for the SEQ file it becomes when saved, beside it: a
  // save never proposes to overwrite the file it came from.
  Document.EndLoad(bvh || scene ? info.absolutePath() + "/" + info.completeBaseName() + ".seq" : info.absoluteFilePath());
  // Only the importers return a summary; a SEQ load leaves the status bar clear.
  if (!imported.isEmpty()) StatusBar.showMessage(imported);
}

void TFileCommands::UpdateRecentMenu() {
  // The submenu is rebuilt from scratch after each change of the list, and each entry's lambda
  // captures its own path by value.
  mnuOpenRecent->clear();
  const QStringList& paths = RecentFiles.Paths();
  for (int i = 0; i < paths.size(); ++i) {
    const QString path = paths[i];
    // The entry's number is its accelerator: the third path shows as "&3 " followed by the
    // shortened path, and the tooltip holds the full path.
    QAction* entry = mnuOpenRecent->addAction("&" + QString::number(i + 1) + " " + LiteralAmpersands(ShortenedPath(path)));
    entry->setToolTip(path);
    entry->setData(path);
    connect(entry, &QAction::triggered, this, [this, path] { OpenRecentFile(path); });
  }
  // The submenu is disabled while the list is empty.
  mnuOpenRecent->setEnabled(!paths.isEmpty());
}

bool TFileCommands::SaveToChosenFile(const QString& Path, uint8_t Kind, int64_t Bytes,
                                     const std::function<bool(const std::string&)>& Write) {
  // The save folder is remembered before writing, so it changes even when the write fails.
  Settings.SaveDir = FolderOf(Path);
  const QString name = QFileInfo(Path).fileName();
  const bool busy = Bytes > LongOperationBytes;
  if (busy) {
    StatusBar.showMessage("Saving " + name + "...");
    StatusBar.repaint();
    Dialogs.BeginBusy();
  }
  // A Write that returns false without raising shows nothing here; it reports on its own, as the
  // binary save does.
  bool ok = false;
  QString error;
  try {
    ok = Write(FileSystemName(Path));
  } catch (const std::exception& e) {
    error = QString::fromStdString(e.what());
  }
  if (busy) Dialogs.EndBusy();
  StatusBar.clearMessage();
  if (!error.isEmpty()) Dialogs.ShowMessage(name + ": " + error, TMessageKind::Error);
  // Only a file that was written becomes the document's file, with its kind, and enters the recent
  // list.
  if (ok) {
    const QString path = QFileInfo(Path).absoluteFilePath();
    Document.Saved(path, Kind);
    RecentFiles.Add(path);
    UpdateRecentMenu();
  }
  return ok;
}

bool TFileCommands::SaveBinaryCommand() {
  TFileDialog& dialog = FileDialogs->SaveDialog;
  PrepareSaveDialog(dialog, "Save Lifeforms binary SEQ", Settings.SaveDir, Document.FileName());
  // Cancelling the dialog returns false and writes nothing.
  if (!Dialogs.ExecuteFileDialog(dialog)) return false;
  return SaveToChosenFile(dialog.FileName, 1, SampleEstimate(Document.Anim()) * kBinaryBytesPerSample,
                          [this](const std::string& Path) {
                            // SaveBinary answering false means there were no frames, and that is
                            // reported as a warning rather than an error.
                            if (Document.Anim().SaveBinary(Path)) return true;
                            Dialogs.ShowMessage("There is nothing to save: the animation has no frames.",
                                                TMessageKind::Warning);
                            return false;
                          });
}

bool TFileCommands::SaveTextCommand() {
  TFileDialog& dialog = FileDialogs->SaveDialog;
  PrepareSaveDialog(dialog, "Save Tarvel TEXT SEQ", Settings.SaveDir, Document.FileName());
  // The stretching options are asked first. Cancelling them or the file dialog returns false
  // before anything is written.
  if (Dialogs.ShowModal(*StretchingDialog) != QDialog::Accepted || !Dialogs.ExecuteFileDialog(dialog)) return false;
  const int32_t tagLimit = StretchingDialog->TagLimit();
  return SaveToChosenFile(dialog.FileName, 2, SampleEstimate(Document.Anim()) * kTextBytesPerSample,
                          [this, tagLimit](const std::string& Path) {
                            // The tag limit was read before the write, while the stretching factor
                            // is read inside it. This write returns true unless SaveText raises.
                            const double stretch = StretchingDialog->ReadStretchingFactor();
                            Document.Anim().SaveText(StretchingDialog->IsWalking->isChecked(), tagLimit, stretch,
                                                     Path);
                            return true;
                          });
}

}  // namespace kalivor
