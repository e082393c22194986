#pragma once

// The viewer's test fixture: a fresh main window per test, with its settings file in a temporary
// folder and the scripted modal layer, plus the small animations the tests open.

#include <QListWidget>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ScriptedDialogs.h"
#include "app/widgets/CaptionGroupBox.h"
#include "app/widgets/CaptionLabel.h"
#include "app/window/BvhCommands.h"
#include "app/window/CurvesDock.h"
#include "app/window/EditCommands.h"
#include "app/window/FigureCommands.h"
#include "app/window/FileCommands.h"
#include "app/window/Inspector.h"
#include "app/window/MainWindow.h"
#include "app/window/PreviewLayout.h"
#include "app/window/ToolsMenu.h"
#include "app/window/UnplacedJointsLabel.h"
#include "support/TestSupport.h"

namespace kalivor::test {

// Binary "wave.seq": model "wave", root "pelvis", joints pelvis, head, neck; frames 1, 4, 7.
// Frame 1: figure location (0.5, -0.5, 1.5) and rotation (identity) all keys, pelvis key identity.
// Frame 4: only the figure's location y (0.25) is a key; head key (-0.5, 0.5, 0.5, 0.5) (x, y, z, w).
// Frame 7: no figure keys; pelvis key 90 degrees about x. Four end groups. Written by SaveBinary.
std::string WriteWaveBinary(const std::string& Path);

// Text "walk.seq": pelvis rows at 0, 50 and 100, head rows at 0 and 100 only (so frame 50 has no
// head sample). Pelvis location at 0 is (0.5, -0.25, 1); head at 0 is 90 degrees about x with
// location (1, 2, 3).
std::string WriteWalkText(const std::string& Path);

// Binary file written byte by byte (end groups and frame numbers exactly as given).
std::string WriteBytesFile(const std::string& Path, const std::vector<uint8_t>& Bytes);

class TViewerTest : public ::testing::Test {
 protected:
  void TearDown() override;

  // Creates and shows the window; Arguments are the command line without the program name.
  TMainWindow& Start(const QStringList& Arguments = {});
  // The Open command with Path chosen in the open dialog.
  void OpenFile(const std::string& Path);
  // Closes and destroys the window (which writes the settings file).
  void Stop();

  QString IniPath() const { return QString::fromStdString(Dir.File("kalivor.ini")); }
  std::string DirText() const { return Dir.Path().string(); }
  std::string ReadIni() const { return ReadText(Dir.File("kalivor.ini")); }

  static QStringList Items(const QListWidget* List);
  static int SelectedRow(const QListWidget* List);
  // A left click on the item in Row, as the user makes it.
  static void ClickRow(QListWidget* List, int Row);
  // The captions of the joint pane's five value and marker labels: the quaternion, its key marker, the
  // axis and angle, the translation's key marker, the translation.
  QStringList JointLabels() const;
  // Nothing loaded: empty lists, saving and editing disabled, the joint caption JointCaption, frame
  // 0 and every value label and key marker empty.
  void ExpectNothingShown(const QString& JointCaption) const;

  TTempDir Dir;
  TScriptedDialogs Dialogs;
  std::unique_ptr<TMainWindow> Window;
};

}  // namespace kalivor::test
