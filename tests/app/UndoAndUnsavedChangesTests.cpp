// Undo and redo in the window, the title's modified marker, and the question about unsaved changes
// on open, drop and exit.

#include <QAction>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUndoStack>
#include <QUrl>
#include <QWindow>

#include <functional>

#include "ViewerFixture.h"
#include "app/dialogs/RescaleDialog.h"
#include "app/dialogs/StretchingDialog.h"
#include "app/document/AnimationDocument.h"
#include "model/SeqAnimation.h"
#include "support/AnimDump.h"
#include "support/SeqBinaryBytes.h"

namespace kalivor::test {
namespace {

// Dump serialises the whole animation so that any change can be compared as text. ShownTitle reads
// the native window's title, where the "*" appears only while the window is modified.
class TUndoInTheWindow : public TViewerTest {
 protected:
  std::string Dump() const { return DumpAnimation(Window->Document->Anim()); }
  // The title as the window system shows it (Qt puts the "*" in place of "[*]").
  QString ShownTitle() const { return Window->windowHandle()->title(); }
  // The key is sent to the main window, so window shortcuts need the window active first (see
  // Activate).
  void Key(int KeyCode, Qt::KeyboardModifiers Modifiers) {
    QTest::keyClick(Window.get(), static_cast<Qt::Key>(KeyCode), Modifiers);
  }
  void Activate() {
    Window->activateWindow();
    // ASSERT ends the test if the window never becomes active, because the shortcut checks would
    // be meaningless without it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
  }
};

// A binary file whose initial position is not set (two end groups), so that Set First Frame has
// something to do.
std::string WriteUnsetStart(const std::string& Path) {
  return WriteBytesFile(Path, TSeqBytes()
                                  .Start(2, 2, "w", "pelvis")
                                  .Track("pelvis", {{1, 1, 0, 0, 0}, {2, 1, 0, 0, 0}})
                                  .Track("head", {{2, 1, 0, 0, 0}})
                                  .U32(2)
                                  .Group(1, {{1, {0.5f}}})
                                  .Group(2, {{1, {0.25f}}})
                                  .Data());
}

// One row per undoable edit. Run performs the edit with exactly the answers it asks for, and
// UndoText is the Undo item's caption after the edit.
struct TEditCase {
  const char* Name;
  QString UndoText;  // of the Undo item after the edit
  std::function<void(TMainWindow&, TScriptedDialogs&)> Run;
};

// The loop calls ExpectAllAnswersUsed after each row, so a question that is missing or extra fails
// that row.
const TEditCase kEdits[] = {
    {"Invert", "&Undo Invert Sign of Quat X && Z", [](TMainWindow& w, TScriptedDialogs&) { w.Edits->mnuInvertQuatXZ->trigger(); }},
    {"Rename", "&Undo Rename Joint \"pelvis\"",
     [](TMainWindow& w, TScriptedDialogs& d) {
       d.PlanInput("hips");
       w.Edits->mnuRenameJoint->trigger();
     }},
    {"Delete", "&Undo Delete Joint \"pelvis\"",
     [](TMainWindow& w, TScriptedDialogs& d) {
       d.PlanConfirm(true);
       w.Edits->mnuDeleteJoint->trigger();
     }},
    {"RenameRoot", "&Undo Rename Root Joint",
     [](TMainWindow& w, TScriptedDialogs& d) {
       d.PlanInput("base");
       w.Edits->mnuChangeRoot->trigger();
     }},
    {"Rescale", "&Undo Rescale distances",
     [](TMainWindow& w, TScriptedDialogs& d) {
       // The test requires only that the rescale changes the animation, whatever these three
       // values do.
       d.PlanModal([&w](QDialog&) {
         w.Edits->RescaleDialog->edX->setText("0");
         w.Edits->RescaleDialog->edY->setText("3.3");
         w.Edits->RescaleDialog->edZ->setText("-1");
         w.Edits->RescaleDialog->btOk->click();
       });
       w.Edits->mnuRescaledistances->trigger();
     }},
    {"SetFirstFrame", "&Undo Set First Frame", [](TMainWindow& w, TScriptedDialogs&) { w.Edits->mnuSetFirstFrame->trigger(); }},
};

// Each row gets a fresh window on the file with no first frame set. The edit must change the dump,
// add exactly one step and mark the title. Ctrl+Z must restore the dump, the joint list and the
// summary. Both Ctrl+Shift+Z and Ctrl+Y must redo it.
TEST_F(TUndoInTheWindow, EachEditIsOneStepThatTheShortcutsUndoAndRedo) {
  for (const TEditCase& c : kEdits) {
    SCOPED_TRACE(c.Name);
    Start();
    Activate();
    OpenFile(WriteUnsetStart(Dir.File("start.seq")));
    const std::string before = Dump();
    const QStringList joints = Items(Window->Inspector->lstJoints);
    const QString summary = Window->Inspector->Summary->lblRoot->Caption() + Window->Inspector->Summary->lblJointCount->Caption();
    EXPECT_EQ(ShownTitle(), "Kalivor 2.2 - start.seq");
    EXPECT_FALSE(Window->Edits->mnuUndo->isEnabled());

    c.Run(*Window, Dialogs);
    const std::string after = Dump();
    ASSERT_NE(after, before);
    EXPECT_EQ(Window->Document->UndoStack()->count(), 1) << "one user action, one step";
    EXPECT_EQ(Window->Edits->mnuUndo->text(), c.UndoText);
    EXPECT_EQ(ShownTitle(), "Kalivor 2.2 - start.seq*");

    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(Items(Window->Inspector->lstJoints), joints);
    EXPECT_EQ(Window->Inspector->Summary->lblRoot->Caption() + Window->Inspector->Summary->lblJointCount->Caption(), summary);
    EXPECT_EQ(ShownTitle(), "Kalivor 2.2 - start.seq");
    // Dropping the first five characters ("&Undo") gives the Redo caption, for example "&Undo
    // Rename Root Joint" becomes "&Redo Rename Root Joint".
    EXPECT_EQ(Window->Edits->mnuRedo->text(), "&Redo" + c.UndoText.mid(5));

    Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Dump(), after);
    // Undo once more so that Ctrl+Y, the second redo shortcut, is tested on its own.
    Key(Qt::Key_Z, Qt::ControlModifier);
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Dump(), after);
    EXPECT_EQ(ShownTitle(), "Kalivor 2.2 - start.seq*");
    // The window goes first so that any question asked while it closes is counted. Fresh dialogs
    // then give the next row empty queues and an empty Shown.
    Window.reset();
    Dialogs.ExpectAllAnswersUsed();
    Dialogs = TScriptedDialogs();
  }
}

