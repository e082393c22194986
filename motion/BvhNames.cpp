/*
 * Maps BVH joint names onto the skeleton's joints through one of several namings: the skeleton's
 * own names (seq), fixed preset lists (sl, generic, and library, which strips a rig prefix and
 * then uses the generic list), or a table of pairs read from text. Find resolves a name within a
 * preset, SeqNameOf turns a BVH name into the skeleton's spelling of its joint or empty, and
 * DetectBvhNames picks the preset that recognises most of a file's joints. Names are compared with
 * SameAsciiFolded.
 */
#include "motion/BvhNames.h"

#include <set>

#include "geometry/NameFolding.h"
#include "model/FileRead.h"
#include "model/PlainText.h"

namespace kalivor {

namespace {

// A nullptr SEQ name marks a BVH joint that the preset knows but that has no SEQ joint, so
// SeqNameOf returns empty for it.
const std::vector<TBvhNamePair> kSlNames = {
    {"hip", "pelvis"},        {"abdomen", "back"},     {"chest", nullptr},       {"neck", "neck"},
    {"head", "head"},         {"lCollar", "lfsternum"}, {"lShldr", "lfshoulder"}, {"lForeArm", "lfelbow"},
    {"lHand", "lfwrist"},     {"rCollar", "rtsternum"}, {"rShldr", "rtshoulder"}, {"rForeArm", "rtelbow"},
    {"rHand", "rtwrist"},     {"lThigh", "lfhip"},      {"lShin", "lfknee"},      {"lFoot", "lfankle"},
    {"rThigh", "rthip"},      {"rShin", "rtknee"},      {"rFoot", "rtankle"},
};

const std::vector<TBvhNamePair> kGenericNames = {
    {"Hips", "pelvis"},           {"Spine", "back"},           {"Spine1", nullptr},
    {"Spine2", nullptr},          {"Neck", "neck"},            {"Head", "head"},
    {"LeftShoulder", "lfsternum"}, {"LeftArm", "lfshoulder"},  {"LeftForeArm", "lfelbow"},
    {"LeftHand", "lfwrist"},      {"LeftUpLeg", "lfhip"},      {"LeftLeg", "lfknee"},
    {"LeftFoot", "lfankle"},      {"LeftToeBase", "lftoes"},   {"RightShoulder", "rtsternum"},
    {"RightArm", "rtshoulder"},   {"RightForeArm", "rtelbow"}, {"RightHand", "rtwrist"},
    {"RightUpLeg", "rthip"},      {"RightLeg", "rtknee"},      {"RightFoot", "rtankle"},
    {"RightToeBase", "rttoes"},
};

// Returned for Seq and Table, whose names come from the skeleton or a read table rather than a
// preset list.
const std::vector<TBvhNamePair> kNoNames;

// The name behind a library rig's prefix ("mixamorig", digits, ":" or "_"), or empty.
std::string_view WithoutLibraryPrefix(std::string_view Name) {
  constexpr std::string_view kPrefix = "mixamorig";
  // The name must be longer than the prefix, so the bare prefix gives empty.
  if (Name.size() <= kPrefix.size() || !SameAsciiFolded(Name.substr(0, kPrefix.size()), kPrefix)) return {};
  size_t at = kPrefix.size();
  while (at < Name.size() && Name[at] >= '0' && Name[at] <= '9') ++at;
  // Digits are skipped first: "<prefix>1:Hips" gives "Hips", while a letter straight after the
  // prefix gives empty, which Find treats as unknown.
  if (at >= Name.size() || (Name[at] != ':' && Name[at] != '_')) return {};
  return Name.substr(at + 1);
}

const TBvhNamePair* Find(EBvhNames Names, std::string_view BvhName) {
  // Under Library, a name without the prefix never matches, even if it is a generic name.
  if (Names == EBvhNames::Library) {
    BvhName = WithoutLibraryPrefix(BvhName);
    if (BvhName.empty()) return nullptr;
    Names = EBvhNames::Generic;
  }
  for (const TBvhNamePair& pair : BvhNameTable(Names))
    if (SameAsciiFolded(pair.Bvh, BvhName)) return &pair;
  return nullptr;
}

// Table is left out, so it is never detected or read from text; the order also settles ties in
// DetectBvhNames.
constexpr EBvhNames kPresets[] = {EBvhNames::Seq, EBvhNames::Sl, EBvhNames::Generic, EBvhNames::Library};

}  // namespace

const char* BvhNamesText(EBvhNames Names) {
  switch (Names) {
    case EBvhNames::Seq: return "seq";
    case EBvhNames::Sl: return "sl";
    case EBvhNames::Generic: return "generic";
    case EBvhNames::Library: return "library";
    // Table, and any value outside the cases, falls through to "table".
    case EBvhNames::Table: break;
  }
  return "table";
}

std::optional<EBvhNames> BvhNamesFromText(std::string_view Text) {
  for (const EBvhNames names : kPresets)
    if (Text == BvhNamesText(names)) return names;
  return std::nullopt;
}

const std::vector<TBvhNamePair>& BvhNameTable(EBvhNames Names) {
  switch (Names) {
    case EBvhNames::Sl: return kSlNames;
    case EBvhNames::Generic:
    case EBvhNames::Library: return kGenericNames;
    case EBvhNames::Seq:
    case EBvhNames::Table: break;
  }
  return kNoNames;
}

bool BvhNameKnown(EBvhNames Names, std::string_view BvhName, const TSkeleton& Skeleton) {
  // Other presets count a name as known even when its SEQ name is nullptr or absent from the
  // skeleton.
  if (Names == EBvhNames::Seq) return Skeleton.IndexOf(BvhName) >= 0;
  return Find(Names, BvhName) != nullptr;
}

std::string SeqNameOf(const TJointNaming& Naming, std::string_view BvhName, const TSkeleton& Skeleton) {
  if (Naming.Names != EBvhNames::Table) return SeqNameOf(Naming.Names, BvhName, Skeleton);
  // A Table naming without a table maps nothing.
  if (!Naming.Table) return {};
  for (const TJointNameTable::TPair& pair : Naming.Table->Pairs) {
    if (!SameAsciiFolded(pair.Theirs, BvhName)) continue;
    const int at = Skeleton.IndexOf(pair.Ours);
    // The first pair that matches decides; ReadJointNameTable rejects a second pair for the same
    // name.
    return at < 0 ? std::string() : Skeleton.Joint(at).Name;
  }
  return {};
}

std::string SeqNameOf(EBvhNames Names, std::string_view BvhName, const TSkeleton& Skeleton) {
  std::string_view seq = BvhName;
  if (Names != EBvhNames::Seq) {
    const TBvhNamePair* pair = Find(Names, BvhName);
    if (!pair || !pair->Seq) return {};
    seq = pair->Seq;
  }
  const int at = Skeleton.IndexOf(seq);
  // Returns the skeleton's own spelling of the joint rather than the name as written in the BVH or
  // the preset.
  return at < 0 ? std::string() : Skeleton.Joint(at).Name;
}

EBvhNames DetectBvhNames(const TBvhFile& File, const TSkeleton& Skeleton) {
  EBvhNames best = EBvhNames::Seq;
  // Starting below zero lets Seq win when no preset knows any joint; the strict > keeps the
  // earlier preset on a tie.
  int bestCount = -1;
  for (const EBvhNames names : kPresets) {
    int count = 0;
    for (const TBvhJoint& joint : File.Joints) count += BvhNameKnown(names, joint.Name, Skeleton) ? 1 : 0;
    if (count > bestCount) {
      best = names;
      bestCount = count;
    }
  }
  return best;
}

TJointNameTable ReadJointNameTable(std::string_view Text, const TSkeleton& Skeleton) {
  TJointNameTable table;
  std::set<std::string> seen;
  int line = 0;
  while (!Text.empty()) {
    // Every row is counted, blank and comment rows included, so error messages give the true line
    // number.
    ++line;
    const size_t end = Text.find('\n');
    std::string_view row = Text.substr(0, end);
    Text = end == std::string_view::npos ? std::string_view() : Text.substr(end + 1);
    if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
    const std::string trimmed = TrimBlanks(row);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    const std::string where = "line " + std::to_string(line) + ": ";
    // The limit is checked only on a row that holds a pair, so blank or comment rows past it pass.
    if (line > kMaxJointNameTableLines)
      throw EBvhError(where + "a table of names holds at most " + std::to_string(kMaxJointNameTableLines) + " lines");
    // The last '=' splits the row: "a=b = c" gives theirs "a=b" and ours "c".
    const size_t equals = trimmed.rfind('=');
    if (equals == std::string::npos) throw EBvhError(where + "expected \"theirs = ours\"");
    TJointNameTable::TPair pair{TrimBlanks(std::string_view(trimmed).substr(0, equals)),
                                TrimBlanks(std::string_view(trimmed).substr(equals + 1))};
    if (pair.Theirs.empty() || pair.Ours.empty()) throw EBvhError(where + "expected \"theirs = ours\" with both names");
    if (Skeleton.IndexOf(pair.Ours) < 0) throw EBvhError(where + "\"" + pair.Ours + "\" is no joint of the skeleton");
    // Duplicates are detected after AsciiFolded, so two spellings that fold alike collide.
    if (!seen.insert(AsciiFolded(pair.Theirs)).second) throw EBvhError(where + "\"" + pair.Theirs + "\" is named twice");
    table.Pairs.push_back(std::move(pair));
  }
  return table;
}

TJointNameTable LoadJointNameTable(const std::string& FileName, const TSkeleton& Skeleton) {
  const std::vector<uint8_t> bytes = ReadWholeFile(FileName, kMaxJointNameTableBytes);
  try {
    return ReadJointNameTable(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), Skeleton);
  } catch (const EBvhError& e) {
    throw EBvhError(FileName + ": " + e.what());
  }
}

}  // namespace kalivor
