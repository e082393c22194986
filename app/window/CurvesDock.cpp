/*
 * Builds the dock around a single TCurvesPanel, restricted to the bottom or right area, and has
 * the panel watch the joint list.
 */
#include "app/window/CurvesDock.h"

#include "app/curves/CurvesPanel.h"

namespace kalivor {

TCurvesDock::TCurvesDock(TAnimationDocument& Document, TDocumentMotion& Motion, QListWidget* JointList,
                         QWidget* Parent)
    : QDockWidget("Curves", Parent) {
  setObjectName("dckCurves");
  // setFeatures replaces the whole feature set, so the dock can move but has no close or float
  // button.
  setFeatures(QDockWidget::DockWidgetMovable);
  setAllowedAreas(Qt::BottomDockWidgetArea | Qt::RightDockWidgetArea);
  Panel = new TCurvesPanel(Document, Motion, this);
  Panel->setObjectName("CurvesPanel");
  setWidget(Panel);
  Panel->WatchJointList(JointList);
}

}  // namespace kalivor
