// The main window as a whole: its controls and menus, start-up, the settings file, the exit
// question, the question about unsaved changes and the end-groups question. The panes and the
// commands are in OpenCommands.cpp, InspectorPanes.cpp and EditCommands.cpp, the preview in
// PreviewLayout.cpp.

#include "app/window/MainWindow.h"

#include "app/window/FileNames.h"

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
#include "app/dialogs/RescaleDialog.h"
#include "app/dialogs/StretchingDialog.h"
#include "app/document/AnimationDocument.h"
#include "app/recent/RecentFiles.h"
#include "app/settings/IniFile.h"
#include "app/widgets/CaptionGroupBox.h"
#include "app/widgets/CaptionLabel.h"
#include "app/widgets/FormFonts.h"
#include "model/SeqAnimation.h"

namespace kalivor {

namespace {

constexpr int kClientWidth = TMainWindow::kInspectorWidth;
constexpr int kClientHeight = TMainWindow::kInspectorHeight;
// The lists end this far above the bottom of the inspector.
constexpr int kListBottomMargin = kClientHeight - 16 - 401;

TCaptionLabel* MakeLabel(QWidget* Parent, const char* Name, bool AutoSize, const QFont& Font) {
  auto* label = new TCaptionLabel(Parent, AutoSize);
  label->setObjectName(Name);
  label->setFont(Font);
  return label;
}

// A fixed-size value label in the fixed-pitch font.
TCaptionLabel* MakeValueLabel(QWidget* Parent, const char* Name, int Left, int Top, int Width, int Height) {
  TCaptionLabel* label = MakeLabel(Parent, Name, false, ValueFont());
  label->setGeometry(Left, Top, Width, Height);
  return label;
}

// A "key" marker: bold red, sized to its text.
TCaptionLabel* MakeKeyMarker(QWidget* Parent, const char* Name, int Left, int Top) {
  TCaptionLabel* label = MakeLabel(Parent, Name, true, SizedFont(10, true));
  label->move(Left, Top);
  label->SetFontStyle(true, Qt::red);
  label->SetCaption("key");
  return label;
}

TCaptionGroupBox* MakeGroupBox(QWidget* Parent, const char* Name, int Left, int Top, int Width, int Height) {
  auto* box = new TCaptionGroupBox(Parent);
  box->setObjectName(Name);
  box->setGeometry(Left, Top, Width, Height);
  return box;
}

QListWidget* MakeList(QWidget* Parent, const char* Name, int Left, int Width) {
  auto* list = new QListWidget(Parent);
  list->setObjectName(Name);
  list->setGeometry(Left, 16, Width, 401);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setUniformItemSizes(true);
  // The list that has the keyboard focus shows it by its frame; both frames take the same room.
  list->setStyleSheet(
      "QListWidget { border: 1px solid palette(mid); padding: 1px; }"
      "QListWidget:focus { border: 2px solid palette(highlight); padding: 0px; }");
  return list;
}

// Everything the summary's name labels may take: the group box less their left margin and the same
// on the right.
constexpr int kSummaryTextWidth = 177 - 2 * 16;

}  // namespace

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
  // The other forms exist before the event loop runs, so the start-up open finds them.
  FileDialogs = new TFileDialogs(this);
  RescaleDialog = new TRescaleDialog(this);
  StretchingDialog = new TStretchingDialog(Dialogs, this);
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
  // grow when the inspector does (see LayoutInspector).
  auto* client = new QWidget(Splitter);
  Inspector = client;
  client->setObjectName("Inspector");
  client->setMinimumSize(kClientWidth, kClientHeight);
  client->setFont(FormFont());
  Splitter->addWidget(client);
  Splitter->setStretchFactor(0, 0);

  GroupBox3 = MakeGroupBox(client, "GroupBox3", 16, 8, 177, 169);
  const std::pair<TCaptionLabel**, const char*> summary[] = {{&Label5, "Label5"}, {&Label6, "Label6"}, {&Label1, "Label1"},
                                                        {&Label2, "Label2"}, {&Label3, "Label3"}, {&Label4, "Label4"}};
  int top = 24;
  for (const auto& [label, name] : summary) {
    *label = MakeLabel(GroupBox3, name, true, FormFont());
    (*label)->move(16, top);
    (*label)->SetMaximumTextWidth(kSummaryTextWidth);
    top += 24;
  }

