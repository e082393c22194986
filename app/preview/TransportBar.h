#pragma once

// The transport under the preview: play/pause, loop, speed (0.1x to 4x), one frame back and on,
// the previous and next rotation key of the selected joint, the timeline with that joint's key
// ticks, and the present frame number. It drives the clock and moves the playhead; the time and
// the selection stay outside states.

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QToolButton;

namespace kalivor {

class TFigureMotion;
class TJointSelection;
class TPlaybackClock;
class TPlayhead;
class TTimeline;

class TTransportBar : public QWidget {
  Q_OBJECT

 public:
  TTransportBar(TPlayhead& Playhead, TJointSelection& Selection, TPlaybackClock& Clock, QWidget* Parent = nullptr);

  // Not owned; nullptr for no animation. Sets the clock's range and rate from the animation. Call
  // again after the motion was rebuilt.
  void SetMotion(const TFigureMotion* Motion);

  // One frame of the animation (one item of the frame list) back (-1) or on (+1); pauses playback.
  void StepFrame(int Direction);
  // The selected joint's previous (-1) or next (+1) rotation key; pauses playback.
  void JumpToKey(int Direction);

  QToolButton* btPlay;
  QCheckBox* cbLoop;
  QComboBox* cbSpeed;
  QToolButton* btPreviousFrame;
  QToolButton* btNextFrame;
  QToolButton* btPreviousKey;
  QToolButton* btNextKey;
  TTimeline* Timeline;
  QLabel* lblFrame;

 private:
  void UpdateControls();
  void UpdateFrameLabel();

  TPlayhead& Playhead;
  TJointSelection& Selection;
  TPlaybackClock& Clock;
  const TFigureMotion* Motion = nullptr;
};

}  // namespace kalivor
