#pragma once

// The curves dock: the curves of the selected joint and the dope sheet (TCurvesPanel), docked at
// the bottom of the main window. It is shown and hidden from the View menu alone (no close button
// of its own), so that the menu and the settings always agree; TPreviewLayout decides when.

#include <QDockWidget>

class QListWidget;

namespace kalivor {

class TAnimationDocument;
class TCurvesPanel;
class TDocumentMotion;

class TCurvesDock : public QDockWidget {
  Q_OBJECT

 public:
  // The panel draws Motion's curves of the document's selected joint; Ctrl and a click in JointList
  // adds a joint's curves to it.
  TCurvesDock(TAnimationDocument& Document, TDocumentMotion& Motion, QListWidget* JointList, QWidget* Parent);

  TCurvesPanel* Panel;
};

}  // namespace kalivor
