// The preview in the window: one playhead for the frame list, the transport and the figure, one
// selected joint for the joint list and the figure, the layout with and without the preview, the
// View menu and what the settings keep of it.

#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <sstream>

#include "ViewerFixture.h"
#include "app/dialogs/RescaleDialog.h"
#include "app/document/AnimationDocument.h"
#include "app/document/DocumentMotion.h"
#include "app/preview/JointSelection.h"
#include "app/preview/PlaybackClock.h"
#include "app/preview/Playhead.h"
#include "app/preview/SkeletonView.h"
#include "app/preview/TransportBar.h"
#include "model/SeqAnimation.h"
#include "support/SampleEdit.h"

namespace kalivor::test {
namespace {

constexpr int64_t kSecond = 1'000'000'000;

// Binary "steps.seq": frames 1 to Frames, 30 per second, the pelvis and the right shoulder keyed
// in every frame, the shoulder turning a little further each frame.
std::string WriteStepsBinary(const std::string& Path, int Frames) {
  TSeqAnimation anim;
  anim.Clear();
  anim.FileKind = 1;
  anim.ModelName = "steps";
  anim.RootName = "pelvis";
  anim.EndGroupCount = 4;
  for (const char* name : {"pelvis", "rtshoulder"}) anim.FindOrAddJoint(name).SetHasRotation(true);
  for (int n = 1; n <= Frames; ++n) {
    TSeqFrame& frame = anim.FindOrAddFrame(n);
    frame.HasLocationX = frame.HasLocationY = frame.HasLocationZ = frame.HasRotation = true;
    ChangeSample(anim, n, "pelvis", [](TSeqJoint& Pelvis) { Pelvis.SetHasRotation(true); });
    ChangeSample(anim, n, "rtshoulder", [n](TSeqJoint& Shoulder) {
      const double half = 0.02 * n;
      Shoulder.SetRotation(TQuaternion{0, 0, std::sin(half), std::cos(half)});
      Shoulder.SetHasRotation(true);
    });
  }
  if (!anim.SaveBinary(Path)) throw std::runtime_error("the steps fixture was not written");
  return Path;
}

// Everything of a motion that a pose is made of, as text: the figure's joints and parents and the
// key index's tracks.
std::string MotionText(const TFigureMotion& Motion) {
  std::ostringstream out;
  for (const TFigureJoint& joint : Motion.Figure().Joints())
    out << joint.Name << "<" << joint.Parent << (joint.Placed ? "" : "?") << " ";
  out << "\n";
  const TKeyIndex& keys = Motion.Keys();
  for (int j = 0; j < keys.JointCount(); ++j) {
    out << keys.JointNames()[static_cast<size_t>(j)] << ":";
    const TRotationTrack& track = keys.JointRotation(j);
    for (int k = 0; k < track.Count(); ++k) {
      const TQuaternion& q = track.Values()[static_cast<size_t>(k)];
      out << " " << track.Frames()[static_cast<size_t>(k)] << "(" << q.x << "," << q.y << "," << q.z << "," << q.w << ")";
    }
    out << "\n";
  }
  for (int axis = 0; axis < 3; ++axis) {
    const TScalarTrack& track = keys.FigureLocation(axis);
    for (int k = 0; k < track.Count(); ++k)
      out << track.Frames()[static_cast<size_t>(k)] << "=" << track.Values()[static_cast<size_t>(k)] << " ";
    out << "\n";
  }
  return out.str();
}

class TPreviewWindow : public TViewerTest {
 protected:
  TMainWindow& StartWithFakeClock() {
    TMainWindow& w = Start();
    w.SetPlaybackTimeSource([this] { return Now; });
    return w;
  }
  void Activate() {
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
  }
  // The fake clock moves on by Nanoseconds and the playback's timer ticks.
  void Advance(int64_t Nanoseconds) {
    Now += Nanoseconds;
    Window->Document->Playback()->Tick();
  }
  double Time() const { return Window->Document->Playhead()->Time(); }
  // Where the figure's joint Name is drawn in the preview now.
  QPoint PointOfJoint(const char* Name) const {
    const TFigureMotion& motion = Window->Motion->Motion();
    TPose pose;
    motion.Evaluate(Time(), Window->SkeletonView->Conventions(), pose);
    const int joint = motion.Figure().IndexOf(Name);
    EXPECT_GE(joint, 0) << Name;
    QPointF at;
    TViewProjection(Window->SkeletonView->CameraForPaint(), QRectF(Window->SkeletonView->rect()))
        .Project(pose.Joints[static_cast<size_t>(joint)].Position, at);
    return at.toPoint();
  }