// Frame row 1 (frame 4) and joint row 1 ("head") are selected. The delete moves the selection to
// "neck". Undo must bring "head" back at row 1, selected, with its labels, the count and the same
// frame. Redo selects "neck" again.
TEST_F(TUndoInTheWindow, UndoOfADeleteBringsTheJointBackSelected) {
  TMainWindow& w = Start();
  OpenFile(WriteWaveBinary(Dir.File("wave.seq")));
  ClickRow(w.Inspector->lstFrames, 1);
  ClickRow(w.Inspector->lstJoints, 1);
  const QStringList labels = JointLabels();
  Dialogs.PlanConfirm(true);
  w.Edits->mnuDeleteJoint->trigger();
  EXPECT_EQ(Items(w.Inspector->lstJoints), QStringList({"pelvis", "neck"}));
  EXPECT_EQ(w.Inspector->JointPane->grpJoint->title(), "Joint:  neck");
  w.Edits->mnuUndo->trigger();
  EXPECT_EQ(Items(w.Inspector->lstJoints), QStringList({"pelvis", "head", "neck"}));
  EXPECT_EQ(SelectedRow(w.Inspector->lstJoints), 1);
  EXPECT_EQ(w.Inspector->JointPane->grpJoint->title(), "Joint:  head");
  EXPECT_EQ(w.Inspector->Summary->lblJointCount->Caption(), "Total Joints:  3");
  EXPECT_EQ(JointLabels(), labels);
  EXPECT_EQ(w.Inspector->FramePane->lblFrameNumber->Caption(), "4") << "the frame stays";
  w.Edits->mnuRedo->trigger();
  EXPECT_EQ(w.Inspector->JointPane->grpJoint->title(), "Joint:  neck");
}

