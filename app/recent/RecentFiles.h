#pragma once

// The files opened or saved last, newest first, at most kRecentFileCount, kept in the settings
// file (section "Recent Files", keys File1 to File8, full paths).

#include <QString>
#include <QStringList>

namespace kalivor {

class TIniFile;

inline constexpr int kRecentFileCount = 8;

class TRecentFiles {
 public:
  const QStringList& Paths() const { return Items; }
  // Puts Path first (moving it up when it is listed already) and drops the oldest beyond the limit.
  void Add(const QString& Path);
  void Remove(const QString& Path);

  void Read(const TIniFile& Ini);
  // Writes every entry, and empties the keys of entries that were read but are gone.
  void Write(TIniFile& Ini) const;

 private:
  QStringList Items;
  int KeysRead = 0;
};

}  // namespace kalivor
