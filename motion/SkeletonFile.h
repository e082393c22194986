#pragma once

// The skeleton file: a small text format for a skeleton other than the built-in one.
//
//   # A comment line; blank lines are skipped too.
//   NAME: PARENTS: X, Y, Z
//
// One joint per line, in an order where every parent comes before its children. NAME has no
// blanks, commas or colons. PARENTS are the candidate parents, separated by commas, the most
// preferred first; the first one is the table parent that the offset is measured from. The first
// joint is the root and leaves PARENTS empty; every other joint names at least one. X, Y, Z is the
// offset in metres in the rest pose (y up, the figure facing +z, its right side towards -x),
// decimal numbers with "." as the decimal point. Blanks around every item are ignored, and lines
// may end in CR LF. Names compare with ASCII case folding. motion/default-skeleton.txt is the
// built-in skeleton in this format.

#include <string>
#include <string_view>

#include "motion/Skeleton.h"

namespace kalivor {

// Limits that keep a hostile file from costing more than a skeleton can need.
inline constexpr int kMaxSkeletonJoints = 1000;
inline constexpr size_t kMaxSkeletonFileBytes = 1 << 20;

// Reads a skeleton from the text of a skeleton file. Raises ESkeletonError whose text names the
// line: "line 7: the parent \"nek\" of \"head\" is not defined on an earlier line".
TSkeleton ReadSkeleton(std::string_view Text);

// Reads the skeleton file FileName. Raises ESkeletonError for a file that cannot be read or is
// larger than kMaxSkeletonFileBytes, and as ReadSkeleton.
TSkeleton LoadSkeletonFile(const std::string& FileName);

}  // namespace kalivor
