/*
 * TEditCommands fills the Edit menu. Undo and Redo are wired to the document's QUndoStack, and
 * each edit command builds a TSeqEdit and passes it to Document.Run with an undo text, flags for
 * what changed and, where needed, the joint to select. Typed names are trimmed and encoded to the
 * SEQ code page before an edit is built, and failures are reported through Dialogs. The menu's
 * enabled state follows the document's reset, change and file signals.
 */
#include "app/window/EditCommands.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QUndoStack>

#include <algorithm>
#include <exception>
#include <memory>

#include "app/dialogs/Dialogs.h"
#include "app/dialogs/RescaleDialog.h"
#include "app/document/AnimationDocument.h"
#include "app/widgets/FormFonts.h"
#include "app/widgets/NumberFormat.h"
#include "app/window/SelectedJoint.h"
#include "app/window/WindowSettings.h"
#include "model/CodePage.h"
#include "model/EditInverses.h"
#include "model/SeqAnimation.h"

namespace kalivor {

namespace {

QString ErrorText(const std::exception& e) { return QString::fromStdString(e.what()); }

// Trims with TrimBlanks on the UTF-8 bytes of the text.
QString Trimmed(const QString& Text) { return QString::fromStdString(TrimBlanks(Text.toStdString())); }

// StrToFloat throws EConvertError for text that is not a plain decimal; the caller catches it.
double ReadFactor(const QLineEdit* Edit) { return StrToFloat(TrimBlanks(Edit->text().toStdString())); }

QString Quoted(const QString& Name) { return "\"" + Name + "\""; }

}  // namespace

TEditCommands::TEditCommands(TAnimationDocument& Document, TDialogs& Dialogs, TWindowSettings& Settings, QMenu& Menu,
                             QWidget& DialogParent)
    : QObject(&DialogParent), Document(Document), Dialogs(Dialogs), Settings(Settings), Menu(Menu) {
  // Adds an action with a caption, names it, connects it to a member handler and returns it so it
  // can be stored.
  const auto action = [this, &Menu](const char* Name, const QString& Caption, void (TEditCommands::*Handler)()) {
    QAction* a = Menu.addAction(Caption);
    a->setObjectName(Name);
    connect(a, &QAction::triggered, this, Handler);
    return a;
  };

  QUndoStack* stack = Document.UndoStack();
  mnuUndo = Menu.addAction("&Undo");
  mnuUndo->setObjectName("mnuUndo");
  mnuUndo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z)});
  // Starts disabled; canUndoChanged then keeps it in step with the stack.
  mnuUndo->setEnabled(false);
  connect(mnuUndo, &QAction::triggered, stack, &QUndoStack::undo);
  connect(stack, &QUndoStack::canUndoChanged, mnuUndo, &QAction::setEnabled);
  connect(stack, &QUndoStack::undoTextChanged, mnuUndo, [action = mnuUndo](const QString& Text) {
    // Ampersands in the command text are doubled so the menu shows them as they are. For example,
    // a joint "A&B" gives a caption that shows Undo Rename Joint "A&B". An empty text leaves the
    // plain caption.
    action->setText(Text.isEmpty() ? "&Undo" : "&Undo " + LiteralAmpersands(Text));
  });
  mnuRedo = Menu.addAction("&Redo");
  mnuRedo->setObjectName("mnuRedo");
  mnuRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  mnuRedo->setEnabled(false);
  connect(mnuRedo, &QAction::triggered, stack, &QUndoStack::redo);
  connect(stack, &QUndoStack::canRedoChanged, mnuRedo, &QAction::setEnabled);
  connect(stack, &QUndoStack::redoTextChanged, mnuRedo, [action = mnuRedo](const QString& Text) {
    action->setText(Text.isEmpty() ? "&Redo" : "&Redo " + LiteralAmpersands(Text));
  });
  Menu.addSeparator();
  // "&&" in the caption shows one literal ampersand.
  mnuInvertQuatXZ = action("mnuInvertQuatXZ", "&Invert Sign of Quat X && Z", &TEditCommands::mnuInvertQuatXZClick);
  Menu.addSeparator();
  mnuRenameJoint = action("mnuRenameJoint", "Re&name Joint", &TEditCommands::mnuRenameJointClick);
  mnuDeleteJoint = action("mnuDeleteJoint", "&Delete Joint", &TEditCommands::mnuDeleteJointClick);
  mnuChangeRoot = action("mnuChangeRoot", "Rename R&oot Joint", &TEditCommands::mnuChangeRootClick);
  Menu.addSeparator();
  mnuRescaledistances = action("mnuRescaledistances", "Re&scale distances", &TEditCommands::mnuRescaledistancesClick);
  Menu.addSeparator();
  mnuSetFirstFrame = action("mnuSetFirstFrame", "Set &First Frame", &TEditCommands::mnuSetFirstFrameClick);
  // The rescale dialog is created once, parented to DialogParent, and reused on every call.
  RescaleDialog = new TRescaleDialog(&DialogParent);

  connect(&Document, &TAnimationDocument::AnimationReset, this, &TEditCommands::UpdateEnabled);
  connect(&Document, &TAnimationDocument::AnimationChanged, this, &TEditCommands::UpdateEnabled);
  connect(&Document, &TAnimationDocument::FileChanged, this, &TEditCommands::UpdateEnabled);
  UpdateEnabled();
}

