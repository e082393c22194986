/*
 * Keeps a label, hidden until it has text, that lists figure joints not placed on the skeleton;
 * SetMotion and SetPreviewShown both end in UpdateVisible, so visibility follows the latest text
 * and preview state.
 */
#include "app/window/UnplacedJointsLabel.h"

#include <QStringList>

#include "app/preview/JointSelection.h"
#include "motion/FigureMotion.h"

namespace kalivor {

TUnplacedJointsLabel::TUnplacedJointsLabel(QWidget* Parent) : QLabel(Parent) {
  setObjectName("lblUnplaced");
  hide();
}

void TUnplacedJointsLabel::SetMotion(const TFigureMotion& Motion) {
  QStringList unplaced;
  for (const TFigureJoint& joint : Motion.Figure().Joints())
    if (!joint.Placed) unplaced << JointNameText(joint.Name);
  if (unplaced.isEmpty()) {
    clear();
    setToolTip(QString());
  } else {
    QStringList shown = unplaced.mid(0, kNamesShown);
    // With six unplaced joints the note lists four, then "2 more"; the tooltip still names all
    // six.
    if (unplaced.size() > kNamesShown) shown << QString("%1 more").arg(unplaced.size() - kNamesShown);
    const QString root = JointNameText(Motion.Skeleton().Joint(0).Name);
    setText(QString("Not in the skeleton, drawn at the %1: %2").arg(root, shown.join(", ")));
    setToolTip(unplaced.join("\n"));
  }
  UpdateVisible();
}

void TUnplacedJointsLabel::SetPreviewShown(bool Shown) {
  PreviewShown = Shown;
  UpdateVisible();
}

// An empty text, as left by clear(), keeps the label hidden even while the preview is shown.
void TUnplacedJointsLabel::UpdateVisible() { setVisible(PreviewShown && !text().isEmpty()); }

}  // namespace kalivor
