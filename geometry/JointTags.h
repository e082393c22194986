#pragma once

#include <array>
#include <string_view>

// The avatar skeleton's joint tags: tag i (1 to 42) is named JointTagNames[i - 1].
// Tags 1 to 30 are the traditional set; 31 to 42 the extension.

namespace kalivor {

inline constexpr int TraditionalTagCount = 30;
inline constexpr int JointTagCount = 42;

extern const std::array<std::string_view, JointTagCount> JointTagNames;

// True when Name equals one of the first N tag names, letters a-z folded to A-Z; nothing else of
// the name is normalised. N is clamped to 0..42.
bool IsJointTagMember(std::string_view Name, int N);

}  // namespace kalivor
