#pragma once

// The viewer's main window: the summary pane, the frame and joint panes, the two lists, the menus
// and their commands, the settings file, and the one animation of the run.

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

class TDataModule1;
class TfrmRescale;
class TfrmStretching;
class TqzDialogs;
class TqzLabel;
class TqzSeqAnim;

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

  // Summary pane.
  QGroupBox* GroupBox3;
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
  QGroupBox* GroupBox1;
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
  QAction* N4;
  QAction* mnuSaveBinarySEQ;
  QAction* mnuSaveTextSEQ;
  QAction* N1;
  QAction* mnuExit;
  QMenu* mnuEdit;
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

  // Loads FileName (a full path) into the animation and shows it; nothing happens when there is no
  // such file.
  void LoadSeqFile(const QString& FileName);
  void UpdateSummary();
  void UpdateJointPane();

  // Menu commands.
  void mnuOpenClick();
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
  void SaveToChosenFile(const QString& Path, const std::function<bool(const std::string&)>& Write);
  // A name typed by the user in the code page of SEQ files; false (and a message) when it holds a
  // character that the code page cannot store.
  bool EncodeTypedName(const QString& Name, std::string& Bytes);

  TqzDialogs& Dialogs;
  QStringList Arguments;
  int SelectionGuardDepth = 0;
  bool Centred = false;

  int SeqTypeRight = 0;
  std::unique_ptr<TqzSeqAnim> Anim;
  QString CurrentFileName;
  int32_t CurrentFrame = 0;
  QString CurrentJoint;
  QString IniFileName;
  QString OpenDir;
  QString SaveDir;
  double ScaleX = 1;
  double ScaleY = 1;
  double ScaleZ = 1;
};

}  // namespace kalivor
