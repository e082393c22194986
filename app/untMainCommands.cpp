// The save commands of the File menu and the commands of the Edit menu.

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>
#include <exception>

#include "app/Data1.h"
#include "model/qzCodePage.h"
#include "app/qzDialogs.h"
#include "app/qzTextFormat.h"
#include "app/untMain.h"
#include "app/untRescale.h"
#include "app/untStretching.h"
#include "model/qzSeq.h"

namespace kalivor {

namespace {

QString ErrorText(const std::exception& e) { return QString::fromStdString(e.what()); }

QString Trimmed(const QString& Text) { return QString::fromStdString(TrimBlanks(Text.toStdString())); }

// Outer blanks are trimmed first. Anything thrown while reading is caught by the rescale command.
double ReadFactor(const QLineEdit* Edit) { return StrToFloat(TrimBlanks(Edit->text().toStdString())); }

// Both save commands share SaveDialog1, so every field is reset before each showing.
void PrepareSaveDialog(TqzFileDialog& Dialog, const QString& Title, const QString& SaveDir, const QString& FileName) {
  Dialog.Title = Title;
  Dialog.Filter = kSeqAnimationFilter;
  Dialog.DefaultExt = "seq";
  Dialog.InitialDir = SaveDir;
  Dialog.FileName = FileName;
}

}  // namespace

// The typed name is converted to the SEQ code page into Bytes. A name the code page cannot hold is
// reported here, so callers only return.
bool TfrmMain::EncodeTypedName(const QString& Name, std::string& Bytes) {
  if (Utf8ToCodePage(Name.toStdString(), Bytes)) return true;
  Dialogs.ShowMessage("The name \"" + Name + "\" holds a character that a SEQ file cannot store.");
  return false;
}

// SaveDir moves to the chosen folder even when the write fails or throws. The window only takes
// the file's name when Write returns true. An exception's own message is shown.
void TfrmMain::SaveToChosenFile(const QString& Path, const std::function<bool(const std::string&)>& Write) {
  SaveDir = FolderOf(Path);
  bool ok = false;
  try {
    ok = Write(FileSystemName(Path));
  } catch (const std::exception& e) {
    Dialogs.ShowMessage(ErrorText(e));
  }
  if (ok) CurrentFileName = QFileInfo(Path).fileName();
}

void TfrmMain::mnuSaveBinarySEQClick() {
  TqzFileDialog& dialog = DataModule1->SaveDialog1;
  PrepareSaveDialog(dialog, "Save Lifeforms binary SEQ", SaveDir, CurrentFileName);
  if (Dialogs.ExecuteFileDialog(dialog)) {
    // SaveBinary returns false only for an animation with no frames, so that case gets its own
    // message.
    SaveToChosenFile(dialog.FileName, [this](const std::string& Path) {
      if (Anim->SaveBinary(Path)) return true;
      Dialogs.ShowMessage("There is nothing to save: the animation has no frames.");
      return false;
    });
  }
  UpdateSummary();
  UpdateJointPane();
}

void TfrmMain::mnuSaveTextSEQClick() {
  TqzFileDialog& dialog = DataModule1->SaveDialog1;
  PrepareSaveDialog(dialog, "Save Tarvel TEXT SEQ", SaveDir, CurrentFileName);
  // The stretching options are asked first, then the file. Cancelling either saves nothing, but
  // both panes are still refreshed.
  if (Dialogs.ShowModal(*frmStretching) == QDialog::Accepted && Dialogs.ExecuteFileDialog(dialog)) {
    const int32_t tagLimit = frmStretching->TagLimit();
    // The stretch factor is read inside Write, so an exception from reading it reaches
    // SaveToChosenFile's catch and is shown there.
    SaveToChosenFile(dialog.FileName, [this, tagLimit](const std::string& Path) {
      const double stretch = frmStretching->ReadStretchingFactor();
      Anim->SaveText(frmStretching->IsWalking->isChecked(), tagLimit, stretch, Path);
      return true;
    });
  }
  UpdateSummary();
  UpdateJointPane();
}

void TfrmMain::mnuInvertQuatXZClick() {
  int32_t count = 0;
  {
    const TqzBusyCursor busy(Dialogs);
    // The count returned is the number of quaternions changed, shown after the busy cursor ends.
    count = Anim->InvertQuatXZ();
    UpdateJointPane();
  }
  Dialogs.ShowMessage(QString("Inverted the sign of the X and Z components of %1 quaternions.").arg(count));
}

void TfrmMain::mnuRenameJointClick() {
  const int selected = SelectedIndex(ListBox1);
  if (selected < 0) return;
  const QString newName =
      Trimmed(Dialogs.InputBox("Rename Joint", "Input the new name of joint " + CurrentJoint, CurrentJoint));
  std::string oldBytes, newBytes;
  if (!EncodeTypedName(newName, newBytes)) return;
  // The old name is encoded from the displayed CurrentJoint. A failed encoding or a refused rename
  // both give the same message.
  if (Utf8ToCodePage(CurrentJoint.toStdString(), oldBytes) && Anim->RenameJoint(oldBytes, newBytes)) {
    {
      // The guard keeps the list's own change handlers from running while the item's text is
      // changed.
      const TSelectionGuard guard(*this);
      ListBox1->item(selected)->setText(newName);
    }
    CurrentJoint = newName;
    UpdateSummary();
    UpdateJointPane();
  } else {
    Dialogs.ShowMessage("Name exists or joint not found...");
  }
}

void TfrmMain::mnuDeleteJointClick() {
  if (!Dialogs.ConfirmYesNo("Delete joint " + CurrentJoint + " ?")) return;
  const TqzBusyCursor busy(Dialogs);
  std::string name;
  // A name that cannot be encoded, or a joint the animation cannot delete, ends the command
  // silently after the confirmation.
  if (!Utf8ToCodePage(CurrentJoint.toStdString(), name) || !Anim->DeleteJoint(name)) return;
  int i = SelectedIndex(ListBox1);
  if (i >= 0) {
    {
      const TSelectionGuard guard(*this);
      delete ListBox1->takeItem(i);
    }
    i = std::min(i, ListBox1->count() - 1);
    if (i >= 0) {
      CurrentJoint = ListBox1->item(i)->text();
      SelectRow(ListBox1, i);
    } else {
      CurrentJoint = "<none>";
    }
  }
  UpdateSummary();
  UpdateJointPane();
}

void TfrmMain::mnuChangeRootClick() {
  // RootName is kept in the SEQ code page and converted to UTF-8 for display.
  const QString root = QString::fromStdString(CodePageToUtf8(Anim->RootName));
  const QString answer = Trimmed(Dialogs.InputBox("Rename Root Joint", "Input the name of the root joint", root));
  std::string bytes;
  if (!EncodeTypedName(answer, bytes)) return;
  Anim->RootName = bytes;
  UpdateSummary();
}

void TfrmMain::mnuRescaledistancesClick() {
  // The dialog opens with the factors used last, 1 for each until the first rescale.
  frmRescale->edX->setText(QString::fromStdString(FormatFloat15(ScaleX)));
  frmRescale->edY->setText(QString::fromStdString(FormatFloat15(ScaleY)));
  frmRescale->edZ->setText(QString::fromStdString(FormatFloat15(ScaleZ)));
  if (Dialogs.ShowModal(*frmRescale) != QDialog::Accepted) return;
  try {
    // Each factor is stored as it is read, so when a later one throws, the earlier ones are kept
    // for the next showing and no rescale happens.
    ScaleX = ReadFactor(frmRescale->edX);
    ScaleY = ReadFactor(frmRescale->edY);
    ScaleZ = ReadFactor(frmRescale->edZ);
    Anim->Rescale(ScaleX, ScaleY, ScaleZ);
    UpdateJointPane();
  } catch (const std::exception& e) {
    Dialogs.ShowMessage(ErrorText(e));
  }
}

void TfrmMain::mnuSetFirstFrameClick() {
  // The confirmation is shown only when SetFirstFrame reports true. The joint pane is refreshed
  // either way.
  if (Anim->SetFirstFrame()) Dialogs.ShowMessage("First frame positioning set!");
  UpdateJointPane();
}

}  // namespace kalivor
