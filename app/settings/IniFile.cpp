#include "app/settings/IniFile.h"

#include <fstream>
#include <utility>

#include "app/widgets/NumberFormat.h"
#include "model/AtomicFile.h"
#include "model/NumberText.h"

namespace kalivor {

namespace {

bool IsIniBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimIniBlanks(std::string_view s) {
  while (!s.empty() && IsIniBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsIniBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

bool IsComment(std::string_view Line) {
  const std::string_view t = TrimIniBlanks(Line);
  return !t.empty() && (t.front() == ';' || t.front() == '#');
}

// The name of a "[Name]" line, or false when Line is no section header.
bool SectionName(std::string_view Line, std::string_view& Name) {
  const std::string_view t = TrimIniBlanks(Line);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
  Name = TrimIniBlanks(t.substr(1, t.size() - 2));
  return true;
}

// Splits "key = value" at the first "="; false for lines without one.
bool SplitEntry(std::string_view Line, std::string_view& Key, std::string_view& Value) {
  if (IsComment(Line)) return false;
  const size_t eq = Line.find('=');
  if (eq == std::string_view::npos) return false;
  Key = TrimIniBlanks(Line.substr(0, eq));
  Value = TrimIniBlanks(Line.substr(eq + 1));
  return true;
}

bool IsQuoted(std::string_view v) { return v.size() >= 2 && v.front() == '"' && v.back() == '"'; }

// A line break would end the entry's line early and let the rest pass for a section or a key;
// other control characters have no business in a text file that people edit.
bool HoldsControls(std::string_view Text) {
  for (const char c : Text)
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) return true;
  return false;
}

// A name that reads back as itself: no blanks at its ends (they are trimmed), nothing that ends
// it early or starts a comment.
bool IsWritableName(std::string_view Name, std::string_view Forbidden) {
  return !Name.empty() && !HoldsControls(Name) && TrimIniBlanks(Name) == Name &&
         Name.find_first_of(Forbidden) == std::string_view::npos && Name.front() != ';' && Name.front() != '#';
}

std::string StoredValue(std::string_view Value) {
  const bool needsQuotes = (!Value.empty() && (IsIniBlank(Value.front()) || IsIniBlank(Value.back()))) ||
                           IsQuoted(Value);
  if (!needsQuotes) return std::string(Value);
  // Built in steps, as the entries are (see WriteString).
  std::string quoted = "\"";
  quoted += Value;
  quoted += '"';
  return quoted;
}

}  // namespace

TIniFile::TIniFile(std::string FileName) : Path(std::move(FileName)) {
  std::ifstream in(Path, std::ios::binary);
  if (!in) return;
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    if (first && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    first = false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    Lines.push_back(std::move(line));
  }
}

int TIniFile::FindSection(std::string_view Section) const {
  for (size_t i = 0; i < Lines.size(); ++i) {
    std::string_view name;
    if (SectionName(Lines[i], name) && SameName(name, Section)) return static_cast<int>(i);
  }
  return -1;
}

int TIniFile::FindKey(int SectionLine, std::string_view Key) const {
  for (size_t i = static_cast<size_t>(SectionLine) + 1; i < Lines.size(); ++i) {
    std::string_view name, key, value;
    if (SectionName(Lines[i], name)) break;
    if (SplitEntry(Lines[i], key, value) && SameName(key, Key)) return static_cast<int>(i);
  }
  return -1;
}

std::string TIniFile::ReadString(std::string_view Section, std::string_view Key, const std::string& Default) const {
  const int section = FindSection(Section);
  if (section < 0) return Default;
  const int line = FindKey(section, Key);
  if (line < 0) return Default;
  std::string_view key, value;
  SplitEntry(Lines[static_cast<size_t>(line)], key, value);
  if (IsQuoted(value)) value = value.substr(1, value.size() - 2);
  return std::string(value);
}

double TIniFile::ReadFloat(std::string_view Section, std::string_view Key, double Default) const {
  const std::string text = ReadString(Section, Key, std::string());
  double value = 0;
  if (!ParseDecimal(text, value)) return Default;
  return value;
}

bool TIniFile::WriteString(std::string_view Section, std::string_view Key, std::string_view Value) {
  if (HoldsControls(Value) || !IsWritableName(Section, "[]") || !IsWritableName(Key, "=[")) return false;
  // Built in steps: one chained expression of string additions trips a false -Wrestrict of GCC 12
  // at -O3.
  std::string entry(Key);
  entry += '=';
  entry += StoredValue(Value);
  int section = FindSection(Section);
  if (section < 0) {
    if (!Lines.empty() && !TrimIniBlanks(Lines.back()).empty()) Lines.emplace_back();
    std::string header = "[";
    header += Section;
    header += ']';
    Lines.push_back(std::move(header));
    Lines.push_back(std::move(entry));
    return true;
  }
  const int line = FindKey(section, Key);
  if (line >= 0) {
    Lines[static_cast<size_t>(line)] = std::move(entry);
    return true;
  }
  // After the section's last non-blank line, so that a blank line before the next section stays.
  size_t insertAt = static_cast<size_t>(section) + 1;
  for (size_t i = insertAt; i < Lines.size(); ++i) {
    std::string_view name;
    if (SectionName(Lines[i], name)) break;
    if (!TrimIniBlanks(Lines[i]).empty()) insertAt = i + 1;
  }
  Lines.insert(Lines.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(entry));
  return true;
}

bool TIniFile::WriteFloat(std::string_view Section, std::string_view Key, double Value) {
  return WriteString(Section, Key, FormatFloat15(Value));
}

std::string TIniFile::Text() const {
  std::string text;
  for (const auto& line : Lines) text += line + "\n";
  return text;
}

void TIniFile::UpdateFile() const {
  const std::string text = Text();
  TAtomicFile file(Path);
  file.Write(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  file.Commit();
}

}  // namespace kalivor
