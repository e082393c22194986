#pragma once

// The retime dialog: play the animation faster or slower (a speed factor), or resample it to a
// number of frames per second. Created once and hidden between uses.

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kalivor {

class TRetimeDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TRetimeDialog(QWidget* Parent);

  QRadioButton* rbSpeed;
  QLineEdit* edSpeed;
  QRadioButton* rbRate;
  QLineEdit* edRate;
  QPushButton* btOk;
  QPushButton* btCancel;

  // Prepares the dialog for an animation of FramesPerSecond frame numbers per second: speed 1,
  // and that rate as the proposed number of frames per second.
  void Prepare(double FramesPerSecond);
  // After OK: the speed (1 when a rate was chosen) and the rate (0 when a speed was chosen); false
  // when the chosen field does not hold a number above 0.
  bool Read(double& Speed, double& Rate) const;
};

}  // namespace kalivor
