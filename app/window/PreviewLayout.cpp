#include "app/window/PreviewLayout.h"

#include <QAction>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>

#include <algorithm>

#include "app/curves/CurvesSettings.h"
#include "app/document/AnimationDocument.h"
#include "app/preview/PreviewSettings.h"
#include "app/window/CurvesDock.h"
#include "app/window/Inspector.h"

namespace kalivor {

namespace {

// How much wider than designed the splitter lets the inspector become (the joint list's share).
constexpr int kInspectorExtraWidth = 600;
// The preview's width and the client area's height in a window of the default size.
constexpr int kDefaultPreviewWidth = 540;
constexpr int kDefaultClientHeight = 600;
// The curves dock's height when it comes, the window growing for it as far as the screen allows.
constexpr int kCurvesHeight = 400;

}  // namespace

TPreviewLayout::TPreviewLayout(QMainWindow& Window, QSplitter& Splitter, TInspector& Inspector, QWidget& PreviewPanel,
                               TCurvesDock& CurvesDock, TAnimationDocument& Document, TPreviewSettings& Preview,
                               TCurvesSettings& Curves, QMenu& Menu)
    : QObject(&Window),
      Window(Window),
      Splitter(Splitter),
      Inspector(Inspector),
      PreviewPanel(PreviewPanel),
      CurvesDock(CurvesDock),
      Document(Document),
      Preview(Preview),
      Curves(Curves) {
  const auto toggle = [&Menu](const char* Name, const QString& Caption, bool Checked) {
    QAction* a = Menu.addAction(Caption);
    a->setObjectName(Name);
    a->setCheckable(true);
    a->setChecked(Checked);
    return a;
  };
  mnuPreview = toggle("mnuPreview", "&Preview", true);
  connect(mnuPreview, &QAction::triggered, this, [this] { ShowPreview(mnuPreview->isChecked()); });
  mnuCurves = toggle("mnuCurves", "&Curves", false);
  connect(mnuCurves, &QAction::triggered, this, [this] { ShowCurves(mnuCurves->isChecked()); });
}

void TPreviewLayout::ApplySettings() {
  mnuCurves->setChecked(Curves.Visible);
  ShowPreview(Preview.Visible);
}

QSize TPreviewLayout::DefaultWindowSize() const {
  const int chrome = Window.menuBar()->sizeHint().height() + Window.statusBar()->sizeHint().height();
  QSize wanted(TInspector::kDesignedWidth + Splitter.handleWidth() + kDefaultPreviewWidth, kDefaultClientHeight + chrome);
  if (const QScreen* desktop = Window.screen()) wanted = wanted.boundedTo(desktop->availableGeometry().size());
  return wanted.expandedTo(Window.minimumSizeHint());
}

void TPreviewLayout::KeepWindowSize() {
  if (PreviewOn && Centred) {
    Preview.WindowSize = Window.size();
    Preview.InspectorWidth = Inspector.width();
  }
}

void TPreviewLayout::WindowShown() {
  if (Centred) return;
  Centred = true;
  if (const QScreen* desktop = Window.screen()) {
    const QRect area = desktop->availableGeometry();
    const QRect frame = Window.frameGeometry();
    Window.move(area.center() - QPoint(frame.width() / 2, frame.height() / 2));
  }
}

void TPreviewLayout::ShowPreview(bool Shown) {
  if (!Shown) {
    // The size with the preview is kept for when it comes back.
    KeepWindowSize();
    Document.Playback()->Pause();
    CurvesDock.hide();
    PreviewPanel.hide();
    Inspector.setFixedSize(TInspector::kDesignedWidth, TInspector::kDesignedHeight);
    // The window of old: it cannot be resized and keeps the size of the inspector, the menu bar
    // and the status bar.
    Window.layout()->setSizeConstraint(QLayout::SetFixedSize);
  } else {
    Inspector.setMinimumSize(TInspector::kDesignedWidth, TInspector::kDesignedHeight);
    Inspector.setMaximumSize(TInspector::kDesignedWidth + kInspectorExtraWidth, QWIDGETSIZE_MAX);
    PreviewPanel.show();
    Window.layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    Window.setMinimumSize(0, 0);
    Window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
  PreviewOn = Shown;
  Preview.Visible = Shown;
  mnuPreview->setChecked(Shown);
  mnuCurves->setEnabled(Shown);
  emit PreviewShownChanged(Shown);
  RelayOut();
  if (Shown) {
    // A kept size is the window's size as the user left it, the curves dock included when it was
    // shown; only the default size makes room for the dock.
    const bool kept = Preview.WindowSize.isValid();
    const QSize wanted = kept ? Preview.WindowSize : DefaultWindowSize();
    Window.resize(wanted.expandedTo(Window.minimumSizeHint()));
    RelayOut();
    const int inspector =
        std::clamp(Preview.InspectorWidth > 0 ? Preview.InspectorWidth : TInspector::kDesignedWidth,
                   TInspector::kDesignedWidth, TInspector::kDesignedWidth + kInspectorExtraWidth);
    Splitter.setSizes({inspector, std::max(1, Splitter.width() - Splitter.handleWidth() - inspector)});
    ShowCurves(Curves.Visible, !kept);
  }
}

void TPreviewLayout::ShowCurves(bool Shown) { ShowCurves(Shown, true); }

void TPreviewLayout::ShowCurves(bool Shown, bool MakeRoom) {
  Curves.Visible = Shown;
  mnuCurves->setChecked(Shown);
  const bool visible = Shown && PreviewOn;
  if (visible == CurvesDock.isVisibleTo(&Window)) return;
  CurvesDock.setVisible(visible);
  if (!visible) return;
  RelayOut();
  if (!MakeRoom) return;
  // Room for the curves under the inspector and the preview.
  const int chrome = Window.menuBar()->sizeHint().height() + Window.statusBar()->sizeHint().height();
  QSize wanted = Window.size();
  wanted.setHeight(std::max(wanted.height(), TInspector::kDesignedHeight + chrome + kCurvesHeight + 40));
  if (const QScreen* desktop = Window.screen()) wanted = wanted.boundedTo(desktop->availableGeometry().size());
  Window.resize(wanted.expandedTo(Window.minimumSizeHint()));
  Window.resizeDocks({&CurvesDock}, {kCurvesHeight}, Qt::Vertical);
  RelayOut();
}

void TPreviewLayout::RelayOut() {
  // The layouts keep the sizes that they cached until the events that a change posts are handled:
  // now, so that the window has its new size when ShowPreview returns.
  Splitter.updateGeometry();
  Window.centralWidget()->updateGeometry();
  Window.centralWidget()->layout()->invalidate();
  Window.layout()->invalidate();
  Window.layout()->activate();
}

}  // namespace kalivor
