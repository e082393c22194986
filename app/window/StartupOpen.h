#pragma once

// Opens the file named on the command line once the event loop runs and the window is on screen,
// so that the window paints before a large file keeps the program busy. A window that the window
// system never reports as shown (started minimised) opens the file all the same, after a wait.

#include <QObject>

#include <functional>

class QWidget;

namespace kalivor {

class TStartupOpen : public QObject {
  Q_OBJECT

 public:
  // How long the open waits for the window to be on screen.
  static constexpr int kExposeWaitMs = 2000;

  // Queues the request: Open runs once, from the event loop, after Window has painted.
  TStartupOpen(QWidget& Window, std::function<void()> Open);

  // The queued request: opens now when the window is on screen, or waits once for it.
  void OpenStartupFile();

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  QWidget& Window;
  std::function<void()> Open;
  bool Waited = false;
  bool Done = false;
};

}  // namespace kalivor
