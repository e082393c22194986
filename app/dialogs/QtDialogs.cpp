/*
 * Implements TDialogs on Qt's message boxes, input dialogs and file dialogs, each owned by the
 * call and run with exec. NewMessageBox and NewInputBox build the boxes that ShowMessage,
 * AskSaveChanges, the confirmations and InputBox show, so the tests can look at the same boxes. A
 * save path whose folder is missing is refused twice: TSaveFileDialog checks it on accept, and
 * ExecuteFileDialog checks the result again and reopens the same box after a warning.
 */
#include "app/dialogs/QtDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>

#include "app/widgets/FormFonts.h"

namespace kalivor {

namespace {

// Null when no window of the program is active; a box is then a top-level window.
QWidget* ParentWindow() { return QApplication::activeWindow(); }

// Room for the title bar's buttons and margins beside the title's text.
constexpr int kTitleBarExtra = 140;

// The title measured in the box's own font, plus room for the title bar.
int TitleWidth(const QWidget& Box) { return Box.fontMetrics().horizontalAdvance(Box.windowTitle()) + kTitleBarExtra; }

QMessageBox::Icon IconOf(TMessageKind Kind) {
  switch (Kind) {
    case TMessageKind::Warning:
      return QMessageBox::Warning;
    case TMessageKind::Error:
      return QMessageBox::Critical;
    default:
      return QMessageBox::Information;
  }
}

// Enter picks Yes and Escape picks No; every answer but Yes gives false.
bool Ask(const QString& Text, QMessageBox::StandardButton Yes, QMessageBox::StandardButton No) {
  const std::unique_ptr<QMessageBox> box = NewMessageBox(QMessageBox::Question, Text, Yes | No, ParentWindow());
  box->setDefaultButton(Yes);
  box->setEscapeButton(No);
  return box->exec() == Yes;
}

}  // namespace

// E.g. "BVH Motion (*.bvh)|*.bvh" already names its pattern and becomes "BVH Motion (*.bvh)",
// while "SEQ|*.seq" becomes "SEQ (*.seq)"; a filter without a bar, the empty one included, comes
// back unchanged.
QString QtNameFilter(const QString& Filter) {
  const qsizetype bar = Filter.indexOf('|');
  if (bar < 0) return Filter;
  const QString description = Filter.left(bar);
  const QString pattern = Filter.mid(bar + 1);
  if (description.contains("(" + pattern + ")")) return description;
  return description + " (" + pattern + ")";
}

std::unique_ptr<QMessageBox> NewMessageBox(QMessageBox::Icon Icon, const QString& Text,
                                           QMessageBox::StandardButtons Buttons, QWidget* Parent) {
  auto box = std::make_unique<QMessageBox>(Icon, kProgramTitle, Text, Buttons, Parent);
  // Plain text, so a "<" or "&" in a path shows as typed.
  box->setTextFormat(Qt::PlainText);
  // A message box sizes itself to its text and buttons only; a spacer in its grid keeps it as wide
  // as its title.
  if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
    grid->addItem(new QSpacerItem(TitleWidth(*box), 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(),
                  0, 1, grid->columnCount());
  return box;
}

std::unique_ptr<QInputDialog> NewInputBox(const QString& Caption, const QString& Prompt, const QString& Default,
                                          QWidget* Parent) {
  auto box = std::make_unique<QInputDialog>(Parent);
  box->setWindowTitle(kProgramTitle + " - " + Caption);
  box->setInputMode(QInputDialog::TextInput);
  // The prompt's label has the edit field as its buddy, so a single "&" would be an access key.
  box->setLabelText(LiteralAmpersands(Prompt));
  box->setTextValue(Default);
  // The input box's title carries the caption too, so it is widened to fit that title.
  box->setMinimumWidth(TitleWidth(*box));
  return box;
}

void TQtDialogs::ShowMessage(const QString& Text, TMessageKind Kind) {
  NewMessageBox(IconOf(Kind), Text, QMessageBox::Ok, ParentWindow())->exec();
}

TSaveChoice TQtDialogs::AskSaveChanges(const QString& Text) {
  const std::unique_ptr<QMessageBox> box = NewMessageBox(
      QMessageBox::Warning, Text, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, ParentWindow());
  // Enter saves and Escape cancels; any result other than Save or Discard counts as Cancel.
  box->setDefaultButton(QMessageBox::Save);
  box->setEscapeButton(QMessageBox::Cancel);
  switch (box->exec()) {
    case QMessageBox::Save:
      return TSaveChoice::Save;
    case QMessageBox::Discard:
      return TSaveChoice::Discard;
    default:
      return TSaveChoice::Cancel;
  }
}

bool TQtDialogs::ConfirmYesNo(const QString& Text) { return Ask(Text, QMessageBox::Yes, QMessageBox::No); }

bool TQtDialogs::ConfirmOkCancel(const QString& Text) { return Ask(Text, QMessageBox::Ok, QMessageBox::Cancel); }

QString TQtDialogs::InputBox(const QString& Caption, const QString& Prompt, const QString& Default) {
  const std::unique_ptr<QInputDialog> box = NewInputBox(Caption, Prompt, Default, ParentWindow());
  // Cancel or a close gives back Default, not the edited text.
  return box->exec() == QDialog::Accepted ? box->textValue() : Default;
}

QString MissingFolderText(const QString& Path) {
  const QFileInfo info(Path);
  // Empty when the file's folder exists; otherwise the text names that folder with the platform's
  // separators.
  if (QFileInfo(info.absolutePath()).isDir()) return QString();
  return "The folder " + QDir::toNativeSeparators(info.absolutePath()) +
         " does not exist. Choose a file in an existing folder.";
}

TSaveFileDialog::TSaveFileDialog(QWidget* Parent, const QString& Caption, const QString& Folder)
    : QFileDialog(Parent, Caption, Folder) {
  setAcceptMode(QFileDialog::AcceptSave);
  // AnyFile lets a name that does not exist yet be chosen.
  setFileMode(QFileDialog::AnyFile);
  // By default a warning parented to this dialog; Complain is public, so another handler can take
  // its place.
  Complain = [this](const QString& Text) {
    NewMessageBox(QMessageBox::Warning, Text, QMessageBox::Ok, this)->exec();
  };
}

void TSaveFileDialog::accept() {
  const QStringList files = selectedFiles();
  // With nothing selected the base class decides alone.
  if (!files.isEmpty()) {
    const QString problem = MissingFolderText(files.first());
    if (!problem.isEmpty()) {
      Complain(problem);
      // Without a call to QFileDialog::accept the dialog stays open on the refused name.
      return;
    }
  }
  QFileDialog::accept();
}

bool TQtDialogs::ExecuteFileDialog(TFileDialog& Dialog) {
  std::unique_ptr<QFileDialog> box;
  if (Dialog.Kind == TFileDialog::EKind::Open) {
    box = std::make_unique<QFileDialog>(ParentWindow(), Dialog.Title, Dialog.InitialDir);
    box->setAcceptMode(QFileDialog::AcceptOpen);
    box->setFileMode(QFileDialog::ExistingFile);
  } else {
    box = std::make_unique<TSaveFileDialog>(ParentWindow(), Dialog.Title, Dialog.InitialDir);
    // The default suffix is added to a name typed without an extension.
    box->setDefaultSuffix(Dialog.DefaultExt);
  }
  // An empty filter sets none, so every file shows.
  if (!Dialog.Filter.isEmpty()) box->setNameFilter(QtNameFilter(Dialog.Filter));
  if (!Dialog.FileName.isEmpty()) box->selectFile(Dialog.FileName);
  while (true) {
    if (box->exec() != QDialog::Accepted || box->selectedFiles().isEmpty()) return false;
    Dialog.FileName = box->selectedFiles().first();
    // A platform's own dialog may accept without asking the dialog object: check once more.
    if (Dialog.Kind == TFileDialog::EKind::Open || MissingFolderText(Dialog.FileName).isEmpty()) return true;
    // After the warning the loop runs the same box again, so another folder can be picked.
    ShowMessage(MissingFolderText(Dialog.FileName), TMessageKind::Warning);
  }
}

// Qt stacks override cursors, so each BeginBusy needs its own EndBusy; TBusyCursor pairs them.
void TQtDialogs::BeginBusy() { QApplication::setOverrideCursor(Qt::WaitCursor); }

void TQtDialogs::EndBusy() { QApplication::restoreOverrideCursor(); }

int TQtDialogs::ShowModal(QDialog& Dialog) { return Dialog.exec(); }

}  // namespace kalivor
