// The Tools menu: the check panel and the timeline edits.

#include <QAction>
#include <QMenuBar>

#include "app/check/CheckPanel.h"
#include "app/document/AnimationDocument.h"
#include "app/timeline/TimelineCommands.h"
#include "app/untMain.h"
#include "model/qzSeq.h"

namespace kalivor {

void TfrmMain::CreateToolsMenu() {
  mnuTools = menuBar()->addMenu("&Tools");
  mnuTools->setObjectName("mnuTools");
  mnuCheckAnimation = mnuTools->addAction("&Check Animation...");
  mnuCheckAnimation->setObjectName("mnuCheckAnimation");
  mnuCheckAnimation->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
  connect(mnuCheckAnimation, &QAction::triggered, this, &TfrmMain::mnuCheckAnimationClick);
  N10 = mnuTools->addSeparator();
  N10->setObjectName("N10");
  TimelineCommands = new TTimelineCommands(*Document, Dialogs, *mnuTools, this);
  mnuTools->installEventFilter(this);
}

void TfrmMain::mnuCheckAnimationClick() {
  if (!CheckPanel) CheckPanel = new TCheckPanel(*Document, this);
  // Showing it checks the animation; one that is shown already checks again.
  if (CheckPanel->isVisible())
    CheckPanel->Refresh();
  else
    CheckPanel->show();
  CheckPanel->raise();
  CheckPanel->activateWindow();
}

}  // namespace kalivor
