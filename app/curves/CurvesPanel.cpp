/*
 * Builds the curves dock: a bar of channel, seconds and framing buttons and a joints label, above
 * a splitter with the curves view over the dope sheet. Both views share the document's playhead
 * and one TCurvesTimeWindow, so they zoom and pan together. The panel follows three signals: a
 * rebuild of the motion hands the new motion and range to the views, a reset of the animation
 * clears the extra joints and fits the window, and a change of the selected joint resolves the
 * selected joint and Extra to joint indices again. The dope sheet's location keys are built only
 * while the panel is visible. WatchJointList adds Ctrl-click handling on a joint list.
 */
#include "app/curves/CurvesPanel.h"

#include <QBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QSplitter>
#include <QToolButton>

#include <vector>

#include "app/curves/CurvesTimeWindow.h"
#include "app/curves/CurvesView.h"
#include "app/curves/DopeSheetView.h"
#include "app/document/AnimationDocument.h"
#include "app/document/DocumentMotion.h"
#include "app/preview/JointSelection.h"
#include "app/preview/Playhead.h"
#include "draw/CurvesPainter.h"
#include "motion/FigureMotion.h"

namespace kalivor {

namespace {

// One row of the button table: the channel, the button's object name, its text and its tooltip.
struct TChannelButton {
  ECurveChannel Channel;
  const char* Name;
  const char* Text;
  const char* Tip;
};

// The buttons appear in the table's order, but they are stored by channel value, so the table's
// order sets only the layout.
const TChannelButton kChannelButtons[kCurveChannelCount] = {
    {ECurveChannel::QuatX, "btQuatX", "qx", "Quaternion x"},
    {ECurveChannel::QuatY, "btQuatY", "qy", "Quaternion y"},
    {ECurveChannel::QuatZ, "btQuatZ", "qz", "Quaternion z"},
    {ECurveChannel::QuatW, "btQuatW", "qw", "Quaternion w"},
    {ECurveChannel::Angle, "btAngle", "angle", "The rotation's angle, 0 to 360 degrees"},
    {ECurveChannel::EulerZ, "btEulerZ", "ez", "Euler angle about z (intrinsic Z, X, Y; degrees, unwrapped)"},
    {ECurveChannel::EulerX, "btEulerX", "ex", "Euler angle about x (intrinsic Z, X, Y; degrees, unwrapped)"},
    {ECurveChannel::EulerY, "btEulerY", "ey", "Euler angle about y (intrinsic Z, X, Y; degrees, unwrapped)"},
    {ECurveChannel::LocationX, "btLocationX", "lx", "The figure's location x (metres)"},
    {ECurveChannel::LocationY, "btLocationY", "ly", "The figure's location y (metres)"},
    {ECurveChannel::LocationZ, "btLocationZ", "lz", "The figure's location z (metres)"}};

}  // namespace

TCurvesPanel::TCurvesPanel(TAnimationDocument& Document, TDocumentMotion& Motion, QWidget* Parent)
    : QWidget(Parent), Document(Document), Motion(Motion) {
  TimeWindow = new TCurvesTimeWindow(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(2, 2, 2, 2);
  column->setSpacing(2);

  auto* bar = new QHBoxLayout;
  bar->setSpacing(2);
  bar->addWidget(new QLabel("Channels:", this));
  for (const TChannelButton& entry : kChannelButtons) {
    auto* button = new QToolButton(this);
    button->setObjectName(entry.Name);
    button->setText(entry.Text);
    button->setToolTip(entry.Tip);
    button->setCheckable(true);
    button->setAutoRaise(true);
    // Indexed by channel value, which Channels, SetChannels and ChannelButton all rely on.
    Buttons[static_cast<int>(entry.Channel)] = button;
    // A gap between the groups.
    if (entry.Channel == ECurveChannel::Angle || entry.Channel == ECurveChannel::EulerZ ||
        entry.Channel == ECurveChannel::LocationX)
      bar->addSpacing(8);
    bar->addWidget(button);
    // A click by the user passes the whole set to the view; SetChannels blocks these signals and
    // does the same work once.
    connect(button, &QToolButton::toggled, this, [this] {
      CurvesView->SetChannels(Channels());
      emit ChannelsChanged();
    });
  }
  bar->addSpacing(12);
  lblJoints = new QLabel(this);
  lblJoints->setObjectName("lblCurvesJoints");
  lblJoints->setToolTip("Ctrl and a click in the joint list adds a joint's curves, or removes them");
  bar->addWidget(lblJoints, 1);
  btSeconds = new QToolButton(this);
  btSeconds->setObjectName("btSeconds");
  btSeconds->setText("Seconds");
  btSeconds->setToolTip("Count the time axis in seconds instead of the file's frame numbers");
  btSeconds->setCheckable(true);
  btSeconds->setAutoRaise(true);
  bar->addWidget(btSeconds);
  btFrameSelected = new QToolButton(this);
  btFrameSelected->setObjectName("btFrameSelected");
  btFrameSelected->setText("Frame Selected");
  btFrameSelected->setToolTip("Fit the selected joint's lanes to the values in the time window (F)");
  bar->addWidget(btFrameSelected);
  btFrameAll = new QToolButton(this);
  btFrameAll->setObjectName("btFrameAll");
  btFrameAll->setText("Frame All");
  btFrameAll->setToolTip("Show the whole animation, every lane fitted to all of its values (A or Home)");
  bar->addWidget(btFrameAll);
  column->addLayout(bar);

  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->setObjectName("CurvesSplitter");
  splitter->setChildrenCollapsible(false);
  // Both views take the same playhead and time window, so scrubbing, zooming and panning in one
  // moves the other.
  CurvesView = new TCurvesView(*Document.Playhead(), *TimeWindow, splitter);
  CurvesView->setObjectName("CurvesView");
  DopeSheet = new TDopeSheetView(*Document.Playhead(), *Document.JointSelection(), *TimeWindow, splitter);
  DopeSheet->setObjectName("DopeSheet");
  splitter->addWidget(CurvesView);
  splitter->addWidget(DopeSheet);
  // The curves' lanes want more room than the dope sheet's rows.
  splitter->setStretchFactor(0, 2);
  splitter->setStretchFactor(1, 1);
  column->addWidget(splitter, 1);

  // This must come after CurvesView exists, because SetChannels passes the set to it.
  SetChannels(TCurveChannels::Default());
  connect(btFrameSelected, &QToolButton::clicked, CurvesView, &TCurvesView::FrameSelected);
  connect(btFrameAll, &QToolButton::clicked, CurvesView, &TCurvesView::FrameAll);
  connect(btSeconds, &QToolButton::toggled, this, [this] { CurvesView->SetTimeUnit(TimeUnit()); });
  // While the animation plays, the window pages along with the playhead.
  connect(Document.Playhead(), &TPlayhead::TimeChanged, TimeWindow, &TCurvesTimeWindow::Reveal);
  connect(&Motion, &TDocumentMotion::Rebuilt, this, &TCurvesPanel::MotionRebuilt);
  connect(&Document, &TAnimationDocument::AnimationReset, this, &TCurvesPanel::AnimationReset);
  connect(Document.JointSelection(), &TJointSelection::Changed, this, &TCurvesPanel::UpdateJoints);
  // MotionRebuilt sets the range without fitting; AnimationReset then clears the extras and fits
  // the window to the whole range.
  MotionRebuilt();
  AnimationReset();
}

TCurveChannels TCurvesPanel::Channels() const {
  TCurveChannels channels;
  // Each channel is on exactly when its button is checked.
  for (int i = 0; i < kCurveChannelCount; ++i) channels.Set(static_cast<ECurveChannel>(i), Buttons[i]->isChecked());
  return channels;
}

void TCurvesPanel::SetChannels(TCurveChannels Channels) {
  for (int i = 0; i < kCurveChannelCount; ++i) {
    // Blocks the toggled lambda, so the view gets the set once and ChannelsChanged is emitted once
    // rather than once per button.
    const QSignalBlocker quiet(Buttons[i]);
    Buttons[i]->setChecked(Channels.Has(static_cast<ECurveChannel>(i)));
  }
  CurvesView->SetChannels(Channels);
  emit ChannelsChanged();
}

ETimeUnit TCurvesPanel::TimeUnit() const { return btSeconds->isChecked() ? ETimeUnit::Seconds : ETimeUnit::Frames; }

void TCurvesPanel::SetTimeUnit(ETimeUnit Unit) {
  btSeconds->setChecked(Unit == ETimeUnit::Seconds);
  // Called directly because setChecked emits toggled only when the state changes, and the view
  // must follow either way.
  CurvesView->SetTimeUnit(Unit);
}

void TCurvesPanel::ToggleExtraJoint(const QString& Name) {
  // The selected joint is always shown, so it is never added as an extra.
  if (Name.isEmpty() || Name == Document.JointSelection()->Joint()) return;
  // removeOne fails when the name is absent, and the name is then appended; a second toggle of the
  // same name removes it.
  if (!Extra.removeOne(Name)) Extra << Name;
  UpdateJoints();
}

void TCurvesPanel::WatchJointList(QListWidget* List) {
  // Both are QPointers, which become null when the widget is destroyed; eventFilter checks them
  // before use.
  JointList = List;
  JointListViewport = List->viewport();
  JointListViewport->installEventFilter(this);
}

bool TCurvesPanel::eventFilter(QObject* Watched, QEvent* Event) {
  // The list is not asked for its viewport here: the filter also sees the events of the viewport's
  // destruction, when the list is a list no more.
  if ((Event->type() == QEvent::MouseButtonPress || Event->type() == QEvent::MouseButtonDblClick) && JointList &&
      JointListViewport && Watched == JointListViewport) {
    auto* mouse = static_cast<QMouseEvent*>(Event);
    // Ctrl and a left press toggle the joint under the pointer. Both the press and the
    // double-click are consumed, so the list's selection stays and a double-click does not toggle
    // twice. Other clicks pass through.
    if (mouse->button() == Qt::LeftButton && (mouse->modifiers() & Qt::ControlModifier)) {
      if (Event->type() == QEvent::MouseButtonPress)
        if (const QListWidgetItem* item = JointList->itemAt(mouse->position().toPoint())) ToggleExtraJoint(item->text());
      return true;
    }
  }
  return QWidget::eventFilter(Watched, Event);
}

void TCurvesPanel::showEvent(QShowEvent* Event) {
  QWidget::showEvent(Event);
  // The keys left stale while the panel was hidden are rebuilt as it appears.
  if (LocationKeysStale) RebuildLocationKeys();
}

void TCurvesPanel::RebuildLocationKeys() {
  LocationKeys.Rebuild(Document.Anim());
  LocationKeysStale = false;
  // The dope sheet gets the keys only once they have been rebuilt for the current animation.
  DopeSheet->SetMotion(&Motion.Motion(), &LocationKeys);
}

void TCurvesPanel::MotionRebuilt() {
  const TFigureMotion& motion = Motion.Motion();
  CurvesView->SetMotion(&motion);
  // Reading every sample for the joints' location keys is worth it only while the sheet shows.
  LocationKeysStale = true;
  // A hidden panel gives the dope sheet the motion without location keys (nullptr) until its
  // showEvent rebuilds them.
  if (isVisible())
    RebuildLocationKeys();
  else
    DopeSheet->SetMotion(&motion, nullptr);
  // Fit is false, so the window keeps its times unless the range moved while the window showed all
  // of it.
  TimeWindow->SetRange(motion.FirstFrame(), motion.LastFrame(), false);
  UpdateJoints();
}

void TCurvesPanel::AnimationReset() {
  // A new animation drops the added joints, and its whole range is shown.
  Extra.clear();
  TimeWindow->FitAll();
  UpdateJoints();
}

void TCurvesPanel::UpdateJoints() {
  const TKeyIndex& keys = Motion.Motion().Keys();
  const QString selected = Document.JointSelection()->Joint();
  std::vector<int> joints;
  QStringList names;
  // -1 when nothing is selected or when the motion's key index has no joint of that name.
  const int selectedJoint = selected.isEmpty() ? -1 : keys.JointIndex(JointNameBytes(selected));
  if (selectedJoint >= 0) {
    joints.push_back(selectedJoint);
    names << selected;
  }
  // A joint added before it was selected, or deleted since, is not shown twice, or at all.
  for (const QString& name : Extra) {
    const int joint = keys.JointIndex(JointNameBytes(name));
    if (joint < 0 || joint == selectedJoint) continue;
    joints.push_back(joint);
    names << name;
  }
  // Selected joint first, then the extras in the order they were added; the highlighted joint is
  // the selected one, or -1.
  CurvesView->SetJoints(joints, selectedJoint);
  lblJoints->setText(names.isEmpty() ? QString("No joint selected") : names.join(", "));
}

}  // namespace kalivor
