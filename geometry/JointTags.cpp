/*
 * Holds the 42 joint tag names in tag order and tests a name against the first N of them,
 * comparing through the shared ASCII folding, so "PELVIS" and "Pelvis" both match tag 1.
 */
#include "geometry/JointTags.h"

#include <algorithm>

#include "geometry/NameFolding.h"

namespace kalivor {

const std::array<std::string_view, JointTagCount> JointTagNames = {
    "pelvis",    "back",       "neck",    "head",     "rtsternum", "rtshoulder", "rtelbow",
    "rtwrist",   "rtfingers",  "lfsternum", "lfshoulder", "lfelbow", "lfwrist",  "lffingers",
    "rthip",     "rtknee",     "rtankle", "rttoes",   "lfhip",     "lfknee",     "lfankle",
    "lftoes",    "neck2",      "tail",    "tail2",    "tail3",     "tail4",      "obj",
    "obj2",      "obj3",       "hair",    "hair2",    "hair3",     "hair4",      "rtbreast",
    "lfbreast",  "rteye",      "lfeye",   "lips",     "nose",      "rtear",      "lfear"};

bool IsJointTagMember(std::string_view Name, int N) {
  // Clamping keeps the loop inside the array. N = 50 scans all 42 names, N = -3 scans none and
  // gives false, and N = TraditionalTagCount checks tags 1 to 30 only.
  const int count = std::clamp(N, 0, JointTagCount);
  for (int i = 0; i < count; ++i)
    if (SameAsciiFolded(Name, JointTagNames[static_cast<size_t>(i)])) return true;
  return false;
}

}  // namespace kalivor
