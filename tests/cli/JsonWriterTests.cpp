/*
 * Tests that JsonNumber writes each double as the shortest text that reads back to the same bits,
 * and writes non-finite values as quoted strings. They also check that JsonQuoted escapes only
 * quotes, backslashes and control bytes, and that TJsonWriter lays out containers. A normal
 * container puts each child on its own line, indented two spaces per level, while an empty one
 * stays as []. An inline container, and anything nested inside it, stays on one line with ", "
 * between items.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>

#include "cli/JsonWriter.h"

namespace kalivor::cli {
namespace {

struct TNumberCase {
  double In;
  const char* Out;
};

TEST(JsonNumber, IsTheShortestTextThatReadsBack) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Negative zero keeps its sign. Exponents carry a sign and at least two digits, as in 1e-07, and
  // NaN and the infinities become quoted strings because JSON has no literal for them.
  const TNumberCase cases[] = {
      {0.0, "0"},
      {-0.0, "-0"},
      {30.0, "30"},
      {0.1, "0.1"},
      {static_cast<double>(0.1f), "0.10000000149011612"},  // a single widened, not rounded again
      {-2.5, "-2.5"},
      {1e-7, "1e-07"},
      {1e300, "1e+300"},
      {5e-324, "5e-324"},
      {nan, "\"NaN\""},
      {inf, "\"Infinity\""},
      {-inf, "\"-Infinity\""},
  };
  for (const TNumberCase& c : cases) EXPECT_EQ(JsonNumber(c.In), c.Out) << c.Out;
}

TEST(JsonNumber, ReadsBackToTheSameBits) {
  // The values need many digits or sit at the edges of the double range, where printing too few
  // digits would read back as a neighbouring value.
  const double values[] = {1.0 / 3, 2.0 / 3, 0.1f, 123456.789f, -1e-38f, std::nextafter(1.0, 2.0),
                           std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min()};
  for (const double v : values) {
    const std::string text = JsonNumber(v);
    double back = 0;
    // The whole text must be consumed, so a trailing character would fail the ptr check even if
    // the value matched.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), back);
    ASSERT_EQ(result.ec, std::errc()) << text;
    EXPECT_EQ(result.ptr, text.data() + text.size()) << text;
    EXPECT_EQ(back, v) << text;
  }
}

TEST(JsonQuoted, EscapesWhatJsonRequires) {
  EXPECT_EQ(JsonQuoted("a\"b\\c"), R"("a\"b\\c")");
  EXPECT_EQ(JsonQuoted("\b\f\n\r\t"), R"("\b\f\n\r\t")");
  EXPECT_EQ(JsonQuoted(std::string("\x01\x1F\0", 3)), R"("\u0001\u001f\u0000")");
  EXPECT_EQ(JsonQuoted("/\x7F\xC3\xA9"), "\"/\x7F\xC3\xA9\"");
}

TEST(JsonWriter, LaysOutNestedAndInlineContainers) {
  std::ostringstream out;
  TJsonWriter json(out);
  json.BeginObject();
  json.Member("name", std::string("x"));
  json.Key("empty");
  json.BeginArray();
  json.EndArray();
  json.Key("list");
  json.BeginArray();
  // Passing true opens an inline object. It starts on its own line in the array, but its members
  // follow one another on that line.
  json.BeginObject(true);
  json.Member("a", int32_t{1});
  json.Key("v");
  json.BeginArray();  // inside an inline container, stays inline
  json.Number(0.5);
  json.Null();
  json.EndArray();
  json.EndObject();
  json.Bool(false);
  json.EndArray();
  json.EndObject();
  EXPECT_EQ(out.str(),
            "{\n"
            "  \"name\": \"x\",\n"
            "  \"empty\": [],\n"
            "  \"list\": [\n"
            "    {\"a\": 1, \"v\": [0.5, null]},\n"
            "    false\n"
            "  ]\n"
            "}");
}

}  // namespace
}  // namespace kalivor::cli
