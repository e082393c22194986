#include "app/window/ToolsMenu.h"

#include <QAction>
#include <QMenu>
#include <QScreen>
#include <QWidget>

#include "app/check/CheckPanel.h"
#include "app/timeline/TimelineCommands.h"

namespace kalivor {

TToolsMenu::TToolsMenu(TAnimationDocument& Document, TDialogs& Dialogs, QMenu& Menu, QWidget& Window)
    : QObject(&Menu), Document(Document), Window(Window) {
  mnuCheckAnimation = Menu.addAction("&Check Animation...");
  mnuCheckAnimation->setObjectName("mnuCheckAnimation");
  mnuCheckAnimation->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
  connect(mnuCheckAnimation, &QAction::triggered, this, &TToolsMenu::mnuCheckAnimationClick);
  Menu.addSeparator();
  TimelineCommands = new TTimelineCommands(Document, Dialogs, Menu, &Window);
}

void TToolsMenu::mnuCheckAnimationClick() {
  if (!CheckPanel) {
    CheckPanel = new TCheckPanel(Document, &Window);
    // Beside the window, where the screen has room: under it, or else to its right.
    const QRect window = Window.frameGeometry();
    if (const QScreen* screen = Window.screen()) {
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
