#include <bit>
#include <cfloat>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/qzSeq.h"
#include "model/qzSeqFileRead.h"
#include "model/qzSeqNumbers.h"

namespace kalivor {

namespace {

const char kEmptyHeaderMessage[] = "This is not a valid text SEQ file: empty header";
const char kNoFramesMessage[] = "This is not a valid text SEQ file: no frames";

// A location column times ten, or 0 (the column's default) when that leaves the single-precision
// range that the figure's channels and binary files hold: such a column counts as out of range.
double TenfoldLocation(double v) {
  const double scaled = 10 * v;
  return std::fabs(scaled) <= FLT_MAX ? scaled : 0.0;
}

// Line cleaning turns codes 0 to 25, "," and ";" into blanks (26 to 31 stay as they are).
char CleanChar(char c) {
  return (static_cast<unsigned char>(c) <= 25 || c == ',' || c == ';') ? ' ' : c;
}

// Separators of tokens in a cleaned line are the codes 1 to 32. Lines are tokenised without being
// copied when they hold no "=" (see CleanLine), so "," and ";" count here too: in a cleaned line
// they would have been blanks. The same test trims a line's ends.
bool IsSeparator(char c) { return static_cast<unsigned char>(c) <= 32 || c == ',' || c == ';'; }

// The full cleaning, for lines with an "=": the blank mapping, the ends trimmed, and every run of
// blanks directly before or after an "=" removed, so that "key = value" is one token. One pass:
// the blanks before an "=" are already in Out and are dropped when the "=" arrives.
void NormaliseLine(std::string_view Trimmed, std::string& Out) {
  Out.clear();
  for (size_t i = 0; i < Trimmed.size(); ++i) {
    const char c = CleanChar(Trimmed[i]);
    if (c != '=') {
      Out.push_back(c);
      continue;
    }
    while (!Out.empty() && Out.back() == ' ') Out.pop_back();
    Out.push_back('=');
    while (i + 1 < Trimmed.size() && CleanChar(Trimmed[i + 1]) == ' ') ++i;
  }
}

// The cleaned line, or a view of Raw that tokenises the same way: without an "=", cleaning only
// trims and turns separators into blanks, which IsSeparator and the quoted tokens already do.
std::string_view CleanLine(std::string_view Raw, std::string& Buffer) {
  size_t begin = 0, end = Raw.size();
  while (begin < end && IsSeparator(Raw[begin])) ++begin;
  while (end > begin && IsSeparator(Raw[end - 1])) --end;
  const std::string_view trimmed = Raw.substr(begin, end - begin);
  if (trimmed.find('=') == std::string_view::npos) return trimmed;
  NormaliseLine(trimmed, Buffer);
  return Buffer;
}

// Blank lines and lines that begin with one of the comment characters are skipped everywhere
// after the header. (A ";" never begins a cleaned line: it became a blank and was trimmed.)
bool IsBlankOrComment(std::string_view Line) {
  return Line.empty() || std::string_view("\\/#!$;'\"").find(Line.front()) != std::string_view::npos;
}

// Cuts a text into lines at CR LF, CR or LF; a break at the very end makes no extra line.
class TLineCursor {
 public:
  explicit TLineCursor(std::string_view Text) : Rest(Text) {}

  bool Next(std::string_view& Line) {
    if (Rest.empty()) return false;
    size_t i = 0;
    while (i < Rest.size() && Rest[i] != '\r' && Rest[i] != '\n') ++i;
    Line = Rest.substr(0, i);
    if (i < Rest.size()) i += (Rest[i] == '\r' && i + 1 < Rest.size() && Rest[i + 1] == '\n') ? 2 : 1;
    Rest.remove_prefix(i);
    return true;
  }

 private:
  std::string_view Rest;
};

// Hands out the tokens of a cleaned line one at a time, so that a line of millions of tokens
// needs no list. A token that begins with a double quote runs to the closing quote ("" inside
// stands for one quote, an unclosed token runs to the end of the line) and may hold blanks.
// A token is valid until the next call.
class TTokenCursor {
 public:
  explicit TTokenCursor(std::string_view Line) : P(Line.data()), End(Line.data() + Line.size()) {}

  bool Next(std::string_view& Token) {
    while (P != End && IsSeparator(*P)) ++P;
    if (P == End) return false;
    if (*P == '"') {
      Token = NextQuoted();
      return true;
    }
    const char* const start = P;
    while (P != End && !IsSeparator(*P)) ++P;
    Token = std::string_view(start, static_cast<size_t>(P - start));
    return true;
  }

 private:
  std::string_view NextQuoted() {
    Unquoted.clear();
    for (++P; P != End; ++P) {
      if (*P != '"') {
        Unquoted.push_back(CleanChar(*P));
      } else if (P + 1 != End && P[1] == '"') {
        Unquoted.push_back('"');
        ++P;
      } else {
        ++P;
        break;
      }
    }
    return Unquoted;
  }

