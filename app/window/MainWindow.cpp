// The main window as a whole: its controls and menus, start-up, the settings file, the exit
// question, the question about unsaved changes and the end-groups question. The panes and the
// commands are in OpenCommands.cpp, InspectorPanes.cpp and EditCommands.cpp, the preview in
// PreviewLayout.cpp.

#include "app/window/MainWindow.h"

#include "app/window/BvhCommands.h"
#include "app/window/EditCommands.h"
#include "app/window/FileCommands.h"
#include "app/window/FileNames.h"
#include "app/window/Inspector.h"
#include "app/window/StartupOpen.h"
#include "app/window/ToolsMenu.h"

#include <QAction>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QUndoStack>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "app/dialogs/Dialogs.h"
#include "app/dialogs/FileDialogs.h"
#include "app/document/AnimationDocument.h"
#include "app/settings/IniFile.h"
#include "app/widgets/FormFonts.h"
#include "model/SeqAnimation.h"

namespace kalivor {

TMainWindow::TMainWindow(TDialogs& Dialogs, QString IniFileName, QStringList Arguments, QWidget* Parent)
    : QMainWindow(Parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                              Qt::WindowCloseButtonHint),
      Document(new TAnimationDocument(this)),
      Dialogs(Dialogs),
      Arguments(std::move(Arguments)),
      IniFileName(std::move(IniFileName)) {
  setObjectName("MainWindow");
  CreateControls();
  CreatePreview();
  CreateMenus();
  FormCreate();
}

TMainWindow::~TMainWindow() {
  FormDestroy();
  // The document goes with the window's children, after this window has stopped being a TMainWindow:
  // nothing it says on the way may reach the window.
  Document->UndoStack()->disconnect();
  Document->disconnect();
}

void TMainWindow::CreateControls() {
  auto* workspace = new QWidget(this);
  workspace->setObjectName("Workspace");
  auto* row = new QHBoxLayout(workspace);
  row->setContentsMargins(0, 0, 0, 0);
  Splitter = new QSplitter(Qt::Horizontal, workspace);
  Splitter->setObjectName("Splitter");
  Splitter->setChildrenCollapsible(false);
  row->addWidget(Splitter);
  setCentralWidget(workspace);
  setAcceptDrops(true);

  // The inspector is today's window content: every control at its designed place; only the lists
  // grow when the inspector does.
  Inspector = new TInspector(*Document, Splitter);
  Splitter->addWidget(Inspector);
  Splitter->setStretchFactor(0, 0);
}

void TMainWindow::CreateMenus() {
  const auto action = [this](QMenu* Menu, const char* Name, const QString& Caption, void (TMainWindow::*Handler)(),
                             const QList<QKeySequence>& Keys = {}) {
    QAction* a = Menu->addAction(Caption);
    a->setObjectName(Name);
    a->setShortcuts(Keys);
    connect(a, &QAction::triggered, this, Handler);
    return a;
  };
  const auto separator = [](QMenu* Menu, const char* Name) {
    QAction* a = Menu->addSeparator();
    a->setObjectName(Name);
    return a;
  };

  mnuFile = menuBar()->addMenu("&File");
  mnuFile->setObjectName("mnuFile");
  Files = new TFileCommands(*Document, *Motion, Dialogs, Settings, *mnuFile, *statusBar(), *this);
  Bvh = new TBvhCommands(*Document, *Motion, *SkeletonView, Dialogs, Settings, Files->FileDialogs->SaveDialog, *mnuFile,
                         *statusBar());
  N1 = separator(mnuFile, "N1");
  mnuExit = action(mnuFile, "mnuExit", "E&xit", &TMainWindow::mnuExitClick, {QKeySequence(Qt::CTRL | Qt::Key_Q)});

  mnuEdit = menuBar()->addMenu("&Edit");
  mnuEdit->setObjectName("mnuEdit");
  Edits = new TEditCommands(*Document, Dialogs, Settings, *mnuEdit, *this);

  // Escape in a menu opened from the menu bar leaves the keyboard to the window, not to the bar.
  mnuFile->installEventFilter(this);
  mnuEdit->installEventFilter(this);

  statusBar()->setObjectName("StatusBar");
  statusBar()->setSizeGripEnabled(false);

  CreateViewMenu();
  mnuTools = menuBar()->addMenu("&Tools");
  mnuTools->setObjectName("mnuTools");
  Tools = new TToolsMenu(*Document, Dialogs, *mnuTools, *this);
  mnuTools->installEventFilter(this);
}

void TMainWindow::FormCreate() {
  // Numbers are formatted and parsed without the C library's locale (see app/widgets/NumberFormat.h), and
  // main() puts LC_NUMERIC back to "C" after Qt has set it from the environment.
  const TIniFile ini(FileSystemName(IniFileName));
  // On a first run the dialogs start in the program's folder.
  Settings.Read(ini, QFileInfo(IniFileName).absolutePath() + "/");
  Files->ReadSettings(ini);
  ReadPreviewSettings(ini);

  connect(Document, &TAnimationDocument::FileChanged, this, &TMainWindow::UpdateTitle);
  connect(Document, &TAnimationDocument::ModifiedChanged, this, &TMainWindow::UpdateTitle);

  UpdateTitle();

  if (!Arguments.isEmpty() && QFileInfo(Arguments.first()).isFile())
    new TStartupOpen(*this, [this, path = Arguments.first()] { Files->LoadSeqFile(path); });
}

void TMainWindow::FormDestroy() {
  TIniFile ini(FileSystemName(IniFileName));
  Settings.Write(ini);
  Files->WriteSettings(ini);
  WritePreviewSettings(ini);
  try {
    ini.UpdateFile();
  } catch (const std::exception& e) {
    Dialogs.ShowMessage("The settings could not be saved. " + QString::fromStdString(e.what()),
                        TMessageKind::Error);
  }
}

// With unsaved changes the question about them takes the place of the exit question.
bool TMainWindow::FormCloseQuery() {
  if (Document->IsModified()) return Files->Guard.MayDiscardChanges("exiting");
  return Dialogs.ConfirmOkCancel("Do you wish to exit?");
}

bool TMainWindow::eventFilter(QObject* Watched, QEvent* Event) {
  if ((Watched == mnuFile || Watched == mnuEdit || Watched == mnuView || Watched == mnuTools) &&
      Event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Escape) {
    // Qt leaves the menu bar in keyboard mode after Escape closes its menu; a second Escape, sent
    // once the menu is closed, ends that mode and gives the focus back to where it was.
    QTimer::singleShot(0, this, [this] {
      if (menuBar()->hasFocus()) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(menuBar(), &escape);
      }
    });
  }
  return QMainWindow::eventFilter(Watched, Event);
}

