/*
 * Parses the skeleton text format line by line into a TSkeleton, and loads that text from disk
 * under a size limit. Each line is split on colons and commas with every piece trimmed, names are
 * checked and numbers parsed, then AddJoint applies the skeleton's own rules; any error gets the
 * line's number.
 */
#include "motion/SkeletonFile.h"

#include <filesystem>
#include <vector>

#include "model/FileRead.h"
#include "model/NumberText.h"
#include "model/SeqAnimation.h"

namespace kalivor {

namespace {

// Every byte at or below the space counts as a blank, so tabs and the CR of a CR LF line go too.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

// Always gives at least one part, empty where separators meet: "a,,b" gives "a", "", "b".
std::vector<std::string_view> Split(std::string_view s, char Separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const size_t at = s.find(Separator);
    parts.push_back(Trim(s.substr(0, at)));
    if (at == std::string_view::npos) return parts;
    s.remove_prefix(at + 1);
  }
}

// Bytes above 0x7F pass, as the comparison is unsigned.
bool IsNameCharacter(char c) { return static_cast<unsigned char>(c) > ' ' && c != ',' && c != ':'; }

void CheckName(std::string_view Name, const char* What) {
  if (Name.empty()) throw ESkeletonError(std::string("empty ") + What);
  for (const char c : Name)
    if (!IsNameCharacter(c))
      throw ESkeletonError(std::string("the ") + What + " \"" + std::string(Name) +
                           "\" holds a blank, a comma or a colon");
}

double ReadCoordinate(std::string_view Text) {
  double value = 0;
  if (!ParseDecimal(Text, value)) throw ESkeletonError("\"" + std::string(Text) + "\" is not a number");
  return value;
}

void ReadLine(std::string_view Line, TSkeleton& Skeleton) {
  // "pelvis: : 0, 1, 0" gives "pelvis", "" and "0, 1, 0"; a further colon makes a fourth field and
  // is refused.
  const std::vector<std::string_view> fields = Split(Line, ':');
  if (fields.size() != 3) throw ESkeletonError("expected NAME: PARENTS: X, Y, Z");
  CheckName(fields[0], "joint name");
  std::vector<std::string> parents;
  // No parents is left for AddJoint to allow or refuse; "back," leaves an empty part, refused as
  // an empty parent name.
  if (!fields[1].empty()) {
    for (const std::string_view parent : Split(fields[1], ',')) {
      CheckName(parent, "parent name");
      parents.emplace_back(parent);
    }
  }
  const std::vector<std::string_view> offset = Split(fields[2], ',');
  if (offset.size() != 3) throw ESkeletonError("the offset needs three numbers X, Y, Z separated by commas");
  Skeleton.AddJoint(fields[0], parents, {ReadCoordinate(offset[0]), ReadCoordinate(offset[1]), ReadCoordinate(offset[2])});
}

}  // namespace

TSkeleton ReadSkeleton(std::string_view Text) {
  TSkeleton skeleton;
  int lineNumber = 0;
  while (!Text.empty()) {
    const size_t end = Text.find('\n');
    const std::string_view line = Trim(Text.substr(0, end));
    Text.remove_prefix(end == std::string_view::npos ? Text.size() : end + 1);
    // Counted before blank and comment lines are skipped, so errors name the file's own line.
    ++lineNumber;
    if (line.empty() || line.front() == '#') continue;
    try {
      // Checked before each joint line: the 1001st joint is refused.
      if (skeleton.Count() >= kMaxSkeletonJoints)
        throw ESkeletonError("more than " + std::to_string(kMaxSkeletonJoints) + " joints");
      ReadLine(line, skeleton);
    } catch (const ESkeletonError& e) {
      throw ESkeletonError("line " + std::to_string(lineNumber) + ": " + e.what());
    }
  }
  if (skeleton.Count() == 0) throw ESkeletonError("the file defines no joints");
  return skeleton;
}

TSkeleton LoadSkeletonFile(const std::string& FileName) {
  const std::string tooLarge = "the file is larger than " + std::to_string(kMaxSkeletonFileBytes) + " bytes";
  // Refused before reading when the size is known; a pipe or a growing file is checked after.
  std::error_code ec;
  // Failures of the size query land in ec and are ignored; the read decides.
  if (std::filesystem::is_regular_file(FileName, ec)) {
    const std::uintmax_t size = std::filesystem::file_size(FileName, ec);
    if (!ec && size > kMaxSkeletonFileBytes) throw ESkeletonError(tooLarge);
  }
  std::vector<uint8_t> bytes;
  try {
    bytes = ReadWholeFile(FileName, kMaxSkeletonFileBytes);
  } catch (const ESeqError& e) {
    throw ESkeletonError(e.what());
  }
  if (bytes.size() > kMaxSkeletonFileBytes) throw ESkeletonError(tooLarge);
  // The view lives only during ReadSkeleton; the skeleton keeps its names in its own strings.
  return ReadSkeleton(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace kalivor