  Label16 = MakeLabel(client, "Label16", true, SizedFont(12, true));
  Label16->move(208, 8);
  Label16->SetCaption("Frame:  ");
  Label10 = MakeLabel(client, "Label10", true, SizedFont(12, true));
  Label10->move(288, 8);
  lblSEQType = MakeLabel(client, "lblSEQType", true, SizedFont(12, true));
  lblSEQType->SetCaption("         ");
  lblSEQType->setGeometry(424, 8, 46, 20);

  GroupBox2 = MakeGroupBox(client, "GroupBox2", 16, 184, 217, 241);
  GroupBox2->setTitle("Frame information");
  Label15 = MakeKeyMarker(GroupBox2, "Label15", 176, 13);
  Label7 = MakeValueLabel(GroupBox2, "Label7", 16, 32, 185, 81);
  Label8 = MakeValueLabel(GroupBox2, "Label8", 16, 136, 185, 97);

  GroupBox1 = MakeGroupBox(client, "GroupBox1", 256, 40, 217, 385);
  GroupBox1->setFont(SizedFont(12, true));
  Label14 = MakeKeyMarker(GroupBox1, "Label14", 176, 16);
  Label12 = MakeValueLabel(GroupBox1, "Label12", 16, 32, 185, 97);
  Label19 = MakeValueLabel(GroupBox1, "Label19", 16, 128, 185, 97);
  Panel1 = new QFrame(GroupBox1);
  Panel1->setObjectName("Panel1");
  Panel1->setFrameStyle(QFrame::Box | QFrame::Plain);
  Panel1->setLineWidth(1);
  Panel1->setGeometry(16, 248, 185, 9);
  Label13 = MakeKeyMarker(GroupBox1, "Label13", 176, 264);
  Label11 = MakeValueLabel(GroupBox1, "Label11", 16, 280, 185, 97);

  Label17 = new QLabel("Frames:", client);
  Label17->setObjectName("Label17");
  Label17->move(488, 0);
  ListBox2 = MakeList(client, "ListBox2", 488, 65);
  Label18 = new QLabel("Joints:", client);
  Label18->setObjectName("Label18");
  Label18->move(560, 0);
  ListBox1 = MakeList(client, "ListBox1", 560, 121);
  setTabOrder(ListBox1, ListBox2);
  ListBox1->setFocus();
  PlaceKeyMarkers();
  // The lists follow the inspector's size.
  client->installEventFilter(this);

