#pragma once

// The modal layer on Qt's standard boxes and file dialogs, parented to the active window. Message
// boxes are titled with the program's name, input boxes with it and their caption, and every box is
// at least as wide as its title; texts are shown as they stand (no markup, an "&" is an "&").

#include <QFileDialog>
#include <QMessageBox>

#include <functional>
#include <memory>

#include "app/dialogs/Dialogs.h"

class QInputDialog;

namespace kalivor {

// The title of the message boxes, and the name the program gives itself in window titles.
inline const QString kProgramTitle = QStringLiteral("Kalivor");

class TQtDialogs : public TDialogs {
 public:
  void ShowMessage(const QString& Text, TMessageKind Kind = TMessageKind::Information) override;
  TSaveChoice AskSaveChanges(const QString& Text) override;
  bool ConfirmYesNo(const QString& Text) override;
  bool ConfirmOkCancel(const QString& Text) override;
  QString InputBox(const QString& Caption, const QString& Prompt, const QString& Default) override;
  bool ExecuteFileDialog(TFileDialog& Dialog) override;
  void BeginBusy() override;
  void EndBusy() override;
  int ShowModal(QDialog& Dialog) override;
};

// "Description|pattern" as Qt's "Description (pattern)"; a description that already names the
// pattern in brackets is kept as it is.
QString QtNameFilter(const QString& Filter);

// The boxes as TQtDialogs shows them, made without being shown (the tests look at them).
std::unique_ptr<QMessageBox> NewMessageBox(QMessageBox::Icon Icon, const QString& Text,
                                           QMessageBox::StandardButtons Buttons, QWidget* Parent = nullptr);
std::unique_ptr<QInputDialog> NewInputBox(const QString& Caption, const QString& Prompt, const QString& Default,
                                          QWidget* Parent = nullptr);

// A save dialog that accepts only a file in a folder that exists; otherwise it says so through
// Complain and stays open.
class TSaveFileDialog : public QFileDialog {
  Q_OBJECT

 public:
  TSaveFileDialog(QWidget* Parent, const QString& Caption, const QString& Folder);
  std::function<void(const QString&)> Complain;

  void accept() override;
};

// The complaint of TSaveFileDialog about Path, or empty text when its folder exists.
QString MissingFolderText(const QString& Path);

}  // namespace kalivor
