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

bool AnyFigureKey(const TSeqFrame& Frame) {
  return Frame.HasLocationX || Frame.HasLocationY || Frame.HasLocationZ || Frame.HasRotation;
}

}  // namespace

const TSeqFrame* ShownFrame(const TAnimationDocument& Document) {
  const TSeqAnimation& anim = Document.Anim();
  return Document.CurrentFrame() >= 0 ? anim.FrameAt(Document.CurrentFrame())
                                      : anim.FindFrame(Document.CurrentFrameNumber());
}

TFramePane::TFramePane(const TAnimationDocument& Document, QWidget& Inspector) : Document(Document) {
  Label16 = MakeLabel(&Inspector, "Label16", true, SizedFont(12, true));
  Label16->move(208, 8);
  Label16->SetCaption("Frame:  ");
  Label10 = MakeLabel(&Inspector, "Label10", true, SizedFont(12, true));
  Label10->move(288, 8);

  GroupBox2 = MakeGroupBox(&Inspector, "GroupBox2", 16, 184, 217, 241);
  GroupBox2->setTitle("Frame information");
  Label15 = MakeKeyMarker(GroupBox2, "Label15", 176, 13);
  Label7 = MakeValueLabel(GroupBox2, "Label7", 16, 32, 185, 81);
  Label8 = MakeValueLabel(GroupBox2, "Label8", 16, 136, 185, 97);
}

void TFramePane::PlaceKeyMarker() { PlaceBelowFrameLine(*GroupBox2, *Label15); }

void TFramePane::Update() {
  Label10->SetCaption(QString::number(Document.CurrentFrameNumber()));
  const TSeqFrame* frame = ShownFrame(Document);
  if (!frame) {
    Label7->SetCaption("");
    Label8->SetCaption("");
    Label15->SetCaption("");
    return;
  }
  const QString& br = kLineBreak;
  Label15->SetCaption(AnyFigureKey(*frame) ? "key" : "");
  Label7->SetCaption("Location (metres): " + br + "x = " + ValueText(frame->LocationX) + KeySuffix(frame->HasLocationX) +
                     br + "y = " + ValueText(frame->LocationY) + KeySuffix(frame->HasLocationY) + br + "z = " +
                     ValueText(frame->LocationZ) + KeySuffix(frame->HasLocationZ));
  const long double w = frame->RotationW, x = frame->RotationX, y = frame->RotationY, z = frame->RotationZ;
  const double modulus = static_cast<double>(std::sqrt(w * w + x * x + y * y + z * z));
  Label8->SetCaption("Quaternion:" + KeySuffix(frame->HasRotation) + br + "x = " + ValueText(frame->RotationX) + br +
                     "y = " + ValueText(frame->RotationY) + br + "z = " + ValueText(frame->RotationZ) + br + "w = " +
                     ValueText(frame->RotationW) + br + "modulus = " + ValueText(modulus));
}

}  // namespace kalivor
