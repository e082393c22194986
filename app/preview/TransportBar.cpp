/*
 * Builds the transport row and wires its controls to the shared clock, playhead and selection. The
 * buttons, the loop box and the speed list either write to TPlaybackClock or call StepFrame and
 * JumpToKey. Those two pause playback and set the playhead to a frame found in the motion's frame
 * list or in the selected joint's rotation keys. UpdateControls runs again on play-state and
 * selection changes and enables controls by whether a motion with frames is loaded and the
 * selected joint has keys. Only UpdateFrameLabel follows the time. The timeline and the clock see
 * the animation only after SetMotion.
 */
#include "app/preview/TransportBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

#include <cmath>

#include "app/preview/JointSelection.h"
#include "app/preview/PlaybackClock.h"
#include "app/preview/Playhead.h"
#include "app/preview/Timeline.h"
#include "draw/PoseSheet.h"
#include "motion/FigureMotion.h"

namespace kalivor {

namespace {

// The list starts on 1 through findData(1.0), which needs an exact 1 in this table or no item is
// selected.
constexpr double kSpeeds[] = {0.1, 0.25, 0.5, 1, 1.5, 2, 4};

// A flat tool button with a standard icon of the parent's style; Parent must not be null, since
// its style() is called.
QToolButton* Button(QWidget* Parent, QStyle::StandardPixmap Icon, const QString& Tip) {
  auto* button = new QToolButton(Parent);
  button->setIcon(Parent->style()->standardIcon(Icon));
  button->setToolTip(Tip);
  button->setAutoRaise(true);
  return button;
}

}  // namespace

TTransportBar::TTransportBar(TPlayhead& Playhead, TJointSelection& Selection, TPlaybackClock& Clock, QWidget* Parent)
    : QWidget(Parent), Playhead(Playhead), Selection(Selection), Clock(Clock) {
  btPlay = Button(this, QStyle::SP_MediaPlay, tr("Play (Space)"));
  btPreviousKey = Button(this, QStyle::SP_MediaSkipBackward, tr("Previous key of the selected joint"));
  btPreviousFrame = Button(this, QStyle::SP_MediaSeekBackward, tr("One frame back"));
  btNextFrame = Button(this, QStyle::SP_MediaSeekForward, tr("One frame on"));
  btNextKey = Button(this, QStyle::SP_MediaSkipForward, tr("Next key of the selected joint"));
  cbLoop = new QCheckBox(tr("Loop"), this);
  // Starts from the clock's state; after that the box drives the clock, not the other way round.
  cbLoop->setChecked(Clock.Loop());
  cbSpeed = new QComboBox(this);
  cbSpeed->setToolTip(tr("Playback speed"));
  // Each item keeps its speed as item data, and SetSpeed receives that value, not the caption
  // text.
  for (const double speed : kSpeeds) cbSpeed->addItem(FrameCaption(speed) + QStringLiteral("x"), speed);
  // Set before the connect below, so this does not call SetSpeed and the clock keeps its own
  // starting speed.
  cbSpeed->setCurrentIndex(cbSpeed->findData(1.0));
  Timeline = new TTimeline(Playhead, Selection, this);
  lblFrame = new QLabel(this);
  // Reserves room for a seven-digit frame with one decimal over a seven-digit last frame, so the
  // row does not shift as the text grows.
  lblFrame->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000000.0 / 0000000")));

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->setSpacing(2);
  for (QWidget* w : std::initializer_list<QWidget*>{btPlay, btPreviousKey, btPreviousFrame, btNextFrame, btNextKey})
    layout->addWidget(w);
  // Stretch 1 gives the timeline all the width left over.
  layout->addWidget(Timeline, 1);
  layout->addWidget(lblFrame);
  layout->addWidget(cbLoop);
  layout->addWidget(cbSpeed);

  connect(btPlay, &QToolButton::clicked, &Clock, &TPlaybackClock::TogglePlay);
  connect(btPreviousFrame, &QToolButton::clicked, this, [this] { StepFrame(-1); });
  connect(btNextFrame, &QToolButton::clicked, this, [this] { StepFrame(1); });
  connect(btPreviousKey, &QToolButton::clicked, this, [this] { JumpToKey(-1); });
  connect(btNextKey, &QToolButton::clicked, this, [this] { JumpToKey(1); });
  connect(cbLoop, &QCheckBox::toggled, &Clock, &TPlaybackClock::SetLoop);
  connect(cbSpeed, &QComboBox::currentIndexChanged, this,
          [this](int Index) { this->Clock.SetSpeed(cbSpeed->itemData(Index).toDouble()); });
  connect(&Clock, &TPlaybackClock::PlayingChanged, this, &TTransportBar::UpdateControls);
  // During playback only the frame number changes, up to 60 times a second.
  connect(&Playhead, &TPlayhead::TimeChanged, this, &TTransportBar::UpdateFrameLabel);
  connect(&Selection, &TJointSelection::Changed, this, &TTransportBar::UpdateControls);
  // Sets the icons, enabled states and label once, before any signal arrives.
  UpdateControls();
}

void TTransportBar::SetMotion(const TFigureMotion* NewMotion) {
  Motion = NewMotion;
  Timeline->SetMotion(Motion);
  // With no motion the clock keeps its old range, and only the controls are disabled.
  if (Motion) Clock.SetRange(Motion->FirstFrame(), Motion->LastFrame(), Motion->Keys().FramesPerSecond());
  UpdateControls();
}

void TTransportBar::StepFrame(int Direction) {
  if (!Motion) return;
  // Pauses even when no frame is found, so a step at the end still stops playback.
  Clock.Pause();
  int32_t frame = 0;
  const auto frames = Motion->Keys().FrameNumbers();
  // The step lands on an item of the frame list found from the present time; when none is found,
  // the time stays.
  if (Direction < 0 ? PreviousKeyFrame(frames, Playhead.Time(), frame) : NextKeyFrame(frames, Playhead.Time(), frame))
    Playhead.SetTime(frame);
}

void TTransportBar::JumpToKey(int Direction) {
  if (!Motion) return;
  const int joint = Motion->Keys().JointIndex(JointNameBytes(Selection.Joint()));
  // With no selection, or a joint without keys, nothing happens and playback is not paused.
  if (joint < 0) return;
  Clock.Pause();
  int32_t frame = 0;
  const auto keys = Motion->Keys().JointRotation(joint).Frames();
  if (Direction < 0 ? PreviousKeyFrame(keys, Playhead.Time(), frame) : NextKeyFrame(keys, Playhead.Time(), frame))
    Playhead.SetTime(frame);
}

void TTransportBar::UpdateControls() {
  const bool playing = Clock.IsPlaying();
  btPlay->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
  btPlay->setToolTip(playing ? tr("Pause (Space)") : tr("Play (Space)"));
  // A motion with an empty frame list counts as not loaded, which disables play, frame steps and
  // the timeline.
  const bool loaded = Motion != nullptr && !Motion->Keys().FrameNumbers().empty();
  // The key buttons need a selected joint that the motion's keys know by name.
  const bool hasKeys = loaded && Motion->Keys().JointIndex(JointNameBytes(Selection.Joint())) >= 0;
  for (QWidget* w : std::initializer_list<QWidget*>{btPlay, btPreviousFrame, btNextFrame, Timeline}) w->setEnabled(loaded);
  btPreviousKey->setEnabled(hasKeys);
  btNextKey->setEnabled(hasKeys);
  UpdateFrameLabel();
}

void TTransportBar::UpdateFrameLabel() {
  // Cleared, not filled with a range, when nothing can be played.
  if (!Motion || Motion->Keys().FrameNumbers().empty()) {
    lblFrame->clear();
    return;
  }
  // One decimal while between frames, none on a frame.
  const double shown = std::round(Playhead.Time() * 10) / 10;
  // Example: a time of 12.34 is rounded to 12.3 before it is formatted.
  lblFrame->setText(FrameCaption(shown) + QStringLiteral(" / ") + FrameCaption(Motion->LastFrame()));
}

}  // namespace kalivor
