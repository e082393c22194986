#pragma once

// What the viewer keeps of its curves in the settings file, section "Curves": whether the dock is
// shown, which channels are drawn and whether the time axis counts frames or seconds. As for the preview, a key is written when the file had it or
// when its value is not the default, so that a window used as it came leaves the file as it was.

#include <set>
#include <string>

#include "draw/CurveChannels.h"
#include "draw/TimeAxis.h"

namespace kalivor {

class TIniFile;

struct TCurvesSettings {
  bool Visible = false;
  TCurveChannels Channels = TCurveChannels::Default();
  ETimeUnit TimeUnit = ETimeUnit::Frames;

  // Reads every key that the file has; a value that cannot be read is ignored.
  void Read(const TIniFile& Ini);
  // Writes each key that Read found, and each whose value differs from the default.
  void Write(TIniFile& Ini) const;

 private:
  std::set<std::string> KeysRead;
};

}  // namespace kalivor
