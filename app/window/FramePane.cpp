/*
 * Builds the inspector's frame labels at fixed places and fills them from the document's shown
 * frame. Update sets the frame number first. It then either clears the three value labels when
 * there is no frame, or writes the location with a key mark for each axis and the quaternion with
 * its modulus.
 */
#include "app/window/FramePane.h"

#include <QString>

#include <cmath>

#include "app/document/AnimationDocument.h"
#include "app/widgets/CaptionGroupBox.h"
#include "app/widgets/CaptionLabel.h"
#include "app/widgets/FormFonts.h"
#include "app/window/InspectorControls.h"
#include "app/window/PaneText.h"
#include "model/SeqAnimation.h"

namespace kalivor {

namespace {

// True when the frame stores any location axis or the rotation; this decides the box's key marker.
bool AnyFigureKey(const TSeqFrame& Frame) {
  return Frame.HasLocationX || Frame.HasLocationY || Frame.HasLocationZ || Frame.HasRotation;
}

}  // namespace

const TSeqFrame* ShownFrame(const TAnimationDocument& Document) {
  const TSeqAnimation& anim = Document.Anim();
  // A current frame index of 0 or more picks that frame by position, while a negative one looks
  // the frame up by the current frame number.
  return Document.CurrentFrame() >= 0 ? anim.FrameAt(Document.CurrentFrame())
                                      : anim.FindFrame(Document.CurrentFrameNumber());
}

TFramePane::TFramePane(const TAnimationDocument& Document, QWidget& Inspector) : Document(Document) {
  lblFrameCaption = MakeLabel(&Inspector, "lblFrameCaption", true, SizedFont(12, true));
  lblFrameCaption->move(208, 8);
  lblFrameCaption->SetCaption("Frame:  ");
  lblFrameNumber = MakeLabel(&Inspector, "lblFrameNumber", true, SizedFont(12, true));
  lblFrameNumber->move(288, 8);

  grpFrame = MakeGroupBox(&Inspector, "grpFrame", 16, 184, 217, 241);
  grpFrame->setTitle("Frame information");
  lblFrameKey = MakeKeyMarker(grpFrame, "lblFrameKey", 176, 13);
  lblLocation = MakeValueLabel(grpFrame, "lblLocation", 16, 32, 185, 81);
  lblRotation = MakeValueLabel(grpFrame, "lblRotation", 16, 136, 185, 97);
}

void TFramePane::PlaceKeyMarker() { PlaceBelowFrameLine(*grpFrame, *lblFrameKey); }

void TFramePane::Update() {
  lblFrameNumber->SetCaption(QString::number(Document.CurrentFrameNumber()));
  const TSeqFrame* frame = ShownFrame(Document);
  // With no frame the value labels and the key marker are emptied, though the frame number stays
  // shown.
  if (!frame) {
    lblLocation->SetCaption("");
    lblRotation->SetCaption("");
    lblFrameKey->SetCaption("");
    return;
  }
  const QString& br = kLineBreak;
  lblFrameKey->SetCaption(AnyFigureKey(*frame) ? "key" : "");
  lblLocation->SetCaption("Location (metres): " + br + "x = " + ValueText(frame->LocationX) + KeySuffix(frame->HasLocationX) +
                     br + "y = " + ValueText(frame->LocationY) + KeySuffix(frame->HasLocationY) + br + "z = " +
                     ValueText(frame->LocationZ) + KeySuffix(frame->HasLocationZ));
  // The sum of squares is taken in long double before the square root. A unit quaternion such as
  // (0, 0, 0, 1) shows modulus 1, while (1, 1, 1, 1) shows 2.
  const long double w = frame->RotationW, x = frame->RotationX, y = frame->RotationY, z = frame->RotationZ;
  const double modulus = static_cast<double>(std::sqrt(w * w + x * x + y * y + z * z));
  lblRotation->SetCaption("Quaternion:" + KeySuffix(frame->HasRotation) + br + "x = " + ValueText(frame->RotationX) + br +
                     "y = " + ValueText(frame->RotationY) + br + "z = " + ValueText(frame->RotationZ) + br + "w = " +
                     ValueText(frame->RotationW) + br + "modulus = " + ValueText(modulus));
}

}  // namespace kalivor
