// The BVH reader: what it reads from a small hand-written file and its variants, the message of
// every fault (with its line), and a valid file cut at every byte.

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "motion/BvhReader.h"
#include "support/AllocationCounter.h"
#include "support/Growth.h"
#include "support/TestSupport.h"

namespace kalivor {
namespace {

// Line numbers of the items that the error cases change are in the comments.
const std::string kSmall =
    "HIERARCHY\n"                                                                  // 1
    "ROOT Hips\n"                                                                  // 2
    "{\n"                                                                          // 3
    "  OFFSET 0 90 0\n"                                                            // 4
    "  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"   // 5
    "  JOINT Spine\n"                                                              // 6
    "  {\n"                                                                        // 7
    "    OFFSET 0 10 0\n"                                                          // 8
    "    CHANNELS 3 Zrotation Xrotation Yrotation\n"                               // 9
    "    End Site\n"                                                               // 10
    "    {\n"                                                                      // 11
    "      OFFSET 0 20 0\n"                                                        // 12
    "    }\n"                                                                      // 13
    "  }\n"                                                                        // 14
    "}\n"                                                                          // 15
    "MOTION\n"                                                                     // 16
    "Frames: 2\n"                                                                  // 17
    "Frame Time: 0.033333\n"                                                       // 18
    "0 90 0 0 0 0 10 20 30\n"                                                      // 19
    "1 90 0 0 0 0 40 50 60\n";                                                     // 20

// Returns the text with only the first occurrence of From replaced. A From that is absent is
// recorded as a test failure, but the text comes back unchanged, so the calling test runs on and
// its own checks show what followed.
std::string Replaced(std::string Text, const std::string& From, const std::string& To) {
  const size_t at = Text.find(From);
  EXPECT_NE(at, std::string::npos) << From;
  if (at != std::string::npos) Text.replace(at, From.size(), To);
  return Text;
}

// Returns the message of the EBvhError that reading raises. Any other exception propagates and
// fails the test. A file that reads returns a sentence that no expected message equals, so the
// comparison prints it.
std::string ErrorOf(const std::string& Text, int64_t MaxValues = kMaxBvhValues) {
  try {
    ReadBvh(Text, MaxValues);
  } catch (const EBvhError& e) {
    return e.what();
  }
  return "(read without an error)";
}

// Spine's FirstChannel is 6 because Hips' six channels come first, and ChannelCount is 6 + 3 = 9.
// The rest position of Spine is expected at y = 90 + 10 = 100, its offset added to its parent's.
// The End Site keeps its own offset of 20. Values holds 2 frames x 9 = 18 numbers.
TEST(BvhReader, ReadsTheSmallFile) {
  const TBvhFile file = ReadBvh(kSmall);
  ASSERT_EQ(file.Joints.size(), 2u);
  EXPECT_EQ(file.Joints[0].Name, "Hips");
  EXPECT_EQ(file.Joints[0].Parent, -1);
  EXPECT_EQ(file.Joints[1].Name, "Spine");
  EXPECT_EQ(file.Joints[1].Parent, 0);
  EXPECT_EQ(file.Joints[1].FirstChannel, 6);
  ASSERT_EQ(file.Joints[1].EndSites.size(), 1u);
  EXPECT_EQ(file.Joints[1].EndSites[0].y, 20);
  EXPECT_EQ(file.RestPosition(1).y, 100);
  EXPECT_EQ(file.ChannelCount, 9);
  EXPECT_EQ(file.Joints[0].Channels[3], EBvhChannel::ZRotation);
  EXPECT_EQ(file.FrameCount, 2);
  // "0.033333" has six digits after the point. The expected rate is a whole 30 rather than 1 /
  // 0.033333 = 30.0003.
  EXPECT_EQ(file.FrameTimeDecimals, 6);
  EXPECT_EQ(file.FrameRate(), 30);
  ASSERT_EQ(file.Values.size(), 18u);
  // Frame(1) starts at the second frame's line, so its first number is 1 and its ninth is 60.
  EXPECT_EQ(file.Frame(1)[0], 1);
  EXPECT_EQ(file.Frame(1)[8], 60);
}

TEST(BvhReader, AcceptsTheVariantsOfTheFormat) {
  struct TVariant {
    const char* Name;
    std::string Text;
  };
  std::string crlf;
  // Each '\n' becomes "\r\n" and every other byte is copied as it is.
  for (const char c : kSmall) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::string tabs = kSmall;
  // This also turns "End Site" and "Frame Time:" into tab-separated words, so the reader must
  // split keywords on tabs too.
  for (char& c : tabs) c = c == ' ' ? '\t' : c;
  const TVariant variants[] = {
      {"CR LF line ends", crlf},
      {"tabs", tabs},
      {"byte order mark", "\xEF\xBB\xBF" + kSmall},
      {"keywords in other letter case",
       Replaced(Replaced(Replaced(kSmall, "Zrotation Xrotation Yrotation\n    End", "zROTATION xrotation YROTATION\n    End"),
                         "HIERARCHY", "hierarchy"),
                "End Site", "END SITE")},
      {"brace on the name's line", Replaced(kSmall, "ROOT Hips\n{", "ROOT Hips {")},
      {"blank lines between frames and lines after them",
       Replaced(kSmall, "10 20 30\n", "10 20 30\n\n  \n") + "\nnot read\n"},
      {"numbers with signs and exponents", Replaced(kSmall, "0 90 0 0 0 0 10 20 30", "+0 9e1 -0 0.0 .0 0. 1e1 2E+1 3.0e1")},
      {"a number below a double's range", Replaced(kSmall, "40 50 60", "40 50 1e-400")},
  };
  // The plain file read once serves as the reference that every variant must equal.
  const TBvhFile expected = ReadBvh(kSmall);
  for (const TVariant& v : variants) {
    TBvhFile file;
    ASSERT_NO_THROW(file = ReadBvh(v.Text)) << v.Name << ": " << ErrorOf(v.Text);
    EXPECT_EQ(file.Joints.size(), 2u) << v.Name;
    EXPECT_EQ(file.Joints[1].Name, "Spine") << v.Name;
    ASSERT_EQ(file.Values.size(), expected.Values.size()) << v.Name;
    // The last value is left out because the "below a double's range" variant changes only that
    // number, from 60 to 1e-400.
    for (size_t i = 0; i + 1 < file.Values.size(); ++i) EXPECT_EQ(file.Values[i], expected.Values[i]) << v.Name << " " << i;
  }
}

// The numbers of the frames are read where they stand in the text, eight digits at a time where
// eight bytes remain: every length of digits before and after the point, every separator, and a
// number that ends the text give the double nearest to their text, as std::from_chars reads it.
TEST(BvhReader, EveryNumberIsTheDoubleNearestToItsText) {
  const char* const numbers[] = {
      "0", "7", "-7", "+7", "12345678", "123456789", "1234567890123456", "12345678901234567890123",
      "0.5", "-.5", "7.", "190.397340", "-31.108836", "0.000000000000000000001234", "123456789.123456789",
      "9007199254740993", "9007199254740992.5", "1e22", "1e23", "1.5E-7", "-2.5e+2", "1.7976931348623157e308",
      "2.2250738585072014e-308", "4.9e-324", "3.14159265358979323846264338327950288", "00000000000000000000000001.5",
      "-0", "0.1", "8", "-1234567.1",
  };
  // Three numbers per frame match the root's three channels. The thirty numbers make kFrames = (30
  // + 2) / 3 = 10.
  constexpr int kPerFrame = 3;
  constexpr int kFrames = (std::size(numbers) + kPerFrame - 1) / kPerFrame;
  // A count not divisible by three would leave a partial frame, and the reader would refuse it as
  // short.
  static_assert(std::size(numbers) == kFrames * kPerFrame, "whole frames");
  const char* const separators[] = {" ", "\t", "  \f", "\v ", " \r "};
  std::string text =
      "HIERARCHY\nROOT Hips\n{\nOFFSET 0 0 0\nCHANNELS 3 Xrotation Yrotation Zrotation\n}\nMOTION\nFrames: " +
      std::to_string(kFrames) + "\nFrame Time: 0.1\n";
  // The separators cycle with i % 5 inside a frame. After every third number "\r\n" ends the
  // frame; for example, after numbers[2] the line ends, because (2 + 1) % 3 == 0.
  for (size_t i = 0; i < std::size(numbers); ++i) {
    text += numbers[i];
    // The last number ends the text without a line end, with fewer than eight bytes after it.
    if (i + 1 < std::size(numbers)) text += (i + 1) % kPerFrame == 0 ? "\r\n" : separators[i % std::size(separators)];
  }
  // In a buffer of exactly its size, so that the sanitizers see any read past its end.
  const std::vector<char> bytes(text.begin(), text.end());
  const TBvhFile file = ReadBvh(std::string_view(bytes.data(), bytes.size()));
  ASSERT_EQ(file.Values.size(), std::size(numbers));
  for (size_t i = 0; i < std::size(numbers); ++i) {
    // std::from_chars does not accept a leading '+', so the reference is read from the text after
    // it.
    const std::string_view item = numbers[i][0] == '+' ? numbers[i] + 1 : numbers[i];
    double expected = 0;
    const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), expected);
    ASSERT_EQ(error, std::errc()) << numbers[i];
    // Bits are compared rather than values, so that "-0" must give negative zero and a result one
    // ULP off still fails.
    EXPECT_EQ(std::bit_cast<uint64_t>(file.Values[i]), std::bit_cast<uint64_t>(expected)) << numbers[i];
  }
}

