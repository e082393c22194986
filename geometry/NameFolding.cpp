/*
 * Builds a folded copy of a name for use as a key, and compares two names by folding byte by byte
 * without copying.
 */
#include "geometry/NameFolding.h"

namespace kalivor {

std::string AsciiFolded(std::string_view Name) {
  std::string folded(Name);
  for (char& c : folded) c = FoldAsciiLetter(c);
  return folded;
}

bool SameAsciiFolded(std::string_view A, std::string_view B) {
  // Folding maps each byte to one byte, so unequal lengths never match.
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i)
    if (FoldAsciiLetter(A[i]) != FoldAsciiLetter(B[i])) return false;
  return true;
}

}  // namespace kalivor
