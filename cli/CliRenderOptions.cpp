/*
 * Turns the text of render's --frames, --curves and --size options into values, raising
 * EUsageError with the option's name and the text it was given. Each option's text is first cut at
 * its separator by SplitAt: colons for frames, commas for joints, 'x' for sizes. Frame and joint
 * parts are trimmed of blanks before they are read; size parts are read as they stand.
 */
#include "cli/CliRender.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cli/CliConvert.h"
#include "model/NumberText.h"
#include "model/PlainText.h"

namespace kalivor::cli {

namespace {

// Every separator yields a part, so "a::b" gives "a", "" and "b", and empty text gives one empty
// part; the result is never empty.
std::vector<std::string> SplitAt(const std::string& Text, char Separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = Text.find(Separator, start);
    parts.push_back(Text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

[[noreturn]] void BadFrames(const std::string& Text, const std::string& Why) {
  throw EUsageError("--frames: '" + Text + "' " + Why);
}


}  // namespace

void CheckFrameNumberInRange(const std::string& Text, double Frame) {
  if (!(Frame >= kLeastFrameNumber && Frame <= kGreatestFrameNumber))
    BadFrames(Text, "has a frame number outside " + FormatShortest(kLeastFrameNumber) + " to " +
                        FormatShortest(kGreatestFrameNumber));
}

TFrameSelection ParseFrameSelection(const std::string& Text) {
  const std::vector<std::string> parts = SplitAt(Text, ':');
  // Parts are read only after this check, so an empty part such as the one in "1:" fails as not
  // decimal.
  if (parts.size() > 3) BadFrames(Text, "is not F or A:B:STEP");
  std::vector<double> numbers;
  for (const std::string& part : parts) {
    double value = 0;
    if (!ParseDecimal(TrimBlanks(part), value)) BadFrames(Text, "is not F or A:B:STEP with decimal numbers");
    numbers.push_back(value);
  }
  // A and B; a STEP is no frame number (and 1:1:1e9 is one picture).
  for (size_t i = 0; i < std::min<size_t>(2, numbers.size()); ++i) CheckFrameNumberInRange(Text, numbers[i]);
  TFrameSelection selection;
  if (numbers.size() == 1) {
    selection.Times.push_back(numbers[0]);
    return selection;
  }
  const double first = numbers[0], last = numbers[1], step = numbers.size() == 3 ? numbers[2] : 1;
  if (!(step > 0)) BadFrames(Text, "needs a STEP above 0");
  if (last < first) BadFrames(Text, "has B below A");
  // A tiny allowance, so that 0:1:0.1 reaches 1 despite the rounding of 0.1.
  const double count = std::floor((last - first) / step * (1 + 1e-12) + 1e-9) + 1;
  // The count is checked before the loop, so at most kMaxSheetPoses times are pushed and the cast
  // to int cannot overflow.
  if (!(count <= kMaxSheetPoses))
    BadFrames(Text, "makes more than " + std::to_string(kMaxSheetPoses) + " pictures, the most a contact sheet holds");
  selection.Sheet = true;
  // Each time is first + i * step rather than a running sum, so rounding errors do not build up
  // across the sheet.
  for (int i = 0; i < static_cast<int>(count); ++i) selection.Times.push_back(first + i * step);
  return selection;
}

std::vector<std::string> ParseJointList(const std::string& Text) {
  std::vector<std::string> joints;
  for (const std::string& part : SplitAt(Text, ',')) {
    const std::string name(TrimBlanks(part));
    if (name.empty()) throw EUsageError("--curves: '" + Text + "' is not a list of joint names separated by commas");
    // Later duplicates are dropped and the first order is kept: "hip, knee,hip" gives hip and
    // knee.
    if (std::find(joints.begin(), joints.end(), name) == joints.end()) joints.push_back(name);
  }
  return joints;
}

TPictureSize ParsePictureSize(const std::string& Text) {
  // Only a lowercase 'x' separates, so "800X600" is a single part and fails.
  const std::vector<std::string> parts = SplitAt(Text, 'x');
  int32_t width = 0, height = 0;
  if (parts.size() != 2 || !ParseInt32(parts[0], width) || !ParseInt32(parts[1], height) || width < kMinPictureSide ||
      height < kMinPictureSide || width > kMaxPictureSide || height > kMaxPictureSide)
    throw EUsageError("--size: '" + Text + "' is not WxH with W and H from " + std::to_string(kMinPictureSide) +
                      " to " + std::to_string(kMaxPictureSide));
  return {width, height};
}

}  // namespace kalivor::cli
