#include <gtest/gtest.h>

#include <string>

#include "model/CodePage.h"

namespace kalivor {
namespace {

TEST(CodePage, EveryByteRoundTrips) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string back;
  ASSERT_TRUE(Utf8ToCodePage(CodePageToUtf8(all), back));
  EXPECT_EQ(back, all);
}

TEST(CodePage, ShowsWindows1252Characters) {
  const std::pair<const char*, const char*> cases[] = {
      {"h\xE9" "ad", "h\xC3\xA9" "ad"},           // e acute, as in Latin-1
      {"\x80", "\xE2\x82\xAC"},                   // euro sign
      {"\x8A", "\xC5\xA0"},                       // S caron
      {"\x9F", "\xC5\xB8"},                       // Y diaeresis
      {"\x81", "\xC2\x81"},                       // undefined: the C1 control of the same value
      {"pelvis", "pelvis"},
  };
  for (const auto& [bytes, utf8] : cases) {
    EXPECT_EQ(CodePageToUtf8(bytes), utf8);
    std::string back;
    ASSERT_TRUE(Utf8ToCodePage(utf8, back));
    EXPECT_EQ(back, bytes);
  }
}

TEST(CodePage, RefusesWhatTheCodePageCannotHold) {
  const char* const refused[] = {
      "\xD0\xB3\xD0\xBE\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xB0",  // Cyrillic
      "arm\xE2\x86\x92",                                    // an arrow
      "\xF0\x9F\x98\x80",                                   // an emoji
      "\xC3",                                               // UTF-8 cut short
      "\xC0\xAF",                                           // overlong
      "\xED\xA0\x80",                                       // a surrogate
  };
  for (const char* text : refused) {
    std::string bytes = "unchanged";
    EXPECT_FALSE(Utf8ToCodePage(text, bytes)) << text;
    EXPECT_EQ(bytes, "unchanged");
  }
}

TEST(CodePageToUtf8, DecodesEveryRangeOfTheCodePage) {
  const std::pair<std::string, std::string> cases[] = {
      {"pelvis", "pelvis"},
      {"\x80", "\xE2\x82\xAC"},            // euro sign
      {"\x8A", "\xC5\xA0"},                // S caron
      {"\x9F", "\xC5\xB8"},                // Y diaeresis
      {"\x81", "\xC2\x81"},                // undefined: the control character of that value
      {"\xA0", "\xC2\xA0"},                // from A0 on, Latin-1
      {"t\xEAte", "t\xC3\xAAte"},          // e circumflex
      {"\xFF", "\xC3\xBF"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(CodePageToUtf8(in), out);
    EXPECT_TRUE(IsValidUtf8(CodePageToUtf8(in)));
  }
}

TEST(IsValidUtf8, RefusesMalformedSequences) {
  EXPECT_TRUE(IsValidUtf8("plain"));
  EXPECT_TRUE(IsValidUtf8("\xE2\x82\xAC \xF0\x9F\x98\x80"));
  const char* bad[] = {"\xE9t\xE9",           // Latin-1 bytes
                       "\xC0\xAF",            // overlong slash
                       "\xE0\x80\xAF",        // overlong, three bytes
                       "\xED\xA0\x80",        // a surrogate
                       "\xF4\x90\x80\x80",    // above U+10FFFF
                       "\xE2\x82"};           // cut short
  for (const char* b : bad) EXPECT_FALSE(IsValidUtf8(b)) << b;
}

}  // namespace
}  // namespace kalivor