// The frames' numbers go straight to their place: the reader allocates as often for a file of
// sixteen times the frames, whatever their numbers and lines.
TEST(BvhReader, AllocatesNothingPerFrameOrNumber) {
  // Drops the two frame lines, announces Frames frames, and appends that many copies of one
  // nine-number line. Each copy ends with CR LF and a blank line, so line ends and blank lines
  // scale with the frames too.
  auto allocationsToRead = [](int Frames) {
    std::string text = Replaced(Replaced(kSmall, "Frames: 2", "Frames: " + std::to_string(Frames)),
                                "0 90 0 0 0 0 10 20 30\n1 90 0 0 0 0 40 50 60\n", "");
    for (int k = 0; k < Frames; ++k) text += "1.5 -90.25 0 1e-3 .5 7. 10.123456789 20 -30\r\n\n";
    // gAllocations counts allocations globally. Only the difference across ReadBvh is returned, so
    // building the text is not counted.
    const size_t before = test::gAllocations.load();
    const TBvhFile file = ReadBvh(text);
    EXPECT_EQ(file.FrameCount, Frames);
    return test::gAllocations.load() - before;
  };
  // Any allocation made per frame or per number would make the larger file's count exceed the
  // smaller one's.
  EXPECT_EQ(allocationsToRead(100 * test::kGrowthFactor), allocationsToRead(100));
}

