#pragma once

// Everything modal that the viewer shows goes through TDialogs: the program passes the Qt
// implementation (QtDialogs.h), the tests a scripted one that records each text and answers
// as planned. The window receives it in its constructor.

#include <QString>

class QDialog;

namespace kalivor {

// The settings of one file dialog, kept between uses like a dialog component.
struct TFileDialog {
  enum class EKind { Open, Save };

  EKind Kind = EKind::Open;
  QString Title;
  // One filter as "Description|pattern", e.g. "SEQ Animation (*.seq)|*.seq"; empty for all files.
  QString Filter;
  // Added to a name typed without an extension (save dialogs).
  QString DefaultExt;
  QString InitialDir;
  // The proposed name on the way in, the chosen full path after a confirmed Execute.
  QString FileName;
};

// The kind of a message box, shown by its icon.
enum class TMessageKind { Information, Warning, Error };

// The answer to the question about unsaved changes.
enum class TSaveChoice { Save, Discard, Cancel };

class TDialogs {
 public:
  virtual ~TDialogs() = default;

  // The text, the icon of its kind and an OK button.
  virtual void ShowMessage(const QString& Text, TMessageKind Kind = TMessageKind::Information) = 0;
  // Warning icon, the text, Save, Discard and Cancel (Escape and closing the box cancel).
  virtual TSaveChoice AskSaveChanges(const QString& Text) = 0;
  // Question icon, the text, Yes and No; true for Yes.
  virtual bool ConfirmYesNo(const QString& Text) = 0;
  // Question icon, the text, OK and Cancel; true for OK.
  virtual bool ConfirmOkCancel(const QString& Text) = 0;
  // The edit field's text after OK, Default after Cancel or a close.
  virtual QString InputBox(const QString& Caption, const QString& Prompt, const QString& Default) = 0;
  // Shows the open dialog (the file must exist) or the save dialog (asks before overwriting);
  // true and Dialog.FileName set to the chosen path when the user confirms. The process's
  // current folder is left unchanged.
  virtual bool ExecuteFileDialog(TFileDialog& Dialog) = 0;
  // The busy cursor; calls nest.
  virtual void BeginBusy() = 0;
  virtual void EndBusy() = 0;
  // Shows one of the program's own dialogs modally and gives back its result
  // (QDialog::Accepted or QDialog::Rejected).
  virtual int ShowModal(QDialog& Dialog) = 0;
};

// The busy cursor for the life of the object.
class TBusyCursor {
 public:
  explicit TBusyCursor(TDialogs& Dialogs) : Owner(Dialogs) { Owner.BeginBusy(); }
  ~TBusyCursor() { Owner.EndBusy(); }
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;

 private:
  TDialogs& Owner;
};

}  // namespace kalivor
