#pragma once

#include <array>
#include <string>
#include <string_view>

// The avatar skeleton's joint tags: tag i (1 to 42) is named JointTagNames[i - 1].
// Tags 1 to 30 are the traditional set; 31 to 42 the extension.

namespace kalivor {

inline constexpr int TraditionalTagCount = 30;
inline constexpr int JointTagCount = 42;

extern const std::array<std::string_view, JointTagCount> JointTagNames;

// Letters a-z mapped to A-Z; every other byte unchanged. Joint names compare this way everywhere.
inline char FoldAsciiLetter(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
// Name with every letter folded by FoldAsciiLetter: a key under which spellings that differ only
// in letter case meet.
std::string AsciiFolded(std::string_view Name);
// Same length and equal bytes after FoldAsciiLetter.
bool SameAsciiFolded(std::string_view A, std::string_view B);

// True when Name equals one of the first N tag names, letters a-z folded to A-Z; nothing else of
// the name is normalised. N is clamped to 0..42.
bool IsJointTagMember(std::string_view Name, int N);

}  // namespace kalivor
