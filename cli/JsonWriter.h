#pragma once

// A small streaming JSON writer for the tool's machine-readable output, and the text conversions
// it needs: numbers that read back exactly, and names from the files' single-byte code page.

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace kalivor::cli {

// The shortest decimal text that reads back to the same double ("0.1", "30", "-0", "1e-07").
// Not-a-number and the infinities, which JSON numbers cannot express, become the JSON strings
// "NaN", "Infinity" and "-Infinity" (quotes included in the result).
std::string JsonNumber(double Value);

// Text as a JSON string literal, quotes included; Utf8 must be valid UTF-8.
std::string JsonQuoted(std::string_view Utf8);

// Writes one JSON value to a stream. A container opened as inline keeps its members on one line
// ({"a": 1, "b": 2}); any other puts each member on a line of its own, indented by two blanks per
// level. The caller is responsible for well-formedness (a key before every member of an object).
class TJsonWriter {
 public:
  explicit TJsonWriter(std::ostream& Out) : Out(Out) {}

  void BeginObject(bool Inline = false) { Open('{', Inline); }
  void EndObject() { Close('}'); }
  void BeginArray(bool Inline = false) { Open('[', Inline); }
  void EndArray() { Close(']'); }

  // Key of the next member; Name must be valid UTF-8.
  void Key(std::string_view Name);
  void String(std::string_view Utf8);
  void Number(double Value);
  void Integer(int64_t Value);
  void Bool(bool Value);
  void Null();

  // Key and value in one call, for the common members.
  template <typename T>
  void Member(std::string_view Name, const T& Value) {
    Key(Name);
    Write(Value);
  }

 private:
  struct TLevel {
    bool Inline;
    bool Empty;
  };

  void Write(std::string_view v) { String(v); }
  void Write(const std::string& v) { String(v); }
  void Write(const char* v) { String(v); }
  void Write(bool v) { Bool(v); }
  void Write(double v) { Number(v); }
  void Write(float v) { Number(v); }
  void Write(int32_t v) { Integer(v); }
  void Write(int64_t v) { Integer(v); }

  void Open(char Bracket, bool Inline);
  void Close(char Bracket);
  // Separator and line break before a member, unless it follows its key.
  void BeforeValue();
  void Raw(std::string_view Text) { Out << Text; }

  std::ostream& Out;
  std::vector<TLevel> Levels;
  bool AfterKey = false;
};

}  // namespace kalivor::cli