TEST(BvhReader, ReadsAnyChannelOrderAndPositionsOnAnyJoint) {
  // Hips drops to three rotations and Spine gets four channels that mix positions and rotations.
  // This gives 3 + 4 = 7 channels, with Spine's starting at index 3.
  const std::string text = Replaced(Replaced(kSmall, "CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation",
                                             "CHANNELS 3 Yrotation Xrotation Zrotation"),
                                    "CHANNELS 3 Zrotation Xrotation Yrotation", "CHANNELS 4 Xrotation Zposition Yrotation Xposition");
  // Each frame line gets seven numbers to match, and the second frame's line ends with 1.
  const std::string frames = Replaced(Replaced(text, "0 90 0 0 0 0 10 20 30", "1 2 3 4 5 6 7"), "1 90 0 0 0 0 40 50 60", "7 6 5 4 3 2 1");
  const TBvhFile file = ReadBvh(frames);
  EXPECT_EQ(file.ChannelCount, 7);
  const std::vector<EBvhChannel> spine{EBvhChannel::XRotation, EBvhChannel::ZPosition, EBvhChannel::YRotation,
                                       EBvhChannel::XPosition};
  EXPECT_EQ(file.Joints[1].Channels, spine);
  EXPECT_EQ(file.Joints[1].FirstChannel, 3);
  EXPECT_EQ(file.Frame(1)[6], 1);
}

TEST(BvhReader, ANameIsTheRestOfItsLine) {
  // Both the two spaces after JOINT and the trailing space and tab are dropped, while the spaces
  // inside the name stay.
  const TBvhFile file = ReadBvh(Replaced(kSmall, "JOINT Spine", "JOINT  left upper arm \t"));
  EXPECT_EQ(file.Joints[1].Name, "left upper arm");
}

// What names the case in a failure, Text is the input, and Message must equal the whole text of
// the error.
struct TErrorCase {
  const char* What;
  std::string Text;
  std::string Message;
};