void TMainWindow::closeEvent(QCloseEvent* Event) {
  if (FormCloseQuery())
    Event->accept();
  else
    Event->ignore();
}

void TMainWindow::mnuExitClick() { close(); }

void TMainWindow::showEvent(QShowEvent* Event) {
  QMainWindow::showEvent(Event);
  if (Centred) return;
  Centred = true;
  if (const QScreen* desktop = screen()) {
    const QRect area = desktop->availableGeometry();
    move(area.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
  }
}

void TMainWindow::dragEnterEvent(QDragEnterEvent* Event) {
  if (!TFileCommands::DroppedFile(*Event->mimeData()).isEmpty()) Event->acceptProposedAction();
}

void TMainWindow::dropEvent(QDropEvent* Event) {
  const QString file = TFileCommands::DroppedFile(*Event->mimeData());
  if (file.isEmpty()) return;
  Event->acceptProposedAction();
  Files->LoadSeqFile(file);
}

void TMainWindow::UpdateTitle() {
  QString title = "Kalivor 2.2";
  if (!Document->FileName().isEmpty()) {
    // "[*]" is where Qt shows the modified marker; a "[*]" in the name itself is doubled to show.
    QString name = Document->FileName();
    name.replace("[*]", "[*][*]");
    title += " - " + name + "[*]";
  }
  setWindowTitle(title);
  setWindowModified(Document->IsModified());
}

}  // namespace kalivor
