#include "motion/BvhReader.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

#include "geometry/NameFolding.h"
#include "model/DecimalScanner.h"
#include "model/FileRead.h"
#include "model/NumberText.h"

namespace kalivor {

namespace {

// Blanks, tabs, carriage returns, form and line tabulations: one test of a bit.
constexpr uint64_t kBlankBits = (uint64_t{1} << ' ') | (uint64_t{1} << '\t') | (uint64_t{1} << '\r') |
                                (uint64_t{1} << '\f') | (uint64_t{1} << '\v');
bool IsBlank(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte <= ' ' && ((kBlankBits >> byte) & 1) != 0;
}

// A decimal number: an optional sign, digits, a fraction, an exponent. A number too small for a
// double reads as 0; "inf", "nan" and numbers too large are refused.
std::optional<double> NumberOfItem(std::string_view Item) {
  double value = 0;
  if (ParseDecimal(Item, value)) return value;
  std::string_view digits = Item;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
  if (digits.empty() || digits[0] == '+' || digits[0] == '-') return std::nullopt;
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::general);
  if (result.ptr != digits.data() + digits.size() || result.ec != std::errc::result_out_of_range) return std::nullopt;
  // Out of range: too small when the exponent is negative.
  const size_t e = digits.find_first_of("eE");
  if (e != std::string_view::npos && e + 1 < digits.size() && digits[e + 1] == '-') return 0.0;
  return std::nullopt;
}

// The text as a stream of items separated by blanks and line ends, with the line of each.
class TBvhCursor {
 public:
  explicit TBvhCursor(std::string_view Text) : Text(Text) {
    // A byte order mark some editors put first.
    if (Text.substr(0, 3) == "\xEF\xBB\xBF") At = 3;
  }

  int Line() const { return LineNumber; }
  size_t Remaining() const { return Text.size() - At; }

  [[noreturn]] void Fail(const std::string& Message) const { FailAt(LineNumber, Message); }
  [[noreturn]] static void FailAt(int Line, const std::string& Message) {
    throw EBvhError("line " + std::to_string(Line) + ": " + Message);
  }

  // The next item, empty at the end of the text; it may stand on a later line.
  std::string_view Next() {
    SkipSpace(true);
    const size_t start = At;
    while (At < Text.size() && !IsBlank(Text[At]) && Text[At] != '\n') ++At;
    return Text.substr(start, At - start);
  }
  std::string_view Peek() {
    const size_t at = At;
    const int line = LineNumber;
    const std::string_view item = Next();
    At = at;
    LineNumber = line;
    return item;
  }
  // The rest of the current line without the blanks around it.
  std::string_view RestOfLine() {
    SkipSpace(false);
    const size_t start = At;
    while (At < Text.size() && Text[At] != '\n') ++At;
    size_t end = At;
    while (end > start && IsBlank(Text[end - 1])) --end;
    return Text.substr(start, end - start);
  }
  // Moves past the line end of the current line (or to the end of the text).
  void EndLine() {
    while (At < Text.size() && Text[At] != '\n') ++At;
    if (At < Text.size()) {
      ++At;
      ++LineNumber;
    }
  }
  // Reads the numbers of the current line into Out, at most Room of them, and moves past its line
  // end; returns how many the line holds (those beyond Room are read and counted too). An item
  // that is not a number ends the read: its text goes to BadItem and -1 is returned.
  int ReadNumberLine(double* Out, int Room, std::string_view& BadItem) {
    const char* p = Text.data() + At;
    const char* const end = Text.data() + Text.size();
    int count = 0;
    for (;;) {
      while (p != end && IsBlank(*p)) ++p;
      if (p == end || *p == '\n') break;
      double value = 0;
      const char* after = ScanDecimal(p, end, value);
      // The scanner stops where the number ends; a number is an item only when the item ends there.
      if (after == nullptr || (after != end && !IsBlank(*after) && *after != '\n')) {
        after = p;
        while (after != end && !IsBlank(*after) && *after != '\n') ++after;
        const std::string_view item(p, static_cast<size_t>(after - p));
        const std::optional<double> slow = NumberOfItem(item);
        if (!slow) {
          BadItem = item;
          return -1;
        }
        value = *slow;
      }
      if (count < Room) Out[count] = value;
      ++count;
      p = after;
    }
    At = static_cast<size_t>(p - Text.data());
    EndLine();
    return count;
  }
  // Skips blank lines; false at the end of the text.
  bool SkipBlankLines() {
    for (;;) {
      size_t at = At;
      while (at < Text.size() && IsBlank(Text[at])) ++at;
      if (at >= Text.size()) {
        At = at;
        return false;
      }
      if (Text[at] != '\n') return true;
      At = at + 1;
      ++LineNumber;
    }
  }