  const char* P;
  const char* End;
  std::string Unquoted;
};

// The value of Key in a cleaned line: the text after the first "=" of the first token of the form
// name=value whose name is Key in any letter case; empty when no token names it.
std::string KeyValue(std::string_view Line, std::string_view Key) {
  TTokenCursor tokens(Line);
  std::string_view token;
  while (tokens.Next(token)) {
    const size_t equals = token.find('=');
    if (equals != std::string_view::npos && SameJointName(token.substr(0, equals), Key))
      return std::string(token.substr(equals + 1));
  }
  return {};
}

// Line 0; the checks run in this order and the first that fails ends the read.
void CheckHeader(std::string_view Line) {
  TTokenCursor tokens(Line);
  std::string_view first;
  if (!tokens.Next(first)) throw ESeqError(kEmptyHeaderMessage);
  if (!SameJointName(first, "AWSQ")) throw ESeqError("This is not a valid text SEQ file: AWSQ");
  if (KeyValue(Line, "Version") != "1") throw ESeqError("This is not a valid SEQ file: Version");
  int32_t limbs = 0, duration = 0;
  const std::string limbsText = KeyValue(Line, "Limbs");
  if (!ParseInt32(limbsText, limbs)) throw ESeqError("'" + limbsText + "' is not a valid integer value");
  const std::string durationText = KeyValue(Line, "Duration");
  if (!ParseInt32(durationText, duration))
    throw ESeqError("'" + durationText + "' is not a valid integer value");
  if (limbs < 1) throw ESeqError("This is not a valid SEQ file: Limbs");
}

// (frame number, joint definition position) -> position of the sample in that frame. Open
// addressing in two flat arrays: a row costs one probe in the usual case and no allocation.
class TSamplePositions {
 public:
  // The position stored for the pair; when there is none, stores NewPosition and returns -1.
  int FindOrInsert(int32_t FrameNumber, int JointPosition, int NewPosition) {
    if (2 * (Used + 1) > Keys.size()) Grow();
    const uint64_t key = KeyOf(FrameNumber, JointPosition);
    for (size_t i = Slot(key);; i = (i + 1) & (Keys.size() - 1)) {
      if (Keys[i] == key) return Positions[i];
      if (Keys[i] == kFree) {
        Keys[i] = key;
        Positions[i] = NewPosition;
        ++Used;
        return -1;
      }
    }
  }

 private:
  // A joint position never reaches 2^32 - 1, so no key has all bits set.
  static constexpr uint64_t kFree = ~uint64_t{0};

  static uint64_t KeyOf(int32_t FrameNumber, int JointPosition) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(FrameNumber)) << 32) | static_cast<uint32_t>(JointPosition);
  }
  size_t Slot(uint64_t Key) const { return static_cast<size_t>((Key * 0x9E3779B97F4A7C15ull) >> Shift); }

  // Doubles the table (64 slots at first) and places the entries anew; kept at most half full.
  void Grow() {
    const size_t size = Keys.empty() ? 64 : 2 * Keys.size();
    const std::vector<uint64_t> oldKeys = std::exchange(Keys, std::vector<uint64_t>(size, kFree));
    const std::vector<int> oldPositions = std::exchange(Positions, std::vector<int>(size));
    Shift = 64 - std::countr_zero(Keys.size());
    for (size_t j = 0; j < oldKeys.size(); ++j) {
      if (oldKeys[j] == kFree) continue;
      size_t i = Slot(oldKeys[j]);
      while (Keys[i] != kFree) i = (i + 1) & (Keys.size() - 1);
      Keys[i] = oldKeys[j];
      Positions[i] = oldPositions[j];
    }
  }

  std::vector<uint64_t> Keys;
  std::vector<int> Positions;
  size_t Used = 0;
  int Shift = 58;  // 64 - log2 of the table size, set by Grow before the first probe
};

// The two-state machine over the data lines after the header: no block open, or a block of one
// joint open until it has counted the rows its joint line declared.
class TTextSeqReader {
 public:
  explicit TTextSeqReader(TqzSeqAnim& Target) : Anim(Target) {}

  void Read(std::string_view Text) {
    // A byte 0 ends the text.
    Text = Text.substr(0, Text.find('\0'));
    TLineCursor lines(Text);
    std::string_view raw;
    std::string buffer;
    if (!lines.Next(raw)) throw ESeqError(kEmptyHeaderMessage);
    CheckHeader(CleanLine(raw, buffer));
    while (lines.Next(raw)) {
      const std::string_view line = CleanLine(raw, buffer);
      if (IsBlankOrComment(line)) continue;
      if (RowsDeclared == 0)
        ReadJointLine(line);
      else
        ReadRow(line);
    }
  }

