/*
 * Window-level tests of the start-up state, the menu captions and fonts, and the settings file
 * that is read on start and written on Stop. They also cover the exit question, a file named on
 * the command line, and decimal points under a comma locale. Each test starts a window through the
 * fixture and drives menu actions against planned dialog answers. It then compares the recorded
 * dialog settings, the captions, or the exact text of the settings file.
 */
#include <QAction>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QMenu>

#include <clocale>

#include "ViewerFixture.h"
#include "app/dialogs/FileDialogs.h"
#include "app/dialogs/RescaleDialog.h"

namespace kalivor::test {
namespace {

using TStartAndSettings = TViewerTest;

TEST_F(TStartAndSettings, StartsEmptyWithSavingAndEditingDisabled) {
  TMainWindow& w = Start();
  EXPECT_EQ(w.windowTitle(), "Kalivor 2.2");
  EXPECT_EQ(w.Inspector->Summary->grpFile->title(), "File:  <none>");
  EXPECT_EQ(w.Inspector->Summary->lblModel->Caption(), "Model: <none>");
  EXPECT_EQ(w.Inspector->Summary->lblRoot->Caption(), "Root:  <none>");
  EXPECT_EQ(w.Inspector->Summary->lblHeader->Caption(), "Header:  <none>");
  EXPECT_EQ(w.Inspector->Summary->lblJointCount->Caption(), "Total Joints:  <none>");
  EXPECT_EQ(w.Inspector->Summary->lblFrameCount->Caption(), "Total Frames:  <none>");
  EXPECT_EQ(w.Inspector->Summary->lblKeyFrameCount->Caption(), "Key Frames:  <none>");
  EXPECT_EQ(w.Inspector->Summary->lblSEQType->Caption(), "");
  EXPECT_TRUE(w.mnuExit->isEnabled());
  EXPECT_EQ(w.Inspector->FramePane->lblFrameCaption->Caption(), "Frame:  ");
  ExpectNothingShown("Joint:  <no joint>");
  EXPECT_TRUE(Dialogs.Shown.isEmpty());
}

// Separators are collected as "-" so that the expected list also shows the menu layout. "&&" is
// Qt's escape for a literal ampersand, so it is not an access key.
TEST_F(TStartAndSettings, MenusCarryTheirCaptions) {
  TMainWindow& w = Start();
  QStringList file, edit;
  for (QAction* a : w.mnuFile->actions()) file << (a->isSeparator() ? "-" : a->text());
  for (QAction* a : w.mnuEdit->actions()) edit << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(w.mnuFile->title(), "&File");
  EXPECT_EQ(w.mnuEdit->title(), "&Edit");
  EXPECT_EQ(file,
            QStringList({"&Open SEQ", "Open &Recent", "-", "Save &Binary SEQ", "Save &Text SEQ", "&Export BVH...", "Export &glTF...", "-", "E&xit"}));
  // Every Edit item has an access key of its own.
  EXPECT_EQ(edit, QStringList({"&Undo", "&Redo", "-", "&Invert Sign of Quat X && Z", "-", "Re&name Joint",
                               "&Delete Joint", "Rename R&oot Joint", "-", "Re&scale distances", "-",
                               "Set &First Frame"}));
}

TEST_F(TStartAndSettings, ValueLabelsUseAFixedPitchFont) {
  TMainWindow& w = Start();
  // The object name is streamed with each check so that a failure names the label.
  for (TCaptionLabel* label : {w.Inspector->FramePane->lblLocation, w.Inspector->FramePane->lblRotation, w.Inspector->JointPane->lblQuaternion, w.Inspector->JointPane->lblAxisAngle, w.Inspector->JointPane->lblTranslation}) {
    EXPECT_TRUE(QFontInfo(label->font()).fixedPitch()) << label->objectName().toStdString();
    EXPECT_FALSE(label->font().bold()) << label->objectName().toStdString();
  }
  EXPECT_TRUE(w.Inspector->JointPane->grpJoint->font().bold());
}

// No settings file exists before Start. The Open dialog is cancelled, so only the settings it was
// shown with are checked: the folder text with a trailing slash, the filter, and an empty file
// name.
TEST_F(TStartAndSettings, FirstRunStartsInTheProgramFolderAndWritesAllFiveKeys) {
  TMainWindow& w = Start();
  const QString home = QString::fromStdString(DirText()) + "/";

  Dialogs.PlanFile(std::nullopt);
  w.Files->mnuOpen->trigger();
  EXPECT_EQ(Dialogs.FileDialogs.back().InitialDir, home);
  EXPECT_EQ(Dialogs.FileDialogs.back().Filter, "SEQ Animation, BVH Motion, glTF or FBX (*.seq *.bvh *.glb *.gltf *.fbx)|*.seq *.bvh *.glb *.gltf *.fbx");
  EXPECT_EQ(Dialogs.FileDialogs.back().FileName, "");

  QStringList offered;
  // The action only reads the three fields and clicks nothing, so the dialog stays Rejected and no
  // rescale is applied.
  Dialogs.PlanModal([&](QDialog&) {
    offered << w.Edits->RescaleDialog->edX->text() << w.Edits->RescaleDialog->edY->text() << w.Edits->RescaleDialog->edZ->text();
  });
  OpenFile(WriteWaveBinary(Dir.File("wave.seq")));
  w.Edits->mnuRescaledistances->trigger();
  EXPECT_EQ(offered, QStringList({"1", "1", "1"}));

  Stop();
  // OpenDir is now the folder of wave.seq with no slash, while SaveDir keeps its trailing slash.
  // The three scale keys and a Recent Files section naming the opened file are written too.
  EXPECT_EQ(ReadIni(), "[Settings]\nOpenDir=" + DirText() + "\nSaveDir=" + DirText() +
                           "/\nScaleX=1\nScaleY=1\nScaleZ=1\n\n[Recent Files]\nFile1=" + Dir.File("wave.seq") + "\n");
}

// The file holds only ScaleX=2. Refusing the exit question both through the menu and through
// close() keeps the window visible and leaves the file unchanged.
TEST_F(TStartAndSettings, CancelledExitKeepsTheWindowAndTheSettingsFile) {
  WriteText(IniPath().toStdString(), "[Settings]\nScaleX=2\n");
  TMainWindow& w = Start();
  Dialogs.PlanConfirm(false);
  w.mnuExit->trigger();
  EXPECT_TRUE(w.isVisible());
  Dialogs.PlanConfirm(false);
  // close() asks the same question, and it returns false because the close was refused.
  EXPECT_FALSE(w.close());
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(Dialogs.Shown, QStringList({"ok/cancel: Do you wish to exit?", "ok/cancel: Do you wish to exit?"}));
  EXPECT_EQ(ReadIni(), "[Settings]\nScaleX=2\n");

  Dialogs.PlanConfirm(true);
  w.mnuExit->trigger();
  EXPECT_FALSE(w.isVisible());
}

// A hand-edited file with CRLF line ends, a folder name with a comma, a semicolon and an equals
// sign, a quoted SaveDir padded with spaces, unreadable scales and an extra section.
TEST_F(TStartAndSettings, AwkwardFolderNamesAndBadNumbersFromAHandWrittenFile) {
  const std::string openDir = "C:\\Users\\anna\\SEQ, old; new=1";
  const std::string saveDir = "  /home/anna/padded  ";
  WriteText(IniPath().toStdString(), "[Settings]\r\nOpenDir=" + openDir + "\r\nSaveDir=\"" + saveDir +
                                         "\"\r\nScaleX=0,5\r\nScaleY=2.5\r\nScaleZ=nan\r\n[Mine]\r\nKeep=this\r\n");
  TMainWindow& w = Start();
  Dialogs.PlanFile(std::nullopt);
  w.Files->mnuOpen->trigger();
  // The whole value after "=" is used, commas and semicolons included.
  EXPECT_EQ(Dialogs.FileDialogs.back().InitialDir, QString::fromStdString(openDir));

  OpenFile(WriteWaveBinary(Dir.File("wave.seq")));
  Dialogs.PlanFile(std::nullopt);
  w.Files->mnuSaveBinarySEQ->trigger();
  // The quotes keep the padding spaces in the folder that is offered.
  EXPECT_EQ(Dialogs.FileDialogs.back().InitialDir, QString::fromStdString(saveDir));

  QStringList offered;
  Dialogs.PlanModal([&](QDialog&) {
    offered << w.Edits->RescaleDialog->edX->text() << w.Edits->RescaleDialog->edY->text() << w.Edits->RescaleDialog->edZ->text();
  });
  w.Edits->mnuRescaledistances->trigger();
  // "0,5" and "nan" are not accepted, so both fall back to 1, while "2.5" is kept.
  EXPECT_EQ(offered, QStringList({"1", "2.5", "1"}));

  Stop();
  // The settings are rewritten with LF line ends. OpenDir is replaced by the folder that was just
  // used, SaveDir goes back in quotes, [Mine] survives, and Recent Files follows after a blank
  // line.
  EXPECT_EQ(ReadIni(), "[Settings]\nOpenDir=" + DirText() + "\nSaveDir=\"" + saveDir +
                           "\"\nScaleX=1\nScaleY=2.5\nScaleZ=1\n[Mine]\nKeep=this\n\n[Recent Files]\nFile1=" +
                           Dir.File("wave.seq") + "\n");
}

// Empty folder keys give an empty initial folder, not the program folder. After Stop they stay
// empty, the scales are added, and Recent Files is absent because nothing was opened.
TEST_F(TStartAndSettings, EmptyFolderKeysStayEmpty) {
  WriteText(IniPath().toStdString(), "[Settings]\nOpenDir=\nSaveDir=\n");
  TMainWindow& w = Start();
  Dialogs.PlanFile(std::nullopt);
  w.Files->mnuOpen->trigger();
  EXPECT_EQ(Dialogs.FileDialogs.back().InitialDir, "");
  Stop();
  EXPECT_EQ(ReadIni(), "[Settings]\nOpenDir=\nSaveDir=\nScaleX=1\nScaleY=1\nScaleZ=1\n");
}

// The settings path lies in a folder that does not exist. The window is built and destroyed at
// once, so exactly one message must report the failed write and contain the full path.
TEST_F(TStartAndSettings, SettingsThatCannotBeWrittenAreReportedWithTheFileName) {
  const QString ini = QString::fromStdString((Dir.Path() / "missing" / "kalivor.ini").string());
  Window = std::make_unique<TMainWindow>(Dialogs, ini, QStringList());
  Window.reset();
  ASSERT_EQ(Dialogs.Messages.size(), 1);
  EXPECT_TRUE(Dialogs.Messages[0].contains(ini)) << Dialogs.Messages[0].toStdString();
}

TEST_F(TStartAndSettings, FileOnTheCommandLineOpensOnceTheEventLoopRuns) {
  const std::string file = WriteWaveBinary(Dir.File("wave.seq"));
  // The second argument is ignored.
  TMainWindow& w = Start({QString::fromStdString(file), "ignored"});
  EXPECT_EQ(w.Inspector->lstFrames->count(), 0) << "opened before the event loop ran";
  // The open waits for the window to be on screen (an expose event) before it loads.
  for (int i = 0; i < 10 && w.Inspector->lstFrames->count() == 0; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(w.Inspector->Summary->grpFile->title(), "File:  wave.seq");
  // The key frames of the wave file.
  EXPECT_EQ(Items(w.Inspector->lstFrames), QStringList({"1", "4", "7"}));
  EXPECT_TRUE(Dialogs.Shown.isEmpty());
}

TEST_F(TStartAndSettings, OnlyTheFirstArgumentNamesTheFile) {
  const std::string file = WriteWaveBinary(Dir.File("wave.seq"));
  // The first argument names a missing file and the second a real one.
  TMainWindow& w = Start({QString::fromStdString(Dir.File("missing.seq")), QString::fromStdString(file)});
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  // After ten rounds nothing is loaded and no box was shown, so the missing file is not reported
  // and the second argument is never tried.
  EXPECT_EQ(w.Inspector->Summary->grpFile->title(), "File:  <none>");
  EXPECT_TRUE(Dialogs.Shown.isEmpty());
}

TEST_F(TStartAndSettings, CommaLocaleStillShowsAndStoresPoints) {
  TCLocaleGuard german("de_DE.UTF-8");
  if (!german.Active()) GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
  // The current default is kept so it can be restored. The EXPECTs above the restore do not return
  // early, so it still runs when they fail.
  const QLocale previous;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

  TMainWindow& w = Start();
  OpenFile(WriteWaveBinary(Dir.File("wave.seq")));
  EXPECT_EQ(w.Inspector->FramePane->lblLocation->Caption(), "Location (metres): \rx = 0.50000000 key\ry = -0.50000000 key\rz = 1.50000000 key");
  Dialogs.PlanModal([&](QDialog& d) {
    w.Edits->RescaleDialog->edX->setText("0.5");
    w.Edits->RescaleDialog->edY->setText("1.25");
    w.Edits->RescaleDialog->btOk->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
  });
  w.Edits->mnuRescaledistances->trigger();
  EXPECT_EQ(w.Inspector->FramePane->lblLocation->Caption(), "Location (metres): \rx = 0.25000000 key\ry = -0.62500000 key\rz = 1.50000000 key");
  Stop();
  QLocale::setDefault(previous);
  // The scales are stored with points even while the comma locale is active.
  EXPECT_NE(ReadIni().find("ScaleX=0.5\nScaleY=1.25\nScaleZ=1\n"), std::string::npos) << ReadIni();
}

}  // namespace
}  // namespace kalivor::test
