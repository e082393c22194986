#pragma once

// The viewer's main window: the inspector (the summary, frame and joint panes, the two lists), the
// preview of the figure with its transport bar beside it, the curves dock under them, the menus,
// the status bar. The window builds these and wires them to one another; each concern is a class
// of its own (the file, edit, BVH, figure and tools commands, the preview's layout, the inspector).
// The animation, the playhead and current frame, the selected joint and the undo stack are the
// document's (app/document/AnimationDocument.h); every view shows them through its signals.
//
// The window itself keeps its title, the exit question, the drop of a file, and the settings file:
// read when the window is made, written when it goes.

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include "app/curves/CurvesSettings.h"
#include "app/preview/PlaybackClock.h"
#include "app/preview/PreviewSettings.h"
#include "app/window/WindowSettings.h"

class QAction;
class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QMenu;
class QShowEvent;
class QSplitter;

namespace kalivor {

class TAnimationDocument;
class TBvhCommands;
class TGltfCommands;
class TCurvesDock;
class TDialogs;
class TDocumentMotion;
class TEditCommands;
class TFigureCommands;
class TFileCommands;
class TIniFile;
class TInspector;
class TPreviewLayout;
class TSkeletonView;
class TToolsMenu;
class TTransportBar;
class TUnplacedJointsLabel;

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
  TUnplacedJointsLabel* lblUnplaced;
  // The curves and the dope sheet, docked under the preview (View > Curves).
  TCurvesDock* dckCurves;

  // Menus.
  QMenu* mnuFile;
  QAction* mnuExit;
  QMenu* mnuEdit;
  QMenu* mnuView = nullptr;
  QMenu* mnuTools = nullptr;
  // The commands on SEQ files: open, save, the recent files, the question about unsaved changes.
  TFileCommands* Files;
  // File > Export BVH...
  TBvhCommands* Bvh;
  TGltfCommands* Gltf;
  // The Edit menu's commands.
  TEditCommands* Edits;
  // View > Preview and View > Curves, and the window's size and layout with them.
  TPreviewLayout* Layout;
  // The View menu's commands on the figure: play, the pose conventions, the skeleton.
  TFigureCommands* Figure;
  // The Tools menu: the check panel and the timeline edits.
  TToolsMenu* Tools;

  void mnuExitClick();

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
  void ReadSettingsAndStart();
  void WriteSettings();
  bool MayClose();
  bool eventFilter(QObject* Watched, QEvent* Event) override;

  void UpdateTitle();
  // The views take the rebuilt motion.
  void MotionRebuilt();
  void ReadPreviewSettings(const TIniFile& Ini);
  void WritePreviewSettings(TIniFile& Ini);

  TDialogs& Dialogs;
  QStringList Arguments;

  QString IniFileName;
  // The dialogs' folders and the rescale factors, kept in the settings file.
  TWindowSettings Settings;
  TPreviewSettings Preview;
  TCurvesSettings Curves;
  // What the settings would hold for a window used as it came.
  TPreviewSettings PreviewDefaults;
};

}  // namespace kalivor
