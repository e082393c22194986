// The BVH export: the whole file of a small animation, the frames at other rates, and the
// exports that are refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "model/SeqAnimation.h"
#include "motion/BvhExport.h"
#include "motion/BvhReader.h"
#include "motion/FigureMotion.h"
#include "support/RotationExpect.h"
#include "support/TestSupport.h"

namespace kalivor {
namespace {

// Marks the joint as carrying rotations, then stores its sample at Frame with the rotation flag
// set. The tests pass an empty {} for the unturned rotation they key.
void Key(TSeqAnimation& Anim, int32_t Frame, const char* Joint, const TQuaternion& q) {
  Anim.FindOrAddJoint(Joint).SetHasRotation(true);
  TSeqJoint sample;
  sample.SetRotation(q);
  sample.SetHasRotation(true);
  Anim.SetFrameJoint(Frame, Joint, sample);
}

// A pelvis, a left thigh and knee (the hip joint hangs from the pelvis, the knee from it), the knee
// bent 90 degrees about x at frame 3, the figure moving from 0 to 0.5 m forward.
void SmallAnimation(TSeqAnimation& Anim) {
  // Kind 1 animations are keyed at 30 frames per second throughout these tests, matching how the
  // frame-count test pairs kind 1 with 30 and kind 2 with 1000.
  Anim.FileKind = 1;
  Anim.FramesPerSecond = 30;
  for (const char* joint : {"pelvis", "lfhip", "lfknee"}) Anim.FindOrAddJoint(joint).SetHasRotation(true);
  Key(Anim, 1, "pelvis", {});
  Key(Anim, 1, "lfknee", {});
  // In x, y, z, w order this is half of 90 degrees about x on each axis component, so the knee is
  // bent 90 degrees at frame 3 and unbent at frame 1.
  Key(Anim, 3, "lfknee", {std::sqrt(0.5), 0, 0, std::sqrt(0.5)});
  TSeqFrame& first = Anim.FindOrAddFrame(1);
  // Only frames 1 and 3 carry a location, so frame 2's 0.25 m must come from interpolating between
  // them.
  first.LocationZ = 0;
  first.HasLocationZ = true;
  TSeqFrame& last = Anim.FindOrAddFrame(3);
  last.LocationZ = 0.5f;
  last.HasLocationZ = true;
}

// The expected channels run in file order: 6 for the pelvis, then 3 each for lfhip and lfknee. The
// knee's bend is therefore the 11th value, its Xrotation: 0, 45, 90. Lengths are the metres times
// 100: 0.5 m becomes 50.
TEST(BvhExport, WritesTheFigureAndItsPose) {
  TSeqAnimation anim;
  SmallAnimation(anim);
  TFigureMotion motion;
  motion.Rebuild(anim);
  // The knee's End Site points at its skeleton child, the ankle (0, -0.44, -0.02); frame 2 is half
  // way: the knee bent 45 degrees, the figure 0.25 m forward.
  EXPECT_EQ(BvhText(motion, {}),
            "HIERARCHY\n"
            "ROOT pelvis\n"
            "{\n"
            "  OFFSET 0.000000 0.000000 0.000000\n"
            "  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
            "  JOINT lfhip\n"
            "  {\n"
            "    OFFSET 9.000000 -5.000000 0.000000\n"
            "    CHANNELS 3 Zrotation Xrotation Yrotation\n"
            "    JOINT lfknee\n"
            "    {\n"
            "      OFFSET 0.000000 -44.000000 0.000000\n"
            "      CHANNELS 3 Zrotation Xrotation Yrotation\n"
            "      End Site\n"
            "      {\n"
            "        OFFSET 0.000000 -44.000000 -2.000000\n"
            "      }\n"
            "    }\n"
            "  }\n"
            "}\n"
            "MOTION\n"
            "Frames: 3\n"
            "Frame Time: 0.03333333333333333\n"
            "0.000000 100.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000\n"
            "0.000000 100.000000 25.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 45.000000 0.000000\n"
            "0.000000 100.000000 50.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 90.000000 0.000000\n");
}

// Every joint that ends the figure's chain ends in an End Site where the preview draws its bone:
// at its first child in the skeleton, or a third of its own bone on for a joint that ends the
// skeleton; a joint whose child is in the file has none. Centimetres.
TEST(BvhExport, EndSitesAreTheBonesThePreviewDraws) {
  // An empty EndSites list means the joint must be written without any End Site.
  struct TCase {
    const char* What;
    std::vector<const char*> Joints;
    const char* Joint;
    std::vector<TVec3> EndSites;
  };
  // For the toes, a third of the bone (0, -5, 13) gives (0, -5/3, 13/3). The last case has the
  // ankle in the file, so the knee gets no End Site.
  const TCase cases[] = {
      {"upper arm", {"pelvis", "back", "lfshoulder"}, "lfshoulder", {{0, -30, 0}}},
      {"shin", {"pelvis", "rthip", "rtknee"}, "rtknee", {{0, -44, -2}}},
      {"head", {"pelvis", "back", "neck", "head"}, "head", {{0, 20, 0}}},
      {"toes", {"pelvis", "lfhip", "lfknee", "lfankle", "lftoes"}, "lftoes", {{0, -5.0 / 3, 13.0 / 3}}},
      {"tail", {"pelvis", "tail", "tail2", "tail3", "tail4"}, "tail4", {{0, 0, -5}}},
      {"knee with its ankle", {"pelvis", "lfhip", "lfknee", "lfankle"}, "lfknee", {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TSeqAnimation anim;
    anim.FileKind = 1;
    anim.FramesPerSecond = 30;
    for (const char* joint : c.Joints) Key(anim, 1, joint, {});
    TFigureMotion motion;
    motion.Rebuild(anim);
    // The text is read back with the BVH reader, so the End Sites are checked as a reader sees
    // them, not as raw text.
    const TBvhFile file = ReadBvh(BvhText(motion, {}));
    const auto joint =
        std::find_if(file.Joints.begin(), file.Joints.end(), [&](const TBvhJoint& j) { return j.Name == c.Joint; });
    ASSERT_NE(joint, file.Joints.end());
    ASSERT_EQ(joint->EndSites.size(), c.EndSites.size());
    // The tolerance allows for the six decimals the export writes, as 5/3 is written 1.666667.
    for (size_t i = 0; i < c.EndSites.size(); ++i) EXPECT_TRUE(test::NearVec3(joint->EndSites[i], c.EndSites[i], 1e-6));
  }
}

TEST(BvhExport, FramesRunFromTheFirstUntilOneReachesTheLast) {
  struct TCase {
    uint8_t Kind;
    int32_t First, Last;
    double Rate;
    int Frames;
    const char* FrameTime;
  };
  const TCase cases[] = {
      {1, 1, 3, 30, 3, "0.03333333333333333"},  {1, 1, 3, 60, 5, "0.016666666666666666"},
      {1, 1, 4, 20, 3, "0.05"},                 {2, 0, 1000, 30, 31, "0.03333333333333333"},
      {2, 0, 1000, 24, 25, "0.041666666666666664"}, {2, 0, 990, 10, 11, "0.1"},
      {2, 0, 0, 30, 1, "0.03333333333333333"},  {1, 1, 2, 0.5, 2, "2"},
  };
  for (const TCase& c : cases) {
    TSeqAnimation anim;
    anim.FileKind = c.Kind;
    // At 1000 per second a kind 2 frame number is a millisecond, so frames 0 to 1000 span one
    // second.
    anim.FramesPerSecond = c.Kind == 1 ? 30 : 1000;
    anim.FindOrAddJoint("pelvis").SetHasRotation(true);
    Key(anim, c.First, "pelvis", {});
    Key(anim, c.Last, "pelvis", {});
    TFigureMotion motion;
    motion.Rebuild(anim);
    TBvhExportOptions options;
    options.FramesPerSecond = c.Rate;
    const TBvhFile file = ReadBvh(BvhText(motion, options));
    EXPECT_EQ(file.FrameCount, c.Frames) << c.Last << " at " << c.Rate;
    // An exact comparison: the written Frame Time must read back to exactly 1/rate.
    EXPECT_EQ(file.FrameRate(), c.Rate) << c.Last << " at " << c.Rate;
    EXPECT_NE(BvhText(motion, options).find(std::string("Frame Time: ") + c.FrameTime + "\n"), std::string::npos) << c.Rate;
  }
}

TEST(BvhExport, RefusesWhatItCannotWrite) {
  TSeqAnimation empty;
  TSeqAnimation small;
  SmallAnimation(small);
  TSeqAnimation blank;
  blank.FileKind = 1;
  blank.FramesPerSecond = 30;
  Key(blank, 1, "pelvis", {});
  Key(blank, 1, "tail ", {});
  TSeqAnimation brace;
  brace.FileKind = 1;
  brace.FramesPerSecond = 30;
  Key(brace, 1, "wing{", {});
  TSeqAnimation longAnim;
  longAnim.FileKind = 1;
  longAnim.FramesPerSecond = 30;
  Key(longAnim, 1, "pelvis", {});
  // The frames from 1 to 2,000,000 at 30 last 66666.633 s. At 1000 per second that rounds up to
  // 66666634 steps, giving 66666635 frames. Times 6 root channels, that is about 400 million
  // numbers, above the limit.
  Key(longAnim, 2'000'000, "pelvis", {});
  struct TCase {
    const char* What;
    const TSeqAnimation* Anim;
    double Rate;
    std::string Message;
  };
  const TCase cases[] = {
      {"no frames", &empty, 30, "the animation has no frames: nothing to write"},
      {"rate 0", &small, 0, "the BVH rate must be a number of frames per second above 0 and at most 1000"},
      {"rate above 1000", &small, 1000.5, "the BVH rate must be a number of frames per second above 0 and at most 1000"},
      {"rate not a number", &small, std::numeric_limits<double>::quiet_NaN(),
       "the BVH rate must be a number of frames per second above 0 and at most 1000"},
      {"name with a blank at its end", &blank, 30, "the joint name \"tail \" cannot be written in a BVH file"},
      {"name ending in a brace", &brace, 30, "the joint name \"wing{\" cannot be written in a BVH file"},
      {"more numbers than a BVH file may hold", &longAnim, 1000,
       "the BVH would hold 66666635 frames of 6 channels, more than the 32000000 numbers a BVH file may hold"},
  };
  for (const TCase& c : cases) {
    TFigureMotion motion;
    motion.Rebuild(*c.Anim);
    TBvhExportOptions options;
    options.FramesPerSecond = c.Rate;
    // try and catch are used rather than EXPECT_THROW so that the exact message can be compared.
    try {
      BvhText(motion, options);
      ADD_FAILURE() << c.What << ": no error";
    } catch (const ESeqError& e) {
      EXPECT_EQ(std::string(e.what()), c.Message) << c.What;
    }
  }
}

// A length of the skeleton that is finite in metres may not be in centimetres (1e307 m times 100):
// the export refuses it, as the reader refuses "inf", and names where it stands.
TEST(BvhExport, RefusesLengthsItCannotWriteAsNumbers) {
  struct TCase {
    const char* What;
    TVec3 Pelvis, Hip, Knee;
    std::vector<const char*> Joints;
    std::string Message;
  };
  // 1e307 m is 1e309 cm, beyond the largest double, while 1e305 m gives 1e307 cm, which fits. With
  // only pelvis and lfhip keyed, the End Site case takes lfhip's End Site from the skeleton's knee
  // at -1e307 m.
  const TCase cases[] = {
      {"an offset", {0, 1, 0}, {1e307, -0.05, 0}, {0, -0.44, 0}, {"pelvis", "lfhip", "lfknee"},
       "the offset of \"lfhip\" is too large for a BVH file"},
      {"an End Site", {0, 1, 0}, {0.09, -0.05, 0}, {0, -1e307, 0}, {"pelvis", "lfhip"},
       "the End Site of \"lfhip\" is too large for a BVH file"},
      {"the root's position", {0, 1e307, 0}, {0.09, -0.05, 0}, {0, -0.44, 0}, {"pelvis", "lfhip", "lfknee"},
       "frame 1: the position of \"pelvis\" is too large for a BVH file"},
      {"within range", {0, 1e305, 0}, {1e305, -0.05, 0}, {0, -1e305, 0}, {"pelvis", "lfhip", "lfknee"}, ""},
  };
  for (const TCase& c : cases) {
    TSkeleton skeleton;
    skeleton.AddJoint("pelvis", {}, c.Pelvis);
    skeleton.AddJoint("lfhip", {"pelvis"}, c.Hip);
    skeleton.AddJoint("lfknee", {"lfhip"}, c.Knee);
    TSeqAnimation anim;
    anim.FileKind = 1;
    anim.FramesPerSecond = 30;
    for (const char* joint : c.Joints) Key(anim, 1, joint, {});
    // A second frame on the root gives the in-range case two frames to count when the text is read
    // back.
    Key(anim, 2, c.Joints[0], {});
    TFigureMotion motion;
    motion.SetSkeleton(skeleton);
    motion.Rebuild(anim);
    if (c.Message.empty()) {
      const std::string text = BvhText(motion, {});
      // A length that overflowed would be printed as "inf", so its absence shows every number
      // stayed finite.
      EXPECT_EQ(text.find("inf"), std::string::npos) << c.What;
      EXPECT_EQ(ReadBvh(text).FrameCount, 2) << c.What;
      continue;
    }
    try {
      BvhText(motion, {});
      ADD_FAILURE() << c.What << ": no error";
    } catch (const ESeqError& e) {
      EXPECT_EQ(std::string(e.what()), c.Message) << c.What;
    }
    test::TTempDir dir;
    // Saving must fail the same way as BvhText and leave the directory empty: no output and no
    // temporary file.
    EXPECT_THROW(SaveBvh(motion, {}, dir.File("out.bvh")), ESeqError) << c.What;
    EXPECT_TRUE(dir.Entries().empty()) << c.What << ": no file written";
  }
}

TEST(BvhExport, SavesAtomically) {
  test::TTempDir dir;
  const std::string path = dir.File("out.bvh");
  // An existing file is in place before the save, so the test can show that a failed save keeps it
  // unchanged.
  test::WriteText(path, "old");
  TSeqAnimation empty;
  TFigureMotion nothing;
  nothing.Rebuild(empty);
  // An animation with no frames makes SaveBvh throw before anything replaces the old contents.
  EXPECT_THROW(SaveBvh(nothing, {}, path), ESeqError);
  EXPECT_EQ(test::ReadText(path), "old");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.bvh"}) << "no temporary file left";
  TSeqAnimation small;
  SmallAnimation(small);
  TFigureMotion motion;
  motion.Rebuild(small);
  SaveBvh(motion, {}, path);
  // A successful save writes exactly what BvhText returns for the same motion and options.
  EXPECT_EQ(test::ReadText(path), BvhText(motion, {}));
}

}  // namespace
}  // namespace kalivor
