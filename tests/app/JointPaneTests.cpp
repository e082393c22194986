/*
 * Checks the inspector's frame pane and joint pane as frames are picked with arrow keys and joints
 * with clicks. It uses a binary sample whose frames are numbered 1, 4 and 7, and a text sample
 * whose frames start at 0 and 50. It also checks the translation label's warning that the initial
 * position is not set, shown in a bold red font. JointLabels gives the joint pane's five captions
 * in order, and an empty string there means a blank label.
 */
#include <QAction>
#include <QGroupBox>
#include <QTest>

#include "ViewerFixture.h"
#include "support/SeqBinaryBytes.h"

namespace kalivor::test {
namespace {

using TInspector = TViewerTest;

// The translation label shows this text instead of a translation when the warning applies.
const QString kWarning =
    "Warning:\rthe initial position has not been set. Use menu \"Edit | Set first frame\" to correct this.";
// An identity rotation without the key mark, as shown for a frame or joint that has no rotation
// key.
const QString kIdentityFrameRotation =
    "Quaternion:\rx = 0.00000000\ry = 0.00000000\rz = 0.00000000\rw = 1.00000000\rmodulus = 1.00000000";

// The warning look is a bold font with red window text.
bool ShowsWarningFont(const TCaptionLabel* Label) {
  return Label->font().bold() && Label->palette().color(QPalette::WindowText) == QColor(Qt::red);
}

// The regular look is a non-bold font with black window text; the warning font must not linger.
bool ShowsRegularFont(const TCaptionLabel* Label) {
  return !Label->font().bold() && Label->palette().color(QPalette::WindowText) == QColor(Qt::black);
}

// The identity rotation appears in axis-angle form as the z axis with 0 degrees. The last two
// labels are blank because a binary file with its initial position set shows no translation.
TEST_F(TInspector, FrameAndJointOfABinaryFile) {
  TMainWindow& w = Start();
  OpenFile(WriteWaveBinary(Dir.File("wave.seq")));
  EXPECT_EQ(w.Inspector->FramePane->lblFrameNumber->Caption(), "1");
  EXPECT_EQ(w.Inspector->FramePane->lblFrameKey->Caption(), "key");
  EXPECT_EQ(w.Inspector->FramePane->lblLocation->Caption(), "Location (metres): \rx = 0.50000000 key\ry = -0.50000000 key\rz = 1.50000000 key");
  EXPECT_EQ(w.Inspector->FramePane->lblRotation->Caption(),
            "Quaternion: key\rx = 0.00000000\ry = 0.00000000\rz = 0.00000000\rw = 1.00000000\rmodulus = 1.00000000");
  EXPECT_EQ(JointLabels(), QStringList({kIdentityFrameRotation, "key",
                                        "= Rotation axis-angle:\rx = 0.00000000\ry = 0.00000000\rz = 1.00000000\r"
                                        "a = 0.0000 deg\r",
                                        "", ""}));
}

TEST_F(TInspector, ArrowKeysAndClicksPickFramesAndJoints) {
  TMainWindow& w = Start();
  OpenFile(WriteWaveBinary(Dir.File("wave.seq")));

  // One Down moves from the first row to frame 4, since this file numbers its frames 1, 4 and 7.
  QTest::keyClick(w.Inspector->lstFrames, Qt::Key_Down);
  EXPECT_EQ(w.Inspector->FramePane->lblFrameNumber->Caption(), "4");
  // Only location y is a key in frame 4.
  EXPECT_EQ(w.Inspector->FramePane->lblFrameKey->Caption(), "key");
  EXPECT_EQ(w.Inspector->FramePane->lblLocation->Caption(), "Location (metres): \rx = 0.00000000\ry = 0.25000000 key\rz = 0.00000000");
  EXPECT_EQ(w.Inspector->FramePane->lblRotation->Caption(), kIdentityFrameRotation);
  EXPECT_EQ(w.Inspector->JointPane->grpJoint->title(), "Joint:  pelvis") << "picking a frame keeps the joint";
  EXPECT_EQ(w.Inspector->JointPane->lblRotationKey->Caption(), "") << "pelvis has no key in frame 4";

  ClickRow(w.Inspector->lstJoints, 1);
  EXPECT_EQ(w.Inspector->JointPane->grpJoint->title(), "Joint:  head");
  EXPECT_EQ(w.Inspector->FramePane->lblFrameNumber->Caption(), "4") << "picking a joint keeps the frame";
  EXPECT_EQ(JointLabels(),
            QStringList({"Quaternion:\rx = -0.50000000\ry = 0.50000000\rz = 0.50000000\rw = 0.50000000\r"
                         "modulus = 1.00000000",
                         "key",
                         "= Rotation axis-angle:\rx = -0.57735027\ry = 0.57735027\rz = -0.57735027\r"
                         "a = 240.0000 deg\r",
                         "", ""}));

  // Frame 7 has no key at all, so its location is zero and both key marks are blank.
  QTest::keyClick(w.Inspector->lstFrames, Qt::Key_Down);
  EXPECT_EQ(w.Inspector->FramePane->lblFrameNumber->Caption(), "7");
  EXPECT_EQ(w.Inspector->FramePane->lblFrameKey->Caption(), "");
  EXPECT_EQ(w.Inspector->FramePane->lblLocation->Caption(), "Location (metres): \rx = 0.00000000\ry = 0.00000000\rz = 0.00000000");
  EXPECT_EQ(w.Inspector->JointPane->lblRotationKey->Caption(), "") << "head has no key in frame 7";

  ClickRow(w.Inspector->lstJoints, 0);
  EXPECT_EQ(w.Inspector->JointPane->lblAxisAngle->Caption(),
            "= Rotation axis-angle:\rx = 1.00000000\ry = 0.00000000\rz = 0.00000000\ra = 270.0000 deg\r");
  // Two Ups go back from the third row to the first, frame 1.
  QTest::keyClick(w.Inspector->lstFrames, Qt::Key_Up);
  QTest::keyClick(w.Inspector->lstFrames, Qt::Key_Up);
  EXPECT_EQ(w.Inspector->FramePane->lblFrameNumber->Caption(), "1");
}

// Text files number frames from 0 and show the joint's translation, with its key mark, in the
// regular font.
TEST_F(TInspector, TextFileShowsTranslationAndNoWarning) {
  TMainWindow& w = Start();
  OpenFile(WriteWalkText(Dir.File("walk.seq")));
  EXPECT_EQ(w.Inspector->FramePane->lblFrameNumber->Caption(), "0");
  EXPECT_EQ(w.Inspector->FramePane->lblLocation->Caption(), "Location (metres): \rx = 0.50000000 key\ry = -0.25000000 key\rz = 1.00000000 key");
  EXPECT_EQ(w.Inspector->FramePane->lblRotation->Caption(),
            "Quaternion: key\rx = 0.00000000\ry = 0.00000000\rz = 0.00000000\rw = 1.00000000\rmodulus = 1.00000000");
  EXPECT_EQ(w.Inspector->JointPane->lblTranslationKey->Caption(), "key");
  EXPECT_EQ(w.Inspector->JointPane->lblTranslation->Caption(), "Translation (metres):\rx = 0.50000000\ry = -0.25000000\rz = 1.00000000\r");
  EXPECT_TRUE(ShowsRegularFont(w.Inspector->JointPane->lblTranslation));

  ClickRow(w.Inspector->lstJoints, 1);
  EXPECT_EQ(w.Inspector->JointPane->lblAxisAngle->Caption(),
            "= Rotation axis-angle:\rx = 1.00000000\ry = 0.00000000\rz = 0.00000000\ra = 90.0000 deg\r");
  EXPECT_EQ(w.Inspector->JointPane->lblTranslation->Caption(), "Translation (metres):\rx = 1.00000000\ry = 2.00000000\rz = 3.00000000\r");
}

// Head has no sample at frame 50. All five joint labels blank, while the frame pane still shows
// the keyed location.
TEST_F(TInspector, JointWithoutASampleInTheFrameBlanksOnlyTheJointLabels) {
  TMainWindow& w = Start();
  OpenFile(WriteWalkText(Dir.File("walk.seq")));
  ClickRow(w.Inspector->lstJoints, 1);
  QTest::keyClick(w.Inspector->lstFrames, Qt::Key_Down);
  EXPECT_EQ(w.Inspector->FramePane->lblFrameNumber->Caption(), "50");
  EXPECT_EQ(w.Inspector->JointPane->grpJoint->title(), "Joint:  head");
  EXPECT_EQ(JointLabels(), QStringList({"", "", "", "", ""}));
  EXPECT_EQ(w.Inspector->FramePane->lblLocation->Caption(), "Location (metres): \rx = 0.50000000 key\ry = 0.00000000 key\rz = 1.00000000 key");
}

TEST_F(TInspector, WarningOfABinaryFileWhoseInitialPositionIsNotSet) {
  TMainWindow& w = Start();
  // This binary file has two frames, a pelvis track and a head track, and two end groups, which is
  // a shape that triggers the warning.
  OpenFile(WriteBytesFile(Dir.File("warn.seq"), TSeqBytes()
                                                    .Start(2, 2, "w", "pelvis")
                                                    .Track("pelvis", {{1, 1, 0, 0, 0}, {2, 1, 0, 0, 0}})
                                                    .Track("head", {{2, 1, 0, 0, 0}})
                                                    .U32(2)
                                                    .Group(1, {{1, {0.5f}}})
                                                    .Group(2, {{1, {0.25f}}})
                                                    .Data()));
  EXPECT_EQ(w.Inspector->JointPane->lblTranslation->Caption(), kWarning);
  EXPECT_TRUE(ShowsWarningFont(w.Inspector->JointPane->lblTranslation));
  EXPECT_EQ(w.Inspector->JointPane->lblTranslationKey->Caption(), "");
  // The first frame decides, whatever frame and joint are shown.
  QTest::keyClick(w.Inspector->lstFrames, Qt::Key_Down);
  ClickRow(w.Inspector->lstJoints, 1);
  EXPECT_EQ(w.Inspector->JointPane->lblTranslation->Caption(), kWarning);

  w.Edits->mnuSetFirstFrame->trigger();
  EXPECT_EQ(Dialogs.Messages, QStringList({"First frame positioning set!"}));
  EXPECT_EQ(w.Inspector->JointPane->lblTranslation->Caption(), "");

  // A text file after the warning shows its translation in the regular font again.
  Dialogs.PlanSaveChoice(TSaveChoice::Discard);
  OpenFile(WriteWalkText(Dir.File("walk.seq")));
  EXPECT_EQ(w.Inspector->JointPane->lblTranslation->Caption().left(21), "Translation (metres):");
  EXPECT_TRUE(ShowsRegularFont(w.Inspector->JointPane->lblTranslation));
}

// One opened file: the name of its only track, its end-group count, and whether the warning is
// expected.
struct TWarningCase {
  const char* Joint;
  uint32_t EndGroups;
  bool Warns;
};

TEST_F(TInspector, WarningNeedsEndGroupsOrAPelvis) {
  // A head track with no end groups gives no warning. "PELVIS" warns even without end groups, so
  // the pelvis name is matched regardless of case. Any end group warns even for head.
  const TWarningCase cases[] = {{"head", 0, false}, {"PELVIS", 0, true}, {"head", 1, true}};
  TMainWindow& w = Start();
  int n = 0;
  for (const auto& c : cases) {
    TSeqBytes bytes;
    bytes.Start(1, 1, "m", "root").Track(c.Joint, {{1, 1, 0, 0, 0}}).U32(c.EndGroups);
    if (c.EndGroups > 0) bytes.Group(1, {{1, {2.0f}}});
    OpenFile(WriteBytesFile(Dir.File("case" + std::to_string(n++) + ".seq"), bytes.Data()));
    EXPECT_EQ(w.Inspector->JointPane->lblTranslation->Caption(), c.Warns ? kWarning : "") << c.Joint << " " << c.EndGroups;
  }
}

}  // namespace
}  // namespace kalivor::test
