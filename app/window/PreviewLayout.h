#pragma once

// The main window's layout with and without the preview, and the curves dock under it: View >
// Preview and View > Curves, the window's size with the preview (kept in the preview's settings
// for the next start) and the inspector's width beside it, and the window's place on its screen
// when it first shows.
//
// With the preview the window can be resized: the inspector's lists grow with its height and the
// preview takes the rest; the splitter gives the inspector more width (to the joint list) or less.
// Without it the window is the inspector alone, at its fixed size, and the curves dock is hidden.

#include <QObject>
#include <QSize>

class QAction;
class QMainWindow;
class QMenu;
class QSplitter;
class QWidget;

namespace kalivor {

class TAnimationDocument;
class TCurvesDock;
class TInspector;
struct TCurvesSettings;
struct TPreviewSettings;

class TPreviewLayout : public QObject {
  Q_OBJECT

 public:
  // Window's central widget holds Splitter, which holds Inspector and then PreviewPanel;
  // CurvesDock is docked at Window's bottom. Adds View > Preview and View > Curves to Menu. Hiding
  // the preview pauses the document's playback.
  TPreviewLayout(QMainWindow& Window, QSplitter& Splitter, TInspector& Inspector, QWidget& PreviewPanel,
                 TCurvesDock& CurvesDock, TAnimationDocument& Document, TPreviewSettings& Preview,
                 TCurvesSettings& Curves, QMenu& Menu);

  QAction* mnuPreview;
  QAction* mnuCurves;

  // Lays the window out as the settings say: with or without the preview, with or without the
  // curves.
  void ApplySettings();
  // Shows or hides the preview; without it the window has its fixed size of old.
  void ShowPreview(bool Shown);
  // Shows the curves dock while the preview is shown (and remembers the choice while it is not).
  // The window grows to make room for the dock as far as the screen allows.
  void ShowCurves(bool Shown);
  bool PreviewShown() const { return PreviewOn; }

  // The window's size with the preview when the settings do not give one: within the screen,
  // unless the window's least size is larger.
  QSize DefaultWindowSize() const;
  // The window is being shown: the first time, it is centred on its screen.
  void WindowShown();
  // Keeps the window's size and the inspector's width in the preview's settings, when the window
  // has been on screen with the preview (a window that never was has no size of its own to keep).
  void KeepWindowSize();

 signals:
  // The preview was shown or hidden (the menu's Play / Pause and the status bar follow it).
  void PreviewShownChanged(bool Shown);

 private:
  // ShowCurves, growing the window for the dock only when MakeRoom: a window size that was kept
  // with the dock shown has its room already, and is the user's.
  void ShowCurves(bool Shown, bool MakeRoom);
  // Lays the window out again at once.
  void RelayOut();

  QMainWindow& Window;
  QSplitter& Splitter;
  TInspector& Inspector;
  QWidget& PreviewPanel;
  TCurvesDock& CurvesDock;
  TAnimationDocument& Document;
  TPreviewSettings& Preview;
  TCurvesSettings& Curves;
  // Whether the window is laid out with the preview.
  bool PreviewOn = true;
  // Whether the window has been on screen (and centred there).
  bool Centred = false;
};

}  // namespace kalivor
