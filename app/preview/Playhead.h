#pragma once

// The current time of the viewer: a frame number, fractions allowed (between two frames during
// playback). One object, held by whoever owns the window's state; the views, the transport and the
// clock read it and set it, and follow its signal. None of them keeps a copy.

#include <QObject>

namespace kalivor {

class TPlayhead : public QObject {
  Q_OBJECT

 public:
  explicit TPlayhead(QObject* Parent = nullptr) : QObject(Parent) {}

  double Time() const { return Current; }
  // Emits TimeChanged when T differs from the present time; a time that is not finite is ignored.
  void SetTime(double T);

 signals:
  void TimeChanged(double T);

 private:
  double Current = 0;
};

}  // namespace kalivor
