#pragma once

// The joint names of imported rigs (BVH, glTF, FBX) and the SEQ joints they stand for.
//
// Four presets (the README lists them):
// - seq: the skeleton's own names (for the built-in skeleton, the SEQ joint tags), as they stand;
// - sl: hip, abdomen, chest, neck, head, lCollar, lShldr, lForeArm, lHand, rCollar, rShldr,
//   rForeArm, rHand, lThigh, lShin, lFoot, rThigh, rShin, rFoot;
// - generic: Hips, Spine, Spine1, Spine2, Neck, Head, LeftShoulder, LeftArm, LeftForeArm, LeftHand,
//   LeftUpLeg, LeftLeg, LeftFoot, LeftToeBase and the same with Right;
// - library: the generic names behind the prefix of the common humanoid library rigs,
//   "mixamorig:" (also "mixamorig" and a number, and "_" for the colon, as some tools rename it):
//   mixamorig:Hips, mixamorig:LeftForeArm, ...
// A name of a preset may stand for no SEQ joint (sl's chest, generic's Spine1 and Spine2: the SEQ
// skeleton has one spine joint, back, from which the collar bones hang): such a joint is folded
// into its parent on import, as is every joint whose name no preset knows. Names compare with
// ASCII case folding.
//
// A rig of any other naming is mapped by a table that the user writes (TJointNameTable): one
// "theirs = ours" a line.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "motion/BvhFile.h"
#include "motion/Skeleton.h"

namespace kalivor {

// The presets, and Table for a table that the user gave.
enum class EBvhNames { Seq, Sl, Generic, Library, Table };

// "seq", "sl", "generic", "library", "table".
const char* BvhNamesText(EBvhNames Names);
// The preset named Text (never Table).
std::optional<EBvhNames> BvhNamesFromText(std::string_view Text);

struct TBvhNamePair {
  const char* Bvh;
  const char* Seq;  // nullptr: the joint is folded into its parent
};
// The pairs of sl or generic; library's are generic's behind its prefix; empty for seq (whose
// table is the skeleton) and for Table.
const std::vector<TBvhNamePair>& BvhNameTable(EBvhNames Names);

// A table of names read from a file: each of the rig's names (theirs) with the skeleton's joint it
// stands for (ours). A joint of the rig that the table does not name is folded into its parent.
struct TJointNameTable {
  struct TPair {
    std::string Theirs, Ours;
  };
  std::vector<TPair> Pairs;
};

// Reads a table: one "theirs = ours" a line; blanks around either name are dropped; empty lines
// and lines starting with # are skipped. The last "=" of a line separates the names, so that a
// rig's name may hold one. Raises EBvhError ("line N: ...") for a line without "=", an empty name,
// a name of ours that Skeleton does not know, a name of theirs given twice, or more than
// kMaxJointNameTableLines lines.
TJointNameTable ReadJointNameTable(std::string_view Text, const TSkeleton& Skeleton);
// Reads the file (at most kMaxJointNameTableBytes) and then its table; EBvhError with the file's
// name for a file that cannot be read.
TJointNameTable LoadJointNameTable(const std::string& FileName, const TSkeleton& Skeleton);

inline constexpr int kMaxJointNameTableLines = 10000;
inline constexpr size_t kMaxJointNameTableBytes = 1 << 20;

// How an import names joints: a preset, or Names == Table and the table.
struct TJointNaming {
  EBvhNames Names = EBvhNames::Seq;
  const TJointNameTable* Table = nullptr;  // with Table: not owned, outlives the naming
};

// Whether the table of Names knows BvhName (also when it stands for no SEQ joint).
bool BvhNameKnown(EBvhNames Names, std::string_view BvhName, const TSkeleton& Skeleton);
// The SEQ joint that BvhName stands for, spelt as the skeleton spells it; empty when none.
std::string SeqNameOf(EBvhNames Names, std::string_view BvhName, const TSkeleton& Skeleton);
std::string SeqNameOf(const TJointNaming& Naming, std::string_view BvhName, const TSkeleton& Skeleton);

// The preset that knows the most of File's joint names; seq, then sl, generic, library on a tie.
EBvhNames DetectBvhNames(const TBvhFile& File, const TSkeleton& Skeleton);

}  // namespace kalivor
