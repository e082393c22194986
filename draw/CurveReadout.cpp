/*
 * Writes readout numbers with a fixed count of decimals per group, switching to the shortest form
 * from a magnitude of 1e15. Times are written either in seconds or as a frame number.
 */
#include "draw/CurveReadout.h"

#include <cmath>
#include <string>

#include "model/NumberText.h"

namespace kalivor {

namespace {

QString Number(double Value, int Decimals) {
  const std::string text = std::fabs(Value) < 1e15 ? FormatFixed(Value, Decimals) : FormatShortest(Value);
  return QString::fromLatin1(text.data(), static_cast<int>(text.size()));
}

}  // namespace

QString CurveValueText(ECurveChannel Channel, double Value) {
  switch (GroupOf(Channel)) {
    case ECurveGroup::Quaternion: return Number(Value, 4);
    case ECurveGroup::Angle:
    case ECurveGroup::Euler: return Number(Value, 2) + QChar(0x00B0);
    case ECurveGroup::Location: break;
  }
  return Number(Value, 3) + " m";
}

QString CurveTimeText(double Time, ETimeUnit Unit, double FramesPerSecond) {
  // Time counts frames, so seconds are Time / FramesPerSecond; for example, 250 at 30 fps gives
  // "8.333 s".
  if (ShownTimeUnit(Unit, FramesPerSecond) == ETimeUnit::Seconds) return Number(Time / FramesPerSecond, 3) + " s";
  return "frame " + Number(Time, 0);
}

}  // namespace kalivor
