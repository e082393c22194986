#pragma once

// What the settings file keeps of the window itself, section "Settings": the folders in which the
// open and the save dialogs start, and the factors last given to Rescale distances. The preview,
// the curves and the recent files keep sections of their own (PreviewSettings.h,
// CurvesSettings.h, RecentFiles.h).

#include <QString>

namespace kalivor {

class TIniFile;

// The settings file of an executable: its full path with the extension replaced by ".ini", or with
// ".ini" appended when the file name has none.
QString SettingsPathFor(const QString& ExecutablePath);

struct TWindowSettings {
  QString OpenDir;
  QString SaveDir;
  double ScaleX = 1;
  double ScaleY = 1;
  double ScaleZ = 1;

  // A missing folder key gives DefaultDir (an empty value stays empty); a factor that is missing
  // or cannot be read gives 1.
  void Read(const TIniFile& Ini, const QString& DefaultDir);
  // Writes all five keys.
  void Write(TIniFile& Ini) const;
};

}  // namespace kalivor
