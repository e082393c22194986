// The save commands of the File menu and the commands of the Edit menu. Every edit runs as one
// step of the document's undo stack.

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QStatusBar>

#include <algorithm>
#include <exception>
#include <memory>

#include "app/dialogs/Dialogs.h"
#include "app/dialogs/FileDialogs.h"
#include "app/dialogs/RescaleDialog.h"
#include "app/dialogs/StretchingDialog.h"
#include "app/document/AnimationDocument.h"
#include "app/recent/RecentFiles.h"
#include "app/widgets/NumberFormat.h"
#include "app/window/FileNames.h"
#include "app/window/MainWindow.h"
#include "app/window/SelectedJoint.h"
#include "model/CodePage.h"
#include "model/EditInverses.h"
#include "model/SeqAnimation.h"

namespace kalivor {

namespace {

QString ErrorText(const std::exception& e) { return QString::fromStdString(e.what()); }

QString Trimmed(const QString& Text) { return QString::fromStdString(TrimBlanks(Text.toStdString())); }

double ReadFactor(const QLineEdit* Edit) { return StrToFloat(TrimBlanks(Edit->text().toStdString())); }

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

int64_t SampleEstimate(const TSeqAnimation& Anim) {
  return static_cast<int64_t>(Anim.FrameCount()) * std::max(1, Anim.JointCount());
}

QString Quoted(const QString& Name) { return "\"" + Name + "\""; }

}  // namespace

bool TMainWindow::EncodeTypedName(const QString& Name, std::string& Bytes) {
  if (Utf8ToCodePage(Name.toStdString(), Bytes)) return true;
  Dialogs.ShowMessage("The name \"" + Name + "\" holds a character that a SEQ file cannot store.",
                      TMessageKind::Warning);
  return false;
}

bool TMainWindow::SaveToChosenFile(const QString& Path, uint8_t Kind, int64_t Bytes,
                                const std::function<bool(const std::string&)>& Write) {
  Settings.SaveDir = FolderOf(Path);
  const QString name = QFileInfo(Path).fileName();
  const bool busy = Bytes > LongOperationBytes;
  if (busy) {
    statusBar()->showMessage("Saving " + name + "...");
    statusBar()->repaint();
    Dialogs.BeginBusy();
  }
  bool ok = false;
  QString error;
  try {
    ok = Write(FileSystemName(Path));
  } catch (const std::exception& e) {
    error = ErrorText(e);
  }
  if (busy) Dialogs.EndBusy();
  statusBar()->clearMessage();
  if (!error.isEmpty()) Dialogs.ShowMessage(name + ": " + error, TMessageKind::Error);
  if (ok) {
    const QString path = QFileInfo(Path).absoluteFilePath();
    Document->Saved(path, Kind);
    RecentFiles->Add(path);
    UpdateRecentMenu();
  }
  return ok;
}

bool TMainWindow::SaveBinaryCommand() {
  TFileDialog& dialog = FileDialogs->SaveDialog;
  PrepareSaveDialog(dialog, "Save Lifeforms binary SEQ", Settings.SaveDir, Document->FileName());
  bool saved = false;
  if (Dialogs.ExecuteFileDialog(dialog)) {
    saved = SaveToChosenFile(dialog.FileName, 1, SampleEstimate(Document->Anim()) * kBinaryBytesPerSample,
                             [this](const std::string& Path) {
                               if (Document->Anim().SaveBinary(Path)) return true;
                               Dialogs.ShowMessage("There is nothing to save: the animation has no frames.",
                                                   TMessageKind::Warning);
                               return false;
                             });
  }
  return saved;
}

bool TMainWindow::SaveTextCommand() {
  TFileDialog& dialog = FileDialogs->SaveDialog;
  PrepareSaveDialog(dialog, "Save Tarvel TEXT SEQ", Settings.SaveDir, Document->FileName());
  bool saved = false;
  if (Dialogs.ShowModal(*StretchingDialog) == QDialog::Accepted && Dialogs.ExecuteFileDialog(dialog)) {
    const int32_t tagLimit = StretchingDialog->TagLimit();
    saved = SaveToChosenFile(dialog.FileName, 2, SampleEstimate(Document->Anim()) * kTextBytesPerSample,
                             [this, tagLimit](const std::string& Path) {
                               const double stretch = StretchingDialog->ReadStretchingFactor();
                               Document->Anim().SaveText(StretchingDialog->IsWalking->isChecked(), tagLimit, stretch,
                                                         Path);
                               return true;
                             });
  }
  return saved;
}

void TMainWindow::mnuSaveBinarySEQClick() { SaveBinaryCommand(); }

void TMainWindow::mnuSaveTextSEQClick() { SaveTextCommand(); }

void TMainWindow::mnuInvertQuatXZClick() {
  int32_t count = 0;
  {
    const TBusyCursor busy(Dialogs);
    Document->Run(std::make_unique<TInvertQuatXZEdit>(), "Invert Sign of Quat X & Z",
                  TAnimationDocument::kValuesChanged, TAnimationDocument::kKeepJoint, TAnimationDocument::kKeepJoint,
                  [&count](const TSeqEdit& Edit) { count = static_cast<const TInvertQuatXZEdit&>(Edit).Inverted(); });
  }
  Dialogs.ShowMessage(QString("Inverted the sign of the X and Z components of %1 quaternions.").arg(count));
}

void TMainWindow::mnuRenameJointClick() {
  std::string oldBytes;
  if (!SelectedJointName(*Document, oldBytes)) return;
  const QString current = SelectedJointText(*Document);
  const QString newName =
      Trimmed(Dialogs.InputBox("Rename Joint", "Input the new name of joint " + current, current));
  std::string newBytes;
  if (!EncodeTypedName(newName, newBytes)) return;
  if (!Document->Run(std::make_unique<TRenameJointEdit>(oldBytes, newBytes), "Rename Joint " + Quoted(current),
                     TAnimationDocument::kJointsChanged))
    Dialogs.ShowMessage("Name exists or joint not found...", TMessageKind::Warning);
}

void TMainWindow::mnuDeleteJointClick() {
  if (!Dialogs.ConfirmYesNo("Delete joint " + SelectedJointText(*Document) + " ?")) return;
  std::string name;
  if (!SelectedJointName(*Document, name)) return;
  const TBusyCursor busy(Dialogs);
  const int position = Document->SelectedJoint();
  // Afterwards the joint that followed is selected, or the new last one; after an undo the
  // restored joint.
  const int after = std::min(position, Document->Anim().JointCount() - 2);
  Document->Run(std::make_unique<TDeleteJointEdit>(name), "Delete Joint " + Quoted(SelectedJointText(*Document)),
                TAnimationDocument::kJointsChanged | TAnimationDocument::kValuesChanged |
                    TAnimationDocument::kSummaryChanged,
                after, position);
}

void TMainWindow::mnuChangeRootClick() {
  const QString root = QString::fromStdString(CodePageToUtf8(Document->Anim().RootName));
  const QString answer = Trimmed(Dialogs.InputBox("Rename Root Joint", "Input the name of the root joint", root));
  std::string bytes;
  if (!EncodeTypedName(answer, bytes)) return;
  Document->Run(std::make_unique<TRenameRootEdit>(bytes), "Rename Root Joint", TAnimationDocument::kSummaryChanged);
}

void TMainWindow::mnuRescaledistancesClick() {
  RescaleDialog->edX->setText(QString::fromStdString(FormatFloat15(Settings.ScaleX)));
  RescaleDialog->edY->setText(QString::fromStdString(FormatFloat15(Settings.ScaleY)));
  RescaleDialog->edZ->setText(QString::fromStdString(FormatFloat15(Settings.ScaleZ)));
  if (Dialogs.ShowModal(*RescaleDialog) != QDialog::Accepted) return;
  try {
    Settings.ScaleX = ReadFactor(RescaleDialog->edX);
    Settings.ScaleY = ReadFactor(RescaleDialog->edY);
    Settings.ScaleZ = ReadFactor(RescaleDialog->edZ);
    Document->Run(std::make_unique<TRescaleEdit>(Settings.ScaleX, Settings.ScaleY, Settings.ScaleZ), "Rescale distances",
                  TAnimationDocument::kValuesChanged);
  } catch (const std::exception& e) {
    Dialogs.ShowMessage(ErrorText(e), TMessageKind::Warning);
  }
}

void TMainWindow::mnuSetFirstFrameClick() {
  if (Document->Run(std::make_unique<TSetFirstFrameEdit>(), "Set First Frame",
                    TAnimationDocument::kValuesChanged | TAnimationDocument::kSummaryChanged))
    Dialogs.ShowMessage("First frame positioning set!");
}

}  // namespace kalivor
