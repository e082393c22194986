/*
 * Scripted answers for the window's dialog layer. Each override first appends one readable line to
 * Shown, then takes the front answer from its own queue. When that queue is empty, the call
 * records a non-fatal GoogleTest failure and returns the negative answer: false, Cancel, the
 * default text or Rejected. The code under test then runs on. Each kind has a separate queue, so
 * the order of questions across kinds is visible only in Shown. ExpectAllAnswersUsed checks
 * afterwards that every queue was drained and the busy nesting returned to zero.
 */
#include "ScriptedDialogs.h"

#include <QDialog>

#include <gtest/gtest.h>

// GoogleTest finds these PrintTo overloads by name when it prints a failed comparison, and the
// quotes make leading or trailing spaces visible.
void PrintTo(const QString& Text, std::ostream* Out) { *Out << '"' << Text.toStdString() << '"'; }

// For example, {"1", "2.5"} prints as {"1", "2.5"}, with each item quoted by the QString overload.
void PrintTo(const QStringList& List, std::ostream* Out) {
  *Out << '{';
  for (qsizetype i = 0; i < List.size(); ++i) {
    if (i > 0) *Out << ", ";
    PrintTo(List[i], Out);
  }
  *Out << '}';
}

namespace kalivor::test {

// Each check reports how many planned answers were left over. A nonzero BusyDepth means the
// BeginBusy and EndBusy calls did not pair up.
void TScriptedDialogs::ExpectAllAnswersUsed() {
  EXPECT_TRUE(Confirms.empty()) << Confirms.size() << " planned confirmation(s) not asked";
  EXPECT_TRUE(SaveChoices.empty()) << SaveChoices.size() << " planned save choice(s) not asked";
  EXPECT_TRUE(Inputs.empty()) << Inputs.size() << " planned input(s) not asked";
  EXPECT_TRUE(Files.empty()) << Files.size() << " planned file dialog answer(s) not asked";
  EXPECT_TRUE(Modals.empty()) << Modals.size() << " planned dialog action(s) not used";
  EXPECT_EQ(BusyDepth, 0) << "busy cursor left on";
}

// Messages need no planned answer. Messages[i] and MessageKinds[i] describe the same box.
// WhileMessageShown runs after the recording, so the callback already sees this message in the
// lists.
void TScriptedDialogs::ShowMessage(const QString& Text, TMessageKind Kind) {
  Shown << "message: " + Text;
  Messages << Text;
  MessageKinds.push_back(Kind);
  if (WhileMessageShown) WhileMessageShown(Text);
}

// ConfirmYesNo and ConfirmOkCancel both draw from the one Confirms queue. The line is recorded
// even when the question was not planned.
bool TScriptedDialogs::NextConfirm(const QString& Line) {
  Shown << Line;
  if (Confirms.empty()) {
    ADD_FAILURE() << "unplanned question: " << Line.toStdString();
    return false;
  }
  const bool answer = Confirms.front();
  Confirms.pop_front();
  return answer;
}

TSaveChoice TScriptedDialogs::AskSaveChanges(const QString& Text) {
  Shown << "save/discard/cancel: " + Text;
  if (SaveChoices.empty()) {
    ADD_FAILURE() << "unplanned question about unsaved changes: " << Text.toStdString();
    return TSaveChoice::Cancel;
  }
  const TSaveChoice answer = SaveChoices.front();
  SaveChoices.pop_front();
  return answer;
}

bool TScriptedDialogs::ConfirmYesNo(const QString& Text) { return NextConfirm("yes/no: " + Text); }

bool TScriptedDialogs::ConfirmOkCancel(const QString& Text) { return NextConfirm("ok/cancel: " + Text); }

// A planned std::nullopt and an unplanned box both return Default. For example, a cancelled rename
// gets back the name that was offered.
QString TScriptedDialogs::InputBox(const QString& Caption, const QString& Prompt, const QString& Default) {
  Shown << "input: " + Caption + " | " + Prompt + " | " + Default;
  if (Inputs.empty()) {
    ADD_FAILURE() << "unplanned input box: " << Caption.toStdString();
    return Default;
  }
  const std::optional<QString> answer = Inputs.front();
  Inputs.pop_front();
  return answer ? *answer : Default;
}

// The dialog is copied into FileDialogs before it is answered, so the record keeps the FileName it
// was shown with. A planned std::nullopt returns false and leaves Dialog.FileName untouched.
bool TScriptedDialogs::ExecuteFileDialog(TFileDialog& Dialog) {
  Shown << (Dialog.Kind == TFileDialog::EKind::Open ? "open: " : "save: ") + Dialog.Title;
  FileDialogs.push_back(Dialog);
  if (Files.empty()) {
    ADD_FAILURE() << "unplanned file dialog: " << Dialog.Title.toStdString();
    return false;
  }
  const std::optional<QString> answer = Files.front();
  Files.pop_front();
  if (!answer) return false;
  Dialog.FileName = *answer;
  return true;
}

// BusyCalls counts every call, while BusyDepth tracks nesting. WhenBusy runs after the increment,
// so the callback sees the busy state on.
void TScriptedDialogs::BeginBusy() {
  ++BusyCalls;
  ++BusyDepth;
  if (WhenBusy) WhenBusy();
}

// There is no lower bound, so an extra EndBusy drives BusyDepth negative, and ExpectAllAnswersUsed
// then reports it.
void TScriptedDialogs::EndBusy() { --BusyDepth; }

int TScriptedDialogs::ShowModal(QDialog& Dialog) {
  Shown << "modal: " + Dialog.objectName();
  // The result starts as Rejected, so an action that clicks nothing also yields Rejected. Only the
  // dialog's own buttons, clicked by the action, can change it.
  Dialog.setResult(QDialog::Rejected);
  if (Modals.empty()) {
    ADD_FAILURE() << "unplanned dialog: " << Dialog.objectName().toStdString();
    return QDialog::Rejected;
  }
  const TDialogAction action = Modals.front();
  Modals.pop_front();
  action(Dialog);
  return Dialog.result();
}

}  // namespace kalivor::test
