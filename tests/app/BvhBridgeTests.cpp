// The viewer's BVH bridge: File > Export BVH... writes what the library writes, and a .bvh file
// opened or dropped is imported.

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QStatusBar>
#include <QUrl>

#include <filesystem>

#include "ViewerFixture.h"
#include "app/dialogs/FileDialogs.h"
#include "model/SeqAnimation.h"
#include "motion/BvhExport.h"
#include "motion/FigureMotion.h"

namespace kalivor::test {
namespace {

class TBvhBridge : public TViewerTest {};

// Builds the expected export by the library alone: load the SEQ, rebase its frame numbers, rebuild
// the figure motion and write BVH with the given conventions. The window's file must match this
// text exactly.
std::string LibraryBvh(const std::string& SeqFile, const TPoseConventions& Conventions = {}) {
  TSeqAnimation anim;
  anim.LoadFromFile(SeqFile);
  anim.RebaseFrameNumbers();
  TFigureMotion motion;
  motion.Rebuild(anim);
  TBvhExportOptions options;
  options.Conventions = Conventions;
  return BvhText(motion, options);
}

TEST_F(TBvhBridge, ExportWritesTheAnimationAsThePreviewPosesIt) {
  TMainWindow& w = Start();
  EXPECT_FALSE(w.Bvh->mnuExportBVH->isEnabled()) << "nothing to export";
  const std::string wave = WriteWaveBinary(Dir.File("wave.seq"));
  OpenFile(wave);
  ASSERT_TRUE(w.Bvh->mnuExportBVH->isEnabled());
  const std::string out = Dir.File("wave out.bvh");
  // The scripted dialogs answer the next file dialog with this path. std::nullopt, used later,
  // stands for Cancel.
  Dialogs.PlanFile(QString::fromStdString(out));
  w.Bvh->mnuExportBVH->trigger();
  const TFileDialog& shown = Dialogs.FileDialogs.back();
  EXPECT_EQ(shown.Kind, TFileDialog::EKind::Save);
  EXPECT_EQ(shown.Title, "Export BVH");
  EXPECT_EQ(shown.Filter, "BVH Motion (*.bvh)|*.bvh");
  EXPECT_EQ(shown.DefaultExt, "bvh");
  // The proposed name is the document's stem with .bvh (wave.seq gives wave.bvh), not the name of
  // the planned path.
  EXPECT_EQ(shown.FileName, "wave.bvh");
  EXPECT_EQ(ReadText(out), LibraryBvh(wave));
  EXPECT_TRUE(Dialogs.Messages.isEmpty());
  EXPECT_EQ(w.statusBar()->currentMessage(), "Exported wave out.bvh");
  // An export is no save: the document keeps its file and kind.
  EXPECT_EQ(w.Inspector->Summary->grpFile->title(), "File:  wave.seq");
  EXPECT_EQ(w.Inspector->Summary->lblSEQType->Caption(), "BINARY");
}

TEST_F(TBvhBridge, ExportTakesThePreviewsToggles) {
  TMainWindow& w = Start();
  const std::string wave = WriteWaveBinary(Dir.File("wave.seq"));
  OpenFile(wave);
  w.Figure->mnuTurn->trigger();
  w.Figure->mnuNoFigureRotation->trigger();
  const std::string out = Dir.File("turned.bvh");
  Dialogs.PlanFile(QString::fromStdString(out));
  w.Bvh->mnuExportBVH->trigger();
  // The two toggles turned on above must reach the export as these conventions, and the inequality
  // shows that they change the text.
  EXPECT_EQ(ReadText(out), LibraryBvh(wave, {false, true, true}));
  EXPECT_NE(ReadText(out), LibraryBvh(wave));
}

TEST_F(TBvhBridge, ExportThatFailsSaysWhy) {
  TMainWindow& w = Start();
  OpenFile(WriteWaveBinary(Dir.File("wave.seq")));
  // The folder does not exist, so the write fails. The message starts with the proposed file name
  // rather than the full path.
  Dialogs.PlanFile(QString::fromStdString(Dir.File("no such folder/wave.bvh")));
  w.Bvh->mnuExportBVH->trigger();
  ASSERT_EQ(Dialogs.Messages.size(), 1);
  EXPECT_TRUE(Dialogs.Messages[0].startsWith("wave.bvh: Cannot create")) << Dialogs.Messages[0].toStdString();
  EXPECT_EQ(Dialogs.MessageKinds.back(), TMessageKind::Error);
  Dialogs.PlanFile(std::nullopt);
  w.Bvh->mnuExportBVH->trigger();
  // The cancelled second attempt adds no message, so the count stays at the one from the failure.
  EXPECT_EQ(Dialogs.Messages.size(), 1) << "a cancelled export says nothing";
}

TEST_F(TBvhBridge, OpenImportsABvhFile) {
  TMainWindow& w = Start();
  const std::string bvh = Dir.File("tpose.bvh");
  // The copy sits in the test's folder, so the document name tpose.seq follows from this path.
  std::filesystem::copy_file(TestDataFile("bvh/tpose-sl.bvh"), bvh);
  OpenFile(bvh);
  // Opening offers the shared animation filter, so a .bvh is picked through the same dialog as a
  // SEQ.
  EXPECT_EQ(Dialogs.FileDialogs.back().Filter, kOpenAnimationFilter);
  EXPECT_TRUE(Dialogs.Messages.isEmpty());
  EXPECT_EQ(Items(w.Inspector->lstFrames), QStringList({"1", "2", "3"}));
  // The 18 joints are what remains after the import folded chest into its parent, as the status
  // message reports.
  EXPECT_EQ(w.Inspector->lstJoints->count(), 18);
  EXPECT_EQ(w.Inspector->lstJoints->item(0)->text(), "pelvis");
  EXPECT_EQ(w.Inspector->Summary->lblSEQType->Caption(), "BINARY");
  // The document is the SEQ the import becomes; a save proposes it, not the BVH.
  EXPECT_EQ(w.Inspector->Summary->grpFile->title(), "File:  tpose.seq");
  EXPECT_EQ(w.statusBar()->currentMessage(),
            "Imported BVH: sl names, centimetres, 3 frames at 30 per second; folded into their parents: chest");
  Dialogs.PlanFile(std::nullopt);
  w.Files->mnuSaveBinarySEQ->trigger();
  EXPECT_EQ(Dialogs.FileDialogs.back().FileName, "tpose.seq");
}

TEST_F(TBvhBridge, DroppedBvhFileIsImported) {
  TMainWindow& w = Start();
  const std::string bvh = Dir.File("generic.bvh");
  std::filesystem::copy_file(TestDataFile("bvh/generic-root.bvh"), bvh);
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(bvh))});
  // The drag-enter must be accepted, because Qt delivers a drop only to a widget that accepted the
  // drag.
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&w, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&w, &drop);
  EXPECT_TRUE(Dialogs.Messages.isEmpty()) << Dialogs.Messages.join("/").toStdString();
  EXPECT_EQ(w.Inspector->lstJoints->count(), 10);
  EXPECT_EQ(Items(w.Inspector->lstFrames), QStringList({"1", "2", "3"}));
}

TEST_F(TBvhBridge, ABvhFileThatCannotBeReadIsAnError) {
  TMainWindow& w = Start();
  OpenFile(WriteWaveBinary(Dir.File("wave.seq")));
  const std::string bad = Dir.File("bad.bvh");
  WriteText(bad, "HIERARCHY\nROOT hip\n{\n  OFFSET 0 0 zero\n}\n");
  OpenFile(bad);
  EXPECT_EQ(Dialogs.Messages, QStringList({"bad.bvh: line 4: OFFSET expects a number, not \"zero\""}));
  // A failed import leaves no animation: the wave opened before is gone too, with no joints and no
  // file.
  EXPECT_EQ(w.Inspector->lstJoints->count(), 0);
  EXPECT_EQ(w.Inspector->Summary->grpFile->title(), "File:  <none>");
}

}  // namespace
}  // namespace kalivor::test
