#pragma once

// The Edit menu: Undo and Redo of the document's undo stack, and the edits of the animation
// (invert the sign of the quaternions' x and z, rename or delete the selected joint, rename the
// root, rescale the distances, set the first frame). Each edit asks what it needs through the
// dialogs and runs as one step of the undo stack. The menu is enabled while an animation is loaded.

#include <QObject>
#include <QString>

#include <string>

class QAction;
class QMenu;
class QWidget;

namespace kalivor {

class TAnimationDocument;
class TDialogs;
class TRescaleDialog;
struct TWindowSettings;

class TEditCommands : public QObject {
  Q_OBJECT

 public:
  // Fills Menu; the rescale dialog is a child of DialogParent. The rescale factors are kept in
  // Settings between uses.
  TEditCommands(TAnimationDocument& Document, TDialogs& Dialogs, TWindowSettings& Settings, QMenu& Menu,
                QWidget& DialogParent);

  QAction* mnuUndo;
  QAction* mnuRedo;
  QAction* mnuInvertQuatXZ;
  QAction* mnuRenameJoint;
  QAction* mnuDeleteJoint;
  QAction* mnuChangeRoot;
  QAction* mnuRescaledistances;
  QAction* mnuSetFirstFrame;
  TRescaleDialog* RescaleDialog;

  void mnuInvertQuatXZClick();
  void mnuRenameJointClick();
  void mnuDeleteJointClick();
  void mnuChangeRootClick();
  void mnuRescaledistancesClick();
  void mnuSetFirstFrameClick();

 private:
  void UpdateEnabled();
  // A name typed by the user in the code page of SEQ files; false (and a message) when it holds a
  // character that the code page cannot store.
  bool EncodeTypedName(const QString& Name, std::string& Bytes);

  TAnimationDocument& Document;
  TDialogs& Dialogs;
  TWindowSettings& Settings;
  QMenu& Menu;
};

}  // namespace kalivor
