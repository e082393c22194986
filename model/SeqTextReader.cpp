#include <array>
#include <bit>
#include <cfloat>
#include <cstdint>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <algorithm>
#include <utility>
#include <vector>

#include "model/DecimalScanner.h"
#include "model/FileRead.h"
#include "model/NumberText.h"
#include "model/SeqAnimation.h"
#include "model/StoreAccess.h"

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
// One load from a table: the test runs for every byte between the numbers.
constexpr auto kSeparators = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c <= 32; ++c) table[static_cast<size_t>(c)] = true;
  table[','] = table[';'] = true;
  return table;
}();
bool IsSeparator(char c) { return kSeparators[static_cast<unsigned char>(c)]; }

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
    // The line feed first, then a carriage return before it: two searches of the library, which
    // look at many bytes at a time, instead of a test of every byte for both.
    const void* feed = std::memchr(Rest.data(), '\n', Rest.size());
    size_t i = feed ? static_cast<size_t>(static_cast<const char*>(feed) - Rest.data()) : Rest.size();
    if (const void* ret = std::memchr(Rest.data(), '\r', i)) i = static_cast<size_t>(static_cast<const char*>(ret) - Rest.data());
    Line = Rest.substr(0, i);
    if (i < Rest.size()) i += (Rest[i] == '\r' && i + 1 < Rest.size() && Rest[i + 1] == '\n') ? 2 : 1;
    Rest.remove_prefix(i);
    return true;
  }
  size_t RemainingBytes() const { return Rest.size(); }

 private:
  std::string_view Rest;
};

// Hands out the tokens of a cleaned line one at a time, so that a line of millions of tokens
// needs no list. A token that begins with a double quote runs to the closing quote ("" inside
// stands for one quote, an unclosed token runs to the end of the line) and may hold blanks.
// A token is valid until the next call.
class TTokenCursor {
 public:
  explicit TTokenCursor(std::string_view Line) : P(Line.data()), End(Line.data() + Line.size()), ScanEnd(End) {}
  // ScanEnd, at or after the line's end, is where the readable bytes end: a number is scanned many
  // bytes at a time as long as they last, and always stops at the byte that ends the line (a line
  // break or a separator), which cannot continue a number.
  TTokenCursor(std::string_view Line, const char* ScanEnd)
      : P(Line.data()), End(Line.data() + Line.size()), ScanEnd(ScanEnd) {}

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

  // The next token read as ParseDecimal reads it, without cutting it out first: false at the end
  // of the line; Value is left alone when the token is no number.
  bool NextNumber(double& Value) {
    while (P != End && IsSeparator(*P)) ++P;
    if (P == End) return false;
    if (*P == '"') {
      ParseDecimal(NextQuoted(), Value);
      return true;
    }
    double value = 0;
    const char* const after = ScanDecimal(P, ScanEnd, value);
    if (after != nullptr && (after == End || IsSeparator(*after))) {
      Value = value;
      P = after;
      return true;
    }
    SkipToken();
    return true;
  }

