// The main window as a whole: it builds its controls, menus and the classes of its concerns and
// wires them; start-up, the settings file, the title and the exit question are its own.

#include "app/window/MainWindow.h"

#include "app/window/BvhCommands.h"
#include "app/window/CurvesDock.h"
#include "app/window/EditCommands.h"
#include "app/window/FigureCommands.h"
#include "app/window/FileCommands.h"
#include "app/window/FileNames.h"
#include "app/window/GltfCommands.h"
#include "app/window/Inspector.h"
#include "app/window/PreviewLayout.h"
#include "app/window/StartupOpen.h"
#include "app/window/ToolsMenu.h"
#include "app/window/UnplacedJointsLabel.h"

#include <QAction>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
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
#include <memory>
#include <stdexcept>
#include <utility>

#include "app/dialogs/Dialogs.h"
#include "app/curves/CurvesPanel.h"
#include "app/dialogs/FileDialogs.h"
#include "app/document/AnimationDocument.h"
#include "app/document/DocumentMotion.h"
#include "app/preview/SkeletonView.h"
#include "app/preview/TransportBar.h"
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
  ReadSettingsAndStart();
}

TMainWindow::~TMainWindow() {
  WriteSettings();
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

void TMainWindow::CreatePreview() {
  pnlPreview = new QWidget(Splitter);
  pnlPreview->setObjectName("pnlPreview");
  auto* column = new QVBoxLayout(pnlPreview);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  SkeletonView = new TSkeletonView(*Document->Playhead(), *Document->JointSelection(), pnlPreview);
  SkeletonView->setObjectName("SkeletonView");
  TransportBar = new TTransportBar(*Document->Playhead(), *Document->JointSelection(), *Document->Playback(), pnlPreview);
  TransportBar->setObjectName("TransportBar");
  column->addWidget(SkeletonView, 1);
  column->addWidget(TransportBar);
  Splitter->addWidget(pnlPreview);
  // A wider or narrower window changes the preview; the inspector keeps its width.
  Splitter->setStretchFactor(1, 1);

  auto elapsed = std::make_shared<QElapsedTimer>();
  elapsed->start();
  SetPlaybackTimeSource([elapsed] { return static_cast<int64_t>(elapsed->nsecsElapsed()); });

  lblUnplaced = new TUnplacedJointsLabel(this);
  statusBar()->addPermanentWidget(lblUnplaced);

  // Built before the window observes the document, so that the motion is new whenever the
  // window's own handlers of the document's signals run.
  Motion = new TDocumentMotion(*Document, this);
  connect(Motion, &TDocumentMotion::Rebuilt, this, &TMainWindow::MotionRebuilt);
  MotionRebuilt();
  dckCurves = new TCurvesDock(*Document, *Motion, Inspector->lstJoints, this);
  addDockWidget(Qt::BottomDockWidgetArea, dckCurves);
  dckCurves->hide();
}

void TMainWindow::SetPlaybackTimeSource(TNanosecondClock Source) {
  Inspector->SetTimeSource(Source);
  Document->Playback()->SetTimeSource(std::move(Source));
}

void TMainWindow::MotionRebuilt() {
  const TFigureMotion& motion = Motion->Motion();
  SkeletonView->SetMotion(&motion);
  TransportBar->SetMotion(&motion);
  lblUnplaced->SetMotion(motion);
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

  mnuFile = menuBar()->addMenu("&File");
  mnuFile->setObjectName("mnuFile");
  Files = new TFileCommands(*Document, *Motion, Dialogs, Settings, *mnuFile, *statusBar(), *this);
  Bvh = new TBvhCommands(*Document, *Motion, *SkeletonView, Dialogs, Settings, Files->FileDialogs->SaveDialog, *mnuFile,
                         *statusBar());
  Gltf = new TGltfCommands(*Document, *Motion, *SkeletonView, Dialogs, Settings, Files->FileDialogs->SaveDialog,
                           *mnuFile, *statusBar());
  mnuFile->addSeparator();
  mnuExit = action(mnuFile, "mnuExit", "E&xit", &TMainWindow::mnuExitClick, {QKeySequence(Qt::CTRL | Qt::Key_Q)});

  mnuEdit = menuBar()->addMenu("&Edit");
  mnuEdit->setObjectName("mnuEdit");
  Edits = new TEditCommands(*Document, Dialogs, Settings, *mnuEdit, *this);

  // Escape in a menu opened from the menu bar leaves the keyboard to the window, not to the bar.
  mnuFile->installEventFilter(this);
  mnuEdit->installEventFilter(this);

  statusBar()->setObjectName("StatusBar");
  statusBar()->setSizeGripEnabled(false);

  mnuView = menuBar()->addMenu("&View");
  mnuView->setObjectName("mnuView");
  Layout = new TPreviewLayout(*this, *Splitter, *Inspector, *pnlPreview, *dckCurves, *Document, Preview, Curves,
                              *mnuView);
  Figure = new TFigureCommands(*Document, *Motion, *SkeletonView, Dialogs, Settings, Preview, *mnuView);
  connect(Layout, &TPreviewLayout::PreviewShownChanged, Figure->mnuPlayPause, &QAction::setEnabled);
  connect(Layout, &TPreviewLayout::PreviewShownChanged, lblUnplaced, &TUnplacedJointsLabel::SetPreviewShown);
  mnuView->installEventFilter(this);

  mnuTools = menuBar()->addMenu("&Tools");
  mnuTools->setObjectName("mnuTools");
  Tools = new TToolsMenu(*Document, Dialogs, *mnuTools, *this);
  mnuTools->installEventFilter(this);
}

void TMainWindow::ReadSettingsAndStart() {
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

void TMainWindow::WriteSettings() {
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
bool TMainWindow::MayClose() {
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
  if (MayClose())
    Event->accept();
  else
    Event->ignore();
}

void TMainWindow::mnuExitClick() { close(); }

void TMainWindow::showEvent(QShowEvent* Event) {
  QMainWindow::showEvent(Event);
  Layout->WindowShown();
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

void TMainWindow::ReadPreviewSettings(const TIniFile& Ini) {
  PreviewDefaults = TPreviewSettings();
  PreviewDefaults.WindowSize = Layout->DefaultWindowSize();
  PreviewDefaults.InspectorWidth = TInspector::kDesignedWidth;
  Preview.Read(Ini);
  Curves.Read(Ini);
  dckCurves->Panel->SetChannels(Curves.Channels);
  dckCurves->Panel->SetTimeUnit(Curves.TimeUnit);
  Figure->ApplySettings();
  Layout->ApplySettings();
}

void TMainWindow::WritePreviewSettings(TIniFile& Ini) {
  Layout->KeepWindowSize();
  Preview.Write(Ini, PreviewDefaults);
  Curves.Channels = dckCurves->Panel->Channels();
  Curves.TimeUnit = dckCurves->Panel->TimeUnit();
  Curves.Write(Ini);
}

}  // namespace kalivor
