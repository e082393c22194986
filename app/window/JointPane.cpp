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
  GroupBox1 = MakeGroupBox(&Inspector, "GroupBox1", 256, 40, 217, 385);
  GroupBox1->setFont(SizedFont(12, true));
  Label14 = MakeKeyMarker(GroupBox1, "Label14", 176, 16);
  Label12 = MakeValueLabel(GroupBox1, "Label12", 16, 32, 185, 97);
  Label19 = MakeValueLabel(GroupBox1, "Label19", 16, 128, 185, 97);
  Panel1 = new QFrame(GroupBox1);
  Panel1->setObjectName("Panel1");
  Panel1->setFrameStyle(QFrame::Box | QFrame::Plain);
  Panel1->setLineWidth(1);
  Panel1->setGeometry(16, 248, 185, 9);
  Label13 = MakeKeyMarker(GroupBox1, "Label13", 176, 264);
  Label11 = MakeValueLabel(GroupBox1, "Label11", 16, 280, 185, 97);
}

void TJointPane::PlaceKeyMarker() { PlaceBelowFrameLine(*GroupBox1, *Label14); }

void TJointPane::Update() {
  const TSeqAnimation& anim = Document.Anim();
  GroupBox1->SetCaption("Joint:  " + SelectedJointText(Document));

  std::string name;
  const std::optional<TSeqJoint> sample = ShownFrame(Document) && SelectedJointName(Document, name)
                                              ? anim.FindFrameJoint(Document.CurrentFrameNumber(), name)
                                              : std::nullopt;
  if (!sample) {
    for (TCaptionLabel* label : {Label12, Label14, Label13, Label11, Label19}) label->SetCaption("");
    return;
  }

  const QString& br = kLineBreak;
  Label14->SetCaption(sample->HasRotation ? "key" : "");
  Label12->SetCaption("Quaternion:" + br + "x = " + ValueText(sample->GetQuatX()) + br + "y = " +
                      ValueText(sample->GetQuatY()) + br + "z = " + ValueText(sample->GetQuatZ()) + br + "w = " +
                      ValueText(sample->GetQuatW()) + br + "modulus = " + ValueText(sample->RotationModulus()));

  // The same conversion as the text SEQ writer's, so the pane shows what a text save would write.
  TQuaternion q = sample->Rotation;
  q.z = -q.z;
  q.w = -q.w;
  double ax = 0, ay = 0, az = 0, angle = 0;
  QuatToAxisAngleDegXYZ(q, ax, ay, az, angle);
  angle = WrapDegrees(angle);
  Label19->SetCaption("= Rotation axis-angle:" + br + "x = " + ValueText(ax) + br + "y = " + ValueText(ay) + br +
                      "z = " + ValueText(az) + br + "a = " + DegreesText(angle) + br);

  if (anim.FileKind == 2) {
    Label13->SetCaption(sample->HasLocation ? "key" : "");
    Label11->SetFontStyle(false, Qt::black);
    Label11->SetCaption("Translation (metres):" + br + "x = " + ValueText(sample->Location.x) + br + "y = " +
                        ValueText(sample->Location.y) + br + "z = " + ValueText(sample->Location.z) + br);
    return;
  }
  Label13->SetCaption("");
  Label11->SetCaption("");
  if (anim.InitialPositionUnset()) {
    Label11->SetFontStyle(true, Qt::red);
    Label11->SetCaption(
        "Warning:\rthe initial position has not been set. Use menu \"Edit | Set first frame\" to correct this.");
  }
}

}  // namespace kalivor
