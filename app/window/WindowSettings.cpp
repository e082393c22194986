/*
 * Reads and writes the window's five keys in the ini file's "Settings" section, converting folder
 * names between Qt strings and the file system's encoding.
 */
#include "app/window/WindowSettings.h"

#include <QByteArray>
#include <QFile>

#include <filesystem>

#include "app/settings/IniFile.h"
#include "app/window/FileNames.h"

namespace kalivor {

namespace {

const char* const kSection = "Settings";

QString FolderFrom(const TIniFile& Ini, const char* Key, const QString& Default) {
  // The default goes through FileSystemName, so a missing key and a stored one are decoded the
  // same way.
  return QFile::decodeName(QByteArray::fromStdString(Ini.ReadString(kSection, Key, FileSystemName(Default))));
}

}  // namespace

QString SettingsPathFor(const QString& ExecutablePath) {
  std::filesystem::path path(ExecutablePath.toStdU16String());
  // "viewer.exe" becomes "viewer.ini", and a name without an extension such as "viewer" gains
  // ".ini".
  path.replace_extension(".ini");
  return QString::fromStdU16String(path.u16string());
}

void TWindowSettings::Read(const TIniFile& Ini, const QString& DefaultDir) {
  OpenDir = FolderFrom(Ini, "OpenDir", DefaultDir);
  SaveDir = FolderFrom(Ini, "SaveDir", DefaultDir);
  ScaleX = Ini.ReadFloat(kSection, "ScaleX", 1);
  ScaleY = Ini.ReadFloat(kSection, "ScaleY", 1);
  ScaleZ = Ini.ReadFloat(kSection, "ScaleZ", 1);
}

void TWindowSettings::Write(TIniFile& Ini) const {
  // Folders are stored in the same encoding that Read decodes.
  Ini.WriteString(kSection, "OpenDir", FileSystemName(OpenDir));
  Ini.WriteString(kSection, "SaveDir", FileSystemName(SaveDir));
  Ini.WriteFloat(kSection, "ScaleX", ScaleX);
  Ini.WriteFloat(kSection, "ScaleY", ScaleY);
  Ini.WriteFloat(kSection, "ScaleZ", ScaleZ);
}

}  // namespace kalivor
