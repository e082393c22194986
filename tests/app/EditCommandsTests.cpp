/*
 * Drives the Edit menu's commands through a started main window and checks what the inspector
 * panes, the joint list and the scripted dialogs record afterwards. Each test writes a sample file
 * into its temporary folder, opens it, and picks rows with ClickRow. It then queues answers on
 * Dialogs with PlanInput, PlanConfirm or PlanModal before triggering a menu action, and reads back
 * Dialogs.Messages, Dialogs.Shown and BusyCalls. The rescale tests also stop the window so they
 * can read the factors it stored in its settings file.
 */
#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "ViewerFixture.h"
#include "app/dialogs/RescaleDialog.h"
#include "model/SeqAnimation.h"
#include "support/SeqBinaryBytes.h"

namespace kalivor::test {
namespace {

using TEditCommands = TViewerTest;

// Frame row 1 and joint row 1 are frame 4 and head. The inspector tests show that head's
// quaternion there is (-0.5, 0.5, 0.5, 0.5). Negating x and z gives the (0.5, 0.5, -0.5, 0.5)
// checked below, and the modulus stays 1.
TEST_F(TEditCommands, InvertFlipsXAndZOfEverySampleAndCountsThem) {
  TMainWindow& w = Start();
  OpenFile(WriteWaveBinary(Dir.File("wave.seq")));
  ClickRow(w.Inspector->lstFrames, 1);
  ClickRow(w.Inspector->lstJoints, 1);
  w.Edits->mnuInvertQuatXZ->trigger();
  // Three frames times three joints, keys or not.
  EXPECT_EQ(Dialogs.Messages, QStringList({"Inverted the sign of the X and Z components of 9 quaternions."}));
  EXPECT_EQ(w.Inspector->JointPane->lblQuaternion->Caption(),
            "Quaternion:\rx = 0.50000000\ry = 0.50000000\rz = -0.50000000\rw = 0.50000000\rmodulus = 1.00000000");
  // One busy call covers the whole pass over the nine samples, not one call per sample.
  EXPECT_EQ(Dialogs.BusyCalls, 1);
  // The figure's own rotation is not a joint sample.
  EXPECT_EQ(w.Inspector->FramePane->lblRotation->Caption().left(12), "Quaternion:\r");
}

// The count message appears even when there is nothing to invert.
TEST_F(TEditCommands, InvertWithoutSamplesReportsZero) {
  TMainWindow& w = Start();
  // The file has a single pelvis track with an empty sample list. Messages are cleared after
  // opening, so only the command's own message is compared.
  OpenFile(WriteBytesFile(Dir.File("empty.seq"), TSeqBytes().Start(0, 1).Track("pelvis", {}).U32(0).Data()));
  Dialogs.Messages.clear();
  w.Edits->mnuInvertQuatXZ->trigger();
  EXPECT_EQ(Dialogs.Messages, QStringList({"Inverted the sign of the X and Z components of 0 quaternions."}));
}

// The answer loses its leading and trailing blanks, the tab included. The joint keeps its row, and
// the group title follows the new name.
TEST_F(TEditCommands, RenameJointTrimsTheAnswerAndKeepsTheSelection) {
  TMainWindow& w = Start();
  OpenFile(WriteWaveBinary(Dir.File("wave.seq")));
  ClickRow(w.Inspector->lstJoints, 1);
  Dialogs.PlanInput("  skull \t");
  w.Edits->mnuRenameJoint->trigger();
  // The Shown record reads as kind, title, prompt and default, with the current name offered as
  // the default.
  EXPECT_EQ(Dialogs.Shown.last(), "input: Rename Joint | Input the new name of joint head | head");
  EXPECT_EQ(Items(w.Inspector->lstJoints), QStringList({"pelvis", "skull", "neck"}));
  EXPECT_EQ(SelectedRow(w.Inspector->lstJoints), 1);
  EXPECT_EQ(w.Inspector->JointPane->grpJoint->title(), "Joint:  skull");

  // Cancel gives back the current name: a rename to itself, which changes nothing.
  Dialogs.PlanInput(std::nullopt);
  w.Edits->mnuRenameJoint->trigger();
  EXPECT_EQ(Items(w.Inspector->lstJoints), QStringList({"pelvis", "skull", "neck"}));
  // Another letter case of the same name is a rename too.
  Dialogs.PlanInput("SKULL");
  w.Edits->mnuRenameJoint->trigger();
  EXPECT_EQ(Items(w.Inspector->lstJoints), QStringList({"pelvis", "SKULL", "neck"}));
  EXPECT_TRUE(Dialogs.Messages.isEmpty());
}

// "Neck" differs from the existing "neck" only in letter case and is still refused as taken.
// Renaming head to SKULL above shows that a case change on the same joint is allowed.
TEST_F(TEditCommands, RenameJointRefusesTakenAndUnstorableNames) {
  TMainWindow& w = Start();
  OpenFile(WriteWaveBinary(Dir.File("wave.seq")));
  ClickRow(w.Inspector->lstJoints, 1);
  Dialogs.PlanInput("Neck");
  w.Edits->mnuRenameJoint->trigger();
  EXPECT_EQ(Dialogs.Messages, QStringList({"Name exists or joint not found..."}));

  // This name has characters the file cannot store. The refusal is a second message containing
  // "cannot store", and both the list and the title stay as they were.
  Dialogs.PlanInput(QString::fromUtf8("\xD0\xB3\xD0\xBE\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xB0"));
  w.Edits->mnuRenameJoint->trigger();
  ASSERT_EQ(Dialogs.Messages.size(), 2);
  EXPECT_TRUE(Dialogs.Messages[1].contains("cannot store")) << Dialogs.Messages[1].toStdString();
  EXPECT_EQ(Items(w.Inspector->lstJoints), QStringList({"pelvis", "head", "neck"}));
  EXPECT_EQ(w.Inspector->JointPane->grpJoint->title(), "Joint:  head");

  // A Windows-1252 character is stored.
  Dialogs.PlanInput(QString::fromUtf8("t\xC3\xAAte"));
  w.Edits->mnuRenameJoint->trigger();
  EXPECT_EQ(Items(w.Inspector->lstJoints), QStringList({"pelvis", QString::fromUtf8("t\xC3\xAAte"), "neck"}));
  // A non-empty quaternion caption shows that the joint pane still finds samples under the new
  // name.
  EXPECT_NE(w.Inspector->JointPane->lblQuaternion->Caption(), "") << "the renamed joint's samples are found under the shown name";
  EXPECT_EQ(Dialogs.Messages.size(), 2);
}

// Unlike delete, rename with no joint selected shows no dialog at all.
TEST_F(TEditCommands, RenameJointWithoutSelectionDoesNothing) {
  TMainWindow& w = Start();
  OpenFile(WriteWaveBinary(Dir.File("wave.seq")));
  w.Inspector->lstJoints->clearSelection();
  EXPECT_EQ(w.Inspector->JointPane->grpJoint->title(), "Joint:  <none>");
  Dialogs.Shown.clear();
  w.Edits->mnuRenameJoint->trigger();
  EXPECT_TRUE(Dialogs.Shown.isEmpty()) << Dialogs.Shown.join("; ").toStdString();
}

// Declining the confirmation removes nothing and makes no busy call. Deleting head at row 1
// selects neck, which moves up into row 1. Deleting neck, now the last row, selects the new last
// row 0. Deleting pelvis empties the list and blanks every joint label.
TEST_F(TEditCommands, DeleteJointSelectsTheFollowingOrTheNewLastJoint) {
  TMainWindow& w = Start();
  OpenFile(WriteWaveBinary(Dir.File("wave.seq")));
  ClickRow(w.Inspector->lstJoints, 1);

  Dialogs.PlanConfirm(false);
  w.Edits->mnuDeleteJoint->trigger();
  EXPECT_EQ(Dialogs.Shown.last(), "yes/no: Delete joint head ?");
  EXPECT_EQ(Items(w.Inspector->lstJoints), QStringList({"pelvis", "head", "neck"}));
  EXPECT_EQ(Dialogs.BusyCalls, 0);

  Dialogs.PlanConfirm(true);
  w.Edits->mnuDeleteJoint->trigger();
  EXPECT_EQ(Items(w.Inspector->lstJoints), QStringList({"pelvis", "neck"}));
  EXPECT_EQ(SelectedRow(w.Inspector->lstJoints), 1);
  EXPECT_EQ(w.Inspector->JointPane->grpJoint->title(), "Joint:  neck");
  EXPECT_EQ(w.Inspector->Summary->lblJointCount->Caption(), "Total Joints:  2");
  EXPECT_EQ(Dialogs.BusyCalls, 1);

  Dialogs.PlanConfirm(true);
  w.Edits->mnuDeleteJoint->trigger();
  EXPECT_EQ(Items(w.Inspector->lstJoints), QStringList({"pelvis"}));
  EXPECT_EQ(SelectedRow(w.Inspector->lstJoints), 0);
  EXPECT_EQ(w.Inspector->JointPane->grpJoint->title(), "Joint:  pelvis");

  Dialogs.PlanConfirm(true);
  w.Edits->mnuDeleteJoint->trigger();
  EXPECT_EQ(w.Inspector->lstJoints->count(), 0);
  EXPECT_EQ(w.Inspector->JointPane->grpJoint->title(), "Joint:  <none>");
  EXPECT_EQ(JointLabels(), QStringList({"", "", "", "", ""}));
  EXPECT_EQ(w.Inspector->Summary->lblJointCount->Caption(), "Total Joints:  0");

  // "<none>" names no joint: nothing happens and nothing is said.
  Dialogs.PlanConfirm(true);
  w.Edits->mnuDeleteJoint->trigger();
  EXPECT_EQ(Dialogs.Shown.last(), "yes/no: Delete joint <none> ?");
  EXPECT_TRUE(Dialogs.Messages.isEmpty());
}

// The root name is trimmed like a joint name and is offered with the current root as the default.
// Only the summary label changes; the joint list keeps pelvis.
TEST_F(TEditCommands, RenameRootJointChangesOnlyTheSummary) {
  TMainWindow& w = Start();
  OpenFile(WriteWaveBinary(Dir.File("wave.seq")));
  Dialogs.PlanInput("  hips ");
  w.Edits->mnuChangeRoot->trigger();
  EXPECT_EQ(Dialogs.Shown.last(), "input: Rename Root Joint | Input the name of the root joint | pelvis");
  EXPECT_EQ(w.Inspector->Summary->lblRoot->Caption(), "Root:  hips");
  EXPECT_EQ(Items(w.Inspector->lstJoints), QStringList({"pelvis", "head", "neck"}));

  // A name with a character the file cannot store gives one message and keeps "hips". An empty
  // name, by contrast, is accepted.
  Dialogs.PlanInput(QString::fromUtf8("\xE2\x86\x92"));
  w.Edits->mnuChangeRoot->trigger();
  EXPECT_EQ(Dialogs.Messages.size(), 1);
  EXPECT_EQ(w.Inspector->Summary->lblRoot->Caption(), "Root:  hips");

  Dialogs.PlanInput("");
  w.Edits->mnuChangeRoot->trigger();
  EXPECT_EQ(w.Inspector->Summary->lblRoot->Caption(), "Root:  ");
}

// The figure's location starts at (0.5, -0.5, 1.5). The result (5, -5, 15), and the factors (10,
// 10, 10) offered on the next use, show that the scale-up button replaced the 3 typed into X with
// 10 in all three fields.
TEST_F(TEditCommands, RescaleMultipliesTheKeyedFigureLocation) {
  TMainWindow& w = Start();
  OpenFile(WriteWaveBinary(Dir.File("wave.seq")));
  Dialogs.PlanModal([&](QDialog&) {
    w.Edits->RescaleDialog->edX->setText("3");
    w.Edits->RescaleDialog->btScaleUp->click();
    w.Edits->RescaleDialog->btOk->click();
  });
  w.Edits->mnuRescaledistances->trigger();
  EXPECT_EQ(w.Inspector->FramePane->lblLocation->Caption(), "Location (metres): \rx = 5.00000000 key\ry = -5.00000000 key\rz = 15.00000000 key");

  // The next use offers the factors last accepted; cancel changes nothing.
  QStringList offered;
  // The fields start from the factors last accepted. Cancelling after scale-down leaves both the
  // location and the stored factors unchanged, and the settings file still holds 10 for each axis
  // once the window stops.
  Dialogs.PlanModal([&](QDialog&) {
    offered << w.Edits->RescaleDialog->edX->text() << w.Edits->RescaleDialog->edY->text() << w.Edits->RescaleDialog->edZ->text();
    w.Edits->RescaleDialog->btScaleDown->click();
    w.Edits->RescaleDialog->btCancel->click();
  });
  w.Edits->mnuRescaledistances->trigger();
  EXPECT_EQ(offered, QStringList({"10", "10", "10"}));
  EXPECT_EQ(w.Inspector->FramePane->lblLocation->Caption(), "Location (metres): \rx = 5.00000000 key\ry = -5.00000000 key\rz = 15.00000000 key");
  Stop();
  EXPECT_NE(ReadIni().find("ScaleX=10\nScaleY=10\nScaleZ=10\n"), std::string::npos) << ReadIni();
}

// The message quotes the trimmed text 'abc'. X's " 2 " was stored as 2 before the check reached Y.
// Z's 4 was never stored, so Y and Z are later offered as 1.
TEST_F(TEditCommands, RescaleRefusesATextThatIsNoNumberAfterStoringTheFactorsBeforeIt) {
  TMainWindow& w = Start();
  OpenFile(WriteWaveBinary(Dir.File("wave.seq")));
  const QString before = w.Inspector->FramePane->lblLocation->Caption();
  Dialogs.PlanModal([&](QDialog&) {
    w.Edits->RescaleDialog->edX->setText(" 2 ");
    w.Edits->RescaleDialog->edY->setText(" abc ");
    w.Edits->RescaleDialog->edZ->setText("4");
    w.Edits->RescaleDialog->btOk->click();
  });
  w.Edits->mnuRescaledistances->trigger();
  EXPECT_EQ(Dialogs.Messages, QStringList({"'abc' is not a valid floating point value"}));
  EXPECT_EQ(w.Inspector->FramePane->lblLocation->Caption(), before);

  // Infinity, NaN, a hex literal and a comma decimal are all refused with the same message, and X
  // stays 2.
  for (const char* bad : {"inf", "nan", "0x10", "1,5"}) {
    Dialogs.PlanModal([&](QDialog&) {
      w.Edits->RescaleDialog->edX->setText(bad);
      w.Edits->RescaleDialog->btOk->click();
    });
    w.Edits->mnuRescaledistances->trigger();
    EXPECT_EQ(Dialogs.Messages.last(), QString("'%1' is not a valid floating point value").arg(bad));
  }
  EXPECT_EQ(w.Inspector->FramePane->lblLocation->Caption(), before);

  QStringList offered;
  Dialogs.PlanModal([&](QDialog&) {
    offered << w.Edits->RescaleDialog->edX->text() << w.Edits->RescaleDialog->edY->text() << w.Edits->RescaleDialog->edZ->text();
  });
  w.Edits->mnuRescaledistances->trigger();
  EXPECT_EQ(offered, QStringList({"2", "1", "1"}));
}

// With no frame the command stays silent. With frames it confirms, whichever frame row is
// selected.
TEST_F(TEditCommands, SetFirstFrameSaysSoOnlyWhenThereIsAFrame) {
  TMainWindow& w = Start();
  OpenFile(WriteBytesFile(Dir.File("empty.seq"), TSeqBytes().Start(0, 1).Track("pelvis", {}).U32(0).Data()));
  Dialogs.Messages.clear();
  w.Edits->mnuSetFirstFrame->trigger();
  EXPECT_TRUE(Dialogs.Messages.isEmpty());

  OpenFile(WriteWaveBinary(Dir.File("wave.seq")));
  ClickRow(w.Inspector->lstFrames, 2);
  w.Edits->mnuSetFirstFrame->trigger();
  EXPECT_EQ(Dialogs.Messages, QStringList({"First frame positioning set!"}));
}

}  // namespace
}  // namespace kalivor::test
