/*
 * Reads and writes the curves dock's three keys in the Curves section of an INI file. Read falls
 * back to kMissing to tell a missing key from an empty one, records in KeysRead every key that was
 * present, even one with an unreadable value, and leaves a field unchanged when its value cannot
 * be read. Write compares each field with a default-constructed instance and writes a key that
 * differs or that Read found.
 */
#include "app/curves/CurvesSettings.h"

#include "app/settings/IniFile.h"

namespace kalivor {

namespace {

const char* const kSection = "Curves";
// No value that the file can hold is a lone control character.
const std::string kMissing("\x01");

}  // namespace

void TCurvesSettings::Read(const TIniFile& Ini) {
  // Cleared first, so a second Read reflects only the latest file.
  KeysRead.clear();
  const std::string visible = Ini.ReadString(kSection, "Visible", kMissing);
  if (visible != kMissing) {
    KeysRead.insert("Visible");
    // Only "0" and "1" are read; another value such as "yes" leaves Visible unchanged, but the key
    // still counts as read, so Write rewrites it as "0" or "1".
    if (visible == "0" || visible == "1") Visible = visible == "1";
  }
  const std::string channels = Ini.ReadString(kSection, "Channels", kMissing);
  if (channels != kMissing) {
    KeysRead.insert("Channels");
    std::string bad;
    // An empty value means no channels at all, unlike a missing key, which keeps the default set.
    if (channels.empty())
      Channels = TCurveChannels::None();
    else if (const std::optional<TCurveChannels> read = ParseCurveChannels(channels, bad))
      Channels = *read;
  }
  const std::string time = Ini.ReadString(kSection, "TimeAxis", kMissing);
  if (time != kMissing) {
    KeysRead.insert("TimeAxis");
    // An unknown unit name leaves TimeUnit unchanged.
    for (const ETimeUnit unit : {ETimeUnit::Frames, ETimeUnit::Seconds})
      if (time == TimeUnitName(unit)) TimeUnit = unit;
  }
}

void TCurvesSettings::Write(TIniFile& Ini) const {
  const TCurvesSettings defaults;
  // For example, a file without Visible and a dock left hidden writes nothing, while a file that
  // had "Visible=0" keeps its key.
  if (Visible != defaults.Visible || KeysRead.count("Visible")) Ini.WriteString(kSection, "Visible", Visible ? "1" : "0");
  if (Channels != defaults.Channels || KeysRead.count("Channels"))
    Ini.WriteString(kSection, "Channels", CurveChannelsText(Channels));
  if (TimeUnit != defaults.TimeUnit || KeysRead.count("TimeAxis"))
    Ini.WriteString(kSection, "TimeAxis", std::string(TimeUnitName(TimeUnit)));
}

}  // namespace kalivor
