#pragma once

// The stretching dialog shown before a text SEQ is saved: the speed factor, the walking flag and
// the joint-tag range. Created once; its fields keep what the user left in them for the run.

#include <QDialog>

#include <cstdint>

class QCheckBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;

namespace kalivor {

class TDialogs;
class TCaptionLabel;
class TRadioGroup;

class TStretchingDialog : public QDialog {
  Q_OBJECT

 public:
  TStretchingDialog(TDialogs& Dialogs, QWidget* Parent);

  TCaptionLabel* Label1;
  QLineEdit* edFactor;
  TCaptionLabel* Label2;
  QCheckBox* IsWalking;
  TCaptionLabel* Label3;
  TRadioGroup* rgTags;
  QPushButton* btOk;
  QPushButton* btCancel;

  // The factor in edFactor ("." as the point, blanks around it ignored). Raises EConvertError for a
  // text that is not a number and std::out_of_range (empty text) for a factor below 0.1.
  double ReadStretchingFactor() const;
  // The tag limit of the chosen rgTags item: -1 (no filter), 30 or 42; 30 when none is chosen.
  int32_t TagLimit() const;

  // Accept: closes with Accepted when the factor is valid, else says so and stays open.
  void OkClicked();

 protected:
  // Esc presses accept, as Enter does; only the cancel button and the close box cancel.
  void keyPressEvent(QKeyEvent* Event) override;

 private:
  TDialogs& Dialogs;
};

}  // namespace kalivor