  // Qt reports no difference between a selection the user makes and one set from code: the
  // handlers run only while no code is setting the selection.
  connect(ListBox1, &QListWidget::itemSelectionChanged, this, [this] {
    if (SelectionGuardDepth == 0) ListBox1Click();
  });
  connect(ListBox2, &QListWidget::itemSelectionChanged, this, [this] {
    if (SelectionGuardDepth == 0) ListBox2Click();
  });
  // A click on the frame already chosen puts the playhead back on it when it stood between frames.
  connect(ListBox2, &QListWidget::itemClicked, this, [this](QListWidgetItem* Item) {
    if (SelectionGuardDepth == 0 && Item->isSelected()) Document->SetCurrentFrame(ListBox2->row(Item));
  });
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
  mnuOpen = action(mnuFile, "mnuOpen", "&Open SEQ", &TMainWindow::mnuOpenClick, {QKeySequence(Qt::CTRL | Qt::Key_O)});
  mnuOpenRecent = mnuFile->addMenu("Open &Recent");
  mnuOpenRecent->setObjectName("mnuOpenRecent");
  N4 = separator(mnuFile, "N4");
  mnuSaveBinarySEQ = action(mnuFile, "mnuSaveBinarySEQ", "Save &Binary SEQ", &TMainWindow::mnuSaveBinarySEQClick,
                            {QKeySequence(Qt::CTRL | Qt::Key_S)});
  mnuSaveTextSEQ = action(mnuFile, "mnuSaveTextSEQ", "Save &Text SEQ", &TMainWindow::mnuSaveTextSEQClick,
                          {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)});
  mnuExportBVH = action(mnuFile, "mnuExportBVH", "&Export BVH...", &TMainWindow::mnuExportBVHClick);
  N1 = separator(mnuFile, "N1");
  mnuExit = action(mnuFile, "mnuExit", "E&xit", &TMainWindow::mnuExitClick, {QKeySequence(Qt::CTRL | Qt::Key_Q)});

  mnuEdit = menuBar()->addMenu("&Edit");
  mnuEdit->setObjectName("mnuEdit");
  QUndoStack* stack = Document->UndoStack();
  mnuUndo = mnuEdit->addAction("&Undo");
  mnuUndo->setObjectName("mnuUndo");
  mnuUndo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z)});
  mnuUndo->setEnabled(false);
  connect(mnuUndo, &QAction::triggered, stack, &QUndoStack::undo);
  connect(stack, &QUndoStack::canUndoChanged, mnuUndo, &QAction::setEnabled);
  connect(stack, &QUndoStack::undoTextChanged, mnuUndo, [action = mnuUndo](const QString& Text) {
    action->setText(Text.isEmpty() ? "&Undo" : "&Undo " + LiteralAmpersands(Text));
  });
  mnuRedo = mnuEdit->addAction("&Redo");
  mnuRedo->setObjectName("mnuRedo");
  mnuRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  mnuRedo->setEnabled(false);
  connect(mnuRedo, &QAction::triggered, stack, &QUndoStack::redo);
  connect(stack, &QUndoStack::canRedoChanged, mnuRedo, &QAction::setEnabled);
  connect(stack, &QUndoStack::redoTextChanged, mnuRedo, [action = mnuRedo](const QString& Text) {
    action->setText(Text.isEmpty() ? "&Redo" : "&Redo " + LiteralAmpersands(Text));
  });
  N6 = separator(mnuEdit, "N6");
  mnuInvertQuatXZ =
      action(mnuEdit, "mnuInvertQuatXZ", "&Invert Sign of Quat X && Z", &TMainWindow::mnuInvertQuatXZClick);
  N2 = separator(mnuEdit, "N2");
  mnuRenameJoint = action(mnuEdit, "mnuRenameJoint", "Re&name Joint", &TMainWindow::mnuRenameJointClick);
  mnuDeleteJoint = action(mnuEdit, "mnuDeleteJoint", "&Delete Joint", &TMainWindow::mnuDeleteJointClick);
  mnuChangeRoot = action(mnuEdit, "mnuChangeRoot", "Rename R&oot Joint", &TMainWindow::mnuChangeRootClick);
  N3 = separator(mnuEdit, "N3");
  mnuRescaledistances =
      action(mnuEdit, "mnuRescaledistances", "Re&scale distances", &TMainWindow::mnuRescaledistancesClick);
  N5 = separator(mnuEdit, "N5");
  mnuSetFirstFrame = action(mnuEdit, "mnuSetFirstFrame", "Set &First Frame", &TMainWindow::mnuSetFirstFrameClick);

  // Escape in a menu opened from the menu bar leaves the keyboard to the window, not to the bar.
  mnuFile->installEventFilter(this);
  mnuEdit->installEventFilter(this);

  statusBar()->setObjectName("StatusBar");
  statusBar()->setSizeGripEnabled(false);

  CreateViewMenu();
  CreateToolsMenu();
}

void TMainWindow::FormCreate() {
  // Numbers are formatted and parsed without the C library's locale (see app/widgets/NumberFormat.h), and
  // main() puts LC_NUMERIC back to "C" after Qt has set it from the environment.
  SeqTypeRight = lblSEQType->x() + lblSEQType->width();

  const TIniFile ini(FileSystemName(IniFileName));
  // On a first run the dialogs start in the program's folder.
  Settings.Read(ini, QFileInfo(IniFileName).absolutePath() + "/");
  RecentFiles = std::make_unique<TRecentFiles>();
  RecentFiles->Read(ini);
  UpdateRecentMenu();
  ReadPreviewSettings(ini);

  Document->Anim().OnIncompleteEndGroups = [this](bool& Add) { AskAddEndGroups(Add); };
  connect(Document, &TAnimationDocument::AnimationReset, this, &TMainWindow::AnimationReset);
  connect(Document, &TAnimationDocument::AnimationChanged, this, &TMainWindow::AnimationChanged);
  connect(Document, &TAnimationDocument::SelectedJointChanged, this, &TMainWindow::ShowSelectedJoint);
  connect(Document, &TAnimationDocument::CurrentFrameChanged, this, &TMainWindow::ShowCurrentFrame);
  connect(Document, &TAnimationDocument::FileChanged, this, [this] {
    UpdateTitle();
    UpdateSummary();
  });
  connect(Document, &TAnimationDocument::ModifiedChanged, this, &TMainWindow::UpdateTitle);

  UpdateTitle();
  UpdateSummary();
  UpdateJointPane();

  if (!Arguments.isEmpty() && QFileInfo(Arguments.first()).isFile())
    QMetaObject::invokeMethod(this, &TMainWindow::WMUserOpen, Qt::QueuedConnection);
}