  // The next token read as ParseInt32 reads it: false at the end of the line or when the token is
  // no such integer.
  bool NextInt32(int32_t& Value) {
    while (P != End && IsSeparator(*P)) ++P;
    if (P == End) return false;
    if (*P == '"') return ParseInt32(NextQuoted(), Value);
    const char* q = P;
    const bool negative = *q == '-';
    if (*q == '+' || *q == '-') ++q;
    // Gathered in 64 bits, held below 2^32 + 10 so that it cannot overflow; any leading zeros.
    int64_t magnitude = 0;
    const char* const digits = q;
    for (; q != End && static_cast<unsigned char>(*q - '0') < 10; ++q)
      magnitude = std::min<int64_t>(magnitude * 10 + (*q - '0'), int64_t{1} << 32);
    const bool whole = q != digits && (q == End || IsSeparator(*q));
    const int64_t value = negative ? -magnitude : magnitude;
    if (!whole || value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
      SkipToken();
      return false;
    }
    Value = static_cast<int32_t>(value);
    P = q;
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

  void SkipToken() {
    while (P != End && !IsSeparator(*P)) ++P;
  }

  const char* P;
  const char* End;
  const char* ScanEnd;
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

// The rows of one joint as they arrive, in the blocks that gave them: times, rotations and
// locations as the file gives them, scales where a row has them. Turned into the joint's timeline
// once every frame is known.
struct TJointRows {
  // A block of rows: where its rows start here and in the whole file, and how it spelt the name.
  struct TBlock {
    size_t FirstRow;
    size_t FileRow;
    int32_t Spelling;
  };
  std::vector<int32_t> Times;
  std::vector<double> Rotations;  // x, y, z, w per row
  std::vector<double> Locations;  // x, y, z per row, or empty while all are 0
  std::vector<double> Scales;     // x, y, z per row, or empty while no row had one
  std::vector<uint8_t> Flags;
  std::vector<TBlock> Blocks;
  bool Located = false, Scaled = false;

  size_t Count() const { return Flags.size(); }
  // Room for Rows rows in all; growing by at least half, so that many blocks stay linear.
  void Reserve(size_t Rows) {
    if (Rows <= Times.capacity()) return;
    Rows = std::max(Rows, Times.capacity() + Times.capacity() / 2);
    Times.reserve(Rows);
    Rotations.reserve(4 * Rows);
    Flags.reserve(Rows);
    if (Located) Locations.reserve(3 * Rows);
    if (Scaled) Scales.reserve(3 * Rows);
  }
};

constexpr uint8_t kRowFlags = kSampleHasRotation | kSampleHasLocation | kSampleHasLocationX | kSampleHasLocationY |
                              kSampleHasLocationZ;

// The two-state machine over the data lines after the header: no block open, or a block of one
// joint open until it has counted the rows its joint line declared. Rows are gathered per joint;
// Finish makes the frames and the timelines.
class TTextSeqReader {
 public:
  explicit TTextSeqReader(TSeqAnimation& Target) : Anim(Target) {}

  void Read(std::string_view Text) {
    // A byte 0 ends the text.
    Text = Text.substr(0, Text.find('\0'));
    TLineCursor lines(Text);
    std::string_view raw;
    std::string buffer;
    if (!lines.Next(raw)) throw ESeqError(kEmptyHeaderMessage);
    CheckHeader(CleanLine(raw, buffer));
    const char* const textEnd = Text.data() + Text.size();
    while (lines.Next(raw)) {
      const std::string_view line = CleanLine(raw, buffer);
      if (IsBlankOrComment(line)) continue;
      if (RowsDeclared == 0)
        ReadJointLine(line, lines.RemainingBytes());
      else
        // A line cleaned into the buffer ends the readable bytes; a line in the text does not.
        ReadRow(line, line.data() == buffer.data() ? line.data() + line.size() : textEnd);
    }
    Finish();
  }

 private:
  void ReadJointLine(std::string_view Line, size_t RemainingBytes) {
    TTokenCursor tokens(Line);
    std::string_view token;
    if (!tokens.Next(token)) return;
    std::string name(token);
    if (!tokens.Next(token)) return;
    int32_t rows = 0;
    if (name.empty() || !ParseInt32(KeyValue(Line, "frames"), rows) || rows < 2) return;
    TSeqJoint& definition = Anim.FindOrAddJoint(name, &JointPosition);
    Anim.NoteMergedSpelling(JointPosition, name);
    definition.SetHasRotation(true);
    definition.SetHasLocation(true);
    if (static_cast<size_t>(JointPosition) == Joints.size()) Joints.emplace_back();
    TJointRows& joint = Joints[static_cast<size_t>(JointPosition)];
    const int32_t spelling = TSeqStoreAccess::Spelling(Anim, JointPosition, name);
    // A joint's later block may add samples to frames after other joints' samples, and another
    // spelling must be remembered: the frames' own orders are then worked out at the end.
    if (spelling >= 0 || JointPosition + 1 != Anim.JointCount()) OwnOrders = OwnOrders || !joint.Blocks.empty() || spelling >= 0;
    joint.Blocks.push_back({joint.Count(), FileRows, spelling});
    // The declared count is not trusted: a row takes at least 16 bytes ("0 0 0 0 0 0 0 0" and a
    // line break).
    joint.Reserve(joint.Count() + std::min(static_cast<size_t>(rows), RemainingBytes / 16));
    Open = &joint;
    IsPelvis = SameJointName(name, "pelvis");
    if (IsPelvis) Pelvis = JointPosition;
    ScaleMarked = false;
    RowsDeclared = rows;
    RowsCounted = 0;
  }

  void ReadRow(std::string_view Line, const char* ScanEnd) {
    TTokenCursor tokens(Line, ScanEnd);
    int32_t time = 0;
    if (!tokens.NextInt32(time)) return;
    // Columns 2 to 11 with the values a token that is not a number leaves: axis (1, 0, 0),
    // angle 0, location (0, 0, 0), scale (1, 1, 1). Tokens after the 11th are never looked at.
    double column[10] = {1, 0, 0, 0, 0, 0, 0, 1, 1, 1};
    int count = 1;
    for (; count < 11 && tokens.NextNumber(column[count - 1]); ++count) {
    }
    if (count < 8) return;

    TJointRows& joint = *Open;
    const size_t row = joint.Count();
    joint.Times.push_back(time);
    // The file's angle θ about (ax, ay, az) is the model's -θ about (ax, ay, -az); a positive θ
    // is turned into 360 - θ, the same rotation, which fixes the sign of the quaternion.
    const double theta = column[3];
    const TQuaternion q = QuatFromAxisAngleDegXYZ(column[0], column[1], -column[2], theta > 0 ? 360.0 - theta : -theta);
    joint.Rotations.insert(joint.Rotations.end(), {q.x, q.y, q.z, q.w});
    const double location[3] = {TenfoldLocation(column[4]), TenfoldLocation(column[5]), TenfoldLocation(column[6])};
    if (!joint.Located && !(IsPositiveZero(location[0]) && IsPositiveZero(location[1]) && IsPositiveZero(location[2]))) {
      joint.Located = true;
      joint.Locations.reserve(joint.Times.capacity() * 3);
      joint.Locations.assign(3 * row, 0.0);
    }
    if (joint.Located) joint.Locations.insert(joint.Locations.end(), location, location + 3);
    uint8_t flags = kRowFlags;
    if (count > 10) {
      if (!ScaleMarked) {
        Anim.FindOrAddJoint(Anim.JointName(JointPosition)).SetHasScale(true);
        ScaleMarked = true;
      }
      if (!joint.Scaled) {
        joint.Scaled = true;
        joint.Scales.reserve(joint.Times.capacity() * 3);
        joint.Scales.assign(3 * row, 1.0);
      }
      joint.Scales.insert(joint.Scales.end(), {column[7], column[8], column[9]});
      flags |= kSampleHasScale;
    } else if (joint.Scaled) {
      joint.Scales.insert(joint.Scales.end(), {1.0, 1.0, 1.0});
    }
    joint.Flags.push_back(flags);
    ++FileRows;
    if (++RowsCounted == RowsDeclared) RowsDeclared = 0;
  }

  // Whether every element of Part (ascending) is in Whole (ascending), in time linear in Part
  // when Part is short.
  static bool IsSubset(const std::vector<int32_t>& Part, const std::vector<int32_t>& Whole) {
    if (Part.size() * 16 < Whole.size())
      return std::all_of(Part.begin(), Part.end(),
                         [&](int32_t t) { return std::binary_search(Whole.begin(), Whole.end(), t); });
    return std::includes(Whole.begin(), Whole.end(), Part.begin(), Part.end());
  }

  static bool IsPositiveZero(double v) { return std::bit_cast<uint64_t>(v) == 0; }

  // Rows of one joint at the same time make one sample: the later row's rotation and location,
  // the scale of the latest row that had one; the sample keeps the place of the first row.
  // Sorted by time; FileRows gets the file position of each sample's first row.
  static void MergeRows(TJointRows& Joint, std::vector<size_t>* FileRowsOut) {
    const size_t n = Joint.Count();
    std::vector<size_t> firstFileRow;
    if (FileRowsOut) {
      firstFileRow.resize(n);
      for (size_t b = 0; b < Joint.Blocks.size(); ++b) {
        const size_t end = b + 1 < Joint.Blocks.size() ? Joint.Blocks[b + 1].FirstRow : n;
        for (size_t r = Joint.Blocks[b].FirstRow; r < end; ++r)
          firstFileRow[r] = Joint.Blocks[b].FileRow + (r - Joint.Blocks[b].FirstRow);
      }
    }
    bool ascending = true;
    for (size_t r = 1; r < n && ascending; ++r) ascending = Joint.Times[r - 1] < Joint.Times[r];
    if (ascending) {
      if (FileRowsOut) *FileRowsOut = std::move(firstFileRow);
      return;
    }
    std::vector<size_t> order(n);
    for (size_t r = 0; r < n; ++r) order[r] = r;
    // Rows of one time stay in file order (the index breaks ties).
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      return Joint.Times[a] != Joint.Times[b] ? Joint.Times[a] < Joint.Times[b] : a < b;
    });
    TJointRows merged;
    merged.Blocks = Joint.Blocks;
    const bool located = Joint.Located, scaled = Joint.Scaled;
    merged.Located = located;
    merged.Scaled = scaled;
    std::vector<size_t> mergedFileRows;
    for (size_t i = 0; i < n; ++i) {
      const size_t r = order[i];
      const bool same = !merged.Times.empty() && merged.Times.back() == Joint.Times[r];
      if (!same) {
        merged.Times.push_back(Joint.Times[r]);
        merged.Rotations.insert(merged.Rotations.end(), 4, 0.0);
        if (located) merged.Locations.insert(merged.Locations.end(), 3, 0.0);
        if (scaled) merged.Scales.insert(merged.Scales.end(), {1.0, 1.0, 1.0});
        merged.Flags.push_back(0);
        if (FileRowsOut) mergedFileRows.push_back(firstFileRow[r]);
      }
      const size_t m = merged.Count() - 1;
      std::copy_n(Joint.Rotations.begin() + static_cast<std::ptrdiff_t>(4 * r), 4, merged.Rotations.begin() + static_cast<std::ptrdiff_t>(4 * m));
      if (located)
        std::copy_n(Joint.Locations.begin() + static_cast<std::ptrdiff_t>(3 * r), 3, merged.Locations.begin() + static_cast<std::ptrdiff_t>(3 * m));
      if (Joint.Flags[r] & kSampleHasScale)
        std::copy_n(Joint.Scales.begin() + static_cast<std::ptrdiff_t>(3 * r), 3, merged.Scales.begin() + static_cast<std::ptrdiff_t>(3 * m));
      merged.Flags[m] |= Joint.Flags[r];
    }
    Joint = std::move(merged);
    if (FileRowsOut) *FileRowsOut = std::move(mergedFileRows);
  }