  int64_t Now = 7 * kSecond;
};

TEST_F(TPreviewWindow, SpacePlaysAndTheFrameListFollowsWithoutHoldingThePlaybackBack) {
  TMainWindow& w = StartWithFakeClock();
  Activate();
  QTest::keyClick(w.Inspector->lstFrames, Qt::Key_Space);
  EXPECT_FALSE(w.Document->Playback()->IsPlaying()) << "nothing to play without an animation";

  OpenFile(WriteStepsBinary(Dir.File("steps.seq"), 90));
  w.Inspector->lstFrames->setFocus();
  QSignalSpy listMoves(w.Inspector->lstFrames, &QListWidget::currentRowChanged);
  QSignalSpy frameMoves(w.Document, &TAnimationDocument::CurrentFrameChanged);
  QTest::keyClick(w.Inspector->lstFrames, Qt::Key_Space);
  ASSERT_TRUE(w.Document->Playback()->IsPlaying());

  // One second of ticks at 60 a second: 30 frames played, every one of them the document's
  // current frame, while the list follows at most ten times a second.
  for (int tick = 1; tick <= 60; ++tick) {
    Advance(kSecond / 60);
    const int shown = std::stoi(w.Inspector->lstFrames->currentItem()->text().toStdString());
    EXPECT_LE(shown, Time() + 1e-9) << tick;
    EXPECT_GT(shown, Time() - 30.0 * TInspector::kFollowNanoseconds / kSecond - 1 - 1e-9) << tick;
  }
  // Past the last tick's rounding (60 ticks of 16,666,666 ns fall 40 ns short of a second).
  Advance(100);
  EXPECT_NEAR(Time(), 31, 1e-5);
  EXPECT_EQ(frameMoves.count(), 30);
  EXPECT_GE(listMoves.count(), 8);
  EXPECT_LE(listMoves.count(), 11);
  EXPECT_EQ(w.Document->CurrentFrame(), 30);

  // Paused, the list and the inspector show the current frame at once.
  QTest::keyClick(w.Inspector->lstFrames, Qt::Key_Space);
  EXPECT_FALSE(w.Document->Playback()->IsPlaying());
  EXPECT_EQ(SelectedRow(w.Inspector->lstFrames), 30);
  EXPECT_EQ(w.Inspector->FramePane->lblFrameNumber->Caption(), "31");
  EXPECT_EQ(w.TransportBar->lblFrame->text(), "31 / 90");
}

TEST_F(TPreviewWindow, SelectingAFrameMovesThePlayheadAndBetweenFramesThePoseIsInterpolated) {
  TMainWindow& w = StartWithFakeClock();
  OpenFile(WriteWaveBinary(Dir.File("wave.seq")));
  EXPECT_EQ(Time(), 1);
  ClickRow(w.Inspector->lstFrames, 2);
  EXPECT_EQ(Time(), 7);
  EXPECT_EQ(w.TransportBar->lblFrame->text(), "7 / 7");
  const QImage atSeven = w.SkeletonView->grab().toImage();

  // The transport moves the one playhead: the list and the inspector follow.
  QTest::mouseClick(w.TransportBar->btPreviousFrame, Qt::LeftButton);
  EXPECT_EQ(Time(), 4);
  EXPECT_EQ(SelectedRow(w.Inspector->lstFrames), 1);
  EXPECT_EQ(w.Inspector->FramePane->lblFrameNumber->Caption(), "4");
  const QImage atFour = w.SkeletonView->grab().toImage();

  // Between frames: the frame at or before the playhead is current, the figure is in between.
  w.Document->Playhead()->SetTime(5.5);
  EXPECT_EQ(SelectedRow(w.Inspector->lstFrames), 1);
  EXPECT_EQ(w.Inspector->FramePane->lblFrameNumber->Caption(), "4");
  const QImage between = w.SkeletonView->grab().toImage();
  EXPECT_NE(between, atFour);
  EXPECT_NE(between, atSeven);
  EXPECT_NE(atFour, atSeven);

  // A click on the frame already current puts the playhead back on it.
  ClickRow(w.Inspector->lstFrames, 1);
  EXPECT_EQ(Time(), 4);
  EXPECT_EQ(w.SkeletonView->grab().toImage(), atFour);
}

TEST_F(TPreviewWindow, ClickingAJointInThePreviewSelectsItInTheListAndTheInspector) {
  TMainWindow& w = StartWithFakeClock();
  OpenFile(WriteWaveBinary(Dir.File("wave.seq")));
  ASSERT_EQ(Items(w.Inspector->lstJoints), QStringList({"pelvis", "head", "neck"}));
  ASSERT_EQ(SelectedRow(w.Inspector->lstJoints), 0);

  QTest::mouseClick(w.SkeletonView, Qt::LeftButton, {}, PointOfJoint("neck"));
  EXPECT_EQ(SelectedRow(w.Inspector->lstJoints), 2);
  EXPECT_EQ(w.Document->SelectedJoint(), 2);
  EXPECT_EQ(w.Inspector->JointPane->grpJoint->title(), "Joint:  neck");

  QTest::mouseClick(w.SkeletonView, Qt::LeftButton, {}, PointOfJoint("head"));
  EXPECT_EQ(SelectedRow(w.Inspector->lstJoints), 1);
  EXPECT_EQ(w.Inspector->JointPane->grpJoint->title(), "Joint:  head");
  EXPECT_EQ(w.Inspector->JointPane->lblRotationKey->Caption(), "") << "frame 1 holds no head key";

  // The list's choice is the one the preview highlights and the transport's key buttons follow.
  ClickRow(w.Inspector->lstJoints, 0);
  EXPECT_EQ(w.Document->JointSelection()->Joint(), "pelvis");
  QTest::mouseClick(w.TransportBar->btNextKey, Qt::LeftButton);
  EXPECT_EQ(Time(), 7) << "the pelvis's next key";
  EXPECT_EQ(SelectedRow(w.Inspector->lstFrames), 2);
}

TEST_F(TPreviewWindow, AJointThatTheAnimationLacksCannotBeSelected) {
  // Without a pelvis the figure draws one of its own, which no list row stands for.
  TSeqAnimation anim;
  anim.Clear();
  anim.FileKind = 1;
  anim.FindOrAddJoint("neck").SetHasRotation(true);
  anim.FindOrAddJoint("head").SetHasRotation(true);
  ChangeSample(anim, 1, "head", [](TSeqJoint& Head) { Head.SetHasRotation(true); });
  const std::string file = Dir.File("headless.seq");
  ASSERT_TRUE(anim.SaveBinary(file));
  TMainWindow& w = StartWithFakeClock();
  OpenFile(file);
  ClickRow(w.Inspector->lstJoints, 1);

  QTest::mouseClick(w.SkeletonView, Qt::LeftButton, {}, PointOfJoint("pelvis"));
  EXPECT_EQ(SelectedRow(w.Inspector->lstJoints), 1);
  EXPECT_EQ(w.Inspector->JointPane->grpJoint->title(), "Joint:  head");
  EXPECT_EQ(w.Document->JointSelection()->Joint(), "head");
}

// The designed places of today's controls in the client area.
struct TPlace {
  const char* Name;
  QRect Geometry;
};
const TPlace kDesignedPlaces[] = {
    {"grpFile", {16, 8, 177, 169}},  {"grpFrame", {16, 184, 217, 241}}, {"grpJoint", {256, 40, 217, 385}},
    {"lstFrames", {488, 16, 65, 401}},  {"lstJoints", {560, 16, 121, 401}}};

void ExpectDesignedPlaces(TMainWindow& w, bool ListsMayBeTaller) {
  for (const TPlace& place : kDesignedPlaces) {
    const QWidget* control = w.findChild<QWidget*>(place.Name);
    ASSERT_NE(control, nullptr) << place.Name;
    const QRect at(control->mapTo(w.centralWidget(), QPoint(0, 0)), control->size());
    if (ListsMayBeTaller && QString(place.Name).startsWith("lst")) {
      EXPECT_EQ(at.topLeft(), place.Geometry.topLeft()) << place.Name;
      EXPECT_GT(at.height(), place.Geometry.height()) << place.Name;
    } else {
      EXPECT_EQ(at, place.Geometry) << place.Name;
    }
  }
  EXPECT_EQ(w.Inspector->FramePane->lblFrameCaption->mapTo(w.centralWidget(), QPoint(0, 0)), QPoint(208, 8));
  EXPECT_EQ(w.Inspector->FramePane->lblFrameNumber->mapTo(w.centralWidget(), QPoint(0, 0)), QPoint(288, 8));
  EXPECT_EQ(w.Inspector->lblFrames->mapTo(w.centralWidget(), QPoint(0, 0)), QPoint(488, 0));
  EXPECT_EQ(w.Inspector->lblJoints->mapTo(w.centralWidget(), QPoint(0, 0)), QPoint(560, 0));
  // The kind label sizes itself to its text on its designed right edge.
  EXPECT_EQ(w.Inspector->Summary->lblSEQType->mapTo(w.centralWidget(), QPoint(w.Inspector->Summary->lblSEQType->width(), 8)), QPoint(470, 16));
}

TEST_F(TPreviewWindow, PreviewOffGivesBackTheFixedWindowOfOld) {
  TMainWindow& w = StartWithFakeClock();
  OpenFile(WriteWaveBinary(Dir.File("wave.seq")));
  // With the preview: resizable, the lists as tall as the window allows, everything else in place.
  EXPECT_TRUE(w.pnlPreview->isVisible());
  EXPECT_LT(w.minimumWidth(), w.maximumWidth());
  EXPECT_LT(w.minimumHeight(), w.maximumHeight());
  w.resize(w.width() + 100, w.height() + 120);
  QCoreApplication::processEvents();
  const QSize withPreview = w.size();
  ExpectDesignedPlaces(w, true);
  EXPECT_EQ(w.Inspector->lstJoints->y() + w.Inspector->lstJoints->height(), w.Inspector->height() - 31);
  EXPECT_EQ(w.Inspector->lstFrames->height(), w.Inspector->lstJoints->height());

  w.Layout->mnuPreview->trigger();
  EXPECT_FALSE(w.Layout->mnuPreview->isChecked());
  EXPECT_FALSE(w.pnlPreview->isVisible());
  EXPECT_EQ(w.centralWidget()->size(), QSize(698, 448));
  EXPECT_EQ(w.size(), QSize(698, w.menuBar()->height() + 448 + w.statusBar()->height()));
  EXPECT_EQ(w.minimumSize(), w.size());
  EXPECT_EQ(w.maximumSize(), w.size());
  ExpectDesignedPlaces(w, false);
  // Without the preview there is nothing to play.
  Activate();
  QTest::keyClick(w.Inspector->lstFrames, Qt::Key_Space);
  EXPECT_FALSE(w.Document->Playback()->IsPlaying());

  w.Layout->mnuPreview->trigger();
  EXPECT_TRUE(w.pnlPreview->isVisible());
  EXPECT_EQ(w.size(), withPreview);
  EXPECT_LT(w.minimumWidth(), w.maximumWidth());
  ExpectDesignedPlaces(w, true);
}

TEST_F(TPreviewWindow, TheSplitterWidensTheJointListOnly) {
  TMainWindow& w = StartWithFakeClock();
  w.resize(1500, 700);
  QCoreApplication::processEvents();
  const int previewWidth = w.pnlPreview->width();
  w.Splitter->setSizes({698 + 80, w.Splitter->width() - 698 - 80});
  EXPECT_EQ(w.Inspector->width(), 778);
  EXPECT_EQ(w.Inspector->lstJoints->width(), 121 + 80);
  EXPECT_EQ(w.Inspector->lstFrames->width(), 65);
  EXPECT_EQ(w.pnlPreview->width(), previewWidth - 80);
  // A wider window widens the preview, not the inspector.
  w.resize(1600, 700);
  QCoreApplication::processEvents();
  EXPECT_EQ(w.Inspector->width(), 778);
  EXPECT_EQ(w.pnlPreview->width(), previewWidth + 20);
}

TEST_F(TPreviewWindow, TheSettingsKeepTheSizesTheConventionsAndWhetherThePreviewIsShown) {
  TMainWindow& w = StartWithFakeClock();
  w.resize(1400, 760);
  QCoreApplication::processEvents();
  w.Splitter->setSizes({800, w.Splitter->width() - 800});
  w.Figure->mnuMirrorZ->trigger();
  w.Figure->mnuTurn->trigger();
  EXPECT_TRUE(w.SkeletonView->Conventions().MirrorZ);
  EXPECT_TRUE(w.SkeletonView->Conventions().Turn);
  EXPECT_FALSE(w.SkeletonView->Conventions().NoFigureRotation);
  Stop();
  EXPECT_NE(ReadIni().find("[Preview]\nMirrorZ=1\nTurn=1\nWindowWidth=1400\nWindowHeight=760\nInspectorWidth=800\n"),
            std::string::npos)
      << ReadIni();

  TMainWindow& again = StartWithFakeClock();
  QCoreApplication::processEvents();
  EXPECT_EQ(again.size(), QSize(1400, 760));
  EXPECT_EQ(again.Inspector->width(), 800);
  EXPECT_EQ(again.Inspector->lstJoints->width(), 121 + 102);
  EXPECT_TRUE(again.Figure->mnuMirrorZ->isChecked());
  EXPECT_TRUE(again.Figure->mnuTurn->isChecked());
  EXPECT_FALSE(again.Figure->mnuNoFigureRotation->isChecked());
  EXPECT_TRUE(again.SkeletonView->Conventions().MirrorZ);
  EXPECT_TRUE(again.SkeletonView->Conventions().Turn);
  // Hidden, the preview stays hidden; its window size is kept for when it comes back.
  again.Figure->mnuMirrorZ->trigger();
  again.Layout->mnuPreview->trigger();
  Stop();
  // Keys already in the file keep their lines; a new one comes at the end of its section.
  EXPECT_NE(ReadIni().find("[Preview]\nMirrorZ=0\nTurn=1\nWindowWidth=1400\nWindowHeight=760\nInspectorWidth=800\n"
                           "Visible=0\n"),
            std::string::npos)
      << ReadIni();

  TMainWindow& hidden = StartWithFakeClock();
  QCoreApplication::processEvents();
  EXPECT_FALSE(hidden.Layout->mnuPreview->isChecked());
  EXPECT_FALSE(hidden.pnlPreview->isVisible());
  EXPECT_EQ(hidden.centralWidget()->size(), QSize(698, 448));
  hidden.Layout->mnuPreview->trigger();
  EXPECT_EQ(hidden.size(), QSize(1400, 760));
}

TEST_F(TPreviewWindow, TheKeyIndexFollowsEveryEditUndoAndRedo) {
  struct TCase {
    const char* Name;
    std::function<void(TMainWindow&, TScriptedDialogs&)> Run;
  };
  const TCase cases[] = {
      {"invert", [](TMainWindow& w, TScriptedDialogs&) { w.Edits->mnuInvertQuatXZ->trigger(); }},
      {"rename", [](TMainWindow& w, TScriptedDialogs& d) {
         ClickRow(w.Inspector->lstJoints, 1);
         d.PlanInput("lfeye");
         w.Edits->mnuRenameJoint->trigger();
       }},
      {"delete", [](TMainWindow& w, TScriptedDialogs& d) {
         ClickRow(w.Inspector->lstJoints, 2);
         d.PlanConfirm(true);
         w.Edits->mnuDeleteJoint->trigger();
       }},
      {"rescale", [](TMainWindow& w, TScriptedDialogs& d) {
         d.PlanModal([&w](QDialog&) {
           w.Edits->RescaleDialog->edX->setText("3");
           w.Edits->RescaleDialog->btOk->click();
         });
         w.Edits->mnuRescaledistances->trigger();
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMainWindow& w = StartWithFakeClock();
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    OpenFile(WriteWaveBinary(Dir.File("wave.seq")));
    const auto fresh = [&w] {
      TFigureMotion motion;
      motion.Rebuild(w.Document->Anim());
      return MotionText(motion);
    };
    const std::string before = MotionText(w.Motion->Motion());
    ASSERT_EQ(before, fresh());

    c.Run(w, Dialogs);
    const std::string after = MotionText(w.Motion->Motion());
    EXPECT_NE(after, before);
    EXPECT_EQ(after, fresh());
    QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(MotionText(w.Motion->Motion()), before);
    QTest::keyClick(&w, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(MotionText(w.Motion->Motion()), after);
    Window.reset();
    Dialogs.Shown.clear();
  }
}

TEST_F(TPreviewWindow, UnplacedJointsAreNamedInTheStatusBarUntilTheSkeletonKnowsThem) {
  TSeqAnimation anim;
  anim.Clear();
  anim.FileKind = 1;
  for (const char* name : {"pelvis", "wing", "head"}) anim.FindOrAddJoint(name).SetHasRotation(true);
  ChangeSample(anim, 1, "wing", [](TSeqJoint& Wing) { Wing.SetHasRotation(true); });
  const std::string file = Dir.File("winged.seq");
  ASSERT_TRUE(anim.SaveBinary(file));
  TMainWindow& w = StartWithFakeClock();
  OpenFile(WriteWaveBinary(Dir.File("wave.seq")));
  EXPECT_FALSE(w.lblUnplaced->isVisible());
  OpenFile(file);
  EXPECT_TRUE(w.lblUnplaced->isVisible());
  EXPECT_EQ(w.lblUnplaced->text(), "Not in the skeleton, drawn at the pelvis: wing");

  // A skeleton with a wing places it; a faulty file is named and changes nothing.
  WriteText(Dir.File("bad.txt"), "pelvis::0,1,0\nhead: nek: 0, 0.1, 0\n");
  Dialogs.PlanFile(QString::fromStdString(Dir.File("bad.txt")));
  w.Figure->mnuLoadSkeleton->trigger();
  EXPECT_EQ(Dialogs.Messages.last(), "bad.txt: line 2: the parent \"nek\" of \"head\" is not defined on an earlier line");
  EXPECT_EQ(Dialogs.MessageKinds.back(), TMessageKind::Error);
  EXPECT_TRUE(w.Figure->mnuBuiltInSkeleton->isChecked());
  EXPECT_TRUE(w.lblUnplaced->isVisible());

  WriteText(Dir.File("winged.txt"), "# with a wing\npelvis::0,1,0\nwing: pelvis: 0.2, 0.3, 0\nhead: pelvis: 0, 0.6, 0\n");
  Dialogs.PlanFile(QString::fromStdString(Dir.File("winged.txt")));
  w.Figure->mnuLoadSkeleton->trigger();
  EXPECT_EQ(Dialogs.FileDialogs.back().Title, "Load Skeleton");
  EXPECT_FALSE(w.Figure->mnuBuiltInSkeleton->isChecked());
  EXPECT_FALSE(w.lblUnplaced->isVisible());
  EXPECT_TRUE(w.Motion->Motion().Figure().Joint(w.Motion->Motion().Figure().IndexOf("wing")).Placed);

  // The skeleton file is kept in the settings and bound again at the next start.
  Stop();
  EXPECT_NE(ReadIni().find("SkeletonFile=" + Dir.File("winged.txt") + "\n"), std::string::npos) << ReadIni();
  TMainWindow& again = StartWithFakeClock();
  OpenFile(file);
  EXPECT_FALSE(again.lblUnplaced->isVisible());
  again.Figure->mnuBuiltInSkeleton->trigger();
  EXPECT_TRUE(again.Figure->mnuBuiltInSkeleton->isChecked());
  EXPECT_TRUE(again.lblUnplaced->isVisible());
  EXPECT_EQ(again.lblUnplaced->text(), "Not in the skeleton, drawn at the pelvis: wing");
  Stop();
  EXPECT_NE(ReadIni().find("SkeletonFile=\n"), std::string::npos) << ReadIni();
}

TEST_F(TPreviewWindow, ASkeletonFileThatIsGoneAtStartIsNamedAndTheBuiltInOneUsed) {
  WriteText(IniPath().toStdString(), "[Preview]\nSkeletonFile=" + Dir.File("gone.txt") + "\n");
  TMainWindow& w = StartWithFakeClock();
  ASSERT_EQ(Dialogs.Messages.size(), 1);
  EXPECT_TRUE(Dialogs.Messages[0].startsWith("gone.txt: ")) << Dialogs.Messages[0].toStdString();
  EXPECT_TRUE(w.Figure->mnuBuiltInSkeleton->isChecked());
  Stop();
  EXPECT_NE(ReadIni().find("[Preview]\nSkeletonFile=\n"), std::string::npos) << ReadIni();
}

}  // namespace
}  // namespace kalivor::test