TEST(BvhReader, FaultsAreClearErrorsWithTheirLine) {
  // A root followed by kMaxBvhJoints nested joints that are never closed. Counting the root, that
  // is one joint more than the limit. Each joint takes three lines, so joint i's JOINT line is 6 +
  // 3 * (i - 1). The joint cap must stop the reader before it reaches the unclosed file's end.
  std::string tooMany = "HIERARCHY\nROOT j0\n{\nOFFSET 0 0 0\nCHANNELS 1 Xrotation\n";
  for (int i = 1; i <= kMaxBvhJoints; ++i) tooMany += "JOINT j" + std::to_string(i) + "\n{\nOFFSET 0 1 0\n";
  const TErrorCase cases[] = {
      {"missing HIERARCHY", Replaced(kSmall, "HIERARCHY\n", ""), "line 1: expected HIERARCHY, found \"ROOT\""},
      {"empty file", "", "line 1: expected HIERARCHY, found the end of the file"},
      {"not a BVH file", "AWSQ Version=1 Limbs=1 Duration=0\r\n", "line 1: expected HIERARCHY, found \"AWSQ\""},
      {"channel count above the names", Replaced(kSmall, "Zposition Zrotation Xrotation Yrotation", "Zposition Zrotation Xrotation"),
       "line 5: CHANNELS 6 lists 5 channels"},
      {"channel count below the names", Replaced(kSmall, "CHANNELS 3 Zrotation", "CHANNELS 2 Zrotation"),
       "line 9: unexpected \"Yrotation\" in \"Spine\""},
      {"no channel", Replaced(kSmall, "CHANNELS 3 Zrotation Xrotation Yrotation", "CHANNELS 0"),
       "line 9: CHANNELS 0: a joint has 1 to 6 channels"},
      {"seven channels", Replaced(kSmall, "CHANNELS 3 Zrotation", "CHANNELS 7 Zrotation"),
       "line 9: CHANNELS 7: a joint has 1 to 6 channels"},
      {"absurd channel count", Replaced(kSmall, "CHANNELS 3", "CHANNELS 99999999999"),
       "line 9: CHANNELS expects a count, not \"99999999999\""},
      {"unknown channel", Replaced(kSmall, "Xrotation Yrotation\n    End", "Xrotation Wrotation\n    End"),
       "line 9: \"Wrotation\" is not a channel (Xposition ... Zrotation)"},
      {"channel twice", Replaced(kSmall, "Xrotation Yrotation\n    End", "Xrotation Zrotation\n    End"),
       "line 9: \"Spine\" lists \"Zrotation\" twice"},
      {"short MOTION line", Replaced(kSmall, "40 50 60", "40 50"), "line 20: frame 2 holds 8 numbers; the channels need 9"},
      {"long MOTION line", Replaced(kSmall, "10 20 30", "10 20 30 40"), "line 19: frame 1 holds 10 numbers; the channels need 9"},
      {"fewer frames than announced", Replaced(Replaced(kSmall, "Frames: 2", "Frames: 3"), "40 50 60", "40 50 60" + std::string(40, ' ')), "line 21: the file ends after 2 of the 3 frames"},
      {"absurd frame count", Replaced(kSmall, "Frames: 2", "Frames: 2000000000"),
       "line 17: Frames: 2000000000 x 9 channels is more than the 32000000 numbers a file may hold"},
      {"frame count the file cannot hold", Replaced(kSmall, "Frames: 2", "Frames: 100000"),
       "line 17: Frames: 100000 x 9 channels is more numbers than the rest of the file holds"},
      {"negative frame count", Replaced(kSmall, "Frames: 2", "Frames: -1"), "line 17: Frames: expects a count, not \"-1\""},
      {"frame count beyond 32 bits", Replaced(kSmall, "Frames: 2", "Frames: 4294967298"),
       "line 17: Frames: expects a count, not \"4294967298\""},
      {"zero frame time", Replaced(kSmall, "0.033333", "0"),
       "line 18: Frame Time: expects a number of seconds from 0.000001 to 1000000, not \"0\""},
      {"frame time not a number", Replaced(kSmall, "0.033333", "fast"),
       "line 18: Frame Time: expects a number of seconds from 0.000001 to 1000000, not \"fast\""},
      {"word after the frame time", Replaced(kSmall, "0.033333", "0.033333 s"), "line 18: unexpected \"s\" after the Frame Time"},
      {"offset not a number", Replaced(kSmall, "OFFSET 0 10 0", "OFFSET 0 ten 0"), "line 8: OFFSET expects a number, not \"ten\""},
      {"offset of infinity", Replaced(kSmall, "OFFSET 0 10 0", "OFFSET 0 inf 0"), "line 8: OFFSET expects a number, not \"inf\""},
      {"offset cut short", Replaced(kSmall, "OFFSET 0 10 0", "OFFSET 0 10"), "line 9: OFFSET expects a number, not \"CHANNELS\""},
      {"frame value not a number", Replaced(kSmall, "40 50 60", "40 nan 60"), "line 20: frame 2: \"nan\" is not a number"},
      {"frame value with a comma", Replaced(kSmall, "10 20 30", "10 20,5 30"), "line 19: frame 1: \"20,5\" is not a number"},
      {"NUL byte in a frame", Replaced(kSmall, "10 20 30", std::string("10 2\0 30", 8)),
       "line 19: frame 1: \"2\\x00\" is not a number"},
      {"joint without OFFSET", Replaced(kSmall, "    OFFSET 0 10 0\n", ""), "line 13: \"Spine\" has no OFFSET"},
      {"second OFFSET", Replaced(kSmall, "OFFSET 0 10 0", "OFFSET 0 10 0 OFFSET 0 1 0"), "line 8: \"Spine\" has a second OFFSET"},
      {"second CHANNELS", Replaced(kSmall, "OFFSET 0 10 0", "OFFSET 0 10 0 CHANNELS 1 Xrotation"),
       "line 9: \"Spine\" has a second CHANNELS line"},
      {"joint without a name", Replaced(kSmall, "JOINT Spine", "JOINT"), "line 6: JOINT without a name"},
      {"missing brace", Replaced(kSmall, "  JOINT Spine\n  {\n", "  JOINT Spine\n"), "line 7: expected {, found \"OFFSET\""},
      {"unclosed joint", kSmall.substr(0, kSmall.find("}\nMOTION")), "line 15: the file ends inside \"Hips\""},
      {"End Site without Site", Replaced(kSmall, "End Site", "End"), "line 11: expected Site, found \"{\""},
      {"second ROOT", Replaced(kSmall, "MOTION", "ROOT Other\n{\nOFFSET 0 0 0\n}\nMOTION"),
       "line 16: a second ROOT: a file holds one figure"},
      {"ROOT inside a joint", Replaced(kSmall, "JOINT Spine", "ROOT Spine"), "line 6: a second ROOT inside \"Hips\""},
      {"no channels anywhere",
       "HIERARCHY\nROOT Hips\n{\nOFFSET 0 0 0\n}\nMOTION\nFrames: 1\nFrame Time: 0.1\n\n",
       "line 5: no joint has CHANNELS: the file holds no motion"},
      {"missing MOTION", Replaced(kSmall, "MOTION\n", ""), "line 16: expected MOTION, found \"Frames:\""},
      {"too many joints", tooMany, "line " + std::to_string(6 + 3 * (kMaxBvhJoints - 1)) + ": more than 1024 joints"},
  };
  // Each case is checked separately, so one wrong message does not hide the others.
  for (const TErrorCase& c : cases) EXPECT_EQ(ErrorOf(c.Text), c.Message) << c.What;
}

