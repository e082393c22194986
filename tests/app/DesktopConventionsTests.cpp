// Open Recent, names with "&", the keyboard after Alt+F and Escape, the focused list, and the busy
// cursor with a status message during long loads and saves.

#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QUndoStack>
#include <QWindow>

#include <filesystem>

#include "ViewerFixture.h"
#include "app/dialogs/QtDialogs.h"
#include "app/dialogs/StretchingDialog.h"
#include "model/SeqAnimation.h"

namespace kalivor::test {
namespace {

using TDesktop = TViewerTest;

// The text that a caption with access-key markers shows: "&&" is "&", a single "&" is not shown.
QString ShownText(const QString& Caption) {
  QString shown;
  for (qsizetype i = 0; i < Caption.size(); ++i) {
    // A "&" with a character after it is dropped and that character kept as it stands, so "a&&b"
    // shows "a&b" and "&1 x" shows "1 x"; a "&" at the very end has nothing after it and is kept.
    if (Caption[i] == '&' && i + 1 < Caption.size()) ++i;
    shown += Caption[i];
  }
  return shown;
}

// Each Open Recent action keeps its full path in its data, so the list is read from there and not
// from the caption, which carries a numbered access key.
QStringList RecentEntries(const TMainWindow& w) {
  QStringList entries;
  for (const QAction* a : w.Files->mnuOpenRecent->actions()) entries << a->data().toString();
  return entries;
}

TEST_F(TDesktop, OpenRecentListsTheLastEightFilesNewestFirstAcrossRuns) {
  TMainWindow& w = Start();
  EXPECT_FALSE(w.Files->mnuOpenRecent->isEnabled());
  std::vector<QString> paths;
  // Nine files are opened so the oldest, wave0, falls off a list of eight; reopening wave3 then
  // moves it to the front, which gives the expected order 3, 8, 7, 6, 5, 4, 2, 1.
  for (int i = 0; i < 9; ++i) {
    paths.push_back(QString::fromStdString(WriteWaveBinary(Dir.File("wave" + std::to_string(i) + ".seq"))));
    OpenFile(paths.back().toStdString());
  }
  // Opening a listed file again moves it to the top.
  OpenFile(paths[3].toStdString());
  const QStringList expected = {paths[3], paths[8], paths[7], paths[6], paths[5], paths[4], paths[2], paths[1]};
  EXPECT_EQ(RecentEntries(w), expected);
  // The first caption carries the access key "&1 " before the path.
  EXPECT_EQ(w.Files->mnuOpenRecent->actions().first()->text(), "&1 " + paths[3]);
  Stop();

  // A second start reads the list back from the settings file written when the first one stopped.
  TMainWindow& again = Start();
  EXPECT_EQ(RecentEntries(again), expected);
  // Entry 2 of the expected list is wave7; once it is opened it moves to the top.
  again.Files->mnuOpenRecent->actions()[2]->trigger();
  EXPECT_EQ(again.Inspector->Summary->grpFile->title(), "File:  wave7.seq");
  EXPECT_EQ(RecentEntries(again).first(), paths[7]);
}

TEST_F(TDesktop, AMissingRecentFileIsRemovedWithAMessage) {
  const std::string gone = WriteWaveBinary(Dir.File("gone.seq"));
  const std::string kept = WriteWalkText(Dir.File("kept.seq"));
  Start();
  OpenFile(gone);
  OpenFile(kept);
  Stop();
  // The file opened last, kept, is File1 in the settings file.
  ASSERT_NE(ReadIni().find("[Recent Files]\nFile1=" + kept + "\nFile2=" + gone + "\n"), std::string::npos)
      << ReadIni();

  // The file is deleted between runs, so the second recent entry points at nothing.
  std::filesystem::remove(gone);
  TMainWindow& w = Start();
  w.Files->mnuOpenRecent->actions()[1]->trigger();
  EXPECT_EQ(Dialogs.Messages, QStringList({QString::fromStdString(gone) +
                                           ": the file no longer exists; it was removed from the recent files."}));
  EXPECT_EQ(Dialogs.MessageKinds, std::vector<TMessageKind>{TMessageKind::Warning});
  EXPECT_EQ(RecentEntries(w), QStringList({QString::fromStdString(kept)}));
  EXPECT_EQ(w.Inspector->Summary->grpFile->title(), "File:  <none>");
  Stop();
  // The settings file still has a File2 key, now with no value.
  EXPECT_NE(ReadIni().find("[Recent Files]\nFile1=" + kept + "\nFile2=\n"), std::string::npos) << ReadIni();
}

TEST_F(TDesktop, NamesWithAnAmpersandAreShownAsTheyStand) {
  TMainWindow& w = Start();
  TSeqAnimation anim;
  anim.Clear();
  anim.FileKind = 1;
  anim.ModelName = "m&m";
  anim.RootName = "a&b";
  anim.FindOrAddJoint("a&b").HasRotation = true;
  TSeqJoint key;
  key.HasRotation = true;
  anim.SetFrameJoint(1, "a&b", key);
  // The "&" goes into the file name, the model name and the root joint, so each place that shows a
  // name is checked.
  const std::string file = Dir.File("walk&run.seq");
  ASSERT_TRUE(anim.SaveBinary(file));
  OpenFile(file);

  // Group titles and menu captions go through ShownText because they need "&&" to show one "&";
  // the model label's text is compared as it stands.
  EXPECT_EQ(ShownText(w.Inspector->Summary->grpFile->title()), "File:  walk&run.seq");
  EXPECT_EQ(ShownText(w.Inspector->JointPane->grpJoint->title()), "Joint:  a&b");
  EXPECT_EQ(w.Inspector->Summary->lblModel->text(), "Model:  m&m");
  EXPECT_EQ(w.windowHandle()->title(), "Kalivor 2.2 - walk&run.seq");
  EXPECT_EQ(ShownText(w.Files->mnuOpenRecent->actions().first()->text()), "1 " + QString::fromStdString(file));

  // The next input box will be answered with "c&d".
  Dialogs.PlanInput("c&d");
  w.Edits->mnuRenameJoint->trigger();
  EXPECT_EQ(Dialogs.Shown.last(), "input: Rename Joint | Input the new name of joint a&b | a&b");
  EXPECT_EQ(ShownText(w.Edits->mnuUndo->text()), "Undo Rename Joint \"a&b\"");
  EXPECT_EQ(ShownText(w.Inspector->JointPane->grpJoint->title()), "Joint:  c&d");
  // The input box as it is shown: its prompt's label keeps the "&".
  const std::unique_ptr<QInputDialog> box = NewInputBox("Rename Joint", "Input the new name of joint a&b", "a&b");
  const QList<QLabel*> labels = box->findChildren<QLabel*>();
  ASSERT_EQ(labels.size(), 1);
  EXPECT_EQ(ShownText(labels.first()->text()), "Input the new name of joint a&b");
  // A "[*]" in the name is no modified marker.
  TSeqAnimation other;
  other.Assign(anim);
  ASSERT_TRUE(other.SaveBinary(Dir.File("odd[*].seq")));
  // The rename left the animation modified, so the save prompt before the next open is answered
  // with Discard.
  Dialogs.PlanSaveChoice(TSaveChoice::Discard);
  OpenFile(Dir.File("odd[*].seq"));
  // Qt reads "[*]" in a window title as the place for the modified marker; here it must show
  // literally in the file name.
  EXPECT_EQ(w.windowHandle()->title(), "Kalivor 2.2 - odd[*].seq");
}

TEST_F(TDesktop, EscapeAfterAltFGivesTheArrowKeysBackToTheList) {
  TMainWindow& w = Start();
  OpenFile(WriteWaveBinary(Dir.File("wave.seq")));
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  w.Inspector->lstFrames->setFocus();
  QTest::keyClick(&w, Qt::Key_F, Qt::AltModifier);
  ASSERT_TRUE(w.mnuFile->isVisible());
  // Escape closes the File menu that Alt+F opened.
  QTest::keyClick(w.mnuFile, Qt::Key_Escape);
  // Qt leaves the keyboard to the menu bar here; the window takes it back once the menu is closed.
  ASSERT_EQ(w.focusWidget(), w.menuBar());
  // Several passes of the event loop are needed before the window takes the focus back from the
  // menu bar.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_FALSE(w.mnuFile->isVisible());
  EXPECT_FALSE(w.menuBar()->hasFocus());
  ASSERT_EQ(w.focusWidget(), w.Inspector->lstFrames);
  QTest::keyClick(w.focusWidget(), Qt::Key_Down);
  // The frame number caption changes only if the Down key reached the frame list.
  EXPECT_EQ(w.Inspector->FramePane->lblFrameNumber->Caption(), "4") << "the arrow key moved in the frame list";
}

// The colour of the middle of a list's left border, as the list paints itself.
QColor LeftBorder(QListWidget* List) {
  // Column 0 is the left border; sampling at half the height keeps clear of the corners.
  const QImage image = List->grab().toImage();
  return image.pixelColor(0, image.height() / 2);
}

TEST_F(TDesktop, TheListWithTheKeyboardFocusShowsIt) {
  TMainWindow& w = Start();
  OpenFile(WriteWaveBinary(Dir.File("wave.seq")));
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  // The active Highlight colour is the one the focused list is expected to paint its border with.
  const QColor highlight = w.Inspector->lstJoints->palette().color(QPalette::Active, QPalette::Highlight);
  w.Inspector->lstJoints->setFocus();
  EXPECT_EQ(LeftBorder(w.Inspector->lstJoints), highlight);
  EXPECT_NE(LeftBorder(w.Inspector->lstFrames), highlight);
  w.Inspector->lstFrames->setFocus();
  EXPECT_NE(LeftBorder(w.Inspector->lstJoints), highlight);
  EXPECT_EQ(LeftBorder(w.Inspector->lstFrames), highlight);
  // Both frames take the same room: the items do not move when the focus does.
  const QRect itemWithFocus = w.Inspector->lstFrames->visualItemRect(w.Inspector->lstFrames->item(0));
  w.Inspector->lstJoints->setFocus();
  EXPECT_EQ(w.Inspector->lstFrames->visualItemRect(w.Inspector->lstFrames->item(0)), itemWithFocus);
}

TEST_F(TDesktop, LongLoadsAndSavesShowTheBusyCursorAndAStatusMessage) {
  TMainWindow& w = Start();
  const std::string file = WriteWaveBinary(Dir.File("wave.seq"));
  // A threshold of one byte makes every file count as long, and WhenBusy records the status
  // message while the busy cursor is up.
  w.Files->LongOperationBytes = 1;
  QStringList whileBusy;
  Dialogs.WhenBusy = [&] { whileBusy << w.statusBar()->currentMessage(); };
  OpenFile(file);
  Dialogs.PlanFile(QString::fromStdString(Dir.File("copy.seq")));
  w.Files->mnuSaveBinarySEQ->trigger();
  // Saving as text shows the stretching dialog first; the planned handler clicks its OK button.
  Dialogs.PlanModal([](QDialog& d) { dynamic_cast<TStretchingDialog&>(d).btOk->click(); });
  Dialogs.PlanFile(QString::fromStdString(Dir.File("text.seq")));
  w.Files->mnuSaveTextSEQ->trigger();
  EXPECT_EQ(whileBusy, QStringList({"Loading wave.seq...", "Saving copy.seq...", "Saving text.seq..."}));
  EXPECT_EQ(w.statusBar()->currentMessage(), "");
  // A depth of 0 means each busy state that was begun was also ended.
  EXPECT_EQ(Dialogs.BusyDepth, 0);

  // Below the threshold nothing flickers.
  w.Files->LongOperationBytes = 1'000'000;
  whileBusy.clear();
  OpenFile(file);
  EXPECT_TRUE(whileBusy.isEmpty());
}

TEST_F(TDesktop, TheStartUpOpenLoadsOnlyOnceTheWindowIsOnScreen) {
  const std::string file = WriteWaveBinary(Dir.File("wave.seq"));
  TMainWindow& w = Start({QString::fromStdString(file)});
  w.Files->LongOperationBytes = 1;
  bool exposedWhileLoading = false;
  // The check records whether the window was already exposed at the moment the load turned busy.
  Dialogs.WhenBusy = [&] { exposedWhileLoading = w.windowHandle()->isExposed(); };
  // Up to ten passes of the event loop, stopping once the frame list has been filled.
  for (int i = 0; i < 10 && w.Inspector->lstFrames->count() == 0; ++i) QCoreApplication::processEvents();
  // The file named at start-up is loaded exactly once.
  EXPECT_EQ(Dialogs.BusyCalls, 1);
  EXPECT_TRUE(exposedWhileLoading);
  EXPECT_EQ(w.Inspector->Summary->grpFile->title(), "File:  wave.seq");
}

}  // namespace
}  // namespace kalivor::test
