#pragma once

// The modal layer for the viewer's tests: records every box and dialog that the window shows and
// gives the answers the test planned, in order. A box that was not planned fails the test and gets
// the negative answer (No, Cancel), so no test ever waits for a user.

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <ostream>
#include <vector>

#include "app/dialogs/Dialogs.h"

// Readable QStrings in GoogleTest's failure messages.
void PrintTo(const QString& Text, std::ostream* Out);
void PrintTo(const QStringList& List, std::ostream* Out);

namespace kalivor::test {

class TScriptedDialogs : public TDialogs {
 public:
  // Fills or clicks the dialog the way a user would; the dialog's own buttons set its result.
  using TDialogAction = std::function<void(QDialog&)>;

  void PlanConfirm(bool Yes) { Confirms.push_back(Yes); }
  void PlanSaveChoice(TSaveChoice Choice) { SaveChoices.push_back(Choice); }
  // std::nullopt stands for Cancel: the box gives back its default text.
  void PlanInput(std::optional<QString> Answer) { Inputs.push_back(std::move(Answer)); }
  // std::nullopt stands for Cancel.
  void PlanFile(std::optional<QString> Path) { Files.push_back(std::move(Path)); }
  void PlanModal(TDialogAction Action) { Modals.push_back(std::move(Action)); }

  // Everything shown, in order, one line each: "message: T", "yes/no: T", "ok/cancel: T",
  // "save/discard/cancel: T", "input: caption | prompt | default", "open: title" or "save: title",
  // "modal: objectName".
  QStringList Shown;
  // The texts of the message boxes alone, and their kinds.
  QStringList Messages;
  std::vector<TMessageKind> MessageKinds;
  // The settings of each file dialog as it was shown.
  std::vector<TFileDialog> FileDialogs;
  int BusyCalls = 0;
  int BusyDepth = 0;
  // Runs while a message box is up, to look at the window behind it.
  std::function<void(const QString&)> WhileMessageShown;
  // Runs when the busy cursor is turned on.
  std::function<void()> WhenBusy;

  // Fails the test for every planned answer that nobody asked for.
  void ExpectAllAnswersUsed();

  void ShowMessage(const QString& Text, TMessageKind Kind = TMessageKind::Information) override;
  TSaveChoice AskSaveChanges(const QString& Text) override;
  bool ConfirmYesNo(const QString& Text) override;
  bool ConfirmOkCancel(const QString& Text) override;
  QString InputBox(const QString& Caption, const QString& Prompt, const QString& Default) override;
  bool ExecuteFileDialog(TFileDialog& Dialog) override;
  void BeginBusy() override;
  void EndBusy() override;
  int ShowModal(QDialog& Dialog) override;

 private:
  bool NextConfirm(const QString& Shown);

  std::deque<bool> Confirms;
  std::deque<TSaveChoice> SaveChoices;
  std::deque<std::optional<QString>> Inputs;
  std::deque<std::optional<QString>> Files;
  std::deque<TDialogAction> Modals;
};

}  // namespace kalivor::test
