#include <gtest/gtest.h>

#include "geometry/qzAWRWXConstants.h"

namespace kalivor {
namespace {

TEST(JointTags, MembershipFoldsAsciiAndHonoursTheLimit) {
  struct TCase {
    const char* Name;
    int N;
    bool Member;
  };
  const TCase cases[] = {
      {"pelvis", 30, true},   {"PELVIS", 30, true},  {"Pelvis", 1, true},   {"pelvis", 0, false},
      {"obj3", 30, true},     {"hair", 30, false},   {"hair", 42, true},    {"lfear", 42, true},
      {"hair", 100, true},    {"pelvis", -5, false}, {"pelvis ", 42, false}, {"", 42, false},
      {"nosuch", 42, false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsJointTagMember(c.Name, c.N), c.Member) << c.Name << " " << c.N;
}

TEST(JointTags, TableHasFortyTwoDistinctNames) {
  for (size_t i = 0; i < JointTagNames.size(); ++i) {
    EXPECT_FALSE(JointTagNames[i].empty());
    for (size_t j = i + 1; j < JointTagNames.size(); ++j) EXPECT_NE(JointTagNames[i], JointTagNames[j]);
  }
  EXPECT_EQ(JointTagNames[0], "pelvis");
}

}  // namespace
}  // namespace kalivor