// Each command ends with nothing changed: the cancelled rename returns the current name, the wave
// already has its first frame, and the root rename is cancelled. No step is added and the window
// stays unmodified.
TEST_F(TUndoInTheWindow, EditsThatChangeNothingAddNoStep) {
  TMainWindow& w = Start();
  OpenFile(WriteWaveBinary(Dir.File("wave.seq")));
  Dialogs.PlanInput(std::nullopt);  // Cancel: a rename to the same name
  w.Edits->mnuRenameJoint->trigger();
  w.Edits->mnuSetFirstFrame->trigger();  // the wave's first frame is set already
  Dialogs.PlanInput(std::nullopt);
  w.Edits->mnuChangeRoot->trigger();
  EXPECT_EQ(w.Document->UndoStack()->count(), 0);
  EXPECT_FALSE(w.isWindowModified());
  EXPECT_FALSE(w.Edits->mnuUndo->isEnabled());
}

// Saving takes the new file name and clears the "*". Undo moves away from the saved state, so the
// "*" returns, and redo brings back the saved state. Opening another file empties the stack.
TEST_F(TUndoInTheWindow, SavesMarkTheStackCleanAndOpeningClearsIt) {
  TMainWindow& w = Start();
  OpenFile(WriteWaveBinary(Dir.File("wave.seq")));
  Dialogs.PlanInput("hips");
  w.Edits->mnuChangeRoot->trigger();
  EXPECT_EQ(ShownTitle(), "Kalivor 2.2 - wave.seq*");
  Dialogs.PlanFile(QString::fromStdString(Dir.File("saved.seq")));
  w.Files->mnuSaveBinarySEQ->trigger();
  EXPECT_EQ(ShownTitle(), "Kalivor 2.2 - saved.seq");
  EXPECT_FALSE(w.isWindowModified());
  // Undo after the save: the animation differs from the file again.
  w.Edits->mnuUndo->trigger();
  EXPECT_EQ(ShownTitle(), "Kalivor 2.2 - saved.seq*");
  w.Edits->mnuRedo->trigger();
  EXPECT_EQ(ShownTitle(), "Kalivor 2.2 - saved.seq");

  OpenFile(WriteWalkText(Dir.File("walk.seq")));
  EXPECT_EQ(w.Document->UndoStack()->count(), 0);
  EXPECT_FALSE(w.Edits->mnuUndo->isEnabled());
  EXPECT_EQ(ShownTitle(), "Kalivor 2.2 - walk.seq");
}

// A text save first shows the stretching dialog (OK is clicked), then the file dialog. The summary
// then shows the new name and the kind "TEXT", with the kind label's right edge at x = 470.
TEST_F(TUndoInTheWindow, SummaryShowsTheKindAndNameOfWhatWasSaved) {
  TMainWindow& w = Start();
  OpenFile(WriteWaveBinary(Dir.File("wave.seq")));
  Dialogs.PlanModal([](QDialog& d) { dynamic_cast<TStretchingDialog&>(d).btOk->click(); });
  Dialogs.PlanFile(QString::fromStdString(Dir.File("as-text.seq")));
  w.Files->mnuSaveTextSEQ->trigger();
  EXPECT_EQ(w.Inspector->Summary->grpFile->title(), "File:  as-text.seq");
  EXPECT_EQ(w.Inspector->Summary->lblSEQType->Caption(), "TEXT");
  EXPECT_EQ(w.Inspector->Summary->lblSEQType->x() + w.Inspector->Summary->lblSEQType->width(), 470);
}

// How the next file is asked for: the Open command, a drop, or exiting.
enum class EWay { Open, Drop, Exit };

struct TGuardCase {
  EWay Way;
  TSaveChoice Choice;
  bool SaveDialogConfirmed;  // for Save
  bool Proceeds;             // the other file opened / the window closed
};

