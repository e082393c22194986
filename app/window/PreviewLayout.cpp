// The preview beside the inspector: the figure, the transport bar and the clock that plays the
// document's playhead, the View menu, the window's layout with and without the preview, and what
// the settings keep of them.

#include <QAction>
#include <QBoxLayout>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>

#include <algorithm>
#include <exception>
#include <limits>
#include <memory>

#include "app/curves/CurvesPanel.h"
#include "app/document/AnimationDocument.h"
#include "app/document/DocumentMotion.h"
#include "app/preview/JointSelection.h"
#include "app/preview/PlaybackClock.h"
#include "app/preview/Playhead.h"
#include "app/preview/SkeletonView.h"
#include "app/preview/TransportBar.h"
#include "app/settings/IniFile.h"
#include "app/window/FileNames.h"
#include "app/window/Inspector.h"
#include "app/window/MainWindow.h"
#include "motion/SkeletonFile.h"

namespace kalivor {

namespace {

// How much wider than designed the splitter lets the inspector become (the joint list's share).
constexpr int kInspectorExtraWidth = 600;
// The preview's width and the client area's height in a window of the default size.
constexpr int kDefaultPreviewWidth = 540;
constexpr int kDefaultClientHeight = 600;
// The status bar names at most this many unplaced joints; its tooltip names them all.
constexpr int kUnplacedNamesShown = 4;

}  // namespace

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

  lblUnplaced = new QLabel(this);
  lblUnplaced->setObjectName("lblUnplaced");
  statusBar()->addPermanentWidget(lblUnplaced);
  lblUnplaced->hide();

  // Built before the window observes the document, so that the motion is new whenever the
  // window's own handlers of the document's signals run.
  Motion = new TDocumentMotion(*Document, this);
  connect(Motion, &TDocumentMotion::Rebuilt, this, &TMainWindow::MotionRebuilt);
  MotionRebuilt();
  CreateCurves();
}

void TMainWindow::CreateViewMenu() {
  const auto toggle = [this](const char* Name, const QString& Caption, bool Checked) {
    QAction* a = mnuView->addAction(Caption);
    a->setObjectName(Name);
    a->setCheckable(true);
    a->setChecked(Checked);
    return a;
  };
  const auto separator = [this](const char* Name) {
    QAction* a = mnuView->addSeparator();
    a->setObjectName(Name);
    return a;
  };

  mnuView = menuBar()->addMenu("&View");
  mnuView->setObjectName("mnuView");
  mnuPreview = toggle("mnuPreview", "&Preview", true);
  connect(mnuPreview, &QAction::triggered, this, &TMainWindow::mnuPreviewClick);
  mnuCurves = toggle("mnuCurves", "&Curves", false);
  connect(mnuCurves, &QAction::triggered, this, &TMainWindow::mnuCurvesClick);
  mnuPlayPause = mnuView->addAction("P&lay / Pause");
  mnuPlayPause->setObjectName("mnuPlayPause");
  mnuPlayPause->setShortcut(QKeySequence(Qt::Key_Space));
  connect(mnuPlayPause, &QAction::triggered, this, [this] {
    if (!Motion->Motion().Keys().FrameNumbers().empty()) Document->Playback()->TogglePlay();
  });
  N7 = separator("N7");
  mnuMirrorZ = toggle("mnuMirrorZ", "&Mirror Z", false);
  mnuTurn = toggle("mnuTurn", "&Turn 180 Degrees", false);
  mnuNoFigureRotation = toggle("mnuNoFigureRotation", "&Ignore Figure Rotation", false);
  for (QAction* a : {mnuMirrorZ, mnuTurn, mnuNoFigureRotation})
    connect(a, &QAction::toggled, this, &TMainWindow::ConventionsChanged);
  N9 = separator("N9");
  mnuLoadSkeleton = mnuView->addAction("&Load Skeleton...");
  mnuLoadSkeleton->setObjectName("mnuLoadSkeleton");
  connect(mnuLoadSkeleton, &QAction::triggered, this, &TMainWindow::mnuLoadSkeletonClick);
  mnuBuiltInSkeleton = toggle("mnuBuiltInSkeleton", "&Built-in Skeleton", true);
  connect(mnuBuiltInSkeleton, &QAction::triggered, this, &TMainWindow::mnuBuiltInSkeletonClick);
  mnuView->installEventFilter(this);

  SkeletonDialog.Kind = TFileDialog::EKind::Open;
  SkeletonDialog.Title = "Load Skeleton";
  SkeletonDialog.Filter = "Skeleton file (*.txt)|*.txt";
}

