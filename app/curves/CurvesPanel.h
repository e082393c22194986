#pragma once

// The curves dock's content: the channels to draw, Frame Selected, Frame All and the time axis's
// unit in a bar at the top, the curves of the selected joint (and of the joints added with Ctrl and
// a click in the joint list) above the dope sheet, both on one time window. It shows the document's state (the playhead, the selected
// joint) and the motion's key index, which it shares with the preview; what it keeps of its own
// is how it shows them: the channels, the time window, the joints added.

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "draw/CurveChannels.h"
#include "draw/JointLocationKeys.h"
#include "draw/TimeAxis.h"

class QLabel;
class QListWidget;
class QToolButton;

namespace kalivor {

class TAnimationDocument;
class TCurvesTimeWindow;
class TCurvesView;
class TDocumentMotion;
class TDopeSheetView;

class TCurvesPanel : public QWidget {
  Q_OBJECT

 public:
  TCurvesPanel(TAnimationDocument& Document, TDocumentMotion& Motion, QWidget* Parent = nullptr);

  TCurvesTimeWindow* TimeWindow;
  TCurvesView* CurvesView;
  TDopeSheetView* DopeSheet;
  QToolButton* btFrameSelected;
  QToolButton* btFrameAll;
  // Checked: the time axis counts seconds, not the file's frames.
  QToolButton* btSeconds;
  // Names the joints whose curves are shown.
  QLabel* lblJoints;
  // The check button of a channel.
  QToolButton* ChannelButton(ECurveChannel Channel) const { return Buttons[static_cast<int>(Channel)]; }

  TCurveChannels Channels() const;
  void SetChannels(TCurveChannels Channels);
  ETimeUnit TimeUnit() const;
  void SetTimeUnit(ETimeUnit Unit);

  // The joints shown besides the selected one, by name, in the order they were added.
  const QStringList& ExtraJoints() const { return Extra; }
  // Adds the joint named Name, or removes it when it is shown already; the selected joint stays.
  void ToggleExtraJoint(const QString& Name);
  // Ctrl and a left click on a joint of List toggles it with ToggleExtraJoint and leaves the
  // list's selection alone.
  void WatchJointList(QListWidget* List);

 signals:
  void ChannelsChanged();

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void showEvent(QShowEvent* Event) override;

 private:
  void MotionRebuilt();
  void AnimationReset();
  void UpdateJoints();
  void RebuildLocationKeys();

  TAnimationDocument& Document;
  TDocumentMotion& Motion;
  QToolButton* Buttons[kCurveChannelCount] = {};
  QStringList Extra;
  QPointer<QListWidget> JointList;
  QPointer<QWidget> JointListViewport;
  TJointLocationKeys LocationKeys;
  // The location keys are built only while the panel is shown.
  bool LocationKeysStale = true;
};

}  // namespace kalivor