 private:
  void SkipSpace(bool AcrossLines) {
    while (At < Text.size()) {
      if (Text[At] == '\n') {
        if (!AcrossLines) return;
        ++LineNumber;
      } else if (!IsBlank(Text[At])) {
        return;
      }
      ++At;
    }
  }

  std::string_view Text;
  size_t At = 0;
  int LineNumber = 1;
};

bool SameWord(std::string_view Item, std::string_view Word) { return SameAsciiFolded(Item, Word); }

// An item quoted for a message: at most 40 bytes, control bytes as \xNN.
std::string Shown(std::string_view Item) {
  if (Item.empty()) return "the end of the file";
  constexpr size_t kShown = 40;
  std::string shown = "\"";
  for (const char c : Item.substr(0, kShown)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte != 127) {
      shown += c;
      continue;
    }
    constexpr char kHex[] = "0123456789ABCDEF";
    shown += "\\x";
    shown += kHex[byte >> 4];
    shown += kHex[byte & 15];
  }
  return shown + (Item.size() > kShown ? "...\"" : "\"");
}

double ReadNumber(TBvhCursor& In, std::string_view What) {
  const std::string_view item = In.Next();
  const std::optional<double> value = NumberOfItem(item);
  if (!value) In.Fail(std::string(What) + " expects a number, not " + Shown(item));
  return *value;
}

std::optional<EBvhChannel> ChannelOf(std::string_view Item) {
  constexpr EBvhChannel kChannels[] = {EBvhChannel::XPosition, EBvhChannel::YPosition, EBvhChannel::ZPosition,
                                       EBvhChannel::XRotation, EBvhChannel::YRotation, EBvhChannel::ZRotation};
  for (const EBvhChannel channel : kChannels)
    if (SameWord(Item, BvhChannelName(channel))) return channel;
  return std::nullopt;
}

// Items that a structure uses: a channel name missing before one of these is a short CHANNELS list.
bool IsStructureWord(std::string_view Item) {
  for (const char* word : {"{", "}", "OFFSET", "CHANNELS", "JOINT", "End", "ROOT", "MOTION"})
    if (SameWord(Item, word)) return true;
  return Item.empty();
}

TVec3 ReadOffset(TBvhCursor& In) {
  TVec3 offset;
  offset.x = ReadNumber(In, "OFFSET");
  offset.y = ReadNumber(In, "OFFSET");
  offset.z = ReadNumber(In, "OFFSET");
  return offset;
}

void ReadChannels(TBvhCursor& In, TBvhJoint& Joint, int& ChannelCount) {
  const int line = In.Line();
  const std::string_view countText = In.Next();
  int32_t count = 0;
  if (!ParseInt32(countText, count)) In.Fail("CHANNELS expects a count, not " + Shown(countText));
  if (count < 1 || count > 6) In.Fail("CHANNELS " + std::to_string(count) + ": a joint has 1 to 6 channels");
  if (!Joint.Channels.empty()) In.Fail("\"" + Joint.Name + "\" has a second CHANNELS line");
  for (int i = 0; i < count; ++i) {
    const std::string_view item = In.Peek();
    if (IsStructureWord(item))
      TBvhCursor::FailAt(line, "CHANNELS " + std::to_string(count) + " lists " + std::to_string(i) + " channels");
    In.Next();
    const std::optional<EBvhChannel> channel = ChannelOf(item);
    if (!channel) In.Fail(Shown(item) + " is not a channel (Xposition ... Zrotation)");
    for (const EBvhChannel seen : Joint.Channels)
      if (seen == *channel) In.Fail("\"" + Joint.Name + "\" lists " + Shown(item) + " twice");
    Joint.Channels.push_back(*channel);
  }
  Joint.FirstChannel = ChannelCount;
  ChannelCount += count;
}

