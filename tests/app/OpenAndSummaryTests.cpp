/*
 * Drives the main window through opening SEQ files and checks what the summary group, the joint
 * and frame lists, the inspector panes, the menus and the message dialogs show afterwards. Each
 * file is written into the fixture's folder, as bytes built with TSeqBytes or as text, then opened
 * through OpenFile, the Open menu, LoadSeqFile, a start argument or a drop. The scripted dialogs
 * record every message and file dialog, and the WhileMessageShown hook samples the lists while a
 * message is up, which proves the order of steps: the old document is emptied before the new file
 * loads, and frames are listed only after the offset message. The tests cover frame offset
 * correction, frames that cannot be moved, failures, missing files and name decoding.
 */
#include <QAction>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include "ViewerFixture.h"
#include "app/dialogs/FileDialogs.h"
#include "support/SeqBinaryBytes.h"

namespace kalivor::test {
namespace {

using TOpenAndSummary = TViewerTest;

// Reads the summary in display order: the group title, then model, root, header, joint count,
// frame count, key-frame count and the file kind label, so a whole summary compares in one step.
QStringList SummaryOf(const TMainWindow& w) {
  return {w.Inspector->Summary->grpFile->title(), w.Inspector->Summary->lblModel->Caption(), w.Inspector->Summary->lblRoot->Caption(), w.Inspector->Summary->lblHeader->Caption(),
          w.Inspector->Summary->lblJointCount->Caption(),  w.Inspector->Summary->lblFrameCount->Caption(), w.Inspector->Summary->lblKeyFrameCount->Caption(), w.Inspector->Summary->lblSEQType->Caption()};
}

// What the summary shows with no document loaded; the kind label is then empty.
const QStringList kEmptySummary = {"File:  <none>",        "Model: <none>",        "Root:  <none>",
                                   "Header:  <none>",      "Total Joints:  <none>", "Total Frames:  <none>",
                                   "Key Frames:  <none>", ""};

// A binary file whose joint "pelvis" has keys at frames 0 and 2, and no end groups.
std::vector<uint8_t> BinaryFromFrameZero() {
  return TSeqBytes().Start(3, 1, "zero", "pelvis").Track("pelvis", {{0, 1, 0, 0, 0}, {2, 1, 0, 0, 0}}).U32(0).Data();
}

TEST_F(TOpenAndSummary, BinaryFileFillsSummaryAndListsWithoutAMessage) {
  TMainWindow& w = Start();
  OpenFile(WriteWaveBinary(Dir.File("wave.seq")));
  EXPECT_TRUE(Dialogs.Messages.isEmpty()) << Dialogs.Messages.join("; ").toStdString();
  // Total Frames shows the last frame number, 7, while Key Frames counts the three frames listed,
  // 1, 4 and 7.
  EXPECT_EQ(SummaryOf(w), QStringList({"File:  wave.seq", "Model:  wave", "Root:  pelvis", "Header:  7F7F7F79",
                                       "Total Joints:  3", "Total Frames:  7", "Key Frames:  3", "BINARY"}));
  EXPECT_EQ(Items(w.Inspector->lstJoints), QStringList({"pelvis", "head", "neck"}));
  EXPECT_EQ(Items(w.Inspector->lstFrames), QStringList({"1", "4", "7"}));
  // Opening selects the first joint and the first frame, which is why the joint pane and frame
  // number below are filled without a click.
  EXPECT_EQ(SelectedRow(w.Inspector->lstJoints), 0);
  EXPECT_EQ(SelectedRow(w.Inspector->lstFrames), 0);
  EXPECT_EQ(w.Inspector->JointPane->grpJoint->title(), "Joint:  pelvis");
  EXPECT_EQ(w.Inspector->FramePane->lblFrameNumber->Caption(), "1");
  // Both save commands and the Edit menu become available once a document is loaded.
  EXPECT_TRUE(w.Files->mnuSaveBinarySEQ->isEnabled());
  EXPECT_TRUE(w.Files->mnuSaveTextSEQ->isEnabled());
  EXPECT_TRUE(w.mnuEdit->menuAction()->isEnabled());
  // The kind label stays right-aligned on its designed edge.
  EXPECT_EQ(w.Inspector->Summary->lblSEQType->x() + w.Inspector->Summary->lblSEQType->width(), 470);
}

TEST_F(TOpenAndSummary, OpenDialogStartsInTheLastFolderWithTheLastName) {
  TMainWindow& w = Start();
  std::filesystem::create_directory(Dir.Path() / "anims");
  OpenFile(WriteWaveBinary(Dir.File("anims/wave.seq")));
  // A planned std::nullopt makes the next file dialog come back cancelled, so triggering Open only
  // records how the dialog was set up.
  Dialogs.PlanFile(std::nullopt);
  w.Files->mnuOpen->trigger();
  const TFileDialog& shown = Dialogs.FileDialogs.back();
  EXPECT_EQ(shown.Kind, TFileDialog::EKind::Open);
  EXPECT_EQ(shown.InitialDir, QString::fromStdString(Dir.File("anims")));
  EXPECT_EQ(shown.FileName, "wave.seq");
  EXPECT_EQ(shown.Filter, "SEQ Animation, BVH Motion, glTF or FBX (*.seq *.bvh *.glb *.gltf *.fbx)|*.seq *.bvh *.glb *.gltf *.fbx");
  EXPECT_EQ(w.Files->FileDialogs->OpenDialog.Filter, "") << "the filter is cleared after use";
  // Cancelled: nothing changed.
  EXPECT_EQ(w.Inspector->Summary->grpFile->title(), "File:  wave.seq");
  EXPECT_EQ(Items(w.Inspector->lstFrames), QStringList({"1", "4", "7"}));
}

TEST_F(TOpenAndSummary, BinaryFromFrameZeroIsShiftedAfterTheMessage) {
  TMainWindow& w = Start();
  // -1 stays if no message is ever shown, telling that case apart from an empty list.
  int framesListedDuringMessage = -1;
  Dialogs.WhileMessageShown = [&](const QString&) { framesListedDuringMessage = w.Inspector->lstFrames->count(); };
  OpenFile(WriteBytesFile(Dir.File("zero.seq"), BinaryFromFrameZero()));
  EXPECT_EQ(Dialogs.Messages, QStringList({"Correcting binary Frame offset from 0 to 1..."}));
  // The list is still empty while the message is up, so the frames are listed only after the shift
  // to start at 1.
  EXPECT_EQ(framesListedDuringMessage, 0);
  // Keys at 0 and 2 each move up by one, to 1 and 3, and the last of them, 3, becomes the frame
  // total.
  EXPECT_EQ(Items(w.Inspector->lstFrames), QStringList({"1", "3"}));
  EXPECT_EQ(w.Inspector->Summary->lblFrameCount->Caption(), "Total Frames:  3");
  EXPECT_EQ(w.Inspector->FramePane->lblFrameNumber->Caption(), "1");
}

TEST_F(TOpenAndSummary, OpeningAnotherFileEmptiesTheListsBeforeItLoads) {
  TMainWindow& w = Start();
  OpenFile(WriteWaveBinary(Dir.File("wave.seq")));
  QStringList shownDuringMessage;
  Dialogs.WhileMessageShown = [&](const QString&) {
    // Records the joint count, frame count and file title at the moment the second file's
    // correction message appears.
    shownDuringMessage << QString::number(w.Inspector->lstJoints->count()) << QString::number(w.Inspector->lstFrames->count())
                       << w.Inspector->Summary->grpFile->title();
  };
  OpenFile(WriteBytesFile(Dir.File("zero.seq"), BinaryFromFrameZero()));
  // The first file's three joints, three frames and title were already gone when the second file's
  // message appeared.
  EXPECT_EQ(shownDuringMessage, QStringList({"0", "0", "File:  <none>"}));
  EXPECT_EQ(Items(w.Inspector->lstFrames), QStringList({"1", "3"}));
}

// Frames 2^31 apart cannot both be moved to start at 1: they keep their numbers, in order, and
// the message says so instead of announcing a correction.
TEST_F(TOpenAndSummary, FramesThatWouldWrapAreKeptAndSaidSo) {
  TMainWindow& w = Start();
  OpenFile(WriteBytesFile(Dir.File("wide.seq"), TSeqBytes()
                                                     .Start(1, 1)
                                                     .Track("pelvis", {{0x80000000u, 1, 0, 0, 0}, {0x7FFFFFFFu, 0, 1, 0, 0}})
                                                     .U32(0)
                                                     .Data()));
  // Moving -2147483648 to 1 means adding 2147483649, which would carry 2147483647 past the int
  // range, so no shift is made.
  EXPECT_EQ(Dialogs.Messages,
            QStringList({"Keeping binary Frame offset -2147483648: the frames do not fit when moved to 1"}));
  EXPECT_EQ(Items(w.Inspector->lstFrames), QStringList({"-2147483648", "2147483647"}));
}

TEST_F(TOpenAndSummary, TextFromFrame40IsShiftedToZero) {
  TMainWindow& w = Start();
  WriteText(Dir.File("late.seq"),
            "AWSQ Version=1 Limbs=1 Duration=66\n"
            "pelvis frames=3\n"
            "40 0 0 1 0 0 0 0\n73 0 0 1 0 0 0 0\n106 0 0 1 0 0 0 0\n");
  OpenFile(Dir.File("late.seq"));
  EXPECT_EQ(Dialogs.Messages, QStringList({"Correcting text Frame offset from 40 to 0..."}));
  // Subtracting 40 turns 40, 73 and 106 into 0, 33 and 66; Total Frames then shows the last, 66,
  // which matches the header's Duration.
  EXPECT_EQ(Items(w.Inspector->lstFrames), QStringList({"0", "33", "66"}));
  // This text file carries no model name, and the summary shows the file name in its place.
  EXPECT_EQ(SummaryOf(w), QStringList({"File:  late.seq", "Model:  late.seq", "Root:  pelvis", "Header:  7F7F7F79",
                                       "Total Joints:  1", "Total Frames:  66", "Key Frames:  3", "TEXT"}));
  EXPECT_EQ(w.Inspector->Summary->lblSEQType->x() + w.Inspector->Summary->lblSEQType->width(), 470);
}

TEST_F(TOpenAndSummary, TextFromFrameZeroOpensWithoutAMessage) {
  TMainWindow& w = Start();
  OpenFile(WriteWalkText(Dir.File("walk.seq")));
  EXPECT_TRUE(Dialogs.Messages.isEmpty());
  EXPECT_EQ(Items(w.Inspector->lstFrames), QStringList({"0", "50", "100"}));
  EXPECT_EQ(w.Inspector->Summary->lblSEQType->Caption(), "TEXT");
}

TEST_F(TOpenAndSummary, BinaryWithoutFramesReportsMinusOneAndCountsZero) {
  TMainWindow& w = Start();
  OpenFile(WriteBytesFile(Dir.File("empty.seq"), TSeqBytes().Start(0, 1, "").Track("pelvis", {}).U32(0).Data()));
  // With no keys the first frame is reported as -1, yet both frame counts show zero.
  EXPECT_EQ(Dialogs.Messages, QStringList({"Correcting binary Frame offset from -1 to 1..."}));
  EXPECT_EQ(w.Inspector->lstFrames->count(), 0);
  EXPECT_EQ(Items(w.Inspector->lstJoints), QStringList({"pelvis"}));
  EXPECT_EQ(w.Inspector->Summary->lblFrameCount->Caption(), "Total Frames:  0");
  EXPECT_EQ(w.Inspector->Summary->lblKeyFrameCount->Caption(), "Key Frames:  0");
  // An empty model name leaves the prefix alone.
  EXPECT_EQ(w.Inspector->Summary->lblModel->Caption(), "Model:  ");
}

TEST_F(TOpenAndSummary, BadFileAfterAGoodOneEmptiesEverything) {
  TMainWindow& w = Start();
  OpenFile(WriteWaveBinary(Dir.File("wave.seq")));
  WriteText(Dir.File("bad.seq"), "hello world\n");
  OpenFile(Dir.File("bad.seq"));
  // The error names the file and the header word the text reader expected, and it is the only
  // message shown, of the Error kind.
  EXPECT_EQ(Dialogs.Messages, QStringList({"bad.seq: This is not a valid text SEQ file: AWSQ"}));
  EXPECT_EQ(Dialogs.MessageKinds, std::vector<TMessageKind>{TMessageKind::Error});
  EXPECT_EQ(SummaryOf(w), kEmptySummary);
  ExpectNothingShown("Joint:  <none>");
  // The open dialog then proposes no file name.
  Dialogs.PlanFile(std::nullopt);
  w.Files->mnuOpen->trigger();
  // With the failed load nothing is remembered, so the dialog proposes no file name.
  EXPECT_EQ(Dialogs.FileDialogs.back().FileName, "");
}

TEST_F(TOpenAndSummary, CancelledOpenStillRedrawsTheJointPane) {
  WriteText(Dir.File("bad.seq"), "hello world\n");
  // The file passed at start is opened after the window is up, not inside Start.
  TMainWindow& w = Start({QString::fromStdString(Dir.File("bad.seq"))});
  // Events are processed, at most ten rounds, until the start file's error message arrives.
  for (int i = 0; i < 10 && Dialogs.Messages.isEmpty(); ++i) QCoreApplication::processEvents();
  EXPECT_EQ(Dialogs.Messages, QStringList({"bad.seq: This is not a valid text SEQ file: AWSQ"}));
  // The joint pane shows the document's state at once: a failed load selects no joint.
  EXPECT_EQ(w.Inspector->JointPane->grpJoint->title(), "Joint:  <none>");
  Dialogs.PlanFile(std::nullopt);
  w.Files->mnuOpen->trigger();
  // Cancelling the Open dialog redraws the joint pane, which still shows no joint.
  EXPECT_EQ(w.Inspector->JointPane->grpJoint->title(), "Joint:  <none>");
}

TEST_F(TOpenAndSummary, MissingFileChangesNothing) {
  TMainWindow& w = Start();
  OpenFile(WriteWaveBinary(Dir.File("wave.seq")));
  const QStringList before = SummaryOf(w);
  // A missing file and the folder that DirText names are both ignored: no message, and the loaded
  // document stays.
  w.Files->LoadSeqFile(QString::fromStdString(Dir.File("gone.seq")));
  w.Files->LoadSeqFile(QString::fromStdString(DirText()));
  EXPECT_EQ(SummaryOf(w), before);
  EXPECT_EQ(Items(w.Inspector->lstFrames), QStringList({"1", "4", "7"}));
  EXPECT_TRUE(Dialogs.Messages.isEmpty());
}

TEST_F(TOpenAndSummary, DroppedFileOpensLikeTheOpenCommand) {
  TMainWindow& w = Start();
  const std::string file = WriteWalkText(Dir.File("walk.seq"));
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&w, &enter);
  // The drag must be accepted at enter, or the drop that follows would not be delivered.
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&w, &drop);
  EXPECT_EQ(w.Inspector->Summary->grpFile->title(), "File:  walk.seq");
  EXPECT_EQ(Items(w.Inspector->lstJoints), QStringList({"pelvis", "head"}));

