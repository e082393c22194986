/*
 * Writes the small animation files the viewer tests open, and drives a TMainWindow through the
 * scripted dialogs. Start builds the window on Dialogs and on an ini file in Dir. OpenFile and
 * Stop use Window, so they need Start first. Each answer planned in Dialogs is taken by the next
 * modal question the window asks, and TearDown checks that every planned answer was used. The
 * remaining helpers read list widgets and inspector labels for the tests' expectations.
 */
#include "ViewerFixture.h"

#include <QAction>
#include <QGroupBox>
#include <QMenu>
#include <QTest>

#include <cmath>

#include "model/SeqAnimation.h"

namespace kalivor::test {

// The file is built through the model and written by SaveBinary. A failed write throws, so a test
// never goes on without its file.
std::string WriteWaveBinary(const std::string& Path) {
  TSeqAnimation anim;
  anim.Clear();
  anim.ModelName = "wave";
  anim.RootName = "pelvis";
  anim.EndGroupCount = 4;
  anim.FileKind = 1;
  for (const char* name : {"pelvis", "head", "neck"}) anim.FindOrAddJoint(name).SetHasRotation(true);

  TSeqFrame& first = anim.FindOrAddFrame(1);
  first.LocationX = 0.5f;
  first.LocationY = -0.5f;
  first.LocationZ = 1.5f;
  // Frame 1 marks all three location axes and the figure rotation as keys, without setting a
  // rotation value.
  first.HasLocationX = first.HasLocationY = first.HasLocationZ = first.HasRotation = true;
  TSeqJoint pelvisKey;
  pelvisKey.SetHasRotation(true);
  // The pelvis key is flagged as a rotation but keeps its default rotation value.
  anim.SetFrameJoint(1, "pelvis", pelvisKey);

  TSeqFrame& middle = anim.FindOrAddFrame(4);
  middle.LocationY = 0.25f;
  middle.HasLocationY = true;
  TSeqJoint head;
  // Only the head is keyed at frame 4. Its quaternion is in (x, y, z, w) order, as the header
  // gives it.
  head.SetRotation(TQuaternion{-0.5, 0.5, 0.5, 0.5});
  head.SetHasRotation(true);
  anim.SetFrameJoint(4, "head", head);

  TSeqJoint pelvis;
  // With w = sqrt(0.5), the angle is 2 * acos(sqrt(0.5)) = 90 degrees, about the x axis.
  pelvis.SetRotation(TQuaternion{std::sqrt(0.5), 0, 0, std::sqrt(0.5)});
  pelvis.SetHasRotation(true);
  // Frame 7 gets no FindOrAddFrame call here, so no figure location fields are set on it.
  anim.SetFrameJoint(7, "pelvis", pelvis);

  if (!anim.SaveBinary(Path)) throw std::runtime_error("the wave fixture was not written");
  return Path;
}

std::string WriteWalkText(const std::string& Path) {
  // The text is written as given, with \r\n line ends. Its header says Limbs=2 for the pelvis and
  // head blocks, and each block's frames= count matches the rows under it.
  WriteText(Path,
            "AWSQ Version=1 Limbs=2 Duration=100\r\n"
            "pelvis frames=3\r\n"
            "0 0.000000 0.000000 1.000000 0.0000 0.0500 -0.0250 0.1000\r\n"
            "50 0.000000 0.000000 1.000000 0.0000 0.0500 0.0000 0.1000\r\n"
            "100 0.000000 0.000000 1.000000 0.0000 0.0500 0.0250 0.1000\r\n"
            "head frames=2\r\n"
            "0 1.000000 0.000000 0.000000 90.0000 0.1000 0.2000 0.3000\r\n"
            "100 0.000000 0.000000 1.000000 0.0000 0.0000 0.0000 0.0000\r\n");
  return Path;
}

// The bytes go to disk unchanged. Path is returned so the call can sit directly in an argument.
std::string WriteBytesFile(const std::string& Path, const std::vector<uint8_t>& Bytes) {
  WriteBytes(Path, Bytes);
  return Path;
}

void TViewerTest::TearDown() {
  // The window is destroyed before the check, so any answers it takes while closing count as used.
  // After Stop, Window is already empty and reset does nothing.
  Window.reset();
  Dialogs.ExpectAllAnswersUsed();
}

TMainWindow& TViewerTest::Start(const QStringList& Arguments) {
  Window = std::make_unique<TMainWindow>(Dialogs, IniPath(), Arguments);
  Window->show();
  return *Window;
}

void TViewerTest::OpenFile(const std::string& Path) {
  // The path is planned before the command is triggered, so the open dialog the command shows
  // finds its answer waiting.
  Dialogs.PlanFile(QString::fromStdString(Path));
  Window->Files->mnuOpen->trigger();
}

void TViewerTest::Stop() {
  // With unsaved changes the question about them replaces the exit question.
  if (Window->isWindowModified())
    Dialogs.PlanSaveChoice(TSaveChoice::Discard);
  else
    Dialogs.PlanConfirm(true);
  // close returns true only if the window accepts closing, which the planned Discard or
  // confirmation allows.
  EXPECT_TRUE(Window->close());
  Window.reset();
}

QStringList TViewerTest::Items(const QListWidget* List) {
  QStringList items;
  for (int i = 0; i < List->count(); ++i) items << List->item(i)->text();
  return items;
}

int TViewerTest::SelectedRow(const QListWidget* List) {
  const QList<QListWidgetItem*> selected = List->selectedItems();
  // Returns -1 when nothing is selected; otherwise the row of the first selected item.
  return selected.isEmpty() ? -1 : List->row(selected.first());
}

void TViewerTest::ClickRow(QListWidget* List, int Row) {
  const QRect rect = List->visualItemRect(List->item(Row));
  // The click lands at the centre of the item's rect on the viewport, where the list receives
  // mouse input.
  QTest::mouseClick(List->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

QStringList TViewerTest::JointLabels() const {
  return {Window->Inspector->JointPane->lblQuaternion->Caption(), Window->Inspector->JointPane->lblRotationKey->Caption(), Window->Inspector->JointPane->lblAxisAngle->Caption(),
          Window->Inspector->JointPane->lblTranslationKey->Caption(), Window->Inspector->JointPane->lblTranslation->Caption()};
}

void TViewerTest::ExpectNothingShown(const QString& JointCaption) const {
  const TMainWindow& w = *Window;
  EXPECT_EQ(w.Inspector->lstJoints->count(), 0);
  EXPECT_EQ(w.Inspector->lstFrames->count(), 0);
  EXPECT_TRUE(w.Files->mnuOpen->isEnabled());
  EXPECT_FALSE(w.Files->mnuSaveBinarySEQ->isEnabled());
  EXPECT_FALSE(w.Files->mnuSaveTextSEQ->isEnabled());
  EXPECT_FALSE(w.mnuEdit->menuAction()->isEnabled());
  EXPECT_EQ(w.Inspector->JointPane->grpJoint->title(), JointCaption);
  EXPECT_EQ(w.Inspector->FramePane->lblFrameNumber->Caption(), "0");
  // The label's objectName in the failure message tells which of the eight captions was not empty.
  for (const TCaptionLabel* label : {w.Inspector->FramePane->lblLocation, w.Inspector->FramePane->lblRotation, w.Inspector->FramePane->lblFrameKey, w.Inspector->JointPane->lblQuaternion, w.Inspector->JointPane->lblRotationKey, w.Inspector->JointPane->lblAxisAngle, w.Inspector->JointPane->lblTranslationKey, w.Inspector->JointPane->lblTranslation})
    EXPECT_EQ(label->Caption(), "") << label->objectName().toStdString();
}

}  // namespace kalivor::test