void TMainWindow::FormDestroy() {
  TIniFile ini(FileSystemName(IniFileName));
  Settings.Write(ini);
  RecentFiles->Write(ini);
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
  if (Document->IsModified()) return MayDiscardChanges("exiting");
  return Dialogs.ConfirmOkCancel("Do you wish to exit?");
}

bool TMainWindow::MayDiscardChanges(const QString& Before) {
  if (!Document->IsModified()) return true;
  const QString name = Document->FileName().isEmpty() ? QString("The animation") : Document->FileName();
  switch (Dialogs.AskSaveChanges(name + " has unsaved changes. Save them before " + Before + "?")) {
    case TSaveChoice::Save:
      return Document->FileKind() == 2 ? SaveTextCommand() : SaveBinaryCommand();
    case TSaveChoice::Discard:
      return true;
    default:
      return false;
  }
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
  if (Watched == Inspector && Event->type() == QEvent::Resize) LayoutInspector();
  if (Watched == windowHandle() && Event->type() == QEvent::Expose && windowHandle()->isExposed()) {
    windowHandle()->removeEventFilter(this);
    QMetaObject::invokeMethod(this, &TMainWindow::WMUserOpen, Qt::QueuedConnection);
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

void TMainWindow::AskAddEndGroups(bool& Add) {
  Add = Dialogs.ConfirmYesNo("The end groups are incomplete: do you wish to add them?");
}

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
  const QMimeData* data = Event->mimeData();
  if (data->hasUrls() && !data->urls().isEmpty() && data->urls().first().isLocalFile()) Event->acceptProposedAction();
}

void TMainWindow::dropEvent(QDropEvent* Event) {
  const QMimeData* data = Event->mimeData();
  if (!data->hasUrls() || data->urls().isEmpty() || !data->urls().first().isLocalFile()) return;
  Event->acceptProposedAction();
  LoadSeqFile(data->urls().first().toLocalFile());
}

void TMainWindow::PlaceKeyMarkers() {
  // The group boxes' titles stand above their frame line: the markers go below it.
  const std::pair<TCaptionGroupBox*, TCaptionLabel*> markers[] = {{static_cast<TCaptionGroupBox*>(GroupBox2), Label15},
                                                        {GroupBox1, Label14}};
  for (const auto& [box, marker] : markers) {
    const int below = box->FrameTop() + 2;
    if (marker->y() < below) marker->move(marker->x(), below);
  }
}

void TMainWindow::LayoutInspector() {
  // Everything keeps its designed place; the lists reach down to the designed margin above the
  // inspector's bottom, and the joint list takes any width beyond the designed one.
  const int listHeight = std::max(401, Inspector->height() - 16 - kListBottomMargin);
  const int extraWidth = std::max(0, Inspector->width() - kClientWidth);
  ListBox2->resize(ListBox2->width(), listHeight);
  ListBox1->resize(121 + extraWidth, listHeight);
}

void TMainWindow::SelectRow(QListWidget* List, int Row) {
  const TSelectionGuard guard(*this);
  List->setCurrentRow(Row, QItemSelectionModel::ClearAndSelect);
}

void TMainWindow::ClearList(QListWidget* List) {
  const TSelectionGuard guard(*this);
  List->clear();
}

int TMainWindow::SelectedIndex(const QListWidget* List) {
  const QList<QListWidgetItem*> selected = List->selectedItems();
  return selected.isEmpty() ? -1 : List->row(selected.first());
}

}  // namespace kalivor
