#pragma once

// What the viewer keeps of its preview in the settings file, section "Preview": whether the preview
// is shown, the window's size with it, the inspector's width beside it, the pose conventions and
// the skeleton file. A key is written when the file had it or when its value is not the default,
// so that a window used as it came leaves the settings file as it found it.

#include <QSize>
#include <QString>

#include <set>
#include <string>

namespace kalivor {

class TIniFile;

struct TPreviewSettings {
  bool Visible = true;
  // The window's size while the preview is shown; empty for the default.
  QSize WindowSize;
  // The width of the inspector (the window's content without the preview); 0 for the default.
  int InspectorWidth = 0;
  bool MirrorZ = false;
  bool Turn = false;
  bool NoFigureRotation = false;
  // The skeleton file; empty for the built-in skeleton.
  QString SkeletonFile;

  // Reads every key that the file has; the others keep their values. A value that cannot be read
  // (a size that is not a whole number from 1 to 100000, a flag that is not 0 or 1) is ignored.
  void Read(const TIniFile& Ini);
  // Writes each key that Read found, and each whose value differs from Defaults.
  void Write(TIniFile& Ini, const TPreviewSettings& Defaults) const;

 private:
  std::set<std::string> KeysRead;
};

}  // namespace kalivor
