// The curves dock: the curves of the selected joint and the dope sheet, under the inspector and the
// preview, shown with View > Curves while the preview is; and what the settings keep of it.

#include <QAction>
#include <QDockWidget>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>

#include <algorithm>

#include "app/curves/CurvesPanel.h"
#include "app/window/Inspector.h"
#include "app/window/MainWindow.h"

namespace kalivor {

namespace {

// The dock's height when it comes, the window growing for it as far as the screen allows.
constexpr int kCurvesHeight = 400;

}  // namespace

void TMainWindow::CreateCurves() {
  dckCurves = new QDockWidget("Curves", this);
  dckCurves->setObjectName("dckCurves");
  // Shown and hidden from the View menu alone, so that the menu and the settings always agree.
  dckCurves->setFeatures(QDockWidget::DockWidgetMovable);
  dckCurves->setAllowedAreas(Qt::BottomDockWidgetArea | Qt::RightDockWidgetArea);
  CurvesPanel = new TCurvesPanel(*Document, *Motion, dckCurves);
  CurvesPanel->setObjectName("CurvesPanel");
  dckCurves->setWidget(CurvesPanel);
  addDockWidget(Qt::BottomDockWidgetArea, dckCurves);
  dckCurves->hide();
  CurvesPanel->WatchJointList(Inspector->ListBox1);
}

void TMainWindow::mnuCurvesClick() { ShowCurves(mnuCurves->isChecked()); }

void TMainWindow::ShowCurves(bool Shown) {
  Curves.Visible = Shown;
  mnuCurves->setChecked(Shown);
  const bool visible = Shown && PreviewOn;
  if (visible == dckCurves->isVisibleTo(this)) return;
  dckCurves->setVisible(visible);
  if (!visible) return;
  RelayOut();
  // Room for the curves under the inspector and the preview.
  const int chrome = menuBar()->sizeHint().height() + statusBar()->sizeHint().height();
  QSize wanted = size();
  wanted.setHeight(std::max(wanted.height(), TInspector::kDesignedHeight + chrome + kCurvesHeight + 40));
  if (const QScreen* desktop = screen()) wanted = wanted.boundedTo(desktop->availableGeometry().size());
  resize(wanted.expandedTo(minimumSizeHint()));
  resizeDocks({dckCurves}, {kCurvesHeight}, Qt::Vertical);
  RelayOut();
}

}  // namespace kalivor