// The whole menu is disabled through its menu action, not item by item.
void TEditCommands::UpdateEnabled() { Menu.menuAction()->setEnabled(Document.Anim().IsLoaded()); }

// Returns false after a warning when the name has a character the code page cannot store.
bool TEditCommands::EncodeTypedName(const QString& Name, std::string& Bytes) {
  if (Utf8ToCodePage(Name.toStdString(), Bytes)) return true;
  Dialogs.ShowMessage("The name \"" + Name + "\" holds a character that a SEQ file cannot store.",
                      TMessageKind::Warning);
  return false;
}

void TEditCommands::mnuInvertQuatXZClick() {
  // count stays 0 unless Run calls the callback, which reads how many quaternions the edit
  // inverted.
  int32_t count = 0;
  {
    // The cursor is scoped to this block, so it has ended before the message below appears.
    const TBusyCursor busy(Dialogs);
    Document.Run(std::make_unique<TInvertQuatXZEdit>(), "Invert Sign of Quat X & Z",
                  TAnimationDocument::kValuesChanged, TAnimationDocument::kKeepJoint, TAnimationDocument::kKeepJoint,
                  [&count](const TSeqEdit& Edit) { count = static_cast<const TInvertQuatXZEdit&>(Edit).Inverted(); });
  }
  Dialogs.ShowMessage(QString("Inverted the sign of the X and Z components of %1 quaternions.").arg(count));
}

void TEditCommands::mnuRenameJointClick() {
  std::string oldBytes;
  // With no joint selected the command ends without a message.
  if (!SelectedJointName(Document, oldBytes)) return;
  const QString current = SelectedJointText(Document);
  const QString newName =
      Trimmed(Dialogs.InputBox("Rename Joint", "Input the new name of joint " + current, current));
  std::string newBytes;
  if (!EncodeTypedName(newName, newBytes)) return;
  // Run reports failure with false, and this message puts that down to a duplicate name or a
  // missing joint.
  if (!Document.Run(std::make_unique<TRenameJointEdit>(oldBytes, newBytes), "Rename Joint " + Quoted(current),
                     TAnimationDocument::kJointsChanged))
    Dialogs.ShowMessage("Name exists or joint not found...", TMessageKind::Warning);
}

void TEditCommands::mnuDeleteJointClick() {
  // The user confirms before the selection is read.
  if (!Dialogs.ConfirmYesNo("Delete joint " + SelectedJointText(Document) + " ?")) return;
  std::string name;
  if (!SelectedJointName(Document, name)) return;
  const TBusyCursor busy(Dialogs);
  const int position = Document.SelectedJoint();
  // Afterwards the joint that followed is selected, or the new last one; after an undo the
  // restored joint.
  const int after = std::min(position, Document.Anim().JointCount() - 2);
  // The undo text reads the selected name as an argument, before Run removes the joint.
  Document.Run(std::make_unique<TDeleteJointEdit>(name), "Delete Joint " + Quoted(SelectedJointText(Document)),
                TAnimationDocument::kJointsChanged | TAnimationDocument::kValuesChanged |
                    TAnimationDocument::kSummaryChanged,
                after, position);
}

void TEditCommands::mnuChangeRootClick() {
  // The current root name, decoded from the code page, is the default answer.
  const QString root = QString::fromStdString(CodePageToUtf8(Document.Anim().RootName));
  const QString answer = Trimmed(Dialogs.InputBox("Rename Root Joint", "Input the name of the root joint", root));
  std::string bytes;
  if (!EncodeTypedName(answer, bytes)) return;
  Document.Run(std::make_unique<TRenameRootEdit>(bytes), "Rename Root Joint", TAnimationDocument::kSummaryChanged);
}

void TEditCommands::mnuRescaledistancesClick() {
  // The dialog is prefilled with the last factors from Settings, written with "." as the point.
  RescaleDialog->edX->setText(QString::fromStdString(FormatFloat15(Settings.ScaleX)));
  RescaleDialog->edY->setText(QString::fromStdString(FormatFloat15(Settings.ScaleY)));
  RescaleDialog->edZ->setText(QString::fromStdString(FormatFloat15(Settings.ScaleZ)));
  if (Dialogs.ShowModal(*RescaleDialog) != QDialog::Accepted) return;
  try {
    // Each factor is stored in Settings as soon as it is read. If Y fails, ScaleX already holds
    // its new value and no edit runs.
    Settings.ScaleX = ReadFactor(RescaleDialog->edX);
    Settings.ScaleY = ReadFactor(RescaleDialog->edY);
    Settings.ScaleZ = ReadFactor(RescaleDialog->edZ);
    Document.Run(std::make_unique<TRescaleEdit>(Settings.ScaleX, Settings.ScaleY, Settings.ScaleZ), "Rescale distances",
                  TAnimationDocument::kValuesChanged);
  } catch (const std::exception& e) {
    Dialogs.ShowMessage(ErrorText(e), TMessageKind::Warning);
  }
}

void TEditCommands::mnuSetFirstFrameClick() {
  // The confirmation appears only when Run reports success.
  if (Document.Run(std::make_unique<TSetFirstFrameEdit>(), "Set First Frame",
                    TAnimationDocument::kValuesChanged | TAnimationDocument::kSummaryChanged))
    Dialogs.ShowMessage("First frame positioning set!");
}

}  // namespace kalivor