// Eleven cases. A Save whose file dialog is cancelled appears for Open and Exit but not for Drop.
// Proceeds is true only for Discard and for a confirmed Save.
const TGuardCase kGuardCases[] = {
    {EWay::Open, TSaveChoice::Cancel, false, false},  {EWay::Open, TSaveChoice::Discard, false, true},
    {EWay::Open, TSaveChoice::Save, true, true},      {EWay::Open, TSaveChoice::Save, false, false},
    {EWay::Drop, TSaveChoice::Cancel, false, false},  {EWay::Drop, TSaveChoice::Discard, false, true},
    {EWay::Drop, TSaveChoice::Save, true, true},      {EWay::Exit, TSaveChoice::Cancel, false, false},
    {EWay::Exit, TSaveChoice::Discard, false, true},  {EWay::Exit, TSaveChoice::Save, true, true},
    {EWay::Exit, TSaveChoice::Save, false, false},
};

// Each case opens the wave file, renames its root to "hips" so the window is modified, then asks
// for the next file in one of three ways. The answers are queued in the order the comment below
// gives.
TEST_F(TUndoInTheWindow, UnsavedChangesAskSaveDiscardOrCancel) {
  const std::string wave = WriteWaveBinary(Dir.File("wave.seq"));
  const std::string walk = WriteWalkText(Dir.File("walk.seq"));
  int n = 0;
  for (const TGuardCase& c : kGuardCases) {
    SCOPED_TRACE(n);
    // Each case writes saved0.seq, saved1.seq and so on, so a file left by an earlier case cannot
    // pass this case's check.
    const std::string saved = Dir.File("saved" + std::to_string(n++) + ".seq");
    TMainWindow& w = Start();
    OpenFile(wave);
    Dialogs.PlanInput("hips");
    w.Edits->mnuChangeRoot->trigger();
    const std::string edited = Dump();

    // The open dialog comes first, then the question, then (for Save) the save dialog.
    if (c.Way == EWay::Open) Dialogs.PlanFile(QString::fromStdString(walk));
    Dialogs.PlanSaveChoice(c.Choice);
    if (c.Choice == TSaveChoice::Save)
      Dialogs.PlanFile(c.SaveDialogConfirmed ? std::optional<QString>(QString::fromStdString(saved)) : std::nullopt);
    if (c.Way == EWay::Open) {
      w.Files->mnuOpen->trigger();
    } else if (c.Way == EWay::Drop) {
      QMimeData data;
      data.setUrls({QUrl::fromLocalFile(QString::fromStdString(walk))});
      // The drag-enter goes first, as in a real drag, and both events are delivered at once
      // through sendEvent.
      QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(&w, &enter);
      QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(&w, &drop);
    } else {
      w.mnuExit->trigger();
    }
    const QString verb = c.Way == EWay::Exit ? "exiting" : "opening walk.seq";
    // For example, "wave.seq has unsaved changes. Save them before opening walk.seq?" or
    // "...before exiting?".
    EXPECT_TRUE(Dialogs.Shown.contains("save/discard/cancel: wave.seq has unsaved changes. Save them before " +
                                       verb + "?"))
        << Dialogs.Shown.join("\n").toStdString();

    if (c.Way == EWay::Exit) {
      EXPECT_EQ(w.isVisible(), !c.Proceeds);
      // The plain exit question must not follow the unsaved-changes question, and no Confirm
      // answer is planned for it either.
      EXPECT_FALSE(Dialogs.Shown.contains("ok/cancel: Do you wish to exit?"));
    } else {
      EXPECT_EQ(w.Inspector->Summary->grpFile->title(), c.Proceeds ? "File:  walk.seq" : "File:  wave.seq");
    }
    // Any refusal keeps the edited animation and the modified marker.
    if (!c.Proceeds) {
      EXPECT_EQ(Dump(), edited) << "Cancel keeps everything";
      EXPECT_TRUE(w.isWindowModified());
    }
    if (c.Choice == TSaveChoice::Save && c.SaveDialogConfirmed) {
      TSeqAnimation written;
      // A confirmed Save writes the edited root name into the chosen file.
      ASSERT_TRUE(written.LoadFromFile(saved));
      EXPECT_EQ(written.RootName, "hips");
    }
    if (c.Choice == TSaveChoice::Discard) {
      TSeqAnimation original;
      // Discard leaves wave.seq on disk as it was, with its root still "pelvis".
      ASSERT_TRUE(original.LoadFromFile(wave));
      EXPECT_EQ(original.RootName, "pelvis") << "Discard loses only the changes";
    }
    Window.reset();
    Dialogs.ExpectAllAnswersUsed();
    Dialogs = TScriptedDialogs();
  }
}