  // The frames are the times of all rows; each joint's rows become its timeline. Joints usually
  // have rows at the same times, which are then gathered once.
  void Finish() {
    const size_t jointCount = Joints.size();
    std::vector<std::vector<size_t>> fileRows(OwnOrders ? jointCount : 0);
    for (size_t j = 0; j < jointCount; ++j) MergeRows(Joints[j], OwnOrders ? &fileRows[j] : nullptr);

    size_t longest = 0;
    for (size_t j = 1; j < jointCount; ++j)
      if (Joints[j].Count() > Joints[longest].Count()) longest = j;
    std::vector<int32_t> numbers = jointCount > 0 ? Joints[longest].Times : std::vector<int32_t>();
    std::vector<int32_t> others;
    for (size_t j = 0; j < jointCount; ++j) {
      const std::vector<int32_t>& times = Joints[j].Times;
      if (times.size() == numbers.size() ? times == numbers : IsSubset(times, numbers)) continue;
      others.insert(others.end(), times.begin(), times.end());
    }
    if (!others.empty()) {
      others.insert(others.end(), numbers.begin(), numbers.end());
      std::sort(others.begin(), others.end());
      others.erase(std::unique(others.begin(), others.end()), others.end());
      numbers = std::move(others);
    }
    if (numbers.empty()) return;

    std::vector<TSeqFrame> frames;
    frames.reserve(numbers.size());
    for (const int32_t number : numbers) frames.emplace_back(number);
    TSeqStoreAccess::SetFrames(Anim, std::move(frames));

    for (size_t j = 0; j < jointCount; ++j) {
      TJointRows& joint = Joints[j];
      std::vector<int32_t> positions = std::move(joint.Times);
      if (positions.size() == numbers.size()) {
        positions.clear();  // every frame: no positions needed
      } else {
        // Both ascending: a short timeline searches, a long one walks along.
        if (positions.size() * 16 < numbers.size()) {
          for (int32_t& p : positions)
            p = static_cast<int32_t>(std::lower_bound(numbers.begin(), numbers.end(), p) - numbers.begin());
        } else {
          size_t f = 0;
          for (int32_t& p : positions) {
            while (numbers[f] != p) ++f;
            p = static_cast<int32_t>(f);
          }
        }
      }
      if (static_cast<int>(j) == Pelvis) SetFigureLocations(joint, positions);
      TSeqStoreAccess::Column(Anim, static_cast<int>(j))
          .Adopt(std::move(positions), std::move(joint.Rotations), std::move(joint.Locations), std::move(joint.Scales),
                 std::move(joint.Flags));
    }
    if (OwnOrders) MakeFrameOrders(fileRows);
  }

