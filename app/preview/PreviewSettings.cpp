/*
 * Reads and writes the preview's keys in section Preview, recording in KeysRead which keys the
 * file had, so Write keeps them even at default values. Read accepts flags only as the text 0 or 1
 * and sizes only as whole numbers within range, leaving the field untouched otherwise. The window
 * width and height are read and written as a pair, under the test of WindowWidth.
 */
#include "app/preview/PreviewSettings.h"

#include <QFile>

#include <cmath>
#include <tuple>
#include <utility>

#include "app/settings/IniFile.h"

namespace kalivor {

namespace {

const char* const kSection = "Preview";
// The largest window or inspector size that Read accepts.
constexpr double kLargestSize = 100000;

// The value of Key, or false when the file has no such key.
bool Find(const TIniFile& Ini, const char* Key, std::string& Value) {
  // No value that the file can hold is a lone control character.
  const std::string missing("\x01");
  Value = Ini.ReadString(kSection, Key, missing);
  // An empty value still counts as present.
  return Value != missing;
}

bool ReadSize(const TIniFile& Ini, const char* Key, int& Size) {
  const double value = Ini.ReadFloat(kSection, Key, -1);
  // The default -1 fails, as do 0, 800.5 and NaN, since the negated test is also true for NaN.
  if (!(value >= 1 && value <= kLargestSize) || value != std::floor(value)) return false;
  Size = static_cast<int>(value);
  return true;
}

bool ReadFlag(const std::string& Text, bool& Flag) {
  if (Text != "0" && Text != "1") return false;
  Flag = Text == "1";
  return true;
}

}  // namespace

void TPreviewSettings::Read(const TIniFile& Ini) {
  KeysRead.clear();
  std::string text;
  const std::pair<const char*, bool*> flags[] = {
      {"Visible", &Visible}, {"MirrorZ", &MirrorZ}, {"Turn", &Turn}, {"NoFigureRotation", &NoFigureRotation}};
  for (const auto& [key, flag] : flags) {
    if (!Find(Ini, key, text)) continue;
    // Recorded even when the value is invalid, so Write writes the key back with the current
    // value.
    KeysRead.insert(key);
    ReadFlag(text, *flag);
  }
  int width = 0, height = 0;
  for (const char* key : {"WindowWidth", "WindowHeight", "InspectorWidth"})
    if (Find(Ini, key, text)) KeysRead.insert(key);
  // Both must be valid, otherwise WindowSize keeps its value.
  if (ReadSize(Ini, "WindowWidth", width) && ReadSize(Ini, "WindowHeight", height)) WindowSize = QSize(width, height);
  if (ReadSize(Ini, "InspectorWidth", width)) InspectorWidth = width;
  if (Find(Ini, "SkeletonFile", text)) {
    KeysRead.insert("SkeletonFile");
    SkeletonFile = QFile::decodeName(QByteArray::fromStdString(text));
  }
}

void TPreviewSettings::Write(TIniFile& Ini, const TPreviewSettings& Defaults) const {
  const auto wanted = [this](const char* Key, bool Differs) { return Differs || KeysRead.count(Key) > 0; };
  const std::tuple<const char*, bool, bool> flags[] = {{"Visible", Visible, Defaults.Visible},
                                                       {"MirrorZ", MirrorZ, Defaults.MirrorZ},
                                                       {"Turn", Turn, Defaults.Turn},
                                                       {"NoFigureRotation", NoFigureRotation, Defaults.NoFigureRotation}};
  for (const auto& [key, value, initial] : flags)
    if (wanted(key, value != initial)) Ini.WriteString(kSection, key, value ? "1" : "0");
  const bool sized = WindowSize.isValid();
  // Height is written along with width under width's test alone. A file holding only WindowHeight
  // at default sizes loses it.
  if (sized && wanted("WindowWidth", WindowSize != Defaults.WindowSize)) {
    Ini.WriteFloat(kSection, "WindowWidth", WindowSize.width());
    Ini.WriteFloat(kSection, "WindowHeight", WindowSize.height());
  }
  // A width of 0 means the default and is never written.
  if (InspectorWidth > 0 && wanted("InspectorWidth", InspectorWidth != Defaults.InspectorWidth))
    Ini.WriteFloat(kSection, "InspectorWidth", InspectorWidth);
  // An empty SkeletonFile is written too when the file had the key.
  if (wanted("SkeletonFile", SkeletonFile != Defaults.SkeletonFile))
    Ini.WriteString(kSection, "SkeletonFile", QFile::encodeName(SkeletonFile).toStdString());
}

}  // namespace kalivor
