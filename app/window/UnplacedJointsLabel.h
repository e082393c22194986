#pragma once

// The status bar's note of the joints that the skeleton does not know, which the preview draws at
// the root: "Not in the skeleton, drawn at the pelvis: a, b, c, d, 2 more", with every name in its
// tooltip. It shows only while there are such joints and the preview is shown.

#include <QLabel>

namespace kalivor {

class TFigureMotion;

class TUnplacedJointsLabel : public QLabel {
  Q_OBJECT

 public:
  // The note names at most this many joints; its tooltip names them all.
  static constexpr int kNamesShown = 4;

  explicit TUnplacedJointsLabel(QWidget* Parent = nullptr);

  // The note for the joints of Motion's figure that are not placed on its skeleton.
  void SetMotion(const TFigureMotion& Motion);
  // Whether the preview is shown, without which the note has no picture to explain.
  void SetPreviewShown(bool Shown);

 private:
  void UpdateVisible();

  bool PreviewShown = true;
};

}  // namespace kalivor
