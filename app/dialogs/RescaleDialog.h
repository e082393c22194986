#pragma once

// The rescale dialog: one factor per axis for the figure's distances. Created once and hidden
// between uses.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace kalivor {

class TCaptionLabel;

class TRescaleDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TRescaleDialog(QWidget* Parent);

  TCaptionLabel* Label4;
  TCaptionLabel* Label6;
  TCaptionLabel* Label5;
  QLineEdit* edX;
  QLineEdit* edY;
  QLineEdit* edZ;
  TCaptionLabel* Label1;
  TCaptionLabel* Label3;
  TCaptionLabel* Label2;
  QPushButton* btScaleUp;
  QPushButton* btScaleDown;
  QPushButton* btOk;
  QPushButton* btCancel;

  // Set the three fields to "10" and to "0.1"; they do not multiply what the fields hold.
  void btScaleUpClick();
  void btScaleDownClick();
};

}  // namespace kalivor
