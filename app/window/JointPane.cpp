/*
 * Fills the inspector's joint pane. The constructor lays its controls into the inspector at fixed
 * coordinates. Update rewrites every caption from the document each time it runs and keeps no
 * state beyond the document reference. Update looks up the selected joint's sample in the current
 * frame: without one it blanks every label, and with one it shows the quaternion, the axis-angle
 * form, and then either the translation or an initial-position warning, depending on the
 * animation's FileKind. PlaceKeyMarker is a separate step, called once the group box has been
 * built.
 */
#include "app/window/JointPane.h"

#include <QColor>
#include <QFrame>
#include <QString>

#include <optional>
#include <string>

#include "app/document/AnimationDocument.h"
#include "app/widgets/CaptionGroupBox.h"
#include "app/widgets/CaptionLabel.h"
#include "app/widgets/FormFonts.h"
#include "app/window/FramePane.h"
#include "app/window/InspectorControls.h"
#include "app/window/PaneText.h"
#include "app/window/SelectedJoint.h"
#include "geometry/Quaternion.h"
#include "model/SeqAnimation.h"

namespace kalivor {

TJointPane::TJointPane(const TAnimationDocument& Document, QWidget& Inspector) : Document(Document) {
  grpJoint = MakeGroupBox(&Inspector, "grpJoint", 256, 40, 217, 385);
  grpJoint->setFont(SizedFont(12, true));
  // The rotation marker's designed y of 16 may sit above the box's frame line, and PlaceKeyMarker
  // pushes it down. The translation marker sits well below the line and is never moved.
  lblRotationKey = MakeKeyMarker(grpJoint, "lblRotationKey", 176, 16);
  lblQuaternion = MakeValueLabel(grpJoint, "lblQuaternion", 16, 32, 185, 97);
  lblAxisAngle = MakeValueLabel(grpJoint, "lblAxisAngle", 16, 128, 185, 97);
  pnlDivider = new QFrame(grpJoint);
  pnlDivider->setObjectName("pnlDivider");
  pnlDivider->setFrameStyle(QFrame::Box | QFrame::Plain);
  pnlDivider->setLineWidth(1);
  pnlDivider->setGeometry(16, 248, 185, 9);
  lblTranslationKey = MakeKeyMarker(grpJoint, "lblTranslationKey", 176, 264);
  lblTranslation = MakeValueLabel(grpJoint, "lblTranslation", 16, 280, 185, 97);
}

void TJointPane::PlaceKeyMarker() { PlaceBelowFrameLine(*grpJoint, *lblRotationKey); }

void TJointPane::Update() {
  const TSeqAnimation& anim = Document.Anim();
  grpJoint->SetCaption("Joint:  " + SelectedJointText(Document));

  std::string name;
  // A sample exists only when the document has a frame to show, a joint is selected, and that
  // frame holds a joint of that name. If any of these fails, the result is nullopt.
  const std::optional<TSeqJoint> sample = ShownFrame(Document) && SelectedJointName(Document, name)
                                              ? anim.FindFrameJoint(Document.CurrentFrameNumber(), name)
                                              : std::nullopt;
  if (!sample) {
    // The key markers are blanked too, so that a "key" left from the previous joint or frame does
    // not remain.
    for (TCaptionLabel* label : {lblQuaternion, lblRotationKey, lblTranslationKey, lblTranslation, lblAxisAngle}) label->SetCaption("");
    return;
  }

  const QString& br = kLineBreak;
  lblRotationKey->SetCaption(sample->HasRotation ? "key" : "");
  lblQuaternion->SetCaption("Quaternion:" + br + "x = " + ValueText(sample->GetQuatX()) + br + "y = " +
                      ValueText(sample->GetQuatY()) + br + "z = " + ValueText(sample->GetQuatZ()) + br + "w = " +
                      ValueText(sample->GetQuatW()) + br + "modulus = " + ValueText(sample->RotationModulus()));

  // The same conversion as the text SEQ writer's, so the pane shows what a text save would write.
  TQuaternion q = sample->Rotation;
  q.z = -q.z;
  q.w = -q.w;
  double ax = 0, ay = 0, az = 0, angle = 0;
  QuatToAxisAngleDegXYZ(q, ax, ay, az, angle);
  angle = WrapDegrees(angle);
  lblAxisAngle->SetCaption("= Rotation axis-angle:" + br + "x = " + ValueText(ax) + br + "y = " + ValueText(ay) + br +
                      "z = " + ValueText(az) + br + "a = " + DegreesText(angle) + br);

  // Only FileKind 2 shows the translation. Its style is reset to plain black because an earlier
  // update may have turned the label red for the warning.
  if (anim.FileKind == 2) {
    lblTranslationKey->SetCaption(sample->HasLocation ? "key" : "");
    lblTranslation->SetFontStyle(false, Qt::black);
    lblTranslation->SetCaption("Translation (metres):" + br + "x = " + ValueText(sample->Location.x) + br + "y = " +
                        ValueText(sample->Location.y) + br + "z = " + ValueText(sample->Location.z) + br);
    return;
  }
  // Both captions are cleared first, so the label stays empty unless the warning applies.
  lblTranslationKey->SetCaption("");
  lblTranslation->SetCaption("");
  if (anim.InitialPositionUnset()) {
    // This red style stays on the label until a later FileKind 2 update resets it.
    lblTranslation->SetFontStyle(true, Qt::red);
    lblTranslation->SetCaption(
        "Warning:\rthe initial position has not been set. Use menu \"Edit | Set first frame\" to correct this.");
  }
}

}  // namespace kalivor
