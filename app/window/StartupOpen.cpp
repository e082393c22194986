/*
 * Defers a callback until the window is exposed. The constructor queues OpenStartupFile. If the
 * window is not yet exposed, that call installs an event filter and starts a timer, and both then
 * lead back to OpenStartupFile. Done makes sure Open runs only once.
 */
#include "app/window/StartupOpen.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace kalivor {

TStartupOpen::TStartupOpen(QWidget& Window, std::function<void()> Open)
    : QObject(&Window), Window(Window), Open(std::move(Open)) {
  // Queued, so the first try runs from the event loop after construction has finished.
  QMetaObject::invokeMethod(this, &TStartupOpen::OpenStartupFile, Qt::QueuedConnection);
}

void TStartupOpen::OpenStartupFile() {
  if (Done) return;
  // The window system says that the window is on screen by an expose event (see eventFilter).
  QWindow* window = Window.windowHandle();
  if (window && !window->isExposed() && !Waited) {
    // Waited lets the second call open the file even if the window is still not exposed.
    Waited = true;
    window->installEventFilter(this);
    QTimer::singleShot(kExposeWaitMs, this, &TStartupOpen::OpenStartupFile);
    return;
  }
  Done = true;
  if (window) window->removeEventFilter(this);
  Window.repaint();
  Open();
}

bool TStartupOpen::eventFilter(QObject* Watched, QEvent* Event) {
  QWindow* window = Window.windowHandle();
  // Expose events also arrive for a window being hidden, so isExposed is checked. The call is
  // queued rather than made inside the filter.
  if (Watched == window && Event->type() == QEvent::Expose && window->isExposed()) {
    window->removeEventFilter(this);
    QMetaObject::invokeMethod(this, &TStartupOpen::OpenStartupFile, Qt::QueuedConnection);
  }
  return QObject::eventFilter(Watched, Event);
}

}  // namespace kalivor
