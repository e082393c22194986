// The viewer's glTF and FBX bridge: File > Export glTF... writes what the library writes, and a
// glTF or FBX file opened or dropped is imported.

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QStatusBar>
#include <QUrl>

#include <filesystem>

#include "ViewerFixture.h"
#include "app/dialogs/FileDialogs.h"
#include "app/window/GltfCommands.h"
#include "model/SeqAnimation.h"
#include "motion/FigureMotion.h"
#include "motion/GltfExport.h"

namespace kalivor::test {
namespace {

class TGltfBridge : public TViewerTest {};

// The library's export of SeqFile, as the window makes it for a document of that name.
std::string LibraryGltf(const std::string& SeqFile, const std::string& OutFile, const TPoseConventions& Conventions) {
  // The library's path is mirrored here: load, rebase the frame numbers, rebuild the motion, then
  // save with the given conventions.
  TSeqAnimation anim;
  anim.LoadFromFile(SeqFile);
  anim.RebaseFrameNumbers();
  TFigureMotion motion;
  motion.Rebuild(anim);
  TGltfExportOptions options;
  options.Conventions = Conventions;
  // The export is named after the SEQ file's stem, so wave.seq exports under the name wave.
  options.Name = std::filesystem::path(SeqFile).stem().string();
  SaveGltf(motion, options, OutFile);
  return ReadText(OutFile);
}

TEST_F(TGltfBridge, ExportWritesTheAnimationAsThePreviewPosesIt) {
  TMainWindow& w = Start();
  // The menu item stays disabled until a document is open.
  EXPECT_FALSE(w.Gltf->mnuExportGltf->isEnabled()) << "nothing to export";
  const std::string wave = WriteWaveBinary(Dir.File("wave.seq"));
  OpenFile(wave);
  ASSERT_TRUE(w.Gltf->mnuExportGltf->isEnabled());
  // Turn changes how the preview poses the figure. The export matches the library output with only
  // the second convention flag set and differs from the default conventions, so it follows the
  // preview.
  w.Figure->mnuTurn->trigger();
  const std::string out = Dir.File("wave out.glb");
  Dialogs.PlanFile(QString::fromStdString(out));
  w.Gltf->mnuExportGltf->trigger();
  const TFileDialog& shown = Dialogs.FileDialogs.back();
  EXPECT_EQ(shown.Kind, TFileDialog::EKind::Save);
  EXPECT_EQ(shown.Title, "Export glTF");
  EXPECT_EQ(shown.Filter, kGltfFilter);
  EXPECT_EQ(shown.DefaultExt, "glb");
  // The proposed file name is the document's stem with the glb extension.
  EXPECT_EQ(shown.FileName, "wave.glb");
  EXPECT_TRUE(Dialogs.Messages.isEmpty()) << Dialogs.Messages.join("/").toStdString();
  EXPECT_EQ(ReadText(out), LibraryGltf(wave, Dir.File("library.glb"), {false, true, false}));
  EXPECT_NE(ReadText(out), LibraryGltf(wave, Dir.File("unturned.glb"), {}));
  EXPECT_EQ(w.statusBar()->currentMessage(), "Exported wave out.glb");
  // An export is no save: the document keeps its file.
  EXPECT_EQ(w.Inspector->Summary->grpFile->title(), "File:  wave.seq");
}

// A .gltf export also writes a buffer file beside it. When that buffer already exists, the export
// asks first. Answering no writes neither file.
TEST_F(TGltfBridge, AGltfExportAsksBeforeItReplacesTheBufferBesideIt) {
  TMainWindow& w = Start();
  OpenFile(WriteWaveBinary(Dir.File("wave.seq")));
  const std::string out = Dir.File("wave.gltf");
  const std::string buffer = GltfBufferPath(out);
  WriteText(buffer, "another file's bytes");
  Dialogs.PlanFile(QString::fromStdString(out));
  Dialogs.PlanConfirm(false);
  w.Gltf->mnuExportGltf->trigger();
  EXPECT_EQ(ReadText(buffer), "another file's bytes");
  EXPECT_FALSE(std::filesystem::exists(out));
  Dialogs.PlanFile(QString::fromStdString(out));
  Dialogs.PlanConfirm(true);
  w.Gltf->mnuExportGltf->trigger();
  EXPECT_TRUE(Dialogs.Messages.isEmpty()) << Dialogs.Messages.join("/").toStdString();
  EXPECT_NE(ReadText(buffer), "another file's bytes");
  EXPECT_NE(ReadText(out).find("\"asset\""), std::string::npos) << "a .gltf is JSON";
  // This checks that both planned file and confirm answers were taken, so the second export asked
  // exactly once.
  Dialogs.ExpectAllAnswersUsed();
}

TEST_F(TGltfBridge, OpenedOrDroppedGltfAndFbxFilesAreImported) {
  // Each fixture gets a fresh window, and the copy is placed in the temporary folder so that the
  // import reads it there.
  for (const char* fixture : {"tpose-library-m.glb", "apose-generic-m.fbx"}) {
    SCOPED_TRACE(fixture);
    TMainWindow& w = Start();
    const std::string file = Dir.File(fixture);
    std::filesystem::copy_file(TestDataFile(std::string("interchange/") + fixture), file,
                               std::filesystem::copy_options::overwrite_existing);
    OpenFile(file);
    // Opening uses the general animation filter, which accepts scene files as well as SEQ files.
    EXPECT_EQ(Dialogs.FileDialogs.back().Filter, kOpenAnimationFilter);
    EXPECT_TRUE(Dialogs.Messages.isEmpty()) << Dialogs.Messages.join("/").toStdString();
    EXPECT_GE(w.Inspector->lstJoints->count(), 15);
    EXPECT_EQ(w.Inspector->lstJoints->item(0)->text(), "pelvis");
    EXPECT_GT(w.Inspector->lstFrames->count(), 1);
    // The document is the SEQ the import becomes; a save proposes it, not the file imported.
    const std::string stem = std::filesystem::path(fixture).stem().string();
    EXPECT_EQ(w.Inspector->Summary->grpFile->title().toStdString(), "File:  " + stem + ".seq");
    EXPECT_TRUE(w.statusBar()->currentMessage().startsWith("Imported clip"))
        << w.statusBar()->currentMessage().toStdString();

    // The same file dropped on a fresh window.
    const int joints = w.Inspector->lstJoints->count(), frames = w.Inspector->lstFrames->count();
    // A second window takes the same file by drag and drop. The drag-enter has to be accepted
    // before the drop is delivered, and the drop must give the same joint and frame counts.
    TMainWindow& dropped = Start();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&dropped, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&dropped, &drop);
    EXPECT_TRUE(Dialogs.Messages.isEmpty()) << Dialogs.Messages.join("/").toStdString();
    EXPECT_EQ(dropped.Inspector->lstJoints->count(), joints);
    EXPECT_EQ(dropped.Inspector->lstFrames->count(), frames);
  }
}

// The message starts with the file's name and is an error. The joint list is left empty rather
// than showing the wave document opened before.
TEST_F(TGltfBridge, AGltfFileThatCannotBeReadIsAnError) {
  TMainWindow& w = Start();
  OpenFile(WriteWaveBinary(Dir.File("wave.seq")));
  const std::string bad = Dir.File("bad.glb");
  WriteText(bad, "glTF but not really");
  OpenFile(bad);
  ASSERT_EQ(Dialogs.Messages.size(), 1);
  EXPECT_TRUE(Dialogs.Messages[0].startsWith("bad.glb: ")) << Dialogs.Messages[0].toStdString();
  EXPECT_EQ(Dialogs.MessageKinds.back(), TMessageKind::Error);
  EXPECT_EQ(w.Inspector->lstJoints->count(), 0);
}

TEST(GltfCommands, SceneFilesAreKnownByTheirExtension) {
  // The check is by last extension only and ignores letter case. The dot in "dir.x" does not
  // count, "a.glb.txt" is text, and a bare "glb" has no extension.
  for (const char* name : {"a.glb", "a.GLTF", "dir.x/a.fbx"}) EXPECT_TRUE(IsSceneFile(name)) << name;
  for (const char* name : {"a.seq", "a.bvh", "a.glb.txt", "glb"}) EXPECT_FALSE(IsSceneFile(name)) << name;
}

}  // namespace
}  // namespace kalivor::test