  Dialogs.PlanFile(std::nullopt);
  w.Files->mnuOpen->trigger();
  // The dropped file's folder becomes the one the Open dialog starts in, as after a normal open.
  EXPECT_EQ(Dialogs.FileDialogs.back().InitialDir, QString::fromStdString(DirText()));
}

TEST_F(TOpenAndSummary, NamesAreShownAsWindows1252) {
  TMainWindow& w = Start();
  OpenFile(WriteBytesFile(Dir.File("names.seq"), TSeqBytes()
                                                     .Start(1, 2, "mod\x80l", "h\xE9" "ad")
                                                     .Track("h\xE9" "ad", {{1, 1, 0, 0, 0}})
                                                     .Track("\x8A" "pine", {{1, 1, 0, 0, 0}})
                                                     .U32(0)
                                                     .Data()));
  // The expected rows are the UTF-8 forms of the stored names read as Windows-1252, so lists,
  // model and root show decoded characters rather than raw bytes.
  EXPECT_EQ(Items(w.Inspector->lstJoints), QStringList({QString::fromUtf8("h\xC3\xA9" "ad"), QString::fromUtf8("\xC5\xA0pine")}));
  EXPECT_EQ(w.Inspector->Summary->lblModel->Caption(), QString::fromUtf8("Model:  mod\xE2\x82\xACl"));
  EXPECT_EQ(w.Inspector->Summary->lblRoot->Caption(), QString::fromUtf8("Root:  h\xC3\xA9" "ad"));
  // The shown name finds the joint's samples.
  EXPECT_NE(w.Inspector->JointPane->lblQuaternion->Caption(), "");
}

}  // namespace
}  // namespace kalivor::test