// A Frame Time whose rate is infinite (1 / 1e-310 overflows) or absurd is refused: the import
// would count frames with it. The bounds themselves are read.
TEST(BvhReader, RefusesAFrameTimeWhoseRateIsNotSane) {
  struct TCase {
    const char* FrameTime;
    bool Read;
  };
  // The accepted bounds 0.000001 and 1000000 are inclusive, whether written as decimals or
  // exponents. Values just beyond either bound are refused, as is a negative time.
  const TCase cases[] = {{"1e-310", false}, {"4.9e-324", false}, {"1e-7", false},  {"0.00000099", false},
                         {"1e308", false},  {"1000000.5", false}, {"-0.033333", false}, {"0.000001", true},
                         {"1e-6", true},    {"1000000", true},    {"1e6", true}};
  for (const TCase& c : cases) {
    const std::string text = Replaced(kSmall, "Frame Time: 0.033333", std::string("Frame Time: ") + c.FrameTime);
    if (c.Read) {
      TBvhFile file;
      ASSERT_NO_THROW(file = ReadBvh(text)) << c.FrameTime << ": " << ErrorOf(text);
      // A frame time inside the bounds must give a finite rate.
      EXPECT_TRUE(std::isfinite(file.FrameRate())) << c.FrameTime;
    } else {
      EXPECT_EQ(ErrorOf(text), std::string("line 18: Frame Time: expects a number of seconds from 0.000001 to 1000000, not \"") +
                                   c.FrameTime + "\"")
          << c.FrameTime;
    }
  }
}

