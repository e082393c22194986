/*
 * Checks the joint tag table and IsJointTagMember, which tells whether a name is among the first N
 * tags. The name is matched regardless of ASCII case but otherwise exactly, so a trailing space,
 * an empty name or an unknown name fails, and an N of 0 or below admits no name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/JointTags.h"

namespace kalivor {
namespace {

TEST(JointTags, MembershipFoldsAsciiAndHonoursTheLimit) {
  struct TCase {
    const char* Name;
    int N;
    bool Member;
  };
  // Hair is tag 31, so it is a member at N 42 or 100 but not at 30. Pelvis is tag 1, so an N of 1
  // is enough.
  const TCase cases[] = {
      {"pelvis", 30, true},   {"PELVIS", 30, true},  {"Pelvis", 1, true},   {"pelvis", 0, false},
      {"obj3", 30, true},     {"hair", 30, false},   {"hair", 42, true},    {"lfear", 42, true},
      {"hair", 100, true},    {"pelvis", -5, false}, {"pelvis ", 42, false}, {"", 42, false},
      {"nosuch", 42, false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsJointTagMember(c.Name, c.N), c.Member) << c.Name << " " << c.N;
}

TEST(JointTags, TableHoldsTheFortyTwoNamesInTagOrder) {
  // Tag 1 first; the first 30 are the traditional set.
  const std::vector<std::string> expected = {
      "pelvis",   "back",     "neck",    "head",    "rtsternum", "rtshoulder", "rtelbow", "rtwrist", "rtfingers",
      "lfsternum", "lfshoulder", "lfelbow", "lfwrist", "lffingers", "rthip",      "rtknee",  "rtankle", "rttoes",
      "lfhip",    "lfknee",   "lfankle", "lftoes",  "neck2",     "tail",       "tail2",   "tail3",   "tail4",
      "obj",      "obj2",     "obj3",    "hair",    "hair2",     "hair3",      "hair4",   "rtbreast", "lfbreast",
      "rteye",    "lfeye",    "lips",    "nose",    "rtear",     "lfear",
  };
  // The table's order is the tag order: index i holds tag i + 1.
  EXPECT_EQ(std::vector<std::string>(JointTagNames.begin(), JointTagNames.end()), expected);
  EXPECT_EQ(TraditionalTagCount, 30);
  EXPECT_EQ(JointTagCount, 42);
}

}  // namespace
}  // namespace kalivor
