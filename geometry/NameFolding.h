#pragma once

// The ASCII case folding by which joint names compare everywhere: the model, the skeleton and the
// tag table.

#include <string>
#include <string_view>

namespace kalivor {

// Letters a-z mapped to A-Z; every other byte unchanged. Joint names compare this way everywhere.
inline char FoldAsciiLetter(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
// Name with every letter folded by FoldAsciiLetter: a key under which spellings that differ only
// in letter case meet.
std::string AsciiFolded(std::string_view Name);
// Same length and equal bytes after FoldAsciiLetter.
bool SameAsciiFolded(std::string_view A, std::string_view B);

}  // namespace kalivor