// For a file loaded as text, Save in the exit question runs the text save. The last two lines of
// Shown prove the order: the stretching dialog, then the save dialog. The written file must begin
// with the text format's four-character marker.
TEST_F(TUndoInTheWindow, SaveForATextFileRunsTheTextSaveWithItsDialogs) {
  TMainWindow& w = Start();
  OpenFile(WriteWalkText(Dir.File("walk.seq")));
  Dialogs.PlanInput("hips");
  w.Edits->mnuChangeRoot->trigger();
  Dialogs.PlanSaveChoice(TSaveChoice::Save);
  Dialogs.PlanModal([](QDialog& d) { dynamic_cast<TStretchingDialog&>(d).btOk->click(); });
  Dialogs.PlanFile(QString::fromStdString(Dir.File("walk-saved.seq")));
  w.mnuExit->trigger();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(Dialogs.Shown.mid(Dialogs.Shown.size() - 2),
            QStringList({"modal: StretchingDialog", "save: Save Tarvel TEXT SEQ"}));
  EXPECT_EQ(ReadText(Dir.File("walk-saved.seq")).substr(0, 4), "AWSQ");
}

// An edit followed by its undo leaves the document unmodified, so exit asks the plain ok/cancel
// question instead of save/discard/cancel.
TEST_F(TUndoInTheWindow, WithoutChangesExitAsksTheUsualQuestion) {
  TMainWindow& w = Start();
  OpenFile(WriteWaveBinary(Dir.File("wave.seq")));
  Dialogs.PlanInput("hips");
  w.Edits->mnuChangeRoot->trigger();
  w.Edits->mnuUndo->trigger();
  Dialogs.PlanConfirm(false);
  w.mnuExit->trigger();
  EXPECT_EQ(Dialogs.Shown.last(), "ok/cancel: Do you wish to exit?");
  EXPECT_TRUE(w.isVisible());
}

struct TShortcutCase {
  QKeySequence Keys;
  QString Shown;  // what the command shows first
};

// Each round plans one answer of every kind that may be asked: a cancelled file dialog, a
// cancelled stretching dialog and a refused exit. Any command therefore meets a planned answer,
// and only the first line of Shown is compared.
TEST_F(TUndoInTheWindow, FileShortcutsReachTheirCommands) {
  const TShortcutCase cases[] = {
      {QKeySequence(Qt::CTRL | Qt::Key_O), "open: "},
      {QKeySequence(Qt::CTRL | Qt::Key_S), "save: Save Lifeforms binary SEQ"},
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), "modal: StretchingDialog"},
      {QKeySequence(Qt::CTRL | Qt::Key_Q), "ok/cancel: Do you wish to exit?"},
  };
  Start();
  Activate();
  OpenFile(WriteWaveBinary(Dir.File("wave.seq")));
  for (const TShortcutCase& c : cases) {
    Dialogs.Shown.clear();
    Dialogs.PlanFile(std::nullopt);
    Dialogs.PlanModal([](QDialog& d) { dynamic_cast<TStretchingDialog&>(d).btCancel->click(); });
    Dialogs.PlanConfirm(false);
    QTest::keySequence(Window.get(), c.Keys);
    ASSERT_FALSE(Dialogs.Shown.isEmpty()) << c.Keys.toString().toStdString();
    EXPECT_EQ(Dialogs.Shown.first(), c.Shown) << c.Keys.toString().toStdString();
    // Unused answers are dropped without ExpectAllAnswersUsed, since each round uses only some of
    // them.
    Dialogs = TScriptedDialogs();
  }
}

}  // namespace
}  // namespace kalivor::test
