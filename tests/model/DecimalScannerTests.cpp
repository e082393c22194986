// The scanner of the readers' inner loops against std::from_chars: the same double, bit for bit,
// and the same end, for numbers of every length that start anywhere in a buffer (so that the
// digits are met eight at a time, one at a time and across both), and refusals of what is no
// number.

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "model/DecimalScanner.h"

namespace kalivor {
namespace {

// Digits drawn so that long runs of one digit and of nines (the carries of the eight-digit sum)
// come up as often as mixed ones.
std::string Digits(std::mt19937_64& Random, int Count) {
  std::string digits;
  const int style = static_cast<int>(Random() % 3);
  for (int i = 0; i < Count; ++i) {
    if (style == 0)
      digits += static_cast<char>('0' + Random() % 10);
    else if (style == 1)
      digits += '9';
    else
      digits += i == 0 ? static_cast<char>('1' + Random() % 9) : '0';
  }
  return digits;
}

TEST(DecimalScanner, ReadsWhatFromCharsReadsToTheSameBit) {
  std::mt19937_64 random(23);
  // No "e" after a number: a dangling exponent makes the whole no number (see the refusals below).
  const char* const followers[] = {"", " ", "\n", ",", ";", ":", "/", "x", "."};
  for (int round = 0; round < 20000; ++round) {
    std::string number;
    if (random() % 4 == 0) number += '-';
    number += Digits(random, static_cast<int>(random() % 22));
    if (random() % 2 == 0) number += "." + Digits(random, static_cast<int>(random() % 22));
    if (number.find_first_of("0123456789") == std::string::npos) number += '0';
    if (random() % 5 == 0) number += (random() % 2 ? "e" : "E-") + std::to_string(random() % 40);
    const std::string follower = followers[random() % std::size(followers)];
    // The number at every offset within an eight-byte word, in a buffer of exactly its size.
    const size_t offset = random() % 8;
    const std::string text = std::string(offset, ' ') + number + follower;
    const std::vector<char> bytes(text.begin(), text.end());
    const char* const first = bytes.data() + offset;
    const char* const last = bytes.data() + bytes.size();

    double expected = 0;
    const auto [expectedEnd, error] = std::from_chars(first, last, expected, std::chars_format::general);
    ASSERT_EQ(error, std::errc()) << text;
    double value = 0;
    const char* const end = ScanDecimal(first, last, value);
    ASSERT_EQ(end, expectedEnd) << '"' << text << '"';
    EXPECT_EQ(std::bit_cast<uint64_t>(value), std::bit_cast<uint64_t>(expected)) << '"' << text << '"';
  }
}

TEST(DecimalScanner, TakesAPlusAndRefusesWhatIsNoNumber) {
  struct TCase {
    const char* Text;
    double Value;  // 0 for a refusal
    size_t Length;
  };
  const TCase cases[] = {
      {"+12.5 ", 12.5, 5}, {"-0", -0.0, 2}, {"1e", 0, 0},      {"1e+", 0, 0},      {".", 0, 0},   {"-", 0, 0},
      {"+", 0, 0},         {"inf", 0, 0},   {"nan", 0, 0},    {"1e400", 0, 0},    {"", 0, 0},    {"x1", 0, 0},
      {"5.", 5, 2},        {".5x", 0.5, 2}, {"0x10", 0, 1},   {"12345678901234567890123", 12345678901234567890123.0, 23},
  };
  for (const TCase& c : cases) {
    const std::string text = c.Text;
    double value = 7;
    const char* const end = ScanDecimal(text.data(), text.data() + text.size(), value);
    if (c.Length == 0) {
      EXPECT_EQ(end, nullptr) << '"' << c.Text << '"';
      EXPECT_EQ(value, 7) << '"' << c.Text << '"';
    } else {
      ASSERT_NE(end, nullptr) << '"' << c.Text << '"';
      EXPECT_EQ(static_cast<size_t>(end - text.data()), c.Length) << '"' << c.Text << '"';
      EXPECT_EQ(std::bit_cast<uint64_t>(value), std::bit_cast<uint64_t>(c.Value)) << '"' << c.Text << '"';
    }
  }
}

}  // namespace
}  // namespace kalivor
