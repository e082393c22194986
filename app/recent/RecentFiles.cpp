/*
 * Keeps the list of recent paths in memory and moves it to and from the settings file. Read loads
 * the keys File1 to File8, skips absent keys, unstorable paths and duplicates, and remembers the
 * highest key found. Write rewrites at least that many keys and empties those past the list, so
 * removed entries do not come back on the next read.
 */
#include "app/recent/RecentFiles.h"

#include <QFile>

#include <algorithm>
#include <string>

#include "app/settings/IniFile.h"

namespace kalivor {

namespace {

const char* const kSection = "Recent Files";

// Index 0 is File1.
std::string KeyOf(int Index) { return "File" + std::to_string(Index + 1); }

// A line break would end the settings file's line early.
bool Storable(const QString& Path) { return !Path.isEmpty() && !Path.contains('\n') && !Path.contains('\r'); }

}  // namespace

void TRecentFiles::Add(const QString& Path) {
  if (!Storable(Path)) return;
  // Removing first keeps each path once. Example: A, B, C after Add(B) gives B, A, C.
  Items.removeAll(Path);
  Items.prepend(Path);
  while (Items.size() > kRecentFileCount) Items.removeLast();
}

void TRecentFiles::Remove(const QString& Path) { Items.removeAll(Path); }

void TRecentFiles::Read(const TIniFile& Ini) {
  Items.clear();
  KeysRead = 0;
  for (int i = 0; i < kRecentFileCount; ++i) {
    // A default that tells an absent key apart from one that is present.
    const std::string missing("\x01");
    const std::string value = Ini.ReadString(kSection, KeyOf(i), missing);
    if (value == missing) continue;
    // Counts present keys even when their paths are skipped, so Write empties them.
    KeysRead = i + 1;
    // Paths are stored in the file system's encoding, the same one encodeName uses to write them.
    const QString path = QFile::decodeName(QByteArray::fromStdString(value));
    if (Storable(path) && !Items.contains(path)) Items.append(path);
  }
}

void TRecentFiles::Write(TIniFile& Ini) const {
  const int keys = std::max(KeysRead, static_cast<int>(Items.size()));
  for (int i = 0; i < keys; ++i)
    Ini.WriteString(kSection, KeyOf(i), i < Items.size() ? QFile::encodeName(Items[i]).toStdString() : std::string());
}

}  // namespace kalivor
