#pragma once

// The inspector's joint pane: the selected joint's name in the caption of its box, and its sample
// in the current frame: the quaternion (with a "key" marker when the frame stores it), the same
// rotation as an axis and an angle as a text save writes it, and the translation of a text file.
// For a binary file whose first frame does not set the figure's initial position, a warning takes
// the translation's place.

class QFrame;
class QWidget;

namespace kalivor {

class TAnimationDocument;
class TCaptionGroupBox;
class TCaptionLabel;

class TJointPane {
 public:
  // Makes the controls in Inspector, at their designed places.
  TJointPane(const TAnimationDocument& Document, QWidget& Inspector);

  // Shows the selected joint in the current frame.
  void Update();
  // Moves the rotation's key marker below the box's frame line, once the style has laid the box out.
  void PlaceKeyMarker();

  TCaptionGroupBox* grpJoint;
  TCaptionLabel* lblRotationKey;
  TCaptionLabel* lblQuaternion;
  TCaptionLabel* lblAxisAngle;
  QFrame* pnlDivider;
  TCaptionLabel* lblTranslationKey;
  TCaptionLabel* lblTranslation;

 private:
  const TAnimationDocument& Document;
};

}  // namespace kalivor
