#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <functional>
#include <cmath>
#include <iterator>
#include <string>
#include <string_view>

#include "model/NumberText.h"
#include "model/SeqAnimation.h"
#include "support/AllocationCounter.h"
#include "support/Growth.h"
#include "support/SampleEdit.h"
#include "support/TestSupport.h"

namespace kalivor {
namespace {

using namespace std::string_literals;

const char kHeader[] = "AWSQ Version=1 Limbs=1 Duration=33\r\n";
const char kEmptyHeader[] = "This is not a valid text SEQ file: empty header";
const char kNoFrames[] = "This is not a valid text SEQ file: no frames";
const char kNotAwsq[] = "This is not a valid text SEQ file: AWSQ";
const char kBadVersion[] = "This is not a valid SEQ file: Version";
const char kBadLimbs[] = "This is not a valid SEQ file: Limbs";

// The message a load of Text raises, or "" when it succeeds.
std::string LoadError(std::string_view Text) {
  TSeqAnimation anim;
  try {
    anim.LoadTextFromBuffer(Text, "test.seq");
  } catch (const ESeqError& e) {
    EXPECT_EQ(anim.FrameCount(), 0);
    EXPECT_EQ(anim.JointCount(), 0);
    EXPECT_FALSE(anim.IsLoaded());
    return e.what();
  }
  return "";
}

// A file of one block holding Rows (each line a row, no header or joint line of their own).
std::string OneBlock(std::string_view Joint, int Declared, std::string_view Rows) {
  return kHeader + std::string(Joint) + " frames=" + std::to_string(Declared) + "\r\n" + std::string(Rows);
}

void ExpectQuat(const TQuaternion& Actual, const TQuaternion& Expected) {
  EXPECT_NEAR(Actual.x, Expected.x, 1e-12);
  EXPECT_NEAR(Actual.y, Expected.y, 1e-12);
  EXPECT_NEAR(Actual.z, Expected.z, 1e-12);
  EXPECT_NEAR(Actual.w, Expected.w, 1e-12);
}

void ExpectVec(const TVec3& Actual, double X, double Y, double Z) {
  EXPECT_DOUBLE_EQ(Actual.x, X);
  EXPECT_DOUBLE_EQ(Actual.y, Y);
  EXPECT_DOUBLE_EQ(Actual.z, Z);
}

std::vector<int32_t> FrameNumbers(const TSeqAnimation& Anim) {
  std::vector<int32_t> numbers;
  for (int i = 0; i < Anim.FrameCount(); ++i) numbers.push_back(Anim.FrameNumber(i));
  return numbers;
}

// ---------------------------------------------------------------------------------------------
// Numbers

template <class T>
struct TParseCase {
  const char* Text;
  bool Accepted;
  T Value;
};

// Every accepted text gives its value exactly; a refused one leaves the target alone.
template <class T, size_t N>
void ExpectParses(bool (*Parse)(std::string_view, T&), const TParseCase<T> (&Cases)[N]) {
  for (const auto& c : Cases) {
    T v = 42;
    EXPECT_EQ(Parse(c.Text, v), c.Accepted) << '"' << c.Text << '"';
    EXPECT_EQ(v, c.Accepted ? c.Value : T{42}) << '"' << c.Text << '"';
  }
}

const TParseCase<double> kDecimalCases[] = {
    {"1.5", true, 1.5},      {"+1.5", true, 1.5},     {"-2", true, -2},        {"0", true, 0},
    {"1e1", true, 10},       {"1.5E-1", true, 0.15},  {"-2.5e+2", true, -250}, {".5", true, 0.5},
    {"5.", true, 5},         {"007", true, 7},        {"1e-310", true, 1e-310}, {"1e22", true, 1e22},
    {"1e23", true, 1e23},    {"0.1", true, 0.1},      {"123.456789", true, 123.456789},
    {"3.14159265358979323846", true, 3.14159265358979323846},
    {"123456789012345678901234", true, 123456789012345678901234.0},
    {"", false, 0},          {"+", false, 0},         {"-", false, 0},         {".", false, 0},
    {"1.5x", false, 0},      {"x1.5", false, 0},      {" 1", false, 0},        {"1 ", false, 0},
    {"inf", false, 0},       {"-inf", false, 0},      {"nan", false, 0},       {"infinity", false, 0},
    {"0x10", false, 0},      {"0x1p3", false, 0},     {"1e400", false, 0},     {"-1e400", false, 0},
    {"1e-400", false, 0},    {"+-1", false, 0},       {"--1", false, 0},       {"1,5", false, 0},
    {"1e", false, 0},        {"1e+", false, 0},       {"e5", false, 0},        {"1.2.3", false, 0},
    {"1_000", false, 0},
};

TEST(SeqNumbers, ParseDecimalTakesOnlyPlainDecimals) { ExpectParses(&ParseDecimal, kDecimalCases); }

TEST(SeqNumbers, ParseDecimalKeepsTheSignOfZero) {
  double v = 1;
  ASSERT_TRUE(ParseDecimal("-0.0", v));
  EXPECT_TRUE(std::signbit(v));
}

const TParseCase<int32_t> kIntCases[] = {
    {"0", true, 0},           {"40", true, 40},         {"+40", true, 40},         {"-5", true, -5},
    {"2147483647", true, 2147483647}, {"-2147483648", true, INT32_MIN}, {"0040", true, 40},
    {"2147483648", false, 0}, {"-2147483649", false, 0}, {"99999999999", false, 0}, {"", false, 0},
    {"+", false, 0},          {"-", false, 0},          {"+-1", false, 0},         {"-+1", false, 0},
    {"1.0", false, 0},        {"1e2", false, 0},        {"0x10", false, 0},        {"12a", false, 0},
    {" 1", false, 0},
};

TEST(SeqNumbers, ParseInt32TakesSigned32BitDecimals) { ExpectParses(&ParseInt32, kIntCases); }

// ---------------------------------------------------------------------------------------------
// The header

struct THeaderCase {
  const char* Name;
  std::string Text;
  const char* Message;  // "" when the file loads
};

const std::string kTwoRows = "pelvis frames=2\r\n0 0 0 1 0 0 0 0\r\n33 0 0 1 0 0 0 0\r\n";

const THeaderCase kHeaderCases[] = {
    {"plain", "AWSQ Version=1 Limbs=1 Duration=33\r\n" + kTwoRows, ""},
    {"lower case, blanks, comma, semicolon", "awsq version = 1 , limbs =  2 ; duration= 10\r\n" + kTwoRows, ""},
    {"keys in any order, other tokens", "AWSQ hello Duration=-5 x=y Limbs=+3 Version=1 more\r\n" + kTwoRows, ""},
    {"first of two equal keys counts", "AWSQ Version=1 Version=2 Limbs=1 Duration=0\r\n" + kTwoRows, ""},
    {"quoted key token", "AWSQ \"Version=1\" Limbs=1 Duration=0\r\n" + kTwoRows, ""},
    {"empty file", "", kEmptyHeader},
    {"only a line break", "\r\n", kEmptyHeader},
    {"token-less first line", " \t,;\x01 \n" + std::string(kHeader) + kTwoRows, kEmptyHeader},
    {"blank line before the header", "\n" + std::string(kHeader) + kTwoRows, kEmptyHeader},
    {"byte 0 first", "\0"s + kHeader + kTwoRows, kEmptyHeader},
    {"comment line before the header", "# made by hand\n" + std::string(kHeader) + kTwoRows, kNotAwsq},
    {"other first word", "SEQ Version=1 Limbs=1 Duration=0\n" + kTwoRows, kNotAwsq},
    {"AWSQ glued to more", "AWSQX Version=1 Limbs=1 Duration=0\n" + kTwoRows, kNotAwsq},
    {"version 2", "AWSQ Version=2 Limbs=1 Duration=0\n" + kTwoRows, kBadVersion},
    {"version 01", "AWSQ Version=01 Limbs=1 Duration=0\n" + kTwoRows, kBadVersion},
    {"version +1", "AWSQ Version=+1 Limbs=1 Duration=0\n" + kTwoRows, kBadVersion},
    {"no version", "AWSQ Limbs=1 Duration=0\n" + kTwoRows, kBadVersion},
    {"version checked before limbs", "AWSQ Limbs=x\n", kBadVersion},
    {"limbs 0", "AWSQ Version=1 Limbs=0 Duration=0\n" + kTwoRows, kBadLimbs},
    {"limbs negative", "AWSQ Version=1 Limbs=-3 Duration=0\n" + kTwoRows, kBadLimbs},
    {"limbs not a number", "AWSQ Version=1 Limbs=two Duration=0\n" + kTwoRows, "'two' is not a valid integer value"},
    {"no limbs", "AWSQ Version=1 Duration=0\n" + kTwoRows, "'' is not a valid integer value"},
    {"limbs beyond 32 bits", "AWSQ Version=1 Limbs=2147483648 Duration=0\n" + kTwoRows,
     "'2147483648' is not a valid integer value"},
    {"limbs hexadecimal", "AWSQ Version=1 Limbs=0x10 Duration=0\n" + kTwoRows, "'0x10' is not a valid integer value"},
    {"duration 1.5", "AWSQ Version=1 Limbs=1 Duration=1.5\n" + kTwoRows, "'1.5' is not a valid integer value"},
    {"duration checked before limbs 0", "AWSQ Version=1 Limbs=0 Duration=1.5\n" + kTwoRows,
     "'1.5' is not a valid integer value"},
    {"no duration", "AWSQ Version=1 Limbs=1\n" + kTwoRows, "'' is not a valid integer value"},
    {"header only", "AWSQ Version=1 Limbs=1 Duration=0\r\n", kNoFrames},
    {"no valid block", std::string(kHeader) + "pelvis frames=1\n0 0 0 1 0 0 0 0\n", kNoFrames},
    {"joint line without rows", std::string(kHeader) + "pelvis frames=2\n# nothing\n", kNoFrames},
};

TEST(SeqTextReader, HeaderVerdicts) {
  for (const auto& c : kHeaderCases) EXPECT_EQ(LoadError(c.Text), c.Message) << c.Name;
}

// ---------------------------------------------------------------------------------------------
// A whole small file

TEST(SeqTextReader, ReadsTheSmallestValidFile) {
  TSeqAnimation anim;
  anim.EndGroupCount = 9;
  anim.FindOrAddJoint("leftover");
  ASSERT_TRUE(anim.LoadTextFromBuffer(OneBlock("pelvis", 2, "0 0 0 1 0 1 2 3\r\n33 0 0 1 0 4 5 6\r\n"),
                                      "some/folder/walk.cycle.seq"));
  EXPECT_EQ(FrameNumbers(anim), (std::vector<int32_t>{0, 33}));
  ASSERT_EQ(anim.JointCount(), 1);
  EXPECT_EQ(anim.JointName(0), "pelvis");
  EXPECT_TRUE(anim.FindJoint("pelvis")->HasRotation);
  EXPECT_TRUE(anim.FindJoint("pelvis")->HasLocation);
  EXPECT_FALSE(anim.FindJoint("pelvis")->HasScale);
  EXPECT_EQ(anim.FramesPerSecond, 1000.0);
  EXPECT_EQ(anim.EndGroupCount, 4);
  EXPECT_EQ(anim.RootName, "pelvis");
  EXPECT_EQ(anim.ModelName, "walk.cycle.seq");
  EXPECT_EQ(anim.FileKind, 2);
  EXPECT_EQ(anim.HeaderText(), std::string("\x7F\x7F\x7F\x79", 4));

  const TSeqFrame& f0 = *anim.FindFrame(0);
  EXPECT_TRUE(f0.HasLocationX && f0.HasLocationY && f0.HasLocationZ);
  EXPECT_TRUE(f0.HasRotation);
  EXPECT_EQ(f0.RotationW, 1);
  EXPECT_EQ(f0.LocationX, 10);
  EXPECT_EQ(f0.LocationZ, 30);
  const TSeqFrame& f33 = *anim.FindFrame(33);
  EXPECT_TRUE(f33.HasLocationX && f33.HasLocationY && f33.HasLocationZ);
  EXPECT_FALSE(f33.HasRotation);
  EXPECT_EQ(f33.LocationY, 50);
  EXPECT_FALSE(f33.HasGroup5);
}

TEST(SeqTextReader, LineBreaksOfEveryKindAndAByteZero) {
  const std::string rows[] = {"0 0 0 1 0 1 0 0", "10 0 0 1 0 2 0 0", "20 0 0 1 0 3 0 0"};
  const std::string head = "AWSQ Version=1 Limbs=1 Duration=20";
  const std::string variants[] = {
      head + "\r\npelvis frames=3\r\n" + rows[0] + "\r\n" + rows[1] + "\r\n" + rows[2] + "\r\n",
      head + "\npelvis frames=3\n" + rows[0] + "\n" + rows[1] + "\n" + rows[2],
      head + "\rpelvis frames=3\r" + rows[0] + "\r" + rows[1] + "\r" + rows[2] + "\r",
      head + "\r\npelvis frames=3\r" + rows[0] + "\n" + rows[1] + "\r\n\r\n" + rows[2] + "\n",
  };
  for (const auto& text : variants) {
    TSeqAnimation anim;
    ASSERT_TRUE(anim.LoadTextFromBuffer(text, "a.seq"));
    EXPECT_EQ(FrameNumbers(anim), (std::vector<int32_t>{0, 10, 20})) << text;
  }
  // Nothing after a byte 0 is read.
  TSeqAnimation anim;
  ASSERT_TRUE(anim.LoadTextFromBuffer(head + "\npelvis frames=3\n" + rows[0] + "\n" + rows[1] + "\n\0"s + rows[2] + "\n",
                                      "a.seq"));
  EXPECT_EQ(FrameNumbers(anim), (std::vector<int32_t>{0, 10}));
}

// ---------------------------------------------------------------------------------------------
// Rows

TEST(SeqTextReader, RotationIsTheFileAngleNegatedAboutTheMirroredAxis) {
  const double h = std::sqrt(0.5);
  struct TCase {
    const char* Row;
    TQuaternion Expected;
  } const cases[] = {
      // 270 degrees about x: (sin 135, 0, 0, cos 135).
      {"0 1 0 0 90 0 0 0", {h, 0, 0, -h}},
      // -90 in the file: 90 degrees about x.
      {"0 1 0 0 -90 0 0 0", {h, 0, 0, h}},
      // The z of the axis is mirrored, and the axis normalised: 270 degrees about (0, 0, -1).
      {"0 0 0 2 90 0 0 0", {0, 0, -h, -h}},
      {"0 0 0 1 0 0 0 0", {0, 0, 0, 1}},
      {"0 0.3 -0.4 5 0 0 0 0", {0, 0, 0, 1}},
      // A zero axis counts as (0, 0, 1): 180 degrees about it.
      {"0 0 0 0 180 0 0 0", {0, 0, 1, 0}},
  };
  for (const auto& c : cases) {
    TSeqAnimation anim;
    ASSERT_TRUE(anim.LoadTextFromBuffer(OneBlock("head", 2, std::string(c.Row) + "\r\n"), "a.seq"));
    const std::optional<TSeqJoint> s = anim.FindFrameJoint(0, "head");
    ASSERT_TRUE(s.has_value()) << c.Row;
    EXPECT_TRUE(s->HasRotation);
    SCOPED_TRACE(c.Row);
    ExpectQuat(s->Rotation, c.Expected);
  }
}

TEST(SeqTextReader, LocationIsTenTimesTheColumnsAndOnlyThePelvisMovesTheFigure) {
  TSeqAnimation anim;
  ASSERT_TRUE(anim.LoadTextFromBuffer(kHeader + "knee frames=2\n40 0 0 1 0 1 2 3\n80 0 0 1 0 1 2 3\n"
                                                "PeLvIs frames=2\n40 0 0 1 0 -1.5 0.25 7\n0 0 0 1 0 0 0 0\n"s,
                                      "a.seq"));
  const std::optional<TSeqJoint> knee = anim.FindFrameJoint(40, "knee");
  ASSERT_TRUE(knee.has_value());
  ExpectVec(knee->Location, 10, 20, 30);
  EXPECT_TRUE(knee->HasLocation && knee->HasLocationX && knee->HasLocationY && knee->HasLocationZ);

  const TSeqFrame* f40 = anim.FindFrame(40);
  EXPECT_EQ(f40->LocationX, -15.0f);
  EXPECT_EQ(f40->LocationY, 2.5f);
  EXPECT_EQ(f40->LocationZ, 70.0f);
  EXPECT_TRUE(f40->HasLocationX && f40->HasLocationY && f40->HasLocationZ);
  // Frame 80 has only the knee: its figure location is untouched.
  const TSeqFrame* f80 = anim.FindFrame(80);
  EXPECT_FALSE(f80->HasLocationX || f80->HasLocationY || f80->HasLocationZ);
  EXPECT_EQ(f80->LocationX, 0.0f);
  // The text reader adds no samples for joints without a row at that time.
  EXPECT_EQ(test::FrameSampleList(anim, 80).size(), 1u);
  // Only the first frame gets the figure rotation key.
  EXPECT_TRUE(anim.FindFrame(0)->HasRotation);
  EXPECT_FALSE(f40->HasRotation);
}

TEST(SeqTextReader, LocationsBeyondTheSingleRangeReadAsZero) {
  // Ten times the column must stay a single-precision number (the figure's channels and binary
  // files hold singles); beyond that the column counts as out of range and takes its default.
  TSeqAnimation anim;
  ASSERT_TRUE(anim.LoadTextFromBuffer(kHeader + "pelvis frames=2\n0 0 0 1 0 1e308 3.4e37 -1e38\n"
                                                "40 0 0 1 0 -3.4e37 1 2\n"s,
                                      "a.seq"));
  ExpectVec(anim.FindFrameJoint(0, "pelvis")->Location, 0, 3.4e38, 0);
  const TSeqFrame* f0 = anim.FindFrame(0);
  EXPECT_EQ(f0->LocationX, 0.0f);
  EXPECT_EQ(f0->LocationY, static_cast<float>(3.4e38));
  EXPECT_EQ(f0->LocationZ, 0.0f);
  EXPECT_EQ(anim.FindFrame(40)->LocationX, static_cast<float>(-3.4e38));
}

TEST(SeqTextReader, ScaleOnlyInRowsOfElevenTokensOrMore) {
  TSeqAnimation anim;
  ASSERT_TRUE(anim.LoadTextFromBuffer(kHeader + "a frames=2\n0 0 0 1 0 0 0 0 2\n10 0 0 1 0 0 0 0 2 3\n"
                                                "b frames=2\n0 0 0 1 0 0 0 0 2 3 0\n10 0 0 1 0 0 0 0 2 3 4 99 x\n"s,
                                      "a.seq"));
  const std::optional<TSeqJoint> a = anim.FindFrameJoint(10, "a");
  EXPECT_FALSE(anim.FindJoint("a")->HasScale);
  EXPECT_FALSE(a->HasScale);
  ExpectVec(a->Scale, 1, 1, 1);

  EXPECT_TRUE(anim.FindJoint("b")->HasScale);
  const std::optional<TSeqJoint> b0 = anim.FindFrameJoint(0, "b");
  EXPECT_TRUE(b0->HasScale);
  EXPECT_EQ(b0->Scale.z, 0);  // stored as read; the getters apply the floor
  const std::optional<TSeqJoint> b10 = anim.FindFrameJoint(10, "b");
  ExpectVec(b10->Scale, 2, 3, 4);
}

// Every column of a row whose token is not a number takes its default; the number rules are the
// ones of ParseDecimal, checked above, so a few tokens per column suffice here.
TEST(SeqTextReader, ColumnsThatAreNotNumbersTakeTheirDefaults) {
  TSeqAnimation anim;
  ASSERT_TRUE(anim.LoadTextFromBuffer(
      OneBlock("a", 3, "0 x nan inf 1.5x 0x1 1e400 +2 2,0 \"\" -\n"  // axis, angle, location x and y, scale z default
                       "10 0 1 0 inf 1 2 3\n"                         // angle default 0: identity
                       "20 9 9 9 90 1 2 \"3 4\" 5 6\n"),              // a quoted token with a blank is one token
      "a.seq"));
  const std::optional<TSeqJoint> s0 = anim.FindFrameJoint(0, "a");
  // Axis (1, 0, 0), angle 0: the identity; location (0, 0, 20).
  ExpectQuat(s0->Rotation, TQuaternion{0, 0, 0, 1});
  ExpectVec(s0->Location, 0, 0, 20);
  // "2,0" became two tokens, so the line has 12: scale (2, 0, 1), "" and "-" not numbers.
  EXPECT_TRUE(s0->HasScale);
  ExpectVec(s0->Scale, 2, 0, 1);

  ExpectQuat(anim.FindFrameJoint(10, "a")->Rotation, TQuaternion{0, 0, 0, 1});

  const std::optional<TSeqJoint> s20 = anim.FindFrameJoint(20, "a");
  EXPECT_EQ(s20->Location.z, 0);
  EXPECT_FALSE(s20->HasScale);  // 10 tokens, not 11

  // An axis that defaults to (1, 0, 0) with a real angle.
  TSeqAnimation axis;
  ASSERT_TRUE(axis.LoadTextFromBuffer(OneBlock("a", 2, "0 x y z 90 0 0 0\n"), "a.seq"));
  const double h = std::sqrt(0.5);
  ExpectQuat(axis.FindFrameJoint(0, "a")->Rotation, TQuaternion{h, 0, 0, -h});
}

TEST(SeqTextReader, DoubledQuoteInsideAQuotedToken) {
  TSeqAnimation anim;
  // Ten tokens, the eighth being the text 3" 4, which is not a number.
  ASSERT_TRUE(anim.LoadTextFromBuffer(OneBlock("a", 2, "0 0 0 1 0 1 2 \"3\"\" 4\" 9 9\n"), "a.seq"));
  const std::optional<TSeqJoint> s = anim.FindFrameJoint(0, "a");
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->Location.z, 0);
  EXPECT_FALSE(s->HasScale);
}

struct TTimeCase {
  const char* Token;
  bool Counted;
  int32_t Frame;
};
const TTimeCase kTimeCases[] = {
    {"40", true, 40},          {"+40", true, 40},          {"-5", true, -5},
    {"2147483647", true, 2147483647}, {"1.5", false, 0},   {"2147483648", false, 0},
    {"1e2", false, 0},         {"0x10", false, 0},         {"t40", false, 0},
    {"-2147483648", true, INT32_MIN}, {"-2147483649", false, 0}, {"0040", true, 40},
    {"0000000000000000000040", true, 40}, {"99999999999999999999", false, 0}, {"+-1", false, 0},
    {"-", false, 0},           {"40x", false, 0},
};

// The numbers of a row are read where they stand in the text, many bytes at a time: a number of
// any length that ends its line (at any kind of line break, a separator or the end of the text)
// stops there and is the double nearest to its text, as std::from_chars reads it.
TEST(SeqTextReader, ANumberEndingItsLineIsReadToItsLastDigit) {
  const char* const numbers[] = {"7", "-7", "+7", "1.5", "12345678", "123456789", "0.805983", "-0.287348",
                                 "357.7091", "1234567890123456789012", "0.000000000000000000001234", "1e5", "-2.5E-3",
                                 "9007199254740993", "3.14159265358979323846", "5.", ".5"};
  const char* const breaks[] = {"\n", "\r\n", "\r", ",\n", " ;\r\n", "\t\n"};
  std::string rows;
  for (size_t k = 0; k < std::size(numbers); ++k) {
    rows += std::to_string(k) + " 0 0 1 0 0 0 " + numbers[k];
    // The last row ends the text with its number.
    if (k + 1 < std::size(numbers)) rows += breaks[k % std::size(breaks)];
  }
  const std::string text = OneBlock("a", static_cast<int>(std::size(numbers)), rows);
  // In a buffer of exactly its size, so that the sanitizers see any read past its end.
  const std::vector<char> bytes(text.begin(), text.end());
  TSeqAnimation anim;
  ASSERT_TRUE(anim.LoadTextFromBuffer(std::string_view(bytes.data(), bytes.size()), "a.seq"));
  ASSERT_EQ(anim.FrameCount(), static_cast<int>(std::size(numbers)));
  for (size_t k = 0; k < std::size(numbers); ++k) {
    const std::string_view number = numbers[k][0] == '+' ? numbers[k] + 1 : numbers[k];
    double expected = 0;
    ASSERT_EQ(std::from_chars(number.data(), number.data() + number.size(), expected).ec, std::errc()) << numbers[k];
    // The location is ten times the columns.
    EXPECT_EQ(anim.FindFrameJoint(static_cast<int32_t>(k), "a")->Location.z, 10 * expected) << numbers[k];
  }
}

TEST(SeqTextReader, RowTimeMustBeA32BitInteger) {
  for (const auto& c : kTimeCases) {
    TSeqAnimation anim;
    // The row under test comes first; when it is skipped, the block takes the next two rows.
    ASSERT_TRUE(anim.LoadTextFromBuffer(OneBlock("a", 2, std::string(c.Token) + " 0 0 1 0 0 0 0\n"
                                                         "1000 0 0 1 0 0 0 0\n1001 0 0 1 0 0 0 0\n"),
                                        "a.seq"));
    const std::vector<int32_t> expected =
        c.Counted ? std::vector<int32_t>{std::min(c.Frame, 1000), std::max(c.Frame, 1000)}
                  : std::vector<int32_t>{1000, 1001};
    EXPECT_EQ(FrameNumbers(anim), expected) << c.Token;
  }
}

// ---------------------------------------------------------------------------------------------
// Blocks

TEST(SeqTextReader, JointLineWithFewerThanTwoRowsIsIgnoredAndItsRowsToo) {
  TSeqAnimation anim;
  ASSERT_TRUE(anim.LoadTextFromBuffer(kHeader + "head frames=1\n0 0 0 1 0 0 0 0\n"
                                                "neck frames=x\n0 0 0 1 0 0 0 0\n"
                                                "neck\n"
                                                "chest frames=2147483648\n"
                                                "pelvis FRAMES = 2\n5 0 0 1 0 0 0 0\n6 0 0 1 0 0 0 0\n"s,
                                      "a.seq"));
  ASSERT_EQ(anim.JointCount(), 1);
  EXPECT_EQ(anim.JointName(0), "pelvis");
  EXPECT_EQ(FrameNumbers(anim), (std::vector<int32_t>{5, 6}));
}

TEST(SeqTextReader, OnlyCountedRowsAdvanceTheBlock) {
  TSeqAnimation anim;
  ASSERT_TRUE(anim.LoadTextFromBuffer(kHeader + "a frames=3\n"
                                                "0 0 0 1 0 0 0 0\n"
                                                "# a comment\n"
                                                "1 2 3 4 5\n"
                                                "\n"
                                                "10 0 0 1 0 0 0 0\n"
                                                "20 0 0 1 0 0 0 0\n"
                                                "30 0 0 1 0 0 0 0\n"  // outside any block: ignored
                                                "b frames=2\n"
                                                "40 0 0 1 0 0 0 0\n"
                                                "bad row here\n"       // skipped, not counted
                                                "c frames=2\n"         // taken for a short row
                                                "50 0 0 1 0 0 0 0\n"   // b's second row
                                                "60 0 0 1 0 0 0 0\n"s, // outside any block again
                                      "a.seq"));
  EXPECT_EQ(FrameNumbers(anim), (std::vector<int32_t>{0, 10, 20, 40, 50}));
  EXPECT_EQ(anim.JointIndex("c"), -1);
  EXPECT_TRUE(anim.FindFrameJoint(50, "b").has_value());
}

TEST(SeqTextReader, CommentLinesOfEveryKindAreSkippedInsideABlock) {
  for (const char* comment : {"\\", "/", "#", "!", "$", "'", "\""}) {
    TSeqAnimation anim;
    const std::string rows = "0 0 0 1 0 0 0 0\n"s + comment + "5 0 0 1 0 0 0 0\n10 0 0 1 0 0 0 0\n";
    ASSERT_TRUE(anim.LoadTextFromBuffer(OneBlock("a", 2, rows), "a.seq"));
    EXPECT_EQ(FrameNumbers(anim), (std::vector<int32_t>{0, 10})) << comment;
  }
  // A semicolon turns into a blank, so the line behind it is a row.
  TSeqAnimation anim;
  ASSERT_TRUE(anim.LoadTextFromBuffer(OneBlock("a", 2, "0 0 0 1 0 0 0 0\n;5 0 0 1 0 0 0 0\n10 0 0 1 0 0 0 0\n"), "a.seq"));
  EXPECT_EQ(FrameNumbers(anim), (std::vector<int32_t>{0, 5}));
}

TEST(SeqTextReader, RowsOfOneJointMeetInOneSampleAndJointsShareFrames) {
  TSeqAnimation anim;
  ASSERT_TRUE(anim.LoadTextFromBuffer(kHeader + "Head frames=2\n40 0 0 1 0 1 0 0\n80 0 0 1 0 1 0 0\n"
                                                "neck frames=2\n40 0 0 1 0 7 0 0\n0 0 0 1 0 7 0 0\n"
                                                "HEAD frames=2\n40 0 0 1 0 3 0 0\n40 0 0 1 0 4 0 0\n"s,
                                      "a.seq"));
  EXPECT_EQ(FrameNumbers(anim), (std::vector<int32_t>{0, 40, 80}));
  ASSERT_EQ(anim.JointCount(), 2);
  EXPECT_EQ(anim.JointName(0), "Head");  // the first spelling stays
  EXPECT_EQ(test::FrameSampleNames(anim, 40), (std::vector<std::string>{"Head", "neck"}));
  EXPECT_EQ(anim.FindFrameJoint(40, "head")->Location.x, 40);  // the row read last wins
  EXPECT_EQ(anim.FindFrameJoint(40, "neck")->Location.x, 70);
  EXPECT_EQ(anim.FindFrameJoint(80, "head")->Location.x, 10);
}

TEST(SeqTextReader, UnfinishedBlockKeepsItsRows) {
  TSeqAnimation anim;
  ASSERT_TRUE(anim.LoadTextFromBuffer(OneBlock("a", 5, "0 0 0 1 0 0 0 0\n10 0 0 1 0 0 0 0\n"), "a.seq"));
  EXPECT_EQ(FrameNumbers(anim), (std::vector<int32_t>{0, 10}));
}

TEST(SeqTextReader, NumbersIgnoreTheProcessLocale) {
  test::TCLocaleGuard locale("de_DE.UTF-8");
  if (!locale.Active()) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  TSeqAnimation anim;
  ASSERT_TRUE(anim.LoadTextFromBuffer(OneBlock("a", 2, "0 0 0 1 0 1.25 0 0\n"), "a.seq"));
  EXPECT_EQ(anim.FindFrameJoint(0, "a")->Location.x, 12.5);
}

TEST(SeqTextReader, LoadTextReadsTheFileAndReportsAMissingOne) {
  test::TTempDir dir;
  const std::string file = dir.File("walk.seq");
  test::WriteText(file, OneBlock("pelvis", 2, "0 0 0 1 0 0 0 0\n33 0 0 1 0 0 0 0\n"));
  TSeqAnimation anim;
  ASSERT_TRUE(anim.LoadText(file));
  EXPECT_EQ(anim.ModelName, "walk.seq");
  EXPECT_EQ(anim.FrameCount(), 2);

  const std::string missing = dir.File("missing.seq");
  try {
    anim.LoadText(missing);
    FAIL() << "a missing file was read";
  } catch (const ESeqError& e) {
    EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
  }
  EXPECT_EQ(anim.FrameCount(), 0);
  EXPECT_FALSE(anim.IsLoaded());
}

// ---------------------------------------------------------------------------------------------
// Work stays linear in the size of the file: each shape is read at two sizes, and sixteen times
// the size must not take more than test::kGrowthBound (64) times as long (a quadratic reader
// takes 256).

// Reading Make(Size / test::kGrowthFactor) and Make(Size), which must load.
void ExpectLinear(const std::function<std::string(int)>& Make, int Size) {
  const std::string small = Make(Size / test::kGrowthFactor), large = Make(Size);
  TSeqAnimation anim;
  const test::TGrowth growth = test::CompareGrowth([&] { ASSERT_TRUE(anim.LoadTextFromBuffer(small, "a.seq")); },
                                                  [&] { ASSERT_TRUE(anim.LoadTextFromBuffer(large, "a.seq")); });
  EXPECT_TRUE(growth.Linear()) << growth.Small << " s, then " << growth.Large;
}

TEST(SeqTextReaderScaling, VeryLongLines) {
  const auto make = [](int Count) {
    std::string many;
    for (int i = 0; i < Count; ++i) many += "7 ";
    std::string manyKeys;
    for (int i = 0; i < Count * 3 / 10; ++i) manyKeys += "k = v ";  // every "=" cleaned
    return "AWSQ Version=1 " + many + "Limbs=1 Duration=0 " + manyKeys + "\n" +
           many + "\n" +                                // outside a block, no frames key
           "pelvis " + manyKeys + "frames=2 " + many + "\n" +
           "0 0 0 1 0 1 2 3 4 5 6 " + many + "\n" +    // a row, tokens after the 11th ignored
           "10 0 0 1 0 1 2 3\n";
  };
  TSeqAnimation anim;
  ASSERT_TRUE(anim.LoadTextFromBuffer(make(1'000'000), "a.seq"));  // lines of 2 MB
  EXPECT_EQ(FrameNumbers(anim), (std::vector<int32_t>{0, 10}));
  EXPECT_EQ(anim.FindFrameJoint(0, "pelvis")->Scale.z, 6);
  ExpectLinear(make, 1'000'000);
}

// The rows' tokens and numbers are read where they stand: a file of sixteen times the rows, in
// blocks of the same joints, costs no more allocations.
TEST(SeqTextReaderScaling, RowsAllocateNothingOfTheirOwn) {
  const auto allocationsToRead = [](int Rows) {
    std::string text = "AWSQ Version=1 Limbs=2 Duration=0\r\n";
    for (const char* joint : {"pelvis", "back"}) {
      text += std::string(joint) + " frames=" + std::to_string(Rows) + "\r\n";
      for (int r = 0; r < Rows; ++r) text += std::to_string(r * 33) + " 0.805983 0.517516 -0.287348 357.7091 0.0010 0.0904 -0.0500\r\n";
    }
    TSeqAnimation anim;
    const size_t before = test::gAllocations.load();
    EXPECT_TRUE(anim.LoadTextFromBuffer(text, "a.seq"));
    const size_t allocations = test::gAllocations.load() - before;
    EXPECT_EQ(anim.FrameCount(), Rows);
    return allocations;
  };
  EXPECT_EQ(allocationsToRead(100 * test::kGrowthFactor), allocationsToRead(100));
}

TEST(SeqTextReaderScaling, ThousandsOfBlocksOfDistinctJoints) {
  // The first joint never appears in frame 0, so no joint there sits at its definition's position.
  const auto make = [](int Joints) {
    std::string text = "AWSQ Version=1 Limbs=1 Duration=0\nfirst frames=2\n1 0 0 1 0 0 0 0\n2 0 0 1 0 0 0 0\n";
    for (int j = 0; j < Joints; ++j) text += "joint" + std::to_string(j) + " frames=2\n0 0 0 1 0 0 0 0\n1 0 0 1 0 0 0 0\n";
    return text;
  };
  constexpr int kJoints = 50'000;
  TSeqAnimation anim;
  ASSERT_TRUE(anim.LoadTextFromBuffer(make(kJoints), "a.seq"));
  EXPECT_EQ(anim.JointCount(), kJoints + 1);
  EXPECT_EQ(test::FrameSampleList(anim, 0).size(), size_t{kJoints});
  EXPECT_EQ(test::FrameSampleList(anim, 1).size(), size_t{kJoints + 1});
  EXPECT_EQ(test::FrameSampleList(anim, 0)[kJoints - 1].Name, "joint49999");
  ExpectLinear(make, kJoints);
}

TEST(SeqTextReaderScaling, ManyBlocksAndRowsOfOneJoint) {
  // Every block holds ten rows of the same joint at the same time.
  const auto make = [](int Blocks) {
    std::string text = "AWSQ Version=1 Limbs=1 Duration=0\n";
    for (int b = 0; b < Blocks; ++b) {
      text += "PELVIS frames=10\n";
      for (int r = 0; r < 10; ++r) text += "40 0 0 1 0 1 2 3\n";
    }
    return text;
  };
  TSeqAnimation anim;
  ASSERT_TRUE(anim.LoadTextFromBuffer(make(20'000), "a.seq"));
  EXPECT_EQ(anim.FrameCount(), 1);
  EXPECT_EQ(anim.JointCount(), 1);
  EXPECT_EQ(test::FrameSampleList(anim, 40).size(), 1u);
  ExpectLinear(make, 20'000);
}

}  // namespace
}  // namespace kalivor
