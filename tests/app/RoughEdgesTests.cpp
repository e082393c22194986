// What a first try of the viewer found wanting: labels cut short, markers on frame lines, long
// names and huge values out of their boxes, boxes titled with the executable's name, and save
// dialogs that accept a folder that does not exist.

#include <QAbstractButton>
#include <QFileDialog>
#include <QGroupBox>
#include <QImage>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <cmath>
#include <filesystem>

#include "ViewerFixture.h"
#include "app/dialogs/QtDialogs.h"
#include "app/dialogs/StretchingDialog.h"
#include "app/widgets/CaptionGroupBox.h"
#include "app/widgets/CaptionLabel.h"
#include "model/SeqAnimation.h"

namespace kalivor::test {
namespace {

using TRoughEdges = TViewerTest;

TEST_F(TRoughEdges, StretchingDialogLabelsShowTheirWholeText) {
  TStretchingDialog dialog(Dialogs, nullptr);
  const TCaptionLabel* labels[] = {dialog.Label1, dialog.Label2, dialog.Label3};
  for (const TCaptionLabel* label : labels) {
    // The label must be at least as tall as its text needs when wrapped to its current width.
    // Otherwise the last line of the text would be clipped.
    EXPECT_LE(label->heightForWidth(label->width()), label->height()) << label->objectName().toStdString();
    // Nothing starts inside the label.
    for (const QWidget* other : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      // Only direct children that begin left of the label's right edge can overlap it. The 2-pixel
      // margin allows a widget that starts right at the label's bottom edge.
      if (other == label || other->x() >= label->x() + label->width()) continue;
      EXPECT_FALSE(other->y() > label->y() && other->y() < label->y() + label->height() - 2)
          << other->objectName().toStdString() << " inside " << label->objectName().toStdString();
    }
  }
  // Checking the caption's ending shows the full wording is present. The OK button must also lie
  // wholly inside the dialog.
  EXPECT_TRUE(dialog.Label2->Caption().endsWith("checkmark this box:"));
  EXPECT_LE(dialog.btOk->y() + dialog.btOk->height(), dialog.height());
}

// Whether a red pixel of a key marker lies on the row of its group box's frame line.
bool MarkerCrossesFrameLine(TCaptionGroupBox* Box, const TCaptionLabel* Marker) {
  // grab() renders the box to a pixmap, so the check sees the painted pixels and not just the
  // widget geometry.
  const QImage image = Box->grab().toImage();
  const int row = Box->FrameTop();
  // The line is there, darker than the box's background.
  EXPECT_LT(image.pixelColor(Box->width() / 2, row).lightness(), image.pixelColor(Box->width() / 2, row - 3).lightness());
  for (int x = Marker->x(); x < Marker->x() + Marker->width(); ++x) {
    const QColor c = image.pixelColor(x, row);
    // A pixel counts as marker red when its red channel is above 150 and its green and blue
    // channels are below 100. Only the marker's own columns are scanned.
    if (c.red() > 150 && c.green() < 100 && c.blue() < 100) return true;
  }
  return false;
}

TEST_F(TRoughEdges, KeyMarkersStandBelowTheFrameLine) {
  TMainWindow& w = Start();
  OpenFile(WriteWaveBinary(Dir.File("wave.seq")));
  // Both markers must actually show "key". Otherwise an empty marker would pass the pixel check
  // trivially.
  ASSERT_EQ(w.Inspector->FramePane->lblFrameKey->Caption(), "key");
  ASSERT_EQ(w.Inspector->JointPane->lblRotationKey->Caption(), "key");
  const std::pair<TCaptionGroupBox*, TCaptionLabel*> markers[] = {{static_cast<TCaptionGroupBox*>(w.Inspector->FramePane->grpFrame), w.Inspector->FramePane->lblFrameKey},
                                                        {w.Inspector->JointPane->grpJoint, w.Inspector->JointPane->lblRotationKey}};
  for (const auto& [box, marker] : markers) {
    // The marker must sit below the frame line in its geometry, and the rendered frame row must
    // hold no red pixel of it.
    EXPECT_GT(marker->y(), box->FrameTop()) << marker->objectName().toStdString();
    EXPECT_FALSE(MarkerCrossesFrameLine(box, marker)) << marker->objectName().toStdString();
  }
  // Clear of the first line of the values below them.
  const std::pair<TCaptionLabel*, TCaptionLabel*> below[] = {{w.Inspector->FramePane->lblFrameKey, w.Inspector->FramePane->lblLocation}, {w.Inspector->JointPane->lblRotationKey, w.Inspector->JointPane->lblQuaternion}};
  for (const auto& [marker, values] : below) {
    // Only the first line of the values label is measured. The marker has to start at or to the
    // right of where that line's text ends.
    const QString firstLine = values->text().section('\n', 0, 0);
    EXPECT_GE(marker->x(), values->x() + values->fontMetrics().horizontalAdvance(firstLine))
        << marker->objectName().toStdString();
  }
}

TEST_F(TRoughEdges, LongNamesAreElidedWithTheWholeNameAsTooltip) {
  TMainWindow& w = Start();
  // Sixty characters plus a prefix are meant to exceed every label and box width, which forces
  // elision in the model, root, file and joint names.
  const std::string longName(60, 'n');
  TSeqAnimation anim;
  anim.Clear();
  anim.FileKind = 1;
  anim.ModelName = "model_" + longName;
  anim.RootName = "root_" + longName;
  anim.FindOrAddJoint("joint_" + longName).HasRotation = true;
  TSeqJoint key;
  key.HasRotation = true;
  anim.SetFrameJoint(1, "joint_" + longName, key);
  const std::string file = Dir.File("file_" + longName + ".seq");
  ASSERT_TRUE(anim.SaveBinary(file));
  OpenFile(file);

  for (const TCaptionLabel* label : {w.Inspector->Summary->lblModel, w.Inspector->Summary->lblRoot}) {
    // U+2026 is the ellipsis character. The shown text is elided, while Caption keeps the full
    // name and the tooltip repeats it.
    EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
    EXPECT_LE(label->x() + label->width(), w.Inspector->Summary->grpFile->width());
    EXPECT_EQ(label->toolTip(), label->Caption());
    EXPECT_TRUE(label->Caption().endsWith(QString::fromStdString(longName)));
  }
  // Captions join a prefix and the name with two spaces. The title is elided to fit the box width,
  // and the full caption goes into the tooltip.
  const std::pair<TCaptionGroupBox*, QString> boxes[] = {
      {w.Inspector->Summary->grpFile, QString::fromStdString("File:  file_" + longName + ".seq")},
      {w.Inspector->JointPane->grpJoint, QString::fromStdString("Joint:  joint_" + longName)}};
  for (const auto& [box, caption] : boxes) {
    EXPECT_EQ(box->Caption(), caption);
    EXPECT_EQ(box->toolTip(), caption);
    EXPECT_TRUE(box->title().endsWith(QChar(0x2026))) << box->title().toStdString();
    EXPECT_LE(box->fontMetrics().horizontalAdvance(box->title()), box->width());
  }
  EXPECT_EQ(w.Inspector->lstJoints->item(0)->toolTip(), QString::fromStdString("joint_" + longName));
  // A short name has no tooltip.
  Dialogs.PlanInput("hips");
  w.Edits->mnuChangeRoot->trigger();
  EXPECT_EQ(w.Inspector->Summary->lblRoot->text(), "Root:  hips");
  EXPECT_EQ(w.Inspector->Summary->lblRoot->toolTip(), "");
}

struct THugeCase {
  float Location;
  const char* Shown;
};

TEST_F(TRoughEdges, HugeValuesStayOnTheirLine) {
  // 1e30f becomes 1.00000002e+30 because the text shows the float's stored value to eight
  // decimals. -123456 already switches to exponent form, while 99999.5 and -0.5 stay fixed with
  // eight decimals.
  const THugeCase cases[] = {{3.4e38f, "3.39999995e+38"}, {1e30f, "1.00000002e+30"}, {-123456.0f, "-1.23456000e+05"},
                             {99999.5f, "99999.50000000"}, {-0.5f, "-0.50000000"}};
  TMainWindow& w = Start();
  int n = 0;
  for (const THugeCase& c : cases) {
    TSeqAnimation anim;
    anim.Clear();
    anim.FileKind = 1;
    // Each case builds a one-frame animation whose location and W rotation are all set to the
    // value. Each is then saved under its own name, so every OpenFile loads a new file.
    anim.EndGroupCount = 4;
    anim.FindOrAddJoint("pelvis").HasRotation = true;
    TSeqFrame& frame = anim.FindOrAddFrame(1);
    frame.LocationX = frame.LocationY = frame.LocationZ = c.Location;
    frame.RotationW = c.Location;
    frame.HasLocationX = frame.HasLocationY = frame.HasLocationZ = frame.HasRotation = true;
    TSeqJoint key;
    key.HasRotation = true;
    anim.SetFrameJoint(1, "pelvis", key);
    const std::string file = Dir.File("huge" + std::to_string(n++) + ".seq");
    ASSERT_TRUE(anim.SaveBinary(file));
    OpenFile(file);
    // Caption separates its lines with '\r', while the shown text is split on '\n' below. The
    // value is followed by the " key" marker.
    EXPECT_TRUE(w.Inspector->FramePane->lblLocation->Caption().contains(QString("\rx = ") + c.Shown + " key\r")) << w.Inspector->FramePane->lblLocation->Caption().toStdString();
    for (const TCaptionLabel* label : {w.Inspector->FramePane->lblLocation, w.Inspector->FramePane->lblRotation}) {
      const QStringList lines = label->text().split('\n');
      for (const QString& line : lines)
        EXPECT_LE(label->fontMetrics().horizontalAdvance(line), label->width()) << line.toStdString();
      // The line count times the line spacing must fit the label's height, with 2 pixels of slack.
      // Each line must also fit its width.
      EXPECT_LE(static_cast<int>(lines.size()) * label->fontMetrics().lineSpacing(), label->height() + 2)
          << label->objectName().toStdString();
    }
  }
}

TEST(QtBoxes, TitledKalivorWithTheIconOfTheirKindAndWideEnough) {
  const std::pair<QMessageBox::Icon, QString> kinds[] = {{QMessageBox::Information, "Done."},
                                                         {QMessageBox::Warning, "Careful."},
                                                         {QMessageBox::Critical, "x.seq: broken <none> & more"}};
  for (const auto& [icon, text] : kinds) {
    const std::unique_ptr<QMessageBox> box = NewMessageBox(icon, text, QMessageBox::Ok);
    EXPECT_EQ(box->windowTitle(), "Kalivor");
    EXPECT_EQ(box->icon(), icon);
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->text(), text);
    EXPECT_GE(box->sizeHint().width(), box->fontMetrics().horizontalAdvance("Kalivor") + 100);
  }
  const std::unique_ptr<QInputDialog> input = NewInputBox("Rename Root Joint", "Input the name of the root joint", "pelvis");
  // The input box's title is the application's name, " - ", and the given title. Its minimum width
  // leaves the same 100 pixels beyond it.
  EXPECT_EQ(input->windowTitle(), "Kalivor - Rename Root Joint");
  EXPECT_GE(input->minimumWidth(), input->fontMetrics().horizontalAdvance("Kalivor - Rename Root Joint") + 100);
  EXPECT_EQ(input->textValue(), "pelvis");
}

TEST(QtBoxes, SaveDialogAsksForAnExistingFolder) {
  TTempDir dir;
  QStringList complaints;
  // The missing folder is tried first, then an existing one. A single complaint is expected in
  // total.
  for (const bool exists : {false, true}) {
    TSaveFileDialog dialog(nullptr, "Save", QString::fromStdString(dir.Path().string()));
    // With the non-native dialog, accept() runs in the process, so the override that checks the
    // folder can refuse without user input.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.Complain = [&](const QString& Text) { complaints << Text; };
    const QString target = QString::fromStdString(dir.File(exists ? "out.seq" : "missing/out.seq"));
    dialog.selectFile(target);
    // The result is preset to Rejected. A refused accept() therefore leaves it Rejected, and only
    // a passed check turns it into Accepted.
    dialog.setResult(QDialog::Rejected);
    dialog.accept();
    EXPECT_EQ(dialog.result() == QDialog::Accepted, exists) << target.toStdString();
  }
  EXPECT_EQ(complaints, QStringList({"The folder " + QString::fromStdString(dir.File("missing")) +
                                     " does not exist. Choose a file in an existing folder."}));
  // A file directly inside the existing temporary folder yields the empty text, which means there
  // is nothing to complain about.
  EXPECT_EQ(MissingFolderText(QString::fromStdString(dir.File("here.seq"))), "");
}

}  // namespace
}  // namespace kalivor::test
