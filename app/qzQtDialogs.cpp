/*
 * Carries out the dialog interface with Qt's message, input and file dialogs. Each runs modally
 * with the active window as parent; the message boxes take the application's display name as their
 * title. Ask serves both confirmations: its first button is the default, the second answers
 * Escape, and only the first returns true.
 */
#include "app/qzQtDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace kalivor {

namespace {

// Null when no window of the application is active, and the boxes are then top-level.
QWidget* ParentWindow() { return QApplication::activeWindow(); }

QString ApplicationTitle() { return QApplication::applicationDisplayName(); }

bool Ask(const QString& Text, QMessageBox::StandardButton Yes, QMessageBox::StandardButton No) {
  QMessageBox box(QMessageBox::Question, ApplicationTitle(), Text, Yes | No, ParentWindow());
  box.setDefaultButton(Yes);
  box.setEscapeButton(No);
  return box.exec() == Yes;
}

}  // namespace

QString QtNameFilter(const QString& Filter) {
  // Example: "Text files|*.txt" becomes "Text files (*.txt)", and "Text files (*.txt)|*.txt" stays
  // "Text files (*.txt)". A filter without a bar passes unchanged.
  const qsizetype bar = Filter.indexOf('|');
  if (bar < 0) return Filter;
  const QString description = Filter.left(bar);
  const QString pattern = Filter.mid(bar + 1);
  // Only the exact bracketed pattern counts, so a copy with other spacing gets a second pair of
  // brackets.
  if (description.contains("(" + pattern + ")")) return description;
  return description + " (" + pattern + ")";
}

void TqzQtDialogs::ShowMessage(const QString& Text) {
  QMessageBox box(QMessageBox::NoIcon, ApplicationTitle(), Text, QMessageBox::Ok, ParentWindow());
  box.exec();
}

bool TqzQtDialogs::ConfirmYesNo(const QString& Text) { return Ask(Text, QMessageBox::Yes, QMessageBox::No); }

bool TqzQtDialogs::ConfirmOkCancel(const QString& Text) { return Ask(Text, QMessageBox::Ok, QMessageBox::Cancel); }

QString TqzQtDialogs::InputBox(const QString& Caption, const QString& Prompt, const QString& Default) {
  bool ok = false;
  const QString answer = QInputDialog::getText(ParentWindow(), Caption, Prompt, QLineEdit::Normal, Default, &ok);
  // Cancelling returns Default, so a caller cannot tell a cancel from an accepted default.
  return ok ? answer : Default;
}

bool TqzQtDialogs::ExecuteFileDialog(TqzFileDialog& Dialog) {
  QFileDialog box(ParentWindow(), Dialog.Title, Dialog.InitialDir);
  if (!Dialog.Filter.isEmpty()) box.setNameFilter(QtNameFilter(Dialog.Filter));
  if (Dialog.Kind == TqzFileDialog::EKind::Open) {
    box.setAcceptMode(QFileDialog::AcceptOpen);
    // Open accepts only an existing file; Save accepts any name and gets DefaultExt when the name
    // has no suffix.
    box.setFileMode(QFileDialog::ExistingFile);
  } else {
    box.setAcceptMode(QFileDialog::AcceptSave);
    box.setFileMode(QFileDialog::AnyFile);
    box.setDefaultSuffix(Dialog.DefaultExt);
  }
  if (!Dialog.FileName.isEmpty()) box.selectFile(Dialog.FileName);
  // FileName changes only when the dialog is accepted with a file chosen.
  if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) return false;
  Dialog.FileName = box.selectedFiles().first();
  return true;
}

// Qt stacks override cursors, so each BeginBusy needs exactly one EndBusy.
void TqzQtDialogs::BeginBusy() { QApplication::setOverrideCursor(Qt::WaitCursor); }

void TqzQtDialogs::EndBusy() { QApplication::restoreOverrideCursor(); }

int TqzQtDialogs::ShowModal(QDialog& Dialog) { return Dialog.exec(); }

}  // namespace kalivor
