// The Tools menu: the check panel and the timeline edits.

#include <QAction>
#include <QMenuBar>
#include <QScreen>

#include "app/check/CheckPanel.h"
#include "app/document/AnimationDocument.h"
#include "app/timeline/TimelineCommands.h"
#include "app/window/MainWindow.h"
#include "model/SeqAnimation.h"

namespace kalivor {

void TMainWindow::CreateToolsMenu() {
  mnuTools = menuBar()->addMenu("&Tools");
  mnuTools->setObjectName("mnuTools");
  mnuCheckAnimation = mnuTools->addAction("&Check Animation...");
  mnuCheckAnimation->setObjectName("mnuCheckAnimation");
  mnuCheckAnimation->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
  connect(mnuCheckAnimation, &QAction::triggered, this, &TMainWindow::mnuCheckAnimationClick);
  N10 = mnuTools->addSeparator();
  N10->setObjectName("N10");
  TimelineCommands = new TTimelineCommands(*Document, Dialogs, *mnuTools, this);
  mnuTools->installEventFilter(this);
}

void TMainWindow::mnuCheckAnimationClick() {
  if (!CheckPanel) {
    CheckPanel = new TCheckPanel(*Document, this);
    // Beside the window, where the screen has room: under it, or else to its right.
    const QRect window = frameGeometry();
    if (const QScreen* screen = this->screen()) {
      const QRect area = screen->availableGeometry();
      if (window.bottom() + CheckPanel->height() + 40 <= area.bottom())
        CheckPanel->move(window.left(), window.bottom() + 8);
      else if (window.right() + CheckPanel->width() + 16 <= area.right())
        CheckPanel->move(window.right() + 8, window.top());
    }
  }
  // Showing it checks the animation; one that is shown already checks again.
  if (CheckPanel->isVisible())
    CheckPanel->Refresh();
  else
    CheckPanel->show();
  CheckPanel->raise();
  CheckPanel->activateWindow();
}

}  // namespace kalivor
