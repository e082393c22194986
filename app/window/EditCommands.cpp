// The commands of the Edit menu. Every edit runs as one step of the document's undo stack.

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

QString Quoted(const QString& Name) { return "\"" + Name + "\""; }

}  // namespace

bool TMainWindow::EncodeTypedName(const QString& Name, std::string& Bytes) {
  if (Utf8ToCodePage(Name.toStdString(), Bytes)) return true;
  Dialogs.ShowMessage("The name \"" + Name + "\" holds a character that a SEQ file cannot store.",
                      TMessageKind::Warning);
  return false;
}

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