  // Every pelvis row also gives the figure's location in its frame, in single precision.
  void SetFigureLocations(const TJointRows& Joint, const std::vector<int32_t>& Positions) {
    std::vector<TSeqFrame>& frames = TSeqStoreAccess::Frames(Anim);
    for (size_t k = 0; k < Joint.Count(); ++k) {
      TSeqFrame& frame = frames[Positions.empty() ? k : static_cast<size_t>(Positions[k])];
      const double x = Joint.Locations.empty() ? 0.0 : Joint.Locations[3 * k];
      const double y = Joint.Locations.empty() ? 0.0 : Joint.Locations[3 * k + 1];
      const double z = Joint.Locations.empty() ? 0.0 : Joint.Locations[3 * k + 2];
      frame.LocationX = ToSingle(x);
      frame.LocationY = ToSingle(y);
      frame.LocationZ = ToSingle(z);
      frame.HasLocationX = frame.HasLocationY = frame.HasLocationZ = true;
    }
  }

  // Each frame lists its samples in the order in which their first rows came in the file, each
  // under the spelling of its block.
  void MakeFrameOrders(const std::vector<std::vector<size_t>>& FileRows) {
    struct TArrival {
      size_t FileRow;
      int32_t Joint;
      int32_t Spelling;
    };
    const int frameCount = Anim.FrameCount();
    std::vector<std::vector<TArrival>> arrivals(static_cast<size_t>(frameCount));
    for (int j = 0; j < Anim.JointCount(); ++j) {
      const TJointTimeline& column = Anim.Timeline(j);
      const TJointRows& joint = Joints[static_cast<size_t>(j)];
      size_t block = 0;
      for (int k = 0; k < column.Count(); ++k) {
        const size_t fileRow = FileRows[static_cast<size_t>(j)][static_cast<size_t>(k)];
        // The block whose rows hold the sample's first row.
        block = 0;
        while (block + 1 < joint.Blocks.size() && joint.Blocks[block + 1].FileRow <= fileRow) ++block;
        arrivals[static_cast<size_t>(column.FramePosition(k))].push_back({fileRow, j, joint.Blocks[block].Spelling});
      }
    }
    std::vector<std::pair<int32_t, int32_t>> order;
    for (int f = 0; f < frameCount; ++f) {
      std::vector<TArrival>& list = arrivals[static_cast<size_t>(f)];
      std::sort(list.begin(), list.end(), [](const TArrival& a, const TArrival& b) { return a.FileRow < b.FileRow; });
      order.clear();
      for (const TArrival& a : list) order.emplace_back(a.Joint, a.Spelling);
      TSeqStoreAccess::SetFrameOrder(Anim, f, order);
    }
  }

  TSeqAnimation& Anim;
  std::vector<TJointRows> Joints;
  TJointRows* Open = nullptr;
  int JointPosition = -1;
  int Pelvis = -1;
  bool IsPelvis = false;
  bool ScaleMarked = false;
  bool OwnOrders = false;
  size_t FileRows = 0;
  int32_t RowsDeclared = 0;  // 0 while no block is open
  int32_t RowsCounted = 0;
};

}  // namespace

bool TSeqAnimation::LoadText(const std::string& FileName) {
  Clear();
  const std::vector<uint8_t> data = ReadWholeFile(FileName);
  return LoadTextFromBuffer(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), FileName);
}

bool TSeqAnimation::LoadTextFromBuffer(std::string_view Data, const std::string& FileName) {
  Clear();
  try {
    TTextSeqReader(*this).Read(Data);
    TSeqFrame* first = FirstFrame();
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
