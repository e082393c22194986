#include <QApplication>
#include <QListWidget>

#include <clocale>
#include <memory>

#include "app/dialogs/QtDialogs.h"
#include "app/document/AnimationDocument.h"
#include "app/preview/PlaybackClock.h"
#include "app/window/Inspector.h"
#include "app/window/MainWindow.h"
#include "app/window/WindowSettings.h"
#include "model/AtomicFile.h"

namespace {

// "--select-frame N" and "--select-joint NAME" after the file pick a frame and a joint once the
// file is open, as a click would; they exist for the screenshot script. "--play" starts the
// preview playing once the file is open.
void PickItem(QListWidget* List, const QStringList& Arguments, const QString& Option) {
  const qsizetype at = Arguments.indexOf(Option);
  if (at < 1 || at + 1 >= Arguments.size()) return;
  const QList<QListWidgetItem*> found = List->findItems(Arguments[at + 1], Qt::MatchFixedString);
  if (!found.isEmpty()) List->setCurrentItem(found.first(), QItemSelectionModel::ClearAndSelect);
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  // Qt has just set the C library's locale from the environment; numbers keep "." all the same.
  std::setlocale(LC_NUMERIC, "C");
  // Interrupted in the middle of a save, the viewer leaves no temporary file beside the target.
  kalivor::RemoveUnfinishedSavesOnInterrupt();

  kalivor::TQtDialogs dialogs;
  const QStringList arguments = QApplication::arguments().mid(1);
  kalivor::TMainWindow window(dialogs, kalivor::SettingsPathFor(QApplication::applicationFilePath()), arguments);
  window.show();
  // Once the start-up open has filled the lists (it waits for the window to be on screen first).
  auto picked = std::make_shared<QMetaObject::Connection>();
  *picked = QObject::connect(window.Document, &kalivor::TAnimationDocument::AnimationReset, &window,
                             [&window, &arguments, picked] {
                               if (window.Inspector->lstFrames->count() == 0) return;
                               QObject::disconnect(*picked);
                               PickItem(window.Inspector->lstFrames, arguments, "--select-frame");
                               PickItem(window.Inspector->lstJoints, arguments, "--select-joint");
                               if (arguments.indexOf("--play") >= 1) window.Document->Playback()->Play();
                             });
  return QApplication::exec();
}
