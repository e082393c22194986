#pragma once

// The rescale dialog: one factor per axis for the figure's distances. Created once and hidden
// between uses.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace kalivor {

class TqzLabel;

class TfrmRescale : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmRescale(QWidget* Parent);

  TqzLabel* Label4;
  TqzLabel* Label6;
  TqzLabel* Label5;
  QLineEdit* edX;
  QLineEdit* edY;
  QLineEdit* edZ;
  TqzLabel* Label1;
  TqzLabel* Label3;
  TqzLabel* Label2;
  QPushButton* btScaleUp;
  QPushButton* btScaleDown;
  QPushButton* Button1;
  QPushButton* Button2;

  // Set the three fields to "10" and to "0.1"; they do not multiply what the fields hold.
  void btScaleUpClick();
  void btScaleDownClick();
};

}  // namespace kalivor
