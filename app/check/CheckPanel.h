#pragma once

// Tools > Check Animation: a window beside the viewer that lists the findings of the quality report
// (motion/AnimationCheck.h) for the document's animation, checked again after every change while
// it is shown. Double-clicking a finding (or Enter on it) makes its frame the current frame and
// selects its joint, in the document that every view follows.

#include <QWidget>
#include <vector>

#include "motion/AnimationCheck.h"

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace kalivor {

class TAnimationDocument;

class TCheckPanel : public QWidget {
  Q_OBJECT

 public:
  // A tool window of Parent.
  TCheckPanel(TAnimationDocument& Document, QWidget* Parent);

  QLabel* lblSummary;
  // Severity, code, frame, joint, message; one row per finding, in the report's order.
  QTreeWidget* lstFindings;

  // Checks the animation again and lists what it finds.
  void Refresh();
  const std::vector<TCheckFinding>& Findings() const { return Shown; }
  // The frame and joint of the finding in Row, chosen in the document (what a double-click does).
  void GoToFinding(int Row);

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  void AnimationChanged();

  TAnimationDocument& Document;
  std::vector<TCheckFinding> Shown;
};

}  // namespace kalivor
