// Tools in the window: the check panel lists the findings, and double-clicking one chooses its
// frame and joint in the document (the lists follow); the timeline edits are one undo step each.

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <QUndoStack>

#include <functional>

#include "ViewerFixture.h"
#include "app/check/CheckPanel.h"
#include "app/document/AnimationDocument.h"
#include "app/timeline/RetimeDialog.h"
#include "app/timeline/TimelineCommands.h"
#include "model/SeqAnimation.h"
#include "support/AnimDump.h"
#include "support/SeqBinaryBytes.h"

namespace kalivor::test {
namespace {

// Frames 1, 4, 7, 10; the head's key at 7 points into the other hemisphere; "sword" is no joint
// tag; the last pose differs from the first; the initial position is set.
std::string WriteFlippedHead(const std::string& Path) {
  // Head keys 4 and 7 have the dot product 0.9·(-0.8) + 0.43589·(-0.6) ≈ -0.98, which is the flip.
  // Head keys 1 and 10 differ, which is the loop mismatch.
  return WriteBytesFile(Path, TSeqBytes()
                                  .Start(10, 3, "flip", "pelvis")
                                  .Track("pelvis", {{1, 1, 0, 0, 0}, {10, 1, 0, 0, 0}})
                                  .Track("head", {{1, 1, 0, 0, 0}, {4, 0.9f, 0, 0.43589f, 0}, {7, -0.8f, 0, -0.6f, 0},
                                                  {10, 0.7f, 0, 0.71414f, 0}})
                                  .Track("sword", {{1, 1, 0, 0, 0}})
                                  .RestingEndGroups()
                                  .Data());
}

class TToolsInTheWindow : public TViewerTest {
 protected:
  // A text snapshot of the document's animation. Comparing two snapshots tells whether an edit
  // changed it and whether undo restored it.
  std::string Dump() const { return DumpAnimation(Window->Document->Anim()); }
  TCheckPanel& OpenPanel() {
    Window->Tools->mnuCheckAnimation->trigger();
    EXPECT_TRUE(Window->Tools->CheckPanel && Window->Tools->CheckPanel->isVisible());
    return *Window->Tools->CheckPanel;
  }
  // Collects one column's texts in row order, so a whole column compares with one QStringList.
  static QStringList Column(const QTreeWidget* List, int Column) {
    QStringList texts;
    for (int i = 0; i < List->topLevelItemCount(); ++i) texts.append(List->topLevelItem(i)->text(Column));
    return texts;
  }
  // Column 1 holds the finding's code. The first matching row is returned, or -1 when none
  // matches, which the tests read as "gone".
  static int RowOf(const QTreeWidget* List, const QString& Code) {
    for (int i = 0; i < List->topLevelItemCount(); ++i)
      if (List->topLevelItem(i)->text(1) == Code) return i;
    return -1;
  }
  // A double-click on the row, as the user makes it.
  static void DoubleClickRow(QTreeWidget* List, int Row) {
    // The click before the double-click selects the row first, as the press of a real double-click
    // does.
    const QRect rect = List->visualItemRect(List->topLevelItem(Row));
    QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(List->viewport(), Qt::LeftButton, {}, rect.center());
  }
};

TEST_F(TToolsInTheWindow, ThePanelListsTheFindingsOfTheAnimation) {
  TMainWindow& w = Start();
  TCheckPanel& panel = OpenPanel();
  EXPECT_EQ(panel.lstFindings->topLevelItemCount(), 0);
  EXPECT_EQ(panel.lblSummary->text(), "No animation is open.");

  OpenFile(WriteFlippedHead(Dir.File("flip.seq")));
  // Columns are severity, code, frame, joint and text. The untagged joint has no frame, hence the
  // empty cell.
  EXPECT_EQ(Column(panel.lstFindings, 1), QStringList({"hemisphere-flip", "untagged-joint", "loop-mismatch"}));
  EXPECT_EQ(Column(panel.lstFindings, 0), QStringList({"info", "info", "info"}));
  EXPECT_EQ(Column(panel.lstFindings, 2), QStringList({"7", "", "10"}));
  EXPECT_EQ(Column(panel.lstFindings, 3), QStringList({"head", "sword", "head"}));
  EXPECT_EQ(panel.lstFindings->topLevelItem(1)->text(4),
            "not a joint tag: a text save with the tags 1 to 30 or 1 to 42 leaves it out");
  EXPECT_EQ(panel.lblSummary->text(),
            "3 findings: 0 errors, 0 warnings, 3 for information. Double-click one to go to its frame and joint.");
  // Running the check pushes nothing on the undo stack.
  EXPECT_EQ(w.Document->UndoStack()->count(), 0) << "checking changes nothing";
}

// A pelvis that turns 90 degrees out and back at each of its 30 keys: 28 spikes, of which the panel
// lists the first kMaxListedFindings and says how many more there are.
TEST_F(TToolsInTheWindow, ThePanelSaysHowManyFindingsItDoesNotList) {
  // Odd frames hold the identity and even frames 90 degrees about x (cos 45 and sin 45). Each of
  // the keys at frames 2 to 29 differs from both neighbours, giving 28 spikes.
  TSeqBytes file;
  file.Start(30, 1, "spiky", "pelvis").Name("pelvis").U32(16).U32(30);
  for (uint32_t f = 1; f <= 30; ++f) {
    if (f % 2 != 0)
      file.U32(f).F32(1).F32(0).F32(0).F32(0);
    else
      file.U32(f).F32(0.70710677f).F32(0.70710677f).F32(0).F32(0);
  }
  Start();
  OpenFile(WriteBytesFile(Dir.File("spiky.seq"), file.RestingEndGroups().Data()));
  TCheckPanel& panel = OpenPanel();
  const int row = RowOf(panel.lstFindings, "rotation-spike");
  ASSERT_GE(row, 0);
  const QStringList codes = Column(panel.lstFindings, 1);
  EXPECT_EQ(codes.count("rotation-spike"), static_cast<int>(kMaxListedFindings));
  const QTreeWidgetItem* last = panel.lstFindings->topLevelItem(row + static_cast<int>(kMaxListedFindings) - 1);
  // 28 spikes minus the 8 unlisted leaves kMaxListedFindings at 20. These are frames 2 to 21, so
  // the last listed one is 21.
  EXPECT_EQ(last->text(2), "21");
  EXPECT_TRUE(last->text(4).endsWith("(8 more like this, not listed)")) << last->text(4).toStdString();
  EXPECT_TRUE(panel.lblSummary->text().contains("; 8 more not listed. Double-click")) << panel.lblSummary->text().toStdString();
}

TEST_F(TToolsInTheWindow, DoubleClickingAFindingChoosesItsFrameAndJoint) {
  TMainWindow& w = Start();
  OpenFile(WriteFlippedHead(Dir.File("flip.seq")));
  TCheckPanel& panel = OpenPanel();
  ASSERT_EQ(w.Document->CurrentFrame(), 0);
  ASSERT_EQ(w.Document->SelectedJoint(), 0);

  DoubleClickRow(panel.lstFindings, RowOf(panel.lstFindings, "hemisphere-flip"));
  // Frame number 7 is list row 2 (frames 1, 4, 7, 10), and head is joint 1.
  EXPECT_EQ(w.Document->CurrentFrameNumber(), 7);
  EXPECT_EQ(w.Document->SelectedJoint(), 1);
  // The window's lists and panes show the document's choice.
  EXPECT_EQ(SelectedRow(w.Inspector->lstFrames), 2);
  EXPECT_EQ(SelectedRow(w.Inspector->lstJoints), 1);
  EXPECT_EQ(w.Inspector->FramePane->lblFrameNumber->Caption(), "7");
  EXPECT_EQ(w.Inspector->JointPane->grpJoint->title(), "Joint:  head");

  // A finding without a frame chooses its joint and leaves the frame.
  DoubleClickRow(panel.lstFindings, RowOf(panel.lstFindings, "untagged-joint"));
  // The untagged-joint finding has no frame, so frame 7 stays current.
  EXPECT_EQ(w.Document->CurrentFrameNumber(), 7);
  EXPECT_EQ(SelectedRow(w.Inspector->lstJoints), 2);
  EXPECT_EQ(w.Inspector->JointPane->grpJoint->title(), "Joint:  sword");
}

TEST_F(TToolsInTheWindow, ThePanelFollowsEditsAndTheirUndo) {
  TMainWindow& w = Start();
  OpenFile(WriteFlippedHead(Dir.File("flip.seq")));
  TCheckPanel& panel = OpenPanel();
  ASSERT_NE(RowOf(panel.lstFindings, "hemisphere-flip"), -1);
  // The panel rechecks after each edit and undo without being reopened.
  w.Tools->TimelineCommands->mnuUnflip->trigger();
  EXPECT_EQ(RowOf(panel.lstFindings, "hemisphere-flip"), -1);
  w.Edits->mnuUndo->trigger();
  EXPECT_NE(RowOf(panel.lstFindings, "hemisphere-flip"), -1);
  // 30 keeps tags 1 to 30 and drops sword, which removes the untagged-joint finding.
  Dialogs.PlanInput("30");
  w.Tools->TimelineCommands->mnuDropUntagged->trigger();
  EXPECT_EQ(RowOf(panel.lstFindings, "untagged-joint"), -1);
  Dialogs.PlanInput("2");
  w.Tools->TimelineCommands->mnuKnitLoop->trigger();
  EXPECT_EQ(RowOf(panel.lstFindings, "loop-mismatch"), -1);
  // Undoing Unflip and then pushing Drop discards Unflip from the stack, so only Drop and Knit
  // Loop count.
  EXPECT_EQ(w.Document->UndoStack()->count(), 2);
}

// One timeline edit: the name for the trace, the Undo item's expected text, and a function that
// plans the dialog answers and triggers the menu item.
struct TToolCase {
  const char* Name;
  QString UndoText;
  std::function<void(TTimelineCommands&, TScriptedDialogs&)> Run;
};

const TToolCase kTools[] = {
    {"Crop", "&Undo Crop to 4:8",
     [](TTimelineCommands& t, TScriptedDialogs& d) {
       // The spaces around the range show that the answer is trimmed before it is parsed; the Undo
       // text reads 4:8.
       d.PlanInput(" 4 : 8 ");
       t.mnuCrop->trigger();
     }},
    {"Reverse", "&Undo Reverse", [](TTimelineCommands& t, TScriptedDialogs&) { t.mnuReverse->trigger(); }},
    {"Mirror", "&Undo Mirror Left and Right", [](TTimelineCommands& t, TScriptedDialogs&) { t.mnuMirror->trigger(); }},
    {"RetimeBySpeed", "&Undo Retime to speed 1.5",
     [](TTimelineCommands& t, TScriptedDialogs& d) {
       // PlanModal runs this while the retime dialog is modal: it types into the dialog's field
       // and presses OK.
       d.PlanModal([&t](QDialog&) {
         QTest::keyClicks(t.frmRetime->edSpeed, "1.5");
         t.frmRetime->btOk->click();
       });
       t.mnuRetime->trigger();
     }},
    {"RetimeByRate", "&Undo Retime to 15 frames per second",
     [](TTimelineCommands& t, TScriptedDialogs& d) {
       d.PlanModal([&t](QDialog&) {
         // The rate field is cleared first, so 15 replaces whatever it holds instead of being
         // appended.
         t.frmRetime->edRate->clear();
         QTest::keyClicks(t.frmRetime->edRate, "15");
         t.frmRetime->btOk->click();
       });
       t.mnuRetime->trigger();
     }},
    {"KnitLoop", "&Undo Knit Loop of 2 Frames",
     [](TTimelineCommands& t, TScriptedDialogs& d) {
       d.PlanInput("2");
       t.mnuKnitLoop->trigger();
     }},
    {"Unflip", "&Undo Make Rotations Continuous",
     [](TTimelineCommands& t, TScriptedDialogs&) { t.mnuUnflip->trigger(); }},
    {"DropUntagged", "&Undo Drop Joints outside Tags 1-42",
     [](TTimelineCommands& t, TScriptedDialogs& d) {
       d.PlanInput("42");
       t.mnuDropUntagged->trigger();
     }},
};

TEST_F(TToolsInTheWindow, EachTimelineEditIsOneStepThatUndoTakesBack) {
  for (const TToolCase& c : kTools) {
    SCOPED_TRACE(c.Name);
    // Each case gets a fresh window and file, so the edits do not pile up.
    TMainWindow& w = Start();
    OpenFile(WriteFlippedHead(Dir.File("flip.seq")));
    const std::string before = Dump();
    const QStringList frames = Items(w.Inspector->lstFrames), joints = Items(w.Inspector->lstJoints);
    c.Run(*w.Tools->TimelineCommands, Dialogs);
    const std::string after = Dump();
    // ASSERT because, if the edit changed nothing, the undo and redo checks below would pass
    // without testing anything.
    ASSERT_NE(after, before);
    EXPECT_EQ(w.Document->UndoStack()->count(), 1);
    EXPECT_EQ(w.Edits->mnuUndo->text(), c.UndoText);
    // The edit marks the window modified, as a change needing a save.
    EXPECT_TRUE(w.isWindowModified());
    w.Edits->mnuUndo->trigger();
    EXPECT_EQ(Dump(), before);
    // Undo also restores the frame and joint lists, not only the animation.
    EXPECT_EQ(Items(w.Inspector->lstFrames), frames);
    EXPECT_EQ(Items(w.Inspector->lstJoints), joints);
    w.Edits->mnuRedo->trigger();
    EXPECT_EQ(Dump(), after);
    // The window is closed before the check that every planned answer was used. The dialogs are
    // then reset so that the next case starts without leftovers.
    Window.reset();
    Dialogs.ExpectAllAnswersUsed();
    Dialogs = TScriptedDialogs();
  }
}

TEST_F(TToolsInTheWindow, RefusalsAndBadAnswersChangeNothingAndSaySo) {
  TMainWindow& w = Start();
  OpenFile(WriteFlippedHead(Dir.File("flip.seq")));
  const std::string before = Dump();
  // 20:30 lies outside frames 1 to 10, so the crop is refused.
  Dialogs.PlanInput("20:30");
  w.Tools->TimelineCommands->mnuCrop->trigger();
  Dialogs.PlanInput("four");
  w.Tools->TimelineCommands->mnuKnitLoop->trigger();
  Dialogs.PlanInput("31");
  w.Tools->TimelineCommands->mnuDropUntagged->trigger();
  // 60 frames per second exceeds the 30 that the frame numbers of this animation allow.
  Dialogs.PlanModal([&w](QDialog&) {
    w.Tools->TimelineCommands->frmRetime->rbRate->setChecked(true);
    w.Tools->TimelineCommands->frmRetime->edRate->setText("60");
    w.Tools->TimelineCommands->frmRetime->btOk->click();
  });
  w.Tools->TimelineCommands->mnuRetime->trigger();
  Dialogs.PlanInput(std::nullopt);  // Cancel: the whole range, nothing to crop
  w.Tools->TimelineCommands->mnuCrop->trigger();
  EXPECT_EQ(Dump(), before);
  EXPECT_EQ(w.Document->UndoStack()->count(), 0);
  // One message per refused attempt, in order of the attempts; the cancelled crop adds none.
  EXPECT_EQ(Dialogs.Messages,
            QStringList({"Crop to 20:30: no frame lies in the range 20:30 (the frames run from 1 to 10)",
                         "\"four\" is not a number of frames of 1 or more.", "\"31\" is neither 30 nor 42.",
                         "Retime to 60 frames per second: at most 30 frames per second fit the frame numbers of this "
                         "animation, not 60"}));
}

TEST_F(TToolsInTheWindow, TimelineEditsWaitForAnAnimation) {
  TMainWindow& w = Start();
  // Every timeline edit waits for an animation. Checking is enabled from the start, since the
  // panel can report that nothing is open.
  for (QAction* a : {w.Tools->TimelineCommands->mnuCrop, w.Tools->TimelineCommands->mnuReverse, w.Tools->TimelineCommands->mnuMirror,
                     w.Tools->TimelineCommands->mnuRetime, w.Tools->TimelineCommands->mnuKnitLoop, w.Tools->TimelineCommands->mnuUnflip,
                     w.Tools->TimelineCommands->mnuDropUntagged})
    EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
  EXPECT_TRUE(w.Tools->mnuCheckAnimation->isEnabled());
  OpenFile(WriteFlippedHead(Dir.File("flip.seq")));
  EXPECT_TRUE(w.Tools->TimelineCommands->mnuCrop->isEnabled());
  EXPECT_EQ(w.mnuTools->title(), "&Tools");
}

}  // namespace
}  // namespace kalivor::test