TEST(BvhReader, HonoursALowerLimitOfNumbers) {
  // Two frames of 9 channels need 18 numbers, so a limit of 17 is refused. A limit of exactly 18
  // reads, which shows the limit is inclusive.
  EXPECT_EQ(ErrorOf(kSmall, 17), "line 17: Frames: 2 x 9 channels is more than the 17 numbers a file may hold");
  EXPECT_NO_THROW(ReadBvh(kSmall, 18));
}

// Every cut of a valid file, each in a buffer of exactly its size, either reads (a cut inside the
// last number) or raises EBvhError; nothing else escapes and nothing is read past the end.
TEST(BvhReader, ValidFileCutAtEveryByte) {
  // Counts the cuts that read without an error.
  int read = 0;
  // n stops one short of the full size, so the complete file, which does read, is not among the
  // cuts.
  for (size_t n = 0; n < kSmall.size(); ++n) {
    // The cast turns the unsigned length into the iterator's signed difference type.
    const std::vector<char> bytes(kSmall.begin(), kSmall.begin() + static_cast<std::ptrdiff_t>(n));
    try {
      // A cut that reads must still hold all 18 numbers. Other exception types are not caught and
      // fail the test.
      const TBvhFile file = ReadBvh(std::string_view(bytes.data(), bytes.size()));
      EXPECT_EQ(file.Values.size(), 18u) << n;
      ++read;
    } catch (const EBvhError&) {
    }
  }
  // "...40 50 6" and "...40 50 60" without the line end read; shorter cuts lack a number.
  EXPECT_EQ(read, 2);
}

TEST(BvhReader, FrameRateOfTheFrameTime) {
  struct TRateCase {
    double FrameTime;
    int Decimals;
    double Rate;
  };
  // The cases expect a whole rate when that rate's period, rounded to Decimals digits, gives back
  // the frame time. For example, 1 / 29 = 0.03448 rounds to 0.034 with three decimals, so it gives
  // 29, but 1 / 29 does not round to 0.03412 with five decimals, so that time keeps 1 / 0.03412.
  // With Decimals of -1, 1 / 30 gives 30 while 0.03334 keeps its own reciprocal. A time of 2 gives
  // 0.5, which is not a whole rate.
  const TRateCase cases[] = {
      {0.033333, 6, 30},         {0.0333333333333333, 16, 30}, {1.0 / 30, 17, 30},    {0.041667, 6, 24},
      {0.0416666666666667, 16, 24}, {0.04, 2, 25},             {0.008333, 6, 120},    {0.0333, 4, 30},
      {0.034, 3, 29},             {0.03412, 5, 1 / 0.03412},     {0.5, 1, 2},                  {2, 0, 0.5},           {1.0 / 30, -1, 30},
      {0.03334, -1, 1 / 0.03334},
  };
  // EXPECT_DOUBLE_EQ allows a difference of up to four ULPs, so rates computed as reciprocals need
  // not match to the bit.
  for (const TRateCase& c : cases) EXPECT_DOUBLE_EQ(BvhFrameRate(c.FrameTime, c.Decimals), c.Rate) << c.FrameTime;
}

TEST(BvhReader, LoadsFilesAndTellsThemByExtension) {
  // The temporary directory gives each file a path that the test owns.
  test::TTempDir dir;
  const std::string path = dir.File("small.bvh");
  test::WriteText(path, kSmall);
  EXPECT_EQ(LoadBvhFile(path).FrameCount, 2);
  try {
    LoadBvhFile(dir.File("missing.bvh"));
    ADD_FAILURE() << "no error for a missing file";
  } catch (const ESeqError& e) {
    // Only the start of the message is fixed, because the system's reason for the failure follows
    // the colon. rfind with position 0 checks for that prefix.
    EXPECT_EQ(std::string(e.what()).rfind("Cannot open \"" + dir.File("missing.bvh") + "\": ", 0), 0u) << e.what();
  }
  // The extension is matched without regard to letter case. A name that is only "bvh", without a
  // dot, does not count.
  EXPECT_TRUE(HasBvhExtension("a/walk.bvh"));
  EXPECT_TRUE(HasBvhExtension("WALK.BVH"));
  EXPECT_FALSE(HasBvhExtension("walk.seq"));
  EXPECT_FALSE(HasBvhExtension("bvh"));
}

}  // namespace
}  // namespace kalivor
