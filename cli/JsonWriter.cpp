/*
 * Writes JSON text to the stream as the calls come, keeping a stack of open containers. Every
 * value call goes through BeforeValue, which uses the top level's Inline and Empty flags and the
 * AfterKey flag to choose a comma, a blank or a line break with indentation. Key sets AfterKey, so
 * its value follows ": " with no separator.
 */
#include "cli/JsonWriter.h"

#include <cmath>

#include "model/NumberText.h"

namespace kalivor::cli {

std::string JsonNumber(double Value) {
  // JSON has no literal for these values, so they are written as quoted strings.
  if (std::isnan(Value)) return "\"NaN\"";
  if (std::isinf(Value)) return Value > 0 ? "\"Infinity\"" : "\"-Infinity\"";
  return FormatShortest(Value);
}

std::string JsonQuoted(std::string_view Utf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (const char ch : Utf8) {
    switch (ch) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(ch) < 0x20) {
          out += "\\u00";
          out += kHex[(ch >> 4) & 0x0F];
          out += kHex[ch & 0x0F];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
  return out;
}

void TJsonWriter::BeforeValue() {
  if (AfterKey) {
    AfterKey = false;
    return;
  }
  // A value outside any container takes no separator.
  if (Levels.empty()) return;
  TLevel& level = Levels.back();
  if (!level.Empty) Raw(",");
  if (level.Inline) {
    if (!level.Empty) Raw(" ");
  } else {
    Raw("\n");
    // Two blanks per open level, so the members of the outermost container are indented by 2.
    Raw(std::string(Levels.size() * 2, ' '));
  }
  level.Empty = false;
}

void TJsonWriter::Open(char Bracket, bool Inline) {
  BeforeValue();
  Out << Bracket;
  // Everything inside an inline container stays on its line.
  Levels.push_back({Inline || (!Levels.empty() && Levels.back().Inline), true});
}

void TJsonWriter::Close(char Bracket) {
  const TLevel level = Levels.back();
  Levels.pop_back();
  // An empty non-inline container closes on its opening line, as "{}"; otherwise the bracket goes
  // on a line of its own at the parent's indentation.
  if (!level.Inline && !level.Empty) {
    Raw("\n");
    Raw(std::string(Levels.size() * 2, ' '));
  }
  Out << Bracket;
}

void TJsonWriter::Key(std::string_view Name) {
  BeforeValue();
  Raw(JsonQuoted(Name));
  Raw(": ");
  AfterKey = true;
}

void TJsonWriter::String(std::string_view Utf8) {
  BeforeValue();
  Raw(JsonQuoted(Utf8));
}

void TJsonWriter::Number(double Value) {
  BeforeValue();
  Raw(JsonNumber(Value));
}

void TJsonWriter::Integer(int64_t Value) {
  BeforeValue();
  // std::to_string keeps an integer in plain digits, with no exponent.
  Out << std::to_string(Value);
}

void TJsonWriter::Bool(bool Value) {
  BeforeValue();
  Raw(Value ? "true" : "false");
}

void TJsonWriter::Null() {
  BeforeValue();
  Raw("null");
}

}  // namespace kalivor::cli
