// The viewer opening a file, as a whole process: the main window is made with the file on its
// command line, and the process ends the moment the frame list has been painted with the file's
// frames in it. Timed from outside (bench/compare-builds), this is what a user waits for.
//   ViewerOpen FILE

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QListWidget>
#include <QTimer>

#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "app/dialogs/QtDialogs.h"
#include "app/window/MainWindow.h"

namespace {

// Ends the process after the first paint of a filled list: nothing is freed or saved.
class TPaintWatch : public QObject {
 public:
  explicit TPaintWatch(QListWidget* List) : List(List) {}

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::Paint && List->count() > 0)
      QTimer::singleShot(0, [] {
        std::fflush(stdout);
        std::_Exit(0);
      });
    return QObject::eventFilter(Watched, Event);
  }

 private:
  QListWidget* List;
};

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  kalivor::TQtDialogs dialogs;
  const QString settings = QDir::temp().filePath("kalivor-viewer-open.ini");
  kalivor::TMainWindow window(dialogs, settings, QStringList{QString::fromLocal8Bit(argv[1])});
  TPaintWatch watch(window.ListBox2);
  window.ListBox2->viewport()->installEventFilter(&watch);
  window.show();
  return QApplication::exec();
}
