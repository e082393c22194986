#pragma once

// The settings file: an INI text file read and written by section and key.
//
// Values are taken literally: everything after the first "=" of a line, without the blanks around
// it, so backslashes, commas, semicolons, "=" and inner spaces need no escaping. A value with
// blanks at either end (or already wrapped in double quotes) is written between double quotes,
// and one pair of enclosing quotes is removed on reading. Only whole lines that begin with ";" or
// "#" are comments. Section and key names compare without regard to ASCII letter case. Lines that
// this program does not know, other sections and keys included, are kept as they stand.
//
// The file stays well formed whatever the program asks to store: a value with a line break or
// another control character (a tab aside), which would end its line and could start a section or
// a key of its own, is refused, and so are section and key names that would not read back as
// themselves. A refused write leaves the file's previous value.

#include <string>
#include <string_view>
#include <vector>

namespace kalivor {

class TIniFile {
 public:
  // Reads FileName when it exists; a missing or unreadable file reads as an empty one.
  explicit TIniFile(std::string FileName);

  const std::string& FileName() const { return Path; }

  // The value of Key in Section, or Default when the key is missing. A key that is present with an
  // empty value gives the empty text.
  std::string ReadString(std::string_view Section, std::string_view Key, const std::string& Default) const;
  // Default when the key is missing, empty, or not a plain decimal number with "." as the point.
  double ReadFloat(std::string_view Section, std::string_view Key, double Default) const;

  // Stores Value under Key in Section; false, with nothing changed, when the value holds a control
  // character other than a tab, or the section or the key name cannot be written as it is.
  bool WriteString(std::string_view Section, std::string_view Key, std::string_view Value);
  // Up to 15 significant digits, "." as the point.
  bool WriteFloat(std::string_view Section, std::string_view Key, double Value);

  // Writes the whole file atomically (a temporary file in the same folder, renamed over the old
  // one). Raises ESeqError naming the file and the reason when that fails; the old file then stays.
  void UpdateFile() const;

  // The file's text as UpdateFile would write it.
  std::string Text() const;

 private:
  // Line index of the section header, or -1.
  int FindSection(std::string_view Section) const;
  // Line index of the key inside the section that starts at SectionLine, or -1.
  int FindKey(int SectionLine, std::string_view Key) const;

  std::string Path;
  std::vector<std::string> Lines;
};

}  // namespace kalivor