void TMainWindow::SetPlaybackTimeSource(TNanosecondClock Source) {
  Inspector->SetTimeSource(Source);
  Document->Playback()->SetTimeSource(std::move(Source));
}

void TMainWindow::MotionRebuilt() {
  const TFigureMotion& motion = Motion->Motion();
  SkeletonView->SetMotion(&motion);
  TransportBar->SetMotion(&motion);

  QStringList unplaced;
  for (const TFigureJoint& joint : motion.Figure().Joints())
    if (!joint.Placed) unplaced << JointNameText(joint.Name);
  if (unplaced.isEmpty()) {
    lblUnplaced->clear();
    lblUnplaced->setToolTip(QString());
  } else {
    QStringList shown = unplaced.mid(0, kUnplacedNamesShown);
    if (unplaced.size() > kUnplacedNamesShown) shown << QString("%1 more").arg(unplaced.size() - kUnplacedNamesShown);
    const QString root = JointNameText(motion.Skeleton().Joint(0).Name);
    lblUnplaced->setText(QString("Not in the skeleton, drawn at the %1: %2").arg(root, shown.join(", ")));
    lblUnplaced->setToolTip(unplaced.join("\n"));
  }
  lblUnplaced->setVisible(PreviewOn && !unplaced.isEmpty());
}

void TMainWindow::ConventionsChanged() {
  TPoseConventions conventions;
  conventions.MirrorZ = Preview.MirrorZ = mnuMirrorZ->isChecked();
  conventions.Turn = Preview.Turn = mnuTurn->isChecked();
  conventions.NoFigureRotation = Preview.NoFigureRotation = mnuNoFigureRotation->isChecked();
  SkeletonView->SetConventions(conventions);
}

void TMainWindow::mnuPreviewClick() { ShowPreview(mnuPreview->isChecked()); }

void TMainWindow::mnuLoadSkeletonClick() {
  SkeletonDialog.InitialDir = Preview.SkeletonFile.isEmpty() ? Settings.OpenDir : FolderOf(Preview.SkeletonFile);
  SkeletonDialog.FileName = Preview.SkeletonFile.isEmpty() ? QString() : QFileInfo(Preview.SkeletonFile).fileName();
  if (Dialogs.ExecuteFileDialog(SkeletonDialog)) LoadSkeleton(SkeletonDialog.FileName);
  mnuBuiltInSkeleton->setChecked(Preview.SkeletonFile.isEmpty());
}

void TMainWindow::mnuBuiltInSkeletonClick() {
  if (!Preview.SkeletonFile.isEmpty()) {
    Motion->SetSkeleton(DefaultSkeleton());
    Preview.SkeletonFile.clear();
  }
  mnuBuiltInSkeleton->setChecked(true);
}

bool TMainWindow::LoadSkeleton(const QString& Path) {
  try {
    Motion->SetSkeleton(LoadSkeletonFile(FileSystemName(Path)));
  } catch (const std::exception& e) {
    Dialogs.ShowMessage(QFileInfo(Path).fileName() + ": " + QString::fromStdString(e.what()), TMessageKind::Error);
    return false;
  }
  Preview.SkeletonFile = QFileInfo(Path).absoluteFilePath();
  mnuBuiltInSkeleton->setChecked(false);
  return true;
}

QSize TMainWindow::DefaultPreviewWindowSize() const {
  const int chrome = menuBar()->sizeHint().height() + statusBar()->sizeHint().height();
  QSize wanted(TInspector::kDesignedWidth + Splitter->handleWidth() + kDefaultPreviewWidth, kDefaultClientHeight + chrome);
  if (const QScreen* desktop = screen()) wanted = wanted.boundedTo(desktop->availableGeometry().size());
  return wanted.expandedTo(minimumSizeHint());
}

