// The built-in skeleton, the skeleton file format and its errors.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/JointTags.h"
#include "motion/Skeleton.h"
#include "motion/SkeletonFile.h"
#include "support/RotationExpect.h"
#include "support/TestSupport.h"

namespace kalivor {
namespace {

using test::NearVec3;

// Resolved from KALIVOR_SOURCE_DIR, so the test reads the skeleton text kept in the source tree
// rather than a copy beside the test binary.
const std::string kDefaultFile = std::string(KALIVOR_SOURCE_DIR) + "/motion/default-skeleton.txt";

// Turns a joint's parent indices into names, in the order Parents holds them, so two skeletons are
// compared by names and an index shift alone cannot hide a wrong parent.
std::vector<std::string> ParentNames(const TSkeleton& s, int i) {
  std::vector<std::string> names;
  for (const int p : s.Joint(i).Parents) names.push_back(s.Joint(p).Name);
  return names;
}

TEST(Skeleton, ShippedFileEqualsTheBuiltInTable) {
  const TSkeleton file = LoadSkeletonFile(kDefaultFile);
  const TSkeleton& builtIn = DefaultSkeleton();
  // Asserted rather than expected: the loop indexes both skeletons up to builtIn.Count(), so
  // unequal counts would read past the file's joints.
  ASSERT_EQ(file.Count(), builtIn.Count());
  for (int i = 0; i < builtIn.Count(); ++i) {
    SCOPED_TRACE(builtIn.Joint(i).Name);
    EXPECT_EQ(file.Joint(i).Name, builtIn.Joint(i).Name);
    EXPECT_EQ(ParentNames(file, i), ParentNames(builtIn, i));
    // The same decimal text gives the same double, so the offsets agree exactly.
    EXPECT_EQ(file.Joint(i).Offset.x, builtIn.Joint(i).Offset.x);
    EXPECT_EQ(file.Joint(i).Offset.y, builtIn.Joint(i).Offset.y);
    EXPECT_EQ(file.Joint(i).Offset.z, builtIn.Joint(i).Offset.z);
  }
}

// The default skeleton's count equals JointTagCount and every tag name is found. Every non-root
// joint has at least one parent, and every parent index lies below its child's, so walking the
// indices upward always meets a parent before its children.
TEST(Skeleton, DefaultHasEveryJointTagOnceWithThePelvisAsRoot) {
  const TSkeleton& s = DefaultSkeleton();
  ASSERT_EQ(s.Count(), JointTagCount);
  for (const std::string_view tag : JointTagNames) EXPECT_GE(s.IndexOf(tag), 0) << tag;
  EXPECT_EQ(s.Joint(0).Name, "pelvis");
  EXPECT_TRUE(s.Joint(0).Parents.empty());
  for (int i = 1; i < s.Count(); ++i) {
    ASSERT_FALSE(s.Joint(i).Parents.empty()) << s.Joint(i).Name;
    for (const int p : s.Joint(i).Parents) EXPECT_LT(p, i) << s.Joint(i).Name;
  }
  // IndexOf ignores letter case, matches whole names only, and gives -1 for an unknown name.
  EXPECT_EQ(s.IndexOf("RtElbow"), s.IndexOf("rtelbow"));
  EXPECT_EQ(s.IndexOf("elbow"), -1);
}

struct TRestCase {
  const char* Joint;
  TVec3 Rest;
};

// Sums along the table parents, computed by hand from the table.
const TRestCase kRestCases[] = {
    {"pelvis", {0, 1.00, 0}},
    {"head", {0, 1.65, 0.02}},
    {"rtshoulder", {-0.19, 1.48, 0}},
    {"lffingers", {0.19, 0.83, 0}},
    {"rttoes", {-0.09, 0.02, 0.11}},
    {"obj", {-0.19, 0.78, 0}},
    {"tail4", {0, 1.02, -0.55}},
    {"hair4", {0, 1.55, -0.07}},
};

// Each rest position is checked within 1e-12 of the hand-summed value, so a wrong parent or a
// dropped offset fails, while the rounding of a different summing order still passes.
TEST(Skeleton, RestPositionsSumTheTableOffsets) {
  const TSkeleton& s = DefaultSkeleton();
  for (const TRestCase& c : kRestCases) EXPECT_TRUE(NearVec3(s.RestPosition(s.IndexOf(c.Joint)), c.Rest, 1e-12)) << c.Joint;
}

// The format is NAME: PARENTS: X, Y, Z, with the parents separated by commas and left empty for
// the root. Blanks around fields, CR before LF, blank lines and comment lines (indented ones too)
// are skipped, and parent names match regardless of case, as LEG1 does here.
TEST(SkeletonFile, ReadsCommentsBlanksAndCrLf) {
  const TSkeleton s = ReadSkeleton(
      "# a tripod\r\n"
      "\r\n"
      "  root :  : 0 , 0.5 , 0 \r\n"
      "leg1: root: 0.25, -0.5, 0\r\n"
      "   # indented comment\n"
      "foot1: LEG1, root: 0, -0.001, 1e-1");
  ASSERT_EQ(s.Count(), 3);
  EXPECT_EQ(s.Joint(0).Name, "root");
  // The parents are stored under their defined spelling ("leg1"), not as written on foot1's line
  // ("LEG1").
  EXPECT_EQ(ParentNames(s, 2), (std::vector<std::string>{"leg1", "root"}));
  // The rest position follows the first parent: leg1 stands at (0, 0.5, 0) + (0.25, -0.5, 0) =
  // (0.25, 0, 0), and foot1's offset (0, -0.001, 0.1) gives (0.25, -0.001, 0.1).
  EXPECT_TRUE(NearVec3(s.RestPosition(2), {0.25, -0.001, 0.1}, 1e-15));
}

TEST(SkeletonFile, NumbersIgnoreTheProcessLocale) {
  test::TCLocaleGuard german("de_DE.UTF-8");
  // Skipped, not failed, where the guard reports that the locale could not be set.
  if (!german.Active()) GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed";
  const TSkeleton s = ReadSkeleton("pelvis: : 0, 1.25, 0\n");
  EXPECT_EQ(s.Joint(0).Offset.y, 1.25);
  try {
    // "1,25" splits the offset into four comma fields, so it is refused rather than read as 1.25.
    // Only the exception type is checked here; the exact message is in kSkeletonErrors.
    ReadSkeleton("pelvis: : 0, 1,25, 0\n");
    ADD_FAILURE() << "a decimal comma was accepted";
  } catch (const ESkeletonError&) {
  }
}

struct TSkeletonErrorCase {
  const char* Text;
  const char* Message;
};

const TSkeletonErrorCase kSkeletonErrors[] = {
    {"", "the file defines no joints"},
    {"# nothing\n\n   \n", "the file defines no joints"},
    {"pelvis: : 0, 1, 0\nback: pelvis\n", "line 2: expected NAME: PARENTS: X, Y, Z"},
    {"pelvis: : 0, 1, 0\nback: pelvis: 0, 1: 0\n", "line 2: expected NAME: PARENTS: X, Y, Z"},
    {"# c\n\npelvis: : 0, 1, 0\nback: pelvs: 0, 0.1, 0\n",
     "line 4: the parent \"pelvs\" of \"back\" is not defined on an earlier line"},
    {"pelvis: : 0, 1, 0\nneck: back: 0, 0.4, 0\nback: pelvis: 0, 0.1, 0\n",
     "line 2: the parent \"back\" of \"neck\" is not defined on an earlier line"},
    {"pelvis: : 0, 1, 0\nback: pelvis: 0, 0.1x, 0\n", "line 2: \"0.1x\" is not a number"},
    {"pelvis: : 0, 1,5, 0\n", "line 1: the offset needs three numbers X, Y, Z separated by commas"},
    {"pelvis: : 0, 1\n", "line 1: the offset needs three numbers X, Y, Z separated by commas"},
    {"pelvis: : 0, , 0\n", "line 1: \"\" is not a number"},
    {"pelvis: : inf, 1, 0\n", "line 1: \"inf\" is not a number"},
    {"pelvis: : 1e999, 1, 0\n", "line 1: \"1e999\" is not a number"},
    {"pelvis: : 1e308, 1, 0\nback: pelvis: 1e308, 0, 0\n", "line 2: the rest position of \"back\" is out of range"},
    {"pelvis: : 0, 1, 0\nBACK: pelvis: 0, 0, 0\nback: pelvis: 0, 0, 0\n",
     "line 3: the joint \"back\" is defined twice"},
    {"pelvis: back: 0, 1, 0\n", "line 1: the first joint, \"pelvis\", is the root and has no parents"},
    {"pelvis: : 0, 1, 0\nhips: : 0, 0, 0\n", "line 2: the joint \"hips\" needs a parent; only the first joint is the root"},
    {"pelvis: : 0, 1, 0\nback: pelvis, : 0, 0, 0\n", "line 2: empty parent name"},
    {": : 0, 1, 0\n", "line 1: empty joint name"},
    {"pel vis: : 0, 1, 0\n", "line 1: the joint name \"pel vis\" holds a blank, a comma or a colon"},
    {"pelvis: : 0, 1, 0\nback: pel vis: 0, 0, 0\n", "line 2: the parent name \"pel vis\" holds a blank, a comma or a colon"},
};

// Any other exception type escapes the try and fails the whole test, so each case must throw
// ESkeletonError with exactly its message.
TEST(SkeletonFile, BadFilesAreRefusedNamingTheLine) {
  for (const TSkeletonErrorCase& c : kSkeletonErrors) {
    SCOPED_TRACE(c.Text);
    try {
      ReadSkeleton(c.Text);
      ADD_FAILURE() << "accepted";
    } catch (const ESkeletonError& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
  }
}

// Builds a chain j0 … j(kMaxSkeletonJoints-1), each joint the child of the one before, which holds
// exactly the limit; one more line must then be refused on line kMaxSkeletonJoints + 1.
TEST(SkeletonFile, JointCountAndFileSizeAreBounded) {
  std::string text = "j0: : 0, 0, 0\n";
  // Appended piece by piece: GCC 12 warns wrongly at -O3 about "text" + std::string.
  for (int i = 1; i < kMaxSkeletonJoints; ++i) {
    text += 'j';
    text += std::to_string(i);
    text += ": j";
    text += std::to_string(i - 1);
    text += ": 0, 0.001, 0\n";
  }
  EXPECT_EQ(ReadSkeleton(text).Count(), kMaxSkeletonJoints);
  text += "extra: j0: 0, 0, 0\n";
  try {
    ReadSkeleton(text);
    ADD_FAILURE() << "accepted";
  } catch (const ESkeletonError& e) {
    EXPECT_EQ(std::string(e.what()), "line " + std::to_string(kMaxSkeletonJoints + 1) + ": more than 1000 joints");
  }

  test::TTempDir dir;
  const std::string big = dir.File("big.txt");
  // The text past the first line is all one comment, which would parse, so the only reason left to
  // refuse it is its size: kMaxSkeletonFileBytes plus the 18 bytes of the pelvis line.
  test::WriteText(big, "pelvis: : 0, 1, 0\n" + std::string(kMaxSkeletonFileBytes, '#'));
  try {
    LoadSkeletonFile(big);
    ADD_FAILURE() << "accepted";
  } catch (const ESkeletonError& e) {
    EXPECT_STREQ(e.what(), "the file is larger than 1048576 bytes");
  }
  try {
    LoadSkeletonFile(dir.File("missing.txt"));
    ADD_FAILURE() << "accepted";
  } catch (const ESkeletonError& e) {
    // The message quotes the path and then the system's text for the error.
    EXPECT_EQ(std::string(e.what()), "Cannot open \"" + dir.File("missing.txt") + "\": No such file or directory");
  }
}

}  // namespace
}  // namespace kalivor