void Expect(TBvhCursor& In, std::string_view Word) {
  const std::string_view item = In.Next();
  if (!SameWord(item, Word)) In.Fail("expected " + std::string(Word) + ", found " + Shown(item));
}

// A joint's name from the rest of the ROOT or JOINT line; a "{" at its end opens the joint.
std::string ReadJointName(TBvhCursor& In, std::string_view Keyword, bool& BraceRead) {
  std::string_view name = In.RestOfLine();
  BraceRead = false;
  if (!name.empty() && name.back() == '{') {
    BraceRead = true;
    name.remove_suffix(1);
    while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
  }
  if (name.empty()) In.Fail(std::string(Keyword) + " without a name");
  return std::string(name);
}

void ReadEndSite(TBvhCursor& In, TBvhJoint& Joint) {
  Expect(In, "Site");
  Expect(In, "{");
  Expect(In, "OFFSET");
  Joint.EndSites.push_back(ReadOffset(In));
  Expect(In, "}");
}

void ReadHierarchy(TBvhCursor& In, TBvhFile& File) {
  Expect(In, "HIERARCHY");
  Expect(In, "ROOT");
  // The open joints, innermost last: a loop instead of recursion, so that deep nesting cannot
  // exhaust the stack.
  std::vector<int> open;
  std::vector<bool> hasOffset;
  auto start = [&](std::string_view Keyword, int Parent) {
    if (static_cast<int>(File.Joints.size()) >= kMaxBvhJoints)
      In.Fail("more than " + std::to_string(kMaxBvhJoints) + " joints");
    bool braceRead = false;
    TBvhJoint joint;
    joint.Name = ReadJointName(In, Keyword, braceRead);
    joint.Parent = Parent;
    if (!braceRead) Expect(In, "{");
    open.push_back(static_cast<int>(File.Joints.size()));
    File.Joints.push_back(std::move(joint));
    hasOffset.push_back(false);
  };
  start("ROOT", -1);
  while (!open.empty()) {
    const int current = open.back();
    const std::string_view item = In.Next();
    if (SameWord(item, "OFFSET")) {
      if (hasOffset[static_cast<size_t>(current)])
        In.Fail("\"" + File.Joints[static_cast<size_t>(current)].Name + "\" has a second OFFSET");
      File.Joints[static_cast<size_t>(current)].Offset = ReadOffset(In);
      hasOffset[static_cast<size_t>(current)] = true;
    } else if (SameWord(item, "CHANNELS")) {
      ReadChannels(In, File.Joints[static_cast<size_t>(current)], File.ChannelCount);
    } else if (SameWord(item, "JOINT")) {
      start("JOINT", current);
    } else if (SameWord(item, "End")) {
      ReadEndSite(In, File.Joints[static_cast<size_t>(current)]);
    } else if (item == "}") {
      if (!hasOffset[static_cast<size_t>(current)])
        In.Fail("\"" + File.Joints[static_cast<size_t>(current)].Name + "\" has no OFFSET");
      open.pop_back();
    } else if (item.empty()) {
      In.Fail("the file ends inside \"" + File.Joints[static_cast<size_t>(current)].Name + "\"");
    } else if (SameWord(item, "ROOT")) {
      In.Fail("a second ROOT inside \"" + File.Joints[static_cast<size_t>(current)].Name + "\"");
    } else {
      In.Fail("unexpected " + Shown(item) + " in \"" + File.Joints[static_cast<size_t>(current)].Name + "\"");
    }
  }
  if (File.ChannelCount == 0) In.Fail("no joint has CHANNELS: the file holds no motion");
}

