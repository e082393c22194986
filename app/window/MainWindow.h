#pragma once

// The viewer's main window: the inspector (the summary pane, the frame and joint panes, the two
// lists), the preview of the figure with its transport bar beside it, the menus and their
// commands, the settings file. The animation, the playhead and current frame, the selected joint
// and the undo stack are the document's (app/document/AnimationDocument.h); the window shows them.
//
// With the preview (View > Preview, on by default) the window can be resized: the lists grow with
// its height and the preview takes the rest; a splitter gives the inspector more width (to the
// joint list) or less. Without it the window is the inspector alone, at its fixed size.

#include <QMainWindow>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/curves/CurvesSettings.h"
#include "app/dialogs/Dialogs.h"
#include "app/preview/PlaybackClock.h"
#include "app/preview/PreviewSettings.h"
#include "app/window/WindowSettings.h"

class QAction;
class QCloseEvent;
class QDockWidget;
class QDragEnterEvent;
class QDropEvent;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QShowEvent;
class QSplitter;

namespace kalivor {

class TAnimationDocument;
class TCurvesPanel;
class TFileCommands;
class TDocumentMotion;
class TInspector;
class TSkeletonView;
class TToolsMenu;
class TTransportBar;
class TEditCommands;
class TBvhCommands;
class TDialogs;
class TIniFile;

class TMainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // Dialogs shows everything modal; IniFileName is the settings file; Arguments are the command
  // line without the program's name (the first names a file to open once the event loop runs).
  TMainWindow(TDialogs& Dialogs, QString IniFileName, QStringList Arguments, QWidget* Parent = nullptr);
  ~TMainWindow() override;

  // The animation and what is chosen in it, with the undo stack.
  TAnimationDocument* Document;
  // The key index and the figure of the document's animation, which the preview poses.
  TDocumentMotion* Motion = nullptr;

  // The inspector and the preview side by side.
  QSplitter* Splitter;
  // Today's window content, at its designed places: the panes and the lists.
  TInspector* Inspector;
  // The preview and its transport bar.
  QWidget* pnlPreview;
  TSkeletonView* SkeletonView;
  TTransportBar* TransportBar;
  // The joints that the skeleton does not know, in the status bar.
  QLabel* lblUnplaced;
  // The curves and the dope sheet, docked under the preview (View > Curves).
  QDockWidget* dckCurves;
  TCurvesPanel* CurvesPanel;

  // Menus.
  QMenu* mnuFile;
  QAction* N1;
  QAction* mnuExit;
  QMenu* mnuEdit;
  QMenu* mnuView = nullptr;
  QAction* mnuPreview;
  QAction* mnuCurves;
  QAction* mnuPlayPause;
  QAction* N7;
  QAction* mnuMirrorZ;
  QAction* mnuTurn;
  QAction* mnuNoFigureRotation;
  QAction* N9;
  QAction* mnuLoadSkeleton;
  QAction* mnuBuiltInSkeleton;
  // Tools: the quality report, then the timeline edits.
  QMenu* mnuTools = nullptr;
  TToolsMenu* Tools;
  // The Edit menu's commands.
  TEditCommands* Edits;
  // File > Export BVH...
  TBvhCommands* Bvh;
  // The commands on SEQ files: open, save, the recent files, the question about unsaved changes.
  TFileCommands* Files;

  // Menu commands.
  void mnuExitClick();
  void mnuPreviewClick();
  void mnuCurvesClick();
  void mnuLoadSkeletonClick();
  void mnuBuiltInSkeletonClick();

  // The time source of the playback and of the inspector following it (a fake one in tests).
  void SetPlaybackTimeSource(TNanosecondClock Source);

 protected:
  void closeEvent(QCloseEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;

 private:
  void CreateControls();
  void CreatePreview();
  void CreateMenus();
  void CreateViewMenu();
  void FormCreate();
  void FormDestroy();
  bool FormCloseQuery();
  bool eventFilter(QObject* Watched, QEvent* Event) override;

  // The views of the document.
  void UpdateTitle();

  // The preview.
  // Shows or hides the preview; without it the window has its fixed size of old.
  void ShowPreview(bool Shown);
  // The curves dock (CurvesDock.cpp): shown while the preview is and View > Curves is checked.
  void CreateCurves();
  void ShowCurves(bool Shown);
  // Lays the window out again at once.
  void RelayOut();
  // The window's size with the preview when the settings do not give one: within the screen,
  // unless the window's least size is larger.
  QSize DefaultPreviewWindowSize() const;
  // The views take the rebuilt motion; the unplaced joints are reported.
  void MotionRebuilt();
  void ConventionsChanged();
  // Binds the animation to the skeleton of the file at Path; a message box names the file and the
  // fault when it cannot be read (the skeleton then stays).
  bool LoadSkeleton(const QString& Path);
  void ReadPreviewSettings(const TIniFile& Ini);
  void WritePreviewSettings(TIniFile& Ini);

  TDialogs& Dialogs;
  QStringList Arguments;
  bool Centred = false;

  QString IniFileName;
  // The dialogs' folders and the rescale factors, kept in the settings file.
  TWindowSettings Settings;

  // Whether the window is laid out with the preview.
  bool PreviewOn = true;
  TPreviewSettings Preview;
  TCurvesSettings Curves;
  // What the settings would hold for a window used as it came.
  TPreviewSettings PreviewDefaults;
  TFileDialog SkeletonDialog;
};

}  // namespace kalivor
