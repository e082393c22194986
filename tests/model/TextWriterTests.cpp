/*
 * Tests of the text SEQ writer in TSeqAnimation. Small helpers build an animation in memory the
 * way the text reader leaves it (StartText, Key, FigureAt), save it with SaveTextToString or
 * SaveText, then split the output into CR LF lines, blank-separated tokens and per-joint blocks so
 * single columns can be compared. The cases cover resampling, tag-limit filtering, axis-angle and
 * location formatting, millisecond times and stretch, removal of pelvis drift when walking,
 * joint-name checks, the sample limit, locale independence and failed saves. A failed save must
 * leave the target file and its folder as they were.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/SeqAnimation.h"
#include "support/AnimDump.h"
#include "support/SampleEdit.h"
#include "support/TestSupport.h"

namespace kalivor {
namespace {

using test::DumpAnimation;
using test::ReadText;
using test::TTempDir;
using test::WriteText;

constexpr double kPi = 3.14159265358979323846;

// Builds a quaternion from a half-angle: Degrees * pi / 360 is half the turn in radians. The axis
// is not normalised here, so callers pass unit axes. For example, About(1, 0, 0, 90) gives x = sin
// 45° ≈ 0.7071 and w = cos 45° ≈ 0.7071.
TQuaternion About(double x, double y, double z, double Degrees) {
  const double s = std::sin(Degrees * kPi / 360);
  return TQuaternion{x * s, y * s, z * s, std::cos(Degrees * kPi / 360)};
}

// A joint with the definition flags that the readers give it and a rotation key in frame n.
void Key(TSeqAnimation& a, int32_t n, const std::string& Name, const TQuaternion& q = QuatIdentity()) {
  // The joint definition gets both track flags, because the writer skips joints with neither (see
  // OnlyJointsWithLocationOrRotationTracksAreWritten). The sample in frame n then gets the
  // rotation.
  TSeqJoint& definition = a.FindOrAddJoint(Name);
  definition.HasRotation = definition.HasLocation = true;
  test::ChangeSample(a, n, Name, [&](TSeqJoint& s) {
    s.SetRotation(q);
    s.HasRotation = true;
  });
}

using test::ChangeSample;

// Setting all three Has flags is needed for the writer to use these values. They come out in the
// pelvis block's location columns, divided by ten and with z negated: (10, 20, 30) is written as
// 1.0000 2.0000 -3.0000.
void FigureAt(TSeqAnimation& a, int32_t n, float x, float y, float z) {
  TSeqFrame& f = a.FindOrAddFrame(n);
  f.LocationX = x;
  f.LocationY = y;
  f.LocationZ = z;
  f.HasLocationX = f.HasLocationY = f.HasLocationZ = true;
}

// An empty animation as after loading a text SEQ: frame numbers in milliseconds.
void StartText(TSeqAnimation& a) {
  a.Clear();
  // At 1000 frames per second a frame number is a millisecond count. With stretch 1, frames 0, 40
  // and 80 are written as times 0, 40 and 80.
  a.FramesPerSecond = 1000;
  a.FileKind = 2;
}

std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Splits on CR LF only. A file with bare LF endings stays one long line, and the check below
  // then fails.
  for (size_t end; (end = Text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(Text.substr(start, end - start));
  EXPECT_EQ(start, Text.size()) << "the last line must end with CR LF";
  return lines;
}

std::vector<std::string> Tokens(const std::string& Line) {
  std::vector<std::string> tokens;
  size_t start = 0;
  // Splits on single blanks: two blanks in a row give an empty token, a trailing blank gives none,
  // and an empty line gives no tokens.
  while (start < Line.size()) {
    size_t end = Line.find(' ', start);
    if (end == std::string::npos) end = Line.size();
    tokens.push_back(Line.substr(start, end - start));
    start = end + 1;
  }
  return tokens;
}

// The rows of each block, by joint name as written.
std::map<std::string, std::vector<std::vector<std::string>>> Blocks(const std::string& Text) {
  std::map<std::string, std::vector<std::vector<std::string>>> blocks;
  const std::vector<std::string> lines = Lines(Text);
  std::string current;
  // The header line is skipped. A line of exactly two tokens, such as "pelvis frames=3", opens a
  // block; data rows have eight or eleven tokens, so they are never taken for one.
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> tokens = Tokens(lines[i]);
    if (tokens.size() == 2) {
      current = tokens[0];
      // Creates the entry, so a joint line with no rows still appears as a block.
      blocks[current];
    } else {
      blocks[current].push_back(tokens);
    }
  }
  return blocks;
}

TEST(SeqTextWriter, WritesTheResampledAnimation) {
  TSeqAnimation a;
  StartText(a);
  Key(a, 0, "pelvis");
  Key(a, 80, "pelvis", About(1, 0, 0, 90));
  a.FindOrAddFrame(40);
  FigureAt(a, 0, 10, 20, 30);
  FigureAt(a, 80, 30, 40, -50);
  Key(a, 40, "back", About(0, 0, 1, 90));
  ChangeSample(a, 40, "back", [](TSeqJoint& s) { s.Location = TVec3{10, 20, 30}; });
  Key(a, 0, "hair");
  ChangeSample(a, 0, "hair", [](TSeqJoint& hair) { hair.Scale = TVec3{0, 2, 0.5}; });
  a.FindOrAddJoint("hair").HasScale = true;

  // Frame 40 has no keys, so its values are interpolated. The pelvis turns 45° about x, written
  // mirrored as 315. The figure sits at (20, 30, -10), written as 2 3 1. The zero hair scale comes
  // out as 0.000001.
  EXPECT_EQ(a.SaveTextToString(false, -1, 1.0),
            "AWSQ Version=1 Limbs=3 Duration=80\r\n"
            "pelvis frames=3\r\n"
            "0 0.000000 0.000000 1.000000 0.0000 1.0000 2.0000 -3.0000\r\n"
            "40 1.000000 0.000000 0.000000 315.0000 2.0000 3.0000 1.0000\r\n"
            "80 1.000000 0.000000 0.000000 270.0000 3.0000 4.0000 5.0000\r\n"
            "back frames=2\r\n"
            "0 0.000000 0.000000 1.000000 0.0000 0.0000 0.0000 0.0000\r\n"
            "40 0.000000 0.000000 -1.000000 270.0000 1.0000 2.0000 -3.0000\r\n"
            "hair frames=2\r\n"
            "0 0.000000 0.000000 1.000000 0.0000 0.0000 0.0000 0.0000 0.000001 2.000000 0.500000\r\n"
            "80 0.000000 0.000000 1.000000 0.0000 0.0000 0.0000 0.0000 1.000000 1.000000 1.000000\r\n");
}

TEST(SeqTextWriter, NeverChangesTheAnimation) {
  TSeqAnimation a;
  StartText(a);
  Key(a, 0, "pelvis");
  Key(a, 30, "back");
  a.FindOrAddFrame(50);
  FigureAt(a, 50, 1, 2, 3);
  a.FindOrAddJoint("neck");
  const std::string before = DumpAnimation(a);
  // Walking, a tag limit and a stretch are the options that change the output. Whatever resampling
  // the save does must still not show in the dump.
  a.SaveTextToString(true, 30, 2.0);
  EXPECT_EQ(DumpAnimation(a), before);
}

struct TTagCase {
  // Passed to the save as the tag limit; -1 filters nothing.
  int32_t TagLimit;
  // The joint names whose blocks must appear in the output.
  std::set<std::string> Written;
};

// As the cases show, PELVIS and obj3 pass every limit, hair and lfear need a limit of 42 or more,
// and r_sternum is written only when no limit is given.
const TTagCase kTagCases[] = {
    {-1, {"PELVIS", "obj3", "hair", "lfear", "r_sternum"}},
    {0, {"PELVIS", "obj3"}},
    {5, {"PELVIS", "obj3"}},
    {30, {"PELVIS", "obj3"}},
    {42, {"PELVIS", "obj3", "hair", "lfear"}},
    {100, {"PELVIS", "obj3", "hair", "lfear"}},
};

TEST(SeqTextWriter, TagLimitFiltersJointsByTheTagTable) {
  TSeqAnimation a;
  StartText(a);
  for (const char* name : {"PELVIS", "obj3", "hair", "lfear", "r_sternum"}) {
    // Two keys per joint, so each block has two rows and the header says Duration=10. Limbs counts
    // only the joints that are written.
    Key(a, 0, name);
    Key(a, 10, name);
  }
  for (const auto& c : kTagCases) {
    const std::string text = a.SaveTextToString(false, c.TagLimit, 1.0);
    std::set<std::string> written;
    for (const auto& [name, rows] : Blocks(text)) {
      written.insert(name);
      EXPECT_EQ(rows.size(), 2u) << name;
    }
    EXPECT_EQ(written, c.Written) << "TagLimit " << c.TagLimit;
    EXPECT_EQ(Lines(text)[0], "AWSQ Version=1 Limbs=" + std::to_string(c.Written.size()) + " Duration=10");
  }
}

TEST(SeqTextWriter, OnlyJointsWithLocationOrRotationTracksAreWritten) {
  TSeqAnimation a;
  StartText(a);
  Key(a, 0, "back");
  Key(a, 10, "back");
  Key(a, 0, "neck");
  ChangeSample(a, 0, "neck", [](TSeqJoint& s) { s.HasLocation = true; });
  a.FindOrAddJoint("neck").HasRotation = false;  // a location track alone is enough
  Key(a, 0, "head");
  // With both flags cleared, the scale track alone does not get head written.
  a.FindOrAddJoint("head").HasRotation = a.FindOrAddJoint("head").HasLocation = false;
  a.FindOrAddJoint("head").HasScale = true;

  const auto blocks = Blocks(a.SaveTextToString(false, -1, 1.0));
  EXPECT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks.count("back"), 1u);
  EXPECT_EQ(blocks.count("neck"), 1u);

  // No joint left: only the header.
  TSeqAnimation hairOnly;
  StartText(hairOnly);
  Key(hairOnly, 0, "hair");
  // A tag limit of 30 drops hair (as in the tag table above), which leaves no joint, so Limbs and
  // Duration are both 0.
  EXPECT_EQ(hairOnly.SaveTextToString(false, 30, 1.0), "AWSQ Version=1 Limbs=0 Duration=0\r\n");
}

struct TRotationCase {
  const char* What;
  TQuaternion Rotation;
  const char* Written;  // axis and angle columns
};

// The axis and angle are written mirrored. A turn about x keeps its axis and becomes 360 minus the
// angle. A turn about z has its axis negated. Identity, its negative and non-unit forms of it all
// become axis (0, 0, 1) with angle 0.
const TRotationCase kRotationCases[] = {
    {"identity", {0, 0, 0, 1}, "0.000000 0.000000 1.000000 0.0000"},
    {"full turn", {0, 0, 0, -1}, "0.000000 0.000000 1.000000 0.0000"},
    {"not of unit length", {0, 0, 0, 2}, "0.000000 0.000000 1.000000 0.0000"},
    {"90 about x", About(1, 0, 0, 90), "1.000000 0.000000 0.000000 270.0000"},
    {"90 about z", About(0, 0, 1, 90), "0.000000 0.000000 -1.000000 270.0000"},
    {"-90 about y", About(0, 1, 0, -90), "0.000000 -1.000000 0.000000 270.0000"},
    // A component a hair below zero is still written as a plain zero.
    {"axis slightly off x", About(1, -1e-9, 1e-9, 90), "1.000000 0.000000 0.000000 270.0000"},
    // Angles that print as 0 or 360 are no turn: written as the identity, whatever their axis.
    {"a hair of a turn about x", About(1, 0, 0, 1e-5), "0.000000 0.000000 1.000000 0.0000"},
    {"a hair short of a full turn", About(0, 1, 0, -359.99999), "0.000000 0.000000 1.000000 0.0000"},
    {"the smallest turn that shows", About(0, 1, 0, 0.0001), "0.000000 1.000000 0.000000 359.9999"},
};

TEST(SeqTextWriter, RotationsAreWrittenAsMirroredAxisAndAngle) {
  for (const auto& c : kRotationCases) {
    TSeqAnimation a;
    StartText(a);
    Key(a, 0, "back", c.Rotation);
    // One frame: its row twice, as the reader takes no block of one row.
    const auto rows = Blocks(a.SaveTextToString(false, -1, 1.0))["back"];
    // One frame gives a row written twice.
    ASSERT_EQ(rows.size(), 2u) << c.What;
    EXPECT_EQ(rows[1], rows[0]) << c.What;
    const auto& r = rows[0];
    // Columns 1 to 4 hold the axis and the angle in degrees.
    EXPECT_EQ(r[1] + " " + r[2] + " " + r[3] + " " + r[4], c.Written) << c.What;
  }
}

struct TLocationCase {
  TVec3 Location;
  const char* Written;
};

// Each value is divided by ten and printed with four decimals, with z negated. Values that round
// to zero lose their minus sign. For example, -0.00151 becomes 0.000151 after mirroring and rounds
// up to 0.0002.
const TLocationCase kLocationCases[] = {
    {{10, 20, 30}, "1.0000 2.0000 -3.0000"},
    {{0, 0, 0}, "0.0000 0.0000 0.0000"},
    {{-0.0004, 0.0004, 0.0004}, "0.0000 0.0000 0.0000"},
    {{-0.0, -0.0, -0.0}, "0.0000 0.0000 0.0000"},
    {{12345.678, -5, 5}, "1234.5678 -0.5000 -0.5000"},
    {{-1e7, 0.00149, -0.00151}, "-1000000.0000 0.0001 0.0002"},
};

TEST(SeqTextWriter, LocationsAreDividedByTenWithZMirrored) {
  for (const auto& c : kLocationCases) {
    TSeqAnimation a;
    StartText(a);
    Key(a, 0, "back");
    ChangeSample(a, 0, "back", [&](TSeqJoint& s) { s.Location = c.Location; });
    const auto rows = Blocks(a.SaveTextToString(false, -1, 1.0))["back"];
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], rows[0]);
    // Columns 5 to 7 hold the location.
    EXPECT_EQ(rows[0][5] + " " + rows[0][6] + " " + rows[0][7], c.Written) << c.Written;
  }
}

struct TTimeCase {
  const char* What;
  double FramesPerSecond;
  std::vector<int32_t> Frames;
  double Stretch;
  // The expected time column of the first rows. Duration is the expected header value.
  std::vector<std::string> Times;  // of the first frames
  std::string Duration;
};

// A time is (frame minus first frame) × 1000 / fps × stretch. At 30 fps, frame 2 gives 33.3,
// written 33. Ties round to even: frames 1, 3 and 5 at stretch 0.5 give 0.5, 1.5 and 2.5, written
// 0, 2 and 2. Frame -3 to frame 0 at 30 fps is 100 ms.
const TTimeCase kTimeCases[] = {
    {"binary frames 1 to 31", 30, {1, 2, 3, 31}, 1.0, {"0", "33", "67", "1000"}, "1000"},
    {"text, slowed down", 1000, {0, 40, 80}, 0.5, {"0", "20", "40"}, "40"},
    {"text, sped up", 1000, {0, 40, 80}, 2.0, {"0", "80", "160"}, "160"},
    {"halves go to the even neighbour", 1000, {0, 1, 3, 5}, 0.5, {"0", "0", "2", "2"}, "2"},
    {"first frame not at 0", 1000, {100, 140, 141}, 1.0, {"0", "40", "41"}, "41"},
    {"negative frame numbers", 30, {-3, 0, 27}, 1.0, {"0", "100", "1000"}, "1000"},
};

TEST(SeqTextWriter, TimesAreStretchedMillisecondsFromTheFirstFrame) {
  for (const auto& c : kTimeCases) {
    TSeqAnimation a;
    a.Clear();
    a.FramesPerSecond = c.FramesPerSecond;
    for (int32_t n : c.Frames) Key(a, n, "pelvis");
    const std::string text = a.SaveTextToString(false, -1, c.Stretch);
    EXPECT_EQ(Lines(text)[0], "AWSQ Version=1 Limbs=1 Duration=" + c.Duration) << c.What;
    const auto rows = Blocks(text)["pelvis"];
    // Pelvis is keyed in every frame, so every frame gets a row.
    ASSERT_EQ(rows.size(), c.Frames.size()) << c.What;
    for (size_t i = 0; i < c.Times.size(); ++i) EXPECT_EQ(rows[i][0], c.Times[i]) << c.What << ", row " << i;
  }
}

TEST(SeqTextWriter, TimesThatCannotBeComputedFailTheSave) {
  // A frame rate of 0 cannot give times, so the save throws ESeqError instead of writing.
  TSeqAnimation a;  // never cleared: a frame rate of 0
  Key(a, 0, "pelvis");
  Key(a, 10, "pelvis");
  try {
    a.SaveTextToString(false, -1, 1.0);
    ADD_FAILURE() << "no error";
  } catch (const ESeqError& e) {
    EXPECT_STREQ(e.what(), "Cannot convert the frame times with this frame rate and stretch factor");
  }
}

TEST(SeqTextWriter, TimesBeyondThirtyTwoBitsFailTheSave) {
  // A reader takes times and the Duration as 32-bit numbers: 2^31 ms cannot be written.
  TSeqAnimation a;
  StartText(a);
  // From frame -1 to INT32_MAX at 1000 fps is 2^31 ms, one more than a signed 32-bit time can
  // hold.
  Key(a, -1, "pelvis");
  Key(a, std::numeric_limits<int32_t>::max(), "pelvis");
  try {
    a.SaveTextToString(false, -1, 1.0);
    ADD_FAILURE() << "no error";
  } catch (const ESeqError& e) {
    EXPECT_STREQ(e.what(), "The animation is too long for a text SEQ file: a frame time of 2147483648 ms exceeds 2147483647");
  }
  // One millisecond less fits.
  TSeqAnimation fits;
  StartText(fits);
  Key(fits, 0, "pelvis");
  Key(fits, std::numeric_limits<int32_t>::max(), "pelvis");
  EXPECT_EQ(Lines(fits.SaveTextToString(false, -1, 1.0))[0], "AWSQ Version=1 Limbs=1 Duration=2147483647");
}

struct TWalkingCase {
  const char* What;
  std::vector<int32_t> Frames;
  std::vector<float> FigureZ;
  bool Walking;
  // The expected z column of each pelvis row, in order.
  std::vector<std::string> PelvisZ;
};

// As the cases show, walking subtracts from the figure z the straight line through its first and
// last frame. For example, z values 0, 160 and 300 at frames 0, 15 and 30 lie on a line of 10 per
// frame. At frame 15 that leaves 160 - 150 = 10, which is divided by ten and mirrored to -1.
const TWalkingCase kWalkingCases[] = {
    {"walking", {0, 15, 30}, {0, 160, 300}, true, {"0.0000", "-1.0000", "0.0000"}},
    {"standing", {0, 15, 30}, {0, 160, 300}, false, {"0.0000", "-16.0000", "-30.0000"}},
    {"walking from an offset", {10, 20, 40}, {50, 50, 80}, true, {"0.0000", "1.0000", "0.0000"}},
    // One frame has no drift to remove: the slope is taken as 0. Its row is written twice.
    {"walking, one frame", {0}, {250}, true, {"0.0000", "0.0000"}},
    {"standing, one frame", {0}, {250}, false, {"-25.0000", "-25.0000"}},
};

TEST(SeqTextWriter, WalkingRemovesThePelvisDriftAlongZ) {
  for (const auto& c : kWalkingCases) {
    TSeqAnimation a;
    StartText(a);
    for (size_t i = 0; i < c.Frames.size(); ++i) {
      Key(a, c.Frames[i], "Pelvis");
      FigureAt(a, c.Frames[i], 0, 0, c.FigureZ[i]);
      Key(a, c.Frames[i], "back");
      ChangeSample(a, c.Frames[i], "back", [](TSeqJoint& s) { s.Location = TVec3{0, 0, 100}; });
    }
    auto blocks = Blocks(a.SaveTextToString(c.Walking, -1, 1.0));
    ASSERT_EQ(blocks["Pelvis"].size(), c.PelvisZ.size()) << c.What;
    for (size_t i = 0; i < c.PelvisZ.size(); ++i) {
      EXPECT_EQ(blocks["Pelvis"][i][7], c.PelvisZ[i]) << c.What << ", row " << i;
      // Back's location z of 100 is written as -10 whether or not the figure walks, so only the
      // pelvis is corrected.
      EXPECT_EQ(blocks["back"][i][7], "-10.0000") << c.What << ": other joints keep their z";
    }
  }
}

// The reader takes a joint's block only when it declares two rows or more: a file of one frame
// would not read at all, and a joint of one row would be lost. A lone row is written twice (rows
// of one time make one sample), so the file reads back as the animation it is.
TEST(SeqTextWriter, ABlockOfOneRowReadsBack) {
  struct TCase {
    const char* Shape;
    std::function<void(TSeqAnimation&)> Build;
    // Frames expected after reading the file back.
    int Frames;  // read back
  };
  const TCase cases[] = {
      {"one frame, the pelvis alone",
       [](TSeqAnimation& a) {
         Key(a, 0, "pelvis", About(1, 0, 0, 30));
         FigureAt(a, 0, 10, 20, 30);
       },
       1},
      {"one frame, three joints",
       [](TSeqAnimation& a) {
         Key(a, 0, "pelvis");
         Key(a, 0, "back", About(0, 1, 0, 20));
         Key(a, 0, "neck", About(0, 0, 1, -40));
       },
       1},
      {"one frame of a binary animation, at frame 7",
       [](TSeqAnimation& a) {
         // Binary-style numbering at 30 fps: frame 7 is the first frame, so it is written, and
         // read back, at time 0.
         a.FileKind = 1;
         a.FramesPerSecond = 30;
         Key(a, 7, "pelvis");
         Key(a, 7, "lfshoulder", About(0.6, 0.8, 0, 50));
       },
       1},
      {"a joint keyed in the first frame, with a location alone in between",
       [](TSeqAnimation& a) {
         Key(a, 0, "pelvis");
         Key(a, 80, "pelvis", About(1, 0, 0, 90));
         Key(a, 0, "back", About(0, 1, 0, 20));
         // Back has a key only in frame 0. Frame 40 gives it a location alone, so back may end
         // with a single row, which the reader would drop unless the row is written twice.
         ChangeSample(a, 40, "back", [](TSeqJoint& s) {
           s.Location = TVec3{10, 20, 30};
           s.HasLocationX = s.HasLocationY = s.HasLocationZ = true;
         });
       },
       3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Shape);
    TSeqAnimation a;
    StartText(a);
    c.Build(a);
    const std::string text = a.SaveTextToString(false, -1, 1.0);
    TSeqAnimation back;
    bool loaded = false;
    EXPECT_NO_THROW(loaded = back.LoadTextFromBuffer(text, "back.seq")) << text;
    // Stops here for a file that did not load, so the frame and joint checks don't pile up
    // failures on top of the load failure.
    if (!loaded) continue;
    EXPECT_EQ(back.FrameCount(), c.Frames) << text;
    EXPECT_EQ(back.JointCount(), a.JointCount()) << text;
    for (int j = 0; j < a.JointCount(); ++j) {
      const std::string& name = a.JointName(j);
      const std::optional<TSeqJoint> written = a.FindFrameJoint(a.FirstFrameNumber(), name);
      const std::optional<TSeqJoint> read = back.FindFrameJoint(0, name);
      EXPECT_TRUE(written && read) << name;
      if (!written || !read) continue;
      EXPECT_TRUE(read->HasRotation) << name;
      const TQuaternion& p = written->Rotation;
      const TQuaternion& q = read->Rotation;
      // Compares by |dot product| because q and -q are the same rotation.
      EXPECT_NEAR(std::fabs(p.x * q.x + p.y * q.y + p.z * q.z + p.w * q.w), 1.0, 1e-6) << name;
    }
  }
}

TEST(SeqTextWriter, EmptyAnimationsCannotBeNormalised) {
  TSeqAnimation noFrames;
  // One animation has a joint but no frame, the other a frame but no joint. Both fail normalising
  // before anything is written.
  noFrames.Clear();
  noFrames.FindOrAddJoint("pelvis").HasRotation = true;
  TSeqAnimation noJoints;
  noJoints.Clear();
  noJoints.FindOrAddFrame(1);

  TTempDir dir;
  const std::string target = dir.File("anim.seq");
  WriteText(target, "old");
  for (TSeqAnimation* a : {&noFrames, &noJoints}) {
    try {
      a->SaveText(false, -1, 1.0, target);
      ADD_FAILURE() << "no error";
    } catch (const ESeqError& e) {
      EXPECT_STREQ(e.what(), "Could not normalise SEQ");
    }
    EXPECT_EQ(ReadText(target), "old");
    // No temporary file is left beside the target.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"anim.seq"});
  }
}

// Names a text file cannot hold are refused by the save; every other name reads back as it was.
// A refused name, written into a joint line by hand, is shown not to read back.
TEST(SeqTextWriter, RefusesJointNamesTheTextReaderWouldNotGiveBack) {
  struct TCase {
    std::string Name;
    // The exact reason TextNameProblem must give. A null here expects an empty string and a name
    // that round-trips.
    const char* Problem;  // nullptr: the name is written and reads back
  };
  // Only a leading comment character is refused. A "#" or quote inside a name, a non-ASCII byte
  // and DEL are all written and read back.
  const TCase cases[] = {
      {"left arm", "it holds a blank"},
      {"#tag", "it begins with \"#\", which makes the line a comment"},
      {"!x", "it begins with \"!\", which makes the line a comment"},
      {"'quoted'", "it begins with \"'\", which makes the line a comment"},
      {"\"q", "it begins with \"\"\", which makes the line a comment"},
      {"/slash", "it begins with \"/\", which makes the line a comment"},
      {"a,b", "it holds \",\", which separates words"},
      {"a;b", "it holds \";\", which separates words"},
      {"frames=3", "it holds \"=\", which separates a key from its value"},
      {"a=", "it holds \"=\", which separates a key from its value"},
      {"tab\tbed", "it holds a control character"},
      {std::string("x\x1Fy"), "it holds a control character"},
      {"", "it is empty"},
      {"pelvis", nullptr},
      {"l\xE9g", nullptr},
      {"a\"b", nullptr},
      {"back#2", nullptr},
      {"x\x7F", nullptr},
  };
  for (const TCase& c : cases) {
    TSeqAnimation a;
    a.Clear();
    a.FileKind = 2;
    a.FramesPerSecond = 1000;
    Key(a, 0, "pelvis");
    Key(a, 10, "pelvis");
    if (c.Name != "pelvis") {
      Key(a, 0, c.Name);
      Key(a, 10, c.Name);
    }
    EXPECT_EQ(TextNameProblem(c.Name), c.Problem ? c.Problem : "") << c.Name;
    if (!c.Problem) {
      // -1 means every joint to be written has a name the text format can hold.
      EXPECT_EQ(a.FirstJointTextCannotCarry(-1), -1) << c.Name;
      TSeqAnimation back;
      ASSERT_TRUE(back.LoadTextFromBuffer(a.SaveTextToString(false, -1, 1.0), "a.seq")) << c.Name;
      EXPECT_EQ(back.JointCount(), a.JointCount()) << c.Name;
      // The added joint is the last in joint order, and it must keep its name exactly.
      EXPECT_EQ(back.JointName(a.JointCount() - 1), c.Name);
      continue;
    }
    const int joint = a.JointIndex(c.Name);
    // For a refused name, the index of the offending joint is returned.
    EXPECT_EQ(a.FirstJointTextCannotCarry(-1), joint) << c.Name;
    TTempDir dir;
    const std::string target = dir.File("anim.seq");
    WriteText(target, "old");
    try {
      a.SaveText(false, -1, 1.0, target);
      ADD_FAILURE() << c.Name << ": no error";
    } catch (const ESeqError& e) {
      EXPECT_EQ(std::string(e.what()),
                "The joint name \"" + c.Name + "\" cannot be written in a text SEQ file: " + c.Problem);
    }
    EXPECT_EQ(ReadText(target), "old");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"anim.seq"});
    // What a writer without the check would have written does not read back as meant: the joint
    // is lost or renamed, or its block takes other lines.
    TSeqAnimation back;
    // A hand-written file with LF endings puts the refused name where the writer would.
    back.LoadTextFromBuffer("AWSQ Version=1 Limbs=2 Duration=10\n" + c.Name +
                                " frames=2\n0 0 0 1 0 0 0 0\n10 0 0 1 0 0 0 0\n"
                                "pelvis frames=2\n0 0 0 1 0 0 0 0\n10 0 0 1 0 0 0 0\n",
                            "a.seq");
    const bool asMeant = back.JointCount() == 2 && back.JointName(0) == c.Name && back.Timeline(0).Count() == 2 &&
                         back.JointName(1) == "pelvis" && back.Timeline(1).Count() == 2;
    EXPECT_FALSE(asMeant) << c.Name;
  }
}

// A joint that a tag limit leaves out is not written, so its name is no obstacle.
TEST(SeqTextWriter, NamesOfJointsNotWrittenAreNoObstacle) {
  TSeqAnimation a;
  // "left arm" has a blank, which is refused only when the joint would be written.
  a.Clear();
  Key(a, 0, "pelvis");
  Key(a, 0, "left arm");
  // With tag limit 30 the joint is left out, so nothing blocks the save and the name appears
  // nowhere. Without a limit it is joint 1.
  EXPECT_EQ(a.FirstJointTextCannotCarry(30), -1);
  EXPECT_EQ(a.SaveTextToString(false, 30, 1.0).find("left"), std::string::npos);
  EXPECT_EQ(a.FirstJointTextCannotCarry(-1), 1);
}

// The resampling gives every frame a sample of every joint: above the sample limit the save fails
// before anything is resampled or written.
TEST(SeqTextWriter, RefusesAResultAboveTheSampleLimit) {
  TSeqAnimation a;
  a.Clear();
  // Keys at 10n + j give 20 distinct frames (0–3, 10–13, …, 40–43). Resampling four joints over
  // them makes 80 samples.
  for (int j = 0; j < 4; ++j)
    for (int32_t n = 0; n < 5; ++n) Key(a, 10 * n + j, std::string("j").append(std::to_string(j)));
  // One below the 80 samples resampling would need, so both saving and Normalise must throw.
  a.SampleLimit = 4 * 20 - 1;
  const std::string before = DumpAnimation(a);
  try {
    a.SaveTextToString(false, -1, 1.0);
    ADD_FAILURE() << "no error";
  } catch (const ESeqError& e) {
    EXPECT_STREQ(e.what(), "Too many samples to resample: 20 frames of 4 joints exceed the limit of 79");
  }
  try {
    a.Normalise();
    ADD_FAILURE() << "no error";
  } catch (const ESeqError& e) {
    EXPECT_STREQ(e.what(), "Too many samples to resample: 20 frames of 4 joints exceed the limit of 79");
  }
  // The refused calls changed nothing in the animation.
  EXPECT_EQ(DumpAnimation(a), before);
  a.SampleLimit = 80;
  EXPECT_NO_THROW(a.SaveTextToString(false, -1, 1.0));
  EXPECT_TRUE(a.Normalise());
}

TEST(SeqTextWriter, NumbersUseAPointUnderACommaLocale) {
  TSeqAnimation a;
  StartText(a);
  Key(a, 0, "pelvis", About(0.6, 0.8, 0, 33.5));
  ChangeSample(a, 0, "pelvis", [](TSeqJoint& s) { s.Scale = TVec3{1.25, 0.5, 2}; });
  a.FindOrAddJoint("pelvis").HasScale = true;
  FigureAt(a, 0, 1.5f, -2.25f, 3.125f);
  Key(a, 33, "pelvis");
  // The expected text is taken under the current locale, before the guard switches it.
  const std::string expected = a.SaveTextToString(false, -1, 1.5);
  ASSERT_NE(expected.find("0.600000 0.800000"), std::string::npos);

  test::TCLocaleGuard guard("de_DE.UTF-8");
  if (!guard.Active()) GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed";
  char probe[16];
  // Confirms that the C library itself now prints a decimal comma, so the comparison below tests
  // the writer and not an unchanged locale.
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  ASSERT_STREQ(probe, "1,5") << "the locale does not use a decimal comma";
  EXPECT_EQ(a.SaveTextToString(false, -1, 1.5), expected);

  TTempDir dir;
  a.SaveText(false, -1, 1.5, dir.File("anim.seq"));
  EXPECT_EQ(ReadText(dir.File("anim.seq")), expected);
}

TEST(SeqTextWriter, SaveReplacesTheFileWhole) {
  TSeqAnimation a;
  StartText(a);
  Key(a, 0, "pelvis");
  Key(a, 40, "pelvis");
  TTempDir dir;
  const std::string target = dir.File("anim.seq");
  WriteText(target, "an older and much longer file than the one that replaces it ........................");
  // The old file is longer than the new text, so any leftover tail would show in the comparison.
  a.SaveText(true, 42, 1.0, target);
  EXPECT_EQ(ReadText(target), a.SaveTextToString(true, 42, 1.0));
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"anim.seq"});
}

// Limits the size of any file this process writes, as a full disk would; restores on exit.
class TFileSizeLimit {
 public:
  // Only the soft limit is lowered. If that fails, Active stays false. SIGXFSZ is ignored so that
  // writing past the limit makes the write fail with an error instead of ending the process.
  explicit TFileSizeLimit(rlim_t Bytes) {
    getrlimit(RLIMIT_FSIZE, &Previous);
    PreviousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = Previous;
    limit.rlim_cur = Bytes;
    Active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  // Restores the limit and the signal handler saved by the constructor.
  ~TFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &Previous);
    std::signal(SIGXFSZ, PreviousHandler);
  }
  // Copying is deleted so the old limit and handler are restored only once.
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;
  bool Active = false;

 private:
  rlimit Previous{};
  void (*PreviousHandler)(int) = SIG_DFL;
};

TEST(SeqTextWriter, FailedSaveLeavesTheOldFileAndNoTemporaryFile) {
  TSeqAnimation a;
  StartText(a);
  // Twenty rows, which is more than fits in the 256-byte limit, so the write of the new file fails
  // partway.
  for (int32_t n = 0; n < 200; n += 10) Key(a, n, "pelvis", About(0, 1, 0, n));
  TTempDir dir;
  const std::string target = dir.File("anim.seq");
  WriteText(target, "old");

  {
    TFileSizeLimit limit(256);
    ASSERT_TRUE(limit.Active);
    try {
      a.SaveText(false, -1, 1.0, target);
      ADD_FAILURE() << "no error";
    } catch (const ESeqError& e) {
      // The message must begin with the target path in quotes.
      EXPECT_EQ(std::string(e.what()).find("Cannot write \"" + target + "\""), 0u) << e.what();
    }
  }
  EXPECT_EQ(ReadText(target), "old");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"anim.seq"});

  // A folder in the target's place cannot be replaced.
  std::filesystem::create_directory(dir.File("folder.seq"));
  // A directory at the target path makes the save throw, and the directory must still be there
  // afterwards.
  EXPECT_THROW(a.SaveText(false, -1, 1.0, dir.File("folder.seq")), ESeqError);
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("folder.seq")));
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"anim.seq", "folder.seq"}));

  // A folder that does not exist.
  try {
    a.SaveText(false, -1, 1.0, dir.File("missing/anim.seq"));
    ADD_FAILURE() << "no error";
  } catch (const ESeqError& e) {
    // The message names the path whose folder is missing.
    EXPECT_NE(std::string(e.what()).find(dir.File("missing/anim.seq")), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace kalivor
