// Opening a file (the Open command, Open Recent, the start-up request, a dropped file), the
// summary pane, the window's title and the lists that show the document.

#include <QAction>
#include <QFileInfo>
#include <QGroupBox>
#include <QListWidget>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <QWindow>

#include <exception>

#include "app/dialogs/Dialogs.h"
#include "app/dialogs/FileDialogs.h"
#include "app/document/AnimationDocument.h"
#include "app/recent/RecentFiles.h"
#include "app/widgets/CaptionGroupBox.h"
#include "app/widgets/CaptionLabel.h"
#include "app/widgets/FormFonts.h"
#include "app/window/FileNames.h"
#include "app/window/MainWindow.h"
#include "model/CodePage.h"
#include "model/PlainText.h"
#include "model/SeqAnimation.h"
#include "motion/BvhReader.h"

namespace kalivor {

namespace {

// How long the start-up open waits for the window to be on screen.
constexpr int kStartupExposeWaitMs = 2000;

// A menu entry shows at most this many characters of a path, the middle left out.
constexpr int kRecentEntryLength = 70;

QString ShortenedPath(const QString& Path) {
  if (Path.size() <= kRecentEntryLength) return Path;
  const int keep = (kRecentEntryLength - 3) / 2;
  return Path.left(keep) + "..." + Path.right(keep);
}

}  // namespace

void TMainWindow::mnuOpenClick() {
  TFileDialog& dialog = FileDialogs->OpenDialog;
  dialog.Filter = kOpenAnimationFilter;
  dialog.InitialDir = Settings.OpenDir;
  dialog.FileName = Document->FileName();
  if (Dialogs.ExecuteFileDialog(dialog)) {
    Settings.OpenDir = FolderOf(dialog.FileName);
    LoadSeqFile(dialog.FileName);
  }
  dialog.Filter.clear();
}

void TMainWindow::OpenRecentFile(const QString& Path) {
  if (!QFileInfo(Path).isFile()) {
    RecentFiles->Remove(Path);
    UpdateRecentMenu();
    Dialogs.ShowMessage(Path + ": the file no longer exists; it was removed from the recent files.",
                        TMessageKind::Warning);
    return;
  }
  LoadSeqFile(Path);
}

void TMainWindow::WMUserOpen() {
  if (Arguments.isEmpty() || StartupOpenDone) return;
  // The window paints before a large file keeps the program busy: wait once for it to be on
  // screen (the window system says so by an expose event, see eventFilter).
  QWindow* window = windowHandle();
  if (window && !window->isExposed() && !StartupOpenWaited) {
    StartupOpenWaited = true;
    window->installEventFilter(this);
    // A window that is not shown (started minimised) opens the file all the same.
    QTimer::singleShot(kStartupExposeWaitMs, this, &TMainWindow::WMUserOpen);
    return;
  }
  StartupOpenDone = true;
  if (window) window->removeEventFilter(this);
  repaint();
  LoadSeqFile(Arguments.first());
}

void TMainWindow::LoadSeqFile(const QString& FileName) {
  const QFileInfo info(FileName);
  if (!info.isFile()) return;
  if (!MayDiscardChanges("opening " + info.fileName())) return;

  Document->BeginLoad();
  TSeqAnimation& anim = Document->Anim();
  const bool bvh = HasBvhExtension(FileName.toStdString());
  QString imported;
  {
    const bool busy = info.size() > LongOperationBytes;
    if (busy) {
      statusBar()->showMessage("Loading " + info.fileName() + "...");
      statusBar()->repaint();
      Dialogs.BeginBusy();
    }
    try {
      if (bvh)
        imported = ImportBvhFile(FileSystemName(FileName));
      else
        anim.LoadFromFile(FileSystemName(FileName));
    } catch (const std::exception& e) {
      if (busy) Dialogs.EndBusy();
      statusBar()->clearMessage();
      Dialogs.ShowMessage(info.fileName() + ": " + QString::fromStdString(e.what()), TMessageKind::Error);
      Document->EndLoad(FileName);
      return;
    }
    if (busy) Dialogs.EndBusy();
    statusBar()->clearMessage();
  }

  if (anim.IsLoaded()) {
    const int32_t first = anim.FirstFrameNumber();
    if (NeedsFrameOffsetCorrection(anim.FileKind, first)) {
      const QString kind = anim.FileKind == 1 ? "binary" : "text";
      const int target = anim.FileKind == 1 ? 1 : 0;
      Dialogs.ShowMessage(
          anim.RebaseFrameNumbers()
              ? QString("Correcting %1 Frame offset from %2 to %3...").arg(kind).arg(first).arg(target)
              : QString("Keeping %1 Frame offset %2: the frames do not fit when moved to %3").arg(kind).arg(first).arg(target));
    }
    Settings.OpenDir = FolderOf(FileName);
    RecentFiles->Add(info.absoluteFilePath());
    UpdateRecentMenu();
  }
  // An imported BVH stands for the SEQ file it becomes when saved, beside it: a save never
  // proposes to overwrite the BVH.
  Document->EndLoad(bvh ? info.absolutePath() + "/" + info.completeBaseName() + ".seq" : info.absoluteFilePath());
  if (!imported.isEmpty()) statusBar()->showMessage(imported);
}

void TMainWindow::UpdateTitle() {
  QString title = "Kalivor 2.2";
  if (!Document->FileName().isEmpty()) {
    // "[*]" is where Qt shows the modified marker; a "[*]" in the name itself is doubled to show.
    QString name = Document->FileName();
    name.replace("[*]", "[*][*]");
    title += " - " + name + "[*]";
  }
  setWindowTitle(title);
  setWindowModified(Document->IsModified());
}

void TMainWindow::UpdateMenus() {
  const bool loaded = Document->Anim().IsLoaded();
  mnuSaveBinarySEQ->setEnabled(loaded);
  mnuSaveTextSEQ->setEnabled(loaded);
  mnuExportBVH->setEnabled(loaded);
  mnuEdit->menuAction()->setEnabled(loaded);
}

void TMainWindow::UpdateRecentMenu() {
  mnuOpenRecent->clear();
  const QStringList& paths = RecentFiles->Paths();
  for (int i = 0; i < paths.size(); ++i) {
    const QString path = paths[i];
    QAction* entry = mnuOpenRecent->addAction("&" + QString::number(i + 1) + " " + LiteralAmpersands(ShortenedPath(path)));
    entry->setToolTip(path);
    entry->setData(path);
    connect(entry, &QAction::triggered, this, [this, path] { OpenRecentFile(path); });
  }
  mnuOpenRecent->setEnabled(!paths.isEmpty());
}

}  // namespace kalivor
