// The joint inspector: the frame number, the frame information and the joint pane, and the two
// list handlers that choose what it shows.

#include <QColor>
#include <QGroupBox>
#include <QListWidget>

#include <charconv>
#include <cmath>
#include <optional>

#include "app/document/AnimationDocument.h"
#include "app/widgets/CaptionGroupBox.h"
#include "app/widgets/CaptionLabel.h"
#include "app/widgets/NumberFormat.h"
#include "app/window/MainWindow.h"
#include "model/CodePage.h"
#include "model/NumberText.h"
#include "model/SeqAnimation.h"

namespace kalivor {

namespace {

const QString CR = QStringLiteral("\r");

// The longest value a value label's line holds beside its name and " key".
constexpr size_t kValueLength = 15;

// Eight decimals; a value too long for its line (beyond about 1e5) in scientific notation instead,
// with eight decimals too, so that it stays on its line.
QString N8(double Value) {
  const std::string fixed = FormatFixed(Value, 8);
  if (fixed.size() <= kValueLength) return QString::fromStdString(fixed);
  char buffer[40];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, Value, std::chars_format::scientific, 8);
  return ec == std::errc() ? QString::fromLatin1(buffer, static_cast<qsizetype>(end - buffer))
                           : QString::fromStdString(fixed);
}

QString D4(double Value) { return QString::fromStdString(FormatFixed(Value, 4)) + " deg"; }

QString K(bool Flag) { return Flag ? QStringLiteral(" key") : QString(); }

bool AnyFigureKey(const TSeqFrame& Frame) {
  return Frame.HasLocationX || Frame.HasLocationY || Frame.HasLocationZ || Frame.HasRotation;
}

}  // namespace

QString TMainWindow::SelectedJointText() const {
  const int joint = Document->SelectedJoint();
  if (joint >= 0) return QString::fromStdString(CodePageToUtf8(Document->Anim().JointName(joint)));
  return Document->HasOpened() ? "<none>" : "<no joint>";
}

bool TMainWindow::SelectedJointName(std::string& Name) const {
  const int joint = Document->SelectedJoint();
  if (joint < 0) return false;
  Name = Document->Anim().JointName(joint);
  return true;
}

void TMainWindow::UpdateJointPane() {
  const TSeqAnimation& anim = Document->Anim();
  const int32_t f = Document->CurrentFrameNumber();
  GroupBox1->SetCaption("Joint:  " + SelectedJointText());
  Label10->SetCaption(QString::number(f));

  // Without a current frame the pane shows frame number 0, which a text file may have.
  const TSeqFrame* shown = Document->CurrentFrame() >= 0 ? anim.FrameAt(Document->CurrentFrame()) : anim.FindFrame(f);
  if (const TSeqFrame* frame = shown) {
    Label15->SetCaption(AnyFigureKey(*frame) ? "key" : "");
    Label7->SetCaption("Location (metres): " + CR + "x = " + N8(frame->LocationX) + K(frame->HasLocationX) + CR +
                       "y = " + N8(frame->LocationY) + K(frame->HasLocationY) + CR + "z = " + N8(frame->LocationZ) +
                       K(frame->HasLocationZ));
    const long double w = frame->RotationW, x = frame->RotationX, y = frame->RotationY, z = frame->RotationZ;
    const double modulus = static_cast<double>(std::sqrt(w * w + x * x + y * y + z * z));
    Label8->SetCaption("Quaternion:" + K(frame->HasRotation) + CR + "x = " + N8(frame->RotationX) + CR + "y = " +
                       N8(frame->RotationY) + CR + "z = " + N8(frame->RotationZ) + CR + "w = " +
                       N8(frame->RotationW) + CR + "modulus = " + N8(modulus));
  } else {
    Label7->SetCaption("");
    Label8->SetCaption("");
    Label15->SetCaption("");
  }

  std::string name;
  const std::optional<TSeqJoint> sample =
      shown && SelectedJointName(name) ? anim.FindFrameJoint(f, name) : std::nullopt;
  if (!sample) {
    for (TCaptionLabel* label : {Label12, Label14, Label13, Label11, Label19}) label->SetCaption("");
    return;
  }

  Label14->SetCaption(sample->HasRotation ? "key" : "");
  Label12->SetCaption("Quaternion:" + CR + "x = " + N8(sample->GetQuatX()) + CR + "y = " + N8(sample->GetQuatY()) +
                      CR + "z = " + N8(sample->GetQuatZ()) + CR + "w = " + N8(sample->GetQuatW()) + CR +
                      "modulus = " + N8(sample->RotationModulus()));

  // The same conversion as the text SEQ writer's, so the pane shows what a text save would write.
  TQuaternion q = sample->Rotation;
  q.z = -q.z;
  q.w = -q.w;
  double ax = 0, ay = 0, az = 0, angle = 0;
  QuatToAxisAngleDegXYZ(q, ax, ay, az, angle);
  angle = WrapDegrees(angle);
  Label19->SetCaption("= Rotation axis-angle:" + CR + "x = " + N8(ax) + CR + "y = " + N8(ay) + CR + "z = " + N8(az) +
                      CR + "a = " + D4(angle) + CR);

  if (anim.FileKind == 2) {
    Label13->SetCaption(sample->HasLocation ? "key" : "");
    Label11->SetFontStyle(false, Qt::black);
    Label11->SetCaption("Translation (metres):" + CR + "x = " + N8(sample->Location.x) + CR + "y = " +
                        N8(sample->Location.y) + CR + "z = " + N8(sample->Location.z) + CR);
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

void TMainWindow::ListBox1Click() {
  const int selected = SelectedIndex(ListBox1);
  Document->SelectJoint(ListBox1->count() == 0 ? -1 : selected);
  UpdateJointPane();
}

void TMainWindow::ListBox2Click() {
  const int selected = SelectedIndex(ListBox2);
  Document->SetCurrentFrame(ListBox2->count() == 0 ? -1 : selected);
  UpdateJointPane();
}

}  // namespace kalivor