void ReadMotion(TBvhCursor& In, TBvhFile& File, int64_t MaxValues) {
  const std::string_view motion = In.Next();
  if (SameWord(motion, "ROOT")) In.Fail("a second ROOT: a file holds one figure");
  if (!SameWord(motion, "MOTION")) In.Fail("expected MOTION, found " + Shown(motion));
  Expect(In, "Frames:");
  const int framesLine = In.Line();
  const std::string_view framesText = In.Next();
  int32_t frames = 0;
  if (!ParseInt32(framesText, frames) || frames < 0) In.Fail("Frames: expects a count, not " + Shown(framesText));
  Expect(In, "Frame");
  Expect(In, "Time:");
  const std::string_view timeText = In.Next();
  const std::optional<double> frameTime = NumberOfItem(timeText);
  // 1 / 1e-310 is infinite: a rate that cannot count frames is refused here, not met in the import.
  if (!frameTime || !IsSaneBvhFrameTime(*frameTime))
    In.Fail("Frame Time: expects a number of seconds from 0.000001 to 1000000, not " + Shown(timeText));
  File.FrameTime = *frameTime;
  const size_t point = timeText.find('.');
  File.FrameTimeDecimals = timeText.find_first_of("eE") != std::string_view::npos ? -1
                           : point == std::string_view::npos                     ? 0
                                                                                  : static_cast<int>(timeText.size() - point - 1);
  const std::string_view extra = In.RestOfLine();
  if (!extra.empty()) In.Fail("unexpected " + Shown(extra) + " after the Frame Time");
  In.EndLine();

  // Every number takes at least one character and one separator (the last one none): a count that
  // the rest of the text cannot hold is refused before the room for it is made.
  const int64_t values = int64_t{frames} * File.ChannelCount;
  if (values > MaxValues)
    TBvhCursor::FailAt(framesLine, "Frames: " + std::to_string(frames) + " x " + std::to_string(File.ChannelCount) +
            " channels is more than the " + std::to_string(MaxValues) + " numbers a file may hold");
  if (values > 0 && static_cast<uint64_t>(values) > (In.Remaining() + 1) / 2)
    TBvhCursor::FailAt(framesLine, "Frames: " + std::to_string(frames) + " x " + std::to_string(File.ChannelCount) +
            " channels is more numbers than the rest of the file holds");
  File.FrameCount = frames;
  // Sized once: the count was checked against the text above. Each frame's numbers go straight to
  // their place.
  File.Values.resize(static_cast<size_t>(values));
  const int channels = File.ChannelCount;
  double* out = File.Values.data();
  for (int k = 0; k < frames; ++k, out += channels) {
    if (!In.SkipBlankLines())
      In.Fail("the file ends after " + std::to_string(k) + " of the " + std::to_string(frames) + " frames");
    const int line = In.Line();
    std::string_view bad;
    const int count = In.ReadNumberLine(out, channels, bad);
    if (count < 0) TBvhCursor::FailAt(line, "frame " + std::to_string(k + 1) + ": " + Shown(bad) + " is not a number");
    if (count != channels)
      TBvhCursor::FailAt(line, "frame " + std::to_string(k + 1) + " holds " + std::to_string(count) +
                                   " numbers; the channels need " + std::to_string(channels));
  }
}

}  // namespace

TBvhFile ReadBvh(std::string_view Text, int64_t MaxValues) {
  TBvhCursor in(Text);
  TBvhFile file;
  ReadHierarchy(in, file);
  ReadMotion(in, file, MaxValues);
  return file;
}

TBvhFile LoadBvhFile(const std::string& FileName, int64_t MaxValues) {
  // Mapped, not copied: reading the file into a buffer of its size first cost as much as parsing it.
  const TFileBytes file = MapWholeFile(FileName, kMaxBvhFileBytes);
  const std::span<const uint8_t> bytes = file.Bytes();
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Pages that another program cut off meanwhile read as zeros: whatever the reader made of them,
  // the file's change is what to report.
  const auto changed = [&] {
    return EBvhError("Cannot read \"" + FileName + "\": the file changed while it was read");
  };
  TBvhFile bvh;
  try {
    bvh = ReadBvh(text, MaxValues);
  } catch (const EBvhError&) {
    if (file.Changed()) throw changed();
    throw;
  }
  if (file.Changed()) throw changed();
  return bvh;
}

bool HasBvhExtension(std::string_view Path) {
  return Path.size() >= 4 && SameAsciiFolded(Path.substr(Path.size() - 4), ".bvh");
}

}  // namespace kalivor
