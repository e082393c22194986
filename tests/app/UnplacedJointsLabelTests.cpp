// The status bar's note of the joints that the skeleton does not know, on its own: what it names,
// how many, and when it shows.

#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/window/UnplacedJointsLabel.h"
#include "model/SeqAnimation.h"
#include "motion/FigureMotion.h"
#include "support/SampleEdit.h"

namespace kalivor::test {
namespace {

// Gives Label the built-in skeleton's figure of an animation with Joints, each with a rotation key
// in frame 1.
void ShowJoints(TUnplacedJointsLabel& Label, const std::vector<std::string>& Joints) {
  TSeqAnimation anim;
  anim.Clear();
  anim.FileKind = 1;
  for (const std::string& name : Joints) {
    anim.FindOrAddJoint(name).SetHasRotation(true);
    ChangeSample(anim, 1, name, [](TSeqJoint& Joint) { Joint.SetHasRotation(true); });
  }
  TFigureMotion motion;
  motion.Rebuild(anim);
  Label.SetMotion(motion);
}

TEST(UnplacedJointsLabel, NamesAFewJointsAndCountsTheRest) {
  struct TCase {
    std::vector<std::string> Joints;
    QString Text;
    QString ToolTip;
  };
  const TCase cases[] = {
      {{"pelvis", "head"}, "", ""},
      {{"pelvis", "wing", "head", "fin"}, "Not in the skeleton, drawn at the pelvis: wing, fin", "wing\nfin"},
      {{"a1", "a2", "a3", "a4"}, "Not in the skeleton, drawn at the pelvis: a1, a2, a3, a4", "a1\na2\na3\na4"},
      {{"a1", "pelvis", "a2", "a3", "a4", "a5", "a6"},
       "Not in the skeleton, drawn at the pelvis: a1, a2, a3, a4, 2 more",
       "a1\na2\na3\na4\na5\na6"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text.toStdString());
    QWidget statusBar;
    TUnplacedJointsLabel label(&statusBar);
    ShowJoints(label, c.Joints);
    EXPECT_EQ(label.text(), c.Text);
    EXPECT_EQ(label.toolTip(), c.ToolTip);
    EXPECT_EQ(label.isVisibleTo(&statusBar), !c.Text.isEmpty());
  }
}

TEST(UnplacedJointsLabel, ShowsOnlyWithThePreviewAndWhileThereIsSomethingToSay) {
  QWidget statusBar;
  TUnplacedJointsLabel label(&statusBar);
  EXPECT_FALSE(label.isVisibleTo(&statusBar)) << "nothing to say yet";
  ShowJoints(label, {"pelvis", "wing"});
  EXPECT_TRUE(label.isVisibleTo(&statusBar));
  label.SetPreviewShown(false);
  EXPECT_FALSE(label.isVisibleTo(&statusBar));
  // The note follows the motion while hidden, and shows it when the preview comes back.
  ShowJoints(label, {"pelvis", "fin"});
  EXPECT_FALSE(label.isVisibleTo(&statusBar));
  EXPECT_EQ(label.text(), "Not in the skeleton, drawn at the pelvis: fin");
  label.SetPreviewShown(true);
  EXPECT_TRUE(label.isVisibleTo(&statusBar));
  // A skeleton that knows every joint leaves nothing to say.
  ShowJoints(label, {"pelvis"});
  EXPECT_FALSE(label.isVisibleTo(&statusBar));
  EXPECT_EQ(label.toolTip(), "");
}

}  // namespace
}  // namespace kalivor::test
