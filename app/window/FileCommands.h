#pragma once

// The File menu's commands on SEQ files: Open (a .bvh file is imported), Open Recent, a file
// dropped on the window or named on the command line, Save Binary and Save Text with their
// dialogs. Before anything replaces an animation with unsaved changes the user is asked about them
// (TUnsavedChangesGuard). Loads and saves of many bytes show the busy cursor and a status-bar
// message while they run; a failure is shown with the reader's or the writer's own message.

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>

#include "app/recent/RecentFiles.h"
#include "app/window/UnsavedChangesGuard.h"

class QAction;
class QMenu;
class QMimeData;
class QStatusBar;
class QWidget;

namespace kalivor {

class TAnimationDocument;
class TDialogs;
class TDocumentMotion;
class TFileDialogs;
class TIniFile;
class TStretchingDialog;
struct TWindowSettings;

class TFileCommands : public QObject {
  Q_OBJECT

 public:
  // Adds its items to Menu (Open, Open Recent, a separator, Save Binary, Save Text); the dialogs
  // are children of DialogParent. Motion gives the skeleton that a BVH import is fitted to.
  TFileCommands(TAnimationDocument& Document, const TDocumentMotion& Motion, TDialogs& Dialogs,
                TWindowSettings& Settings, QMenu& Menu, QStatusBar& StatusBar, QWidget& DialogParent);

  QAction* mnuOpen;
  QMenu* mnuOpenRecent;
  QAction* mnuSaveBinarySEQ;
  QAction* mnuSaveTextSEQ;
  // The open and the save dialog, whose settings persist between uses.
  TFileDialogs* FileDialogs;
  TStretchingDialog* StretchingDialog;
  TRecentFiles RecentFiles;
  TUnsavedChangesGuard Guard;

  // Loads and saves of more bytes than this (estimated for a save) show the busy cursor and a
  // status-bar message while they run.
  int64_t LongOperationBytes = 2'000'000;

  // Loads FileName (a full path) into the animation and shows it; nothing happens when there is no
  // such file, or when the user keeps unsaved changes rather than lose them.
  void LoadSeqFile(const QString& FileName);
  void mnuOpenClick();
  // File > Open Recent: the file at Path, or a message and its removal from the list when it is gone.
  void OpenRecentFile(const QString& Path);
  // The save commands; true when the file was written.
  bool SaveBinaryCommand();
  bool SaveTextCommand();

  // The local file that a drag carries, or an empty text when it carries none.
  static QString DroppedFile(const QMimeData& Data);

  // The recent files, section "Recent Files" of the settings file.
  void ReadSettings(const TIniFile& Ini);
  void WriteSettings(TIniFile& Ini) const;

 private:
  void UpdateRecentMenu();
  void UpdateEnabled();
  void AskAddEndGroups(bool& Add);
  // Remembers the folder of Path, writes the file through Write (which gets the file system's name
  // and answers whether it wrote), reports a failure with the error's own message, and takes the
  // file's name when it was written.
  bool SaveToChosenFile(const QString& Path, uint8_t Kind, int64_t Bytes,
                        const std::function<bool(const std::string&)>& Write);

  TAnimationDocument& Document;
  const TDocumentMotion& Motion;
  TDialogs& Dialogs;
  TWindowSettings& Settings;
  QStatusBar& StatusBar;
};

}  // namespace kalivor
