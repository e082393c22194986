#pragma once

// The joint names of BVH files and the SEQ joints they stand for.
//
// Three tables (the README lists them):
// - seq: the skeleton's own names (for the built-in skeleton, the SEQ joint tags), as they stand;
// - sl: hip, abdomen, chest, neck, head, lCollar, lShldr, lForeArm, lHand, rCollar, rShldr,
//   rForeArm, rHand, lThigh, lShin, lFoot, rThigh, rShin, rFoot;
// - generic: Hips, Spine, Spine1, Spine2, Neck, Head, LeftShoulder, LeftArm, LeftForeArm, LeftHand,
//   LeftUpLeg, LeftLeg, LeftFoot, LeftToeBase and the same with Right.
// A name of a table may stand for no SEQ joint (sl's chest, generic's Spine1 and Spine2: the SEQ
// skeleton has one spine joint, back, from which the collar bones hang): such a joint is folded
// into its parent on import, as is every joint whose name no table knows. Names compare with
// ASCII case folding.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "motion/BvhFile.h"
#include "motion/Skeleton.h"

namespace kalivor {

enum class EBvhNames { Seq, Sl, Generic };

// "seq", "sl", "generic".
const char* BvhNamesText(EBvhNames Names);
std::optional<EBvhNames> BvhNamesFromText(std::string_view Text);

struct TBvhNamePair {
  const char* Bvh;
  const char* Seq;  // nullptr: the joint is folded into its parent
};
// The table of sl or generic (empty for seq, whose table is the skeleton).
const std::vector<TBvhNamePair>& BvhNameTable(EBvhNames Names);

// Whether the table of Names knows BvhName (also when it stands for no SEQ joint).
bool BvhNameKnown(EBvhNames Names, std::string_view BvhName, const TSkeleton& Skeleton);
// The SEQ joint that BvhName stands for, spelt as the skeleton spells it; empty when none.
std::string SeqNameOf(EBvhNames Names, std::string_view BvhName, const TSkeleton& Skeleton);

// The table that knows the most of File's joint names; seq, then sl, then generic on a tie.
EBvhNames DetectBvhNames(const TBvhFile& File, const TSkeleton& Skeleton);

}  // namespace kalivor