 private:
  void ReadJointLine(std::string_view Line) {
    TTokenCursor tokens(Line);
    std::string_view token;
    if (!tokens.Next(token)) return;
    std::string name(token);
    if (!tokens.Next(token)) return;
    int32_t rows = 0;
    if (name.empty() || !ParseInt32(KeyValue(Line, "frames"), rows) || rows < 2) return;
    TqzSeqJoint& definition = Anim.FindOrAddJoint(name, &JointPosition);
    definition.SetHasRotation(true);
    definition.SetHasLocation(true);
    JointName = std::move(name);
    IsPelvis = SameJointName(JointName, "pelvis");
    ScaleMarked = false;
    RowsDeclared = rows;
    RowsCounted = 0;
  }

  void ReadRow(std::string_view Line) {
    TTokenCursor tokens(Line);
    std::string_view token;
    int32_t time = 0;
    if (!tokens.Next(token) || !ParseInt32(token, time)) return;
    // Columns 2 to 11 with the values a token that is not a number leaves: axis (1, 0, 0),
    // angle 0, location (0, 0, 0), scale (1, 1, 1). Tokens after the 11th are never looked at.
    double column[10] = {1, 0, 0, 0, 0, 0, 0, 1, 1, 1};
    int count = 1;
    for (; count < 11 && tokens.Next(token); ++count) ParseDecimal(token, column[count - 1]);
    if (count < 8) return;

    TqzSeqFrame& frame = FrameOf(time);
    TqzSeqJoint& sample = SampleOf(frame);
    // The file's angle θ about (ax, ay, az) is the model's -θ about (ax, ay, -az); a positive θ
    // is turned into 360 - θ, the same rotation, which fixes the sign of the quaternion.
    const double theta = column[3];
    sample.SetRotation(QuatFromAxisAngleDegXYZ(column[0], column[1], -column[2], theta > 0 ? 360.0 - theta : -theta));
    sample.SetHasRotation(true);
    sample.Location = TVec3{TenfoldLocation(column[4]), TenfoldLocation(column[5]), TenfoldLocation(column[6])};
    sample.SetHasLocation(true);
    sample.SetHasLocationX(true);
    sample.SetHasLocationY(true);
    sample.SetHasLocationZ(true);
    if (IsPelvis) {
      frame.LocationX = ToSingle(sample.Location.x);
      frame.LocationY = ToSingle(sample.Location.y);
      frame.LocationZ = ToSingle(sample.Location.z);
      frame.HasLocationX = frame.HasLocationY = frame.HasLocationZ = true;
    }
    if (count > 10) {
      if (!ScaleMarked) {
        Anim.FindOrAddJoint(JointName).SetHasScale(true);
        ScaleMarked = true;
      }
      sample.SetScaleX(column[7]);
      sample.SetScaleY(column[8]);
      sample.SetScaleZ(column[9]);
      sample.SetHasScale(true);
    }
    if (++RowsCounted == RowsDeclared) RowsDeclared = 0;
  }

  TqzSeqFrame& FrameOf(int32_t Number) {
    auto [it, added] = Frames.try_emplace(Number, nullptr);
    if (added) it->second = &Anim.FindOrAddFrame(Number);
    return *it->second;
  }

  // The open joint's sample in Frame. Only this reader adds samples while it runs, so the index
  // knows every one: a sample is found or appended in constant time, whatever order the blocks
  // and rows come in (a search of the frame's list would make many joints quadratic).
  TqzSeqJoint& SampleOf(TqzSeqFrame& Frame) {
    const int position = Samples.FindOrInsert(Frame.FrameNumber, JointPosition, Frame.Joints.Count());
    if (position >= 0) return Frame.Joints.At(position);
    return Frame.Joints.Append(JointName);
  }

  TqzSeqAnim& Anim;
  std::string JointName;
  int JointPosition = -1;
  bool IsPelvis = false;
  bool ScaleMarked = false;
  int32_t RowsDeclared = 0;  // 0 while no block is open
  int32_t RowsCounted = 0;
  std::unordered_map<int32_t, TqzSeqFrame*> Frames;
  TSamplePositions Samples;
};

}  // namespace

bool TqzSeqAnim::LoadText(const std::string& FileName) {
  Clear();
  const std::vector<uint8_t> data = ReadWholeFile(FileName);
  return LoadTextFromBuffer(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), FileName);
}

bool TqzSeqAnim::LoadTextFromBuffer(std::string_view Data, const std::string& FileName) {
  Clear();
  try {
    TTextSeqReader(*this).Read(Data);
    TqzSeqFrame* first = FirstFrame();
    if (!first) throw ESeqError(kNoFramesMessage);
    // The figure's rotation is keyed once, at the start, as the identity.
    first->HasRotation = true;
  } catch (...) {
    // Joint definitions of blocks without rows may exist by now: a failed read leaves nothing.
    Clear();
    throw;
  }
  EndGroupCount = 4;
  ModelName = std::filesystem::path(FileName).filename().string();
  RootName = "pelvis";
  FramesPerSecond = 1000.0;
  FileKind = 2;
  return true;
}

}  // namespace kalivor
