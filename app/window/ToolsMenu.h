#pragma once

// The Tools menu: Check Animation..., which shows the check panel (a window of its own beside the
// main window), and the timeline edits (app/timeline/TimelineCommands.h).

#include <QObject>

class QAction;
class QMenu;
class QWidget;

namespace kalivor {

class TAnimationDocument;
class TCheckPanel;
class TDialogs;
class TTimelineCommands;

class TToolsMenu : public QObject {
  Q_OBJECT

 public:
  // Fills Menu; the check panel and the timeline edits' dialogs are children of Window, and the
  // panel is placed beside it.
  TToolsMenu(TAnimationDocument& Document, TDialogs& Dialogs, QMenu& Menu, QWidget& Window);

  QAction* mnuCheckAnimation;
  TTimelineCommands* TimelineCommands;
  // Made when first opened.
  TCheckPanel* CheckPanel = nullptr;

  // Tools > Check Animation: shows the check panel, which checks the animation again.
  void mnuCheckAnimationClick();

 private:
  TAnimationDocument& Document;
  QWidget& Window;
};

}  // namespace kalivor
