#pragma once

// The viewer's main window: the summary pane, the frame and joint panes, the two lists, the menus
// and their commands, the settings file. The animation, the current frame, the selected joint and
// the undo stack are the document's (app/document/AnimationDocument.h); the window shows them.

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QAction;
class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QShowEvent;

namespace kalivor {

class TAnimationDocument;
class TDataModule1;
class TRecentFiles;
class TfrmRescale;
class TfrmStretching;
class TqzDialogs;
class TqzGroupBox;
class TqzLabel;

// The settings file of an executable: its full path with the extension replaced by ".ini", or with
// ".ini" appended when the file name has none.
QString SettingsPathFor(const QString& ExecutablePath);

class TfrmMain : public QMainWindow {
  Q_OBJECT

 public:
  // Dialogs shows everything modal; IniFileName is the settings file; Arguments are the command
  // line without the program's name (the first names a file to open once the event loop runs).
  TfrmMain(TqzDialogs& Dialogs, QString IniFileName, QStringList Arguments, QWidget* Parent = nullptr);
  ~TfrmMain() override;

  // The animation and what is chosen in it, with the undo stack.
  TAnimationDocument* Document;

  // Summary pane.
  TqzGroupBox* GroupBox3;
  TqzLabel* Label5;
  TqzLabel* Label6;
  TqzLabel* Label1;
  TqzLabel* Label2;
  TqzLabel* Label3;
  TqzLabel* Label4;
  TqzLabel* lblSEQType;
  // Frame number.
  TqzLabel* Label16;
  TqzLabel* Label10;
  // Frame information.
  QGroupBox* GroupBox2;
  TqzLabel* Label15;
  TqzLabel* Label7;
  TqzLabel* Label8;
  // Joint pane.
  TqzGroupBox* GroupBox1;
  TqzLabel* Label14;
  TqzLabel* Label12;
  TqzLabel* Label19;
  QFrame* Panel1;
  TqzLabel* Label13;
  TqzLabel* Label11;
  // Lists.
  QLabel* Label17;
  QListWidget* ListBox2;
  QLabel* Label18;
  QListWidget* ListBox1;
  // Menus.
  QMenu* mnuFile;
  QAction* mnuOpen;
  QMenu* mnuOpenRecent;
  QAction* N4;
  QAction* mnuSaveBinarySEQ;
  QAction* mnuSaveTextSEQ;
  QAction* N1;
  QAction* mnuExit;
  QMenu* mnuEdit;
  QAction* mnuUndo;
  QAction* mnuRedo;
  QAction* N6;
  QAction* mnuInvertQuatXZ;
  QAction* N2;
  QAction* mnuRenameJoint;
  QAction* mnuDeleteJoint;
  QAction* mnuChangeRoot;
  QAction* N3;
  QAction* mnuRescaledistances;
  QAction* N5;
  QAction* mnuSetFirstFrame;
  // The other forms, created after the window and living as long as it.
  TDataModule1* DataModule1 = nullptr;
  TfrmRescale* frmRescale = nullptr;
  TfrmStretching* frmStretching = nullptr;

  // Loads and saves of more bytes than this (estimated for a save) show the busy cursor and a
  // status-bar message while they run.
  int64_t LongOperationBytes = 2'000'000;

  // Loads FileName (a full path) into the animation and shows it; nothing happens when there is no
  // such file, or when the user keeps unsaved changes rather than lose them.
  void LoadSeqFile(const QString& FileName);
  void UpdateSummary();
  void UpdateJointPane();

  // Menu commands.
  void mnuOpenClick();
  // File > Open Recent: the file at Path, or a message and its removal from the list when it is gone.
  void OpenRecentFile(const QString& Path);
  void mnuExitClick();
  void mnuSaveBinarySEQClick();
  void mnuSaveTextSEQClick();
  void mnuInvertQuatXZClick();
  void mnuRenameJointClick();
  void mnuDeleteJointClick();
  void mnuChangeRootClick();
  void mnuRescaledistancesClick();
  void mnuSetFirstFrameClick();

  // The user picked an item of the joint list or of the frame list.
  void ListBox1Click();
  void ListBox2Click();

  // The start-up open request, queued by the constructor.
  void WMUserOpen();

 protected:
  void closeEvent(QCloseEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;

 private:
  void CreateControls();
  void CreateMenus();
  void FormCreate();
  void FormDestroy();
  bool FormCloseQuery();
  void AskAddEndGroups(bool& Add);
  bool eventFilter(QObject* Watched, QEvent* Event) override;

  // The save commands; true when the file was written.
  bool SaveBinaryCommand();
  bool SaveTextCommand();
  // True when the animation may be replaced or the window closed: nothing unsaved, or the user
  // saved it (in the kind of its file, with the dialogs) or chose to discard it. Before names what
  // is about to happen ("opening another file", "exiting").
  bool MayDiscardChanges(const QString& Before);

  // The views of the document.
  void UpdateTitle();
  void UpdateRecentMenu();
  void FillJointList();
  void FillFrameList();
  void ShowSelectedJoint();
  void ShowCurrentFrame();
  void AnimationReset();
  void AnimationChanged(int Changes);
  // The joint pane's caption for the selected joint.
  QString SelectedJointText() const;
  // The selected joint's name as stored in the animation; false when none is selected.
  bool SelectedJointName(std::string& Name) const;
  // Places the key markers below their group box's frame line.
  void PlaceKeyMarkers();

  // While one exists, selection changes come from code and run no "user picked" handler.
  class TSelectionGuard {
   public:
    explicit TSelectionGuard(TfrmMain& Window) : Owner(Window) { ++Owner.SelectionGuardDepth; }
    ~TSelectionGuard() { --Owner.SelectionGuardDepth; }
    TSelectionGuard(const TSelectionGuard&) = delete;
    TSelectionGuard& operator=(const TSelectionGuard&) = delete;

   private:
    TfrmMain& Owner;
  };
  void SelectRow(QListWidget* List, int Row);
  void ClearList(QListWidget* List);
  static int SelectedIndex(const QListWidget* List);

  // The folder in which a dialog starts after Path was chosen: no trailing separator except at
  // the root.
  static QString FolderOf(const QString& Path);
  // A path as the file system functions of the model take it.
  static std::string FileSystemName(const QString& Path);
  // Remembers the folder of Path, writes the file through Write (which gets the file system's name
  // and answers whether it wrote), reports a failure with the error's own message, and takes the
  // file's name when it was written.
  bool SaveToChosenFile(const QString& Path, uint8_t Kind, int64_t Bytes,
                        const std::function<bool(const std::string&)>& Write);
  // A name typed by the user in the code page of SEQ files; false (and a message) when it holds a
  // character that the code page cannot store.
  bool EncodeTypedName(const QString& Name, std::string& Bytes);

  TqzDialogs& Dialogs;
  QStringList Arguments;
  int SelectionGuardDepth = 0;
  bool Centred = false;

  int SeqTypeRight = 0;
  std::unique_ptr<TRecentFiles> RecentFiles;
  // The start-up open waits once for the window to be on screen, so that it paints first.
  bool StartupOpenWaited = false;
  bool StartupOpenDone = false;
  QString IniFileName;
  QString OpenDir;
  QString SaveDir;
  double ScaleX = 1;
  double ScaleY = 1;
  double ScaleZ = 1;
};

}  // namespace kalivor