void TMainWindow::ShowPreview(bool Shown) {
  if (!Shown) {
    // The size with the preview is kept for when it comes back.
    if (PreviewOn && Centred) {
      Preview.WindowSize = size();
      Preview.InspectorWidth = Inspector->width();
    }
    Document->Playback()->Pause();
    dckCurves->hide();
    pnlPreview->hide();
    Inspector->setFixedSize(TInspector::kDesignedWidth, TInspector::kDesignedHeight);
    // The window of old: it cannot be resized and keeps the size of the inspector, the menu bar
    // and the status bar.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
  } else {
    Inspector->setMinimumSize(TInspector::kDesignedWidth, TInspector::kDesignedHeight);
    Inspector->setMaximumSize(TInspector::kDesignedWidth + kInspectorExtraWidth, QWIDGETSIZE_MAX);
    pnlPreview->show();
    layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
  PreviewOn = Shown;
  Preview.Visible = Shown;
  mnuPreview->setChecked(Shown);
  mnuPlayPause->setEnabled(Shown);
  mnuCurves->setEnabled(Shown);
  lblUnplaced->setVisible(Shown && !lblUnplaced->text().isEmpty());
  RelayOut();
  if (Shown) {
    const QSize wanted = Preview.WindowSize.isValid() ? Preview.WindowSize : DefaultPreviewWindowSize();
    resize(wanted.expandedTo(minimumSizeHint()));
    RelayOut();
    const int inspector =
        std::clamp(Preview.InspectorWidth > 0 ? Preview.InspectorWidth : TInspector::kDesignedWidth, TInspector::kDesignedWidth,
                   TInspector::kDesignedWidth + kInspectorExtraWidth);
    Splitter->setSizes({inspector, std::max(1, Splitter->width() - Splitter->handleWidth() - inspector)});
    ShowCurves(Curves.Visible);
  }
}

void TMainWindow::RelayOut() {
  // The layouts keep the sizes that they cached until the events that a change posts are handled:
  // now, so that the window has its new size when ShowPreview returns.
  Splitter->updateGeometry();
  centralWidget()->updateGeometry();
  centralWidget()->layout()->invalidate();
  layout()->invalidate();
  layout()->activate();
}

void TMainWindow::ReadPreviewSettings(const TIniFile& Ini) {
  PreviewDefaults = TPreviewSettings();
  PreviewDefaults.WindowSize = DefaultPreviewWindowSize();
  PreviewDefaults.InspectorWidth = TInspector::kDesignedWidth;
  Preview.Read(Ini);
  Curves.Read(Ini);
  CurvesPanel->SetChannels(Curves.Channels);
  mnuCurves->setChecked(Curves.Visible);
  {
    // One after the other, each would hand the others' unread values to the settings.
    const QSignalBlocker mirror(mnuMirrorZ), turn(mnuTurn), rotation(mnuNoFigureRotation);
    mnuMirrorZ->setChecked(Preview.MirrorZ);
    mnuTurn->setChecked(Preview.Turn);
    mnuNoFigureRotation->setChecked(Preview.NoFigureRotation);
  }
  ConventionsChanged();
  if (!Preview.SkeletonFile.isEmpty() && !LoadSkeleton(Preview.SkeletonFile)) Preview.SkeletonFile.clear();
  mnuBuiltInSkeleton->setChecked(Preview.SkeletonFile.isEmpty());
  ShowPreview(Preview.Visible);
}

void TMainWindow::WritePreviewSettings(TIniFile& Ini) {
  // A window that was never on screen has no size of its own to keep.
  if (PreviewOn && Centred) {
    Preview.WindowSize = size();
    Preview.InspectorWidth = Inspector->width();
  }
  Preview.Write(Ini, PreviewDefaults);
  Curves.Channels = CurvesPanel->Channels();
  Curves.Write(Ini);
}

}  // namespace kalivor
