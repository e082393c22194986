#pragma once

// `render`: a picture of one pose, or a contact sheet of several, drawn by the viewer's painter on
// Qt's offscreen platform (no display needed). The other commands never start Qt.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "cli/CliMotion.h"

namespace kalivor::cli {

// Bounds of the output, so that a typing mistake cannot ask for gigabytes.
inline constexpr int kMinPictureSide = 16;
inline constexpr int kMaxPictureSide = 4096;
inline constexpr int kMaxSheetPoses = 400;
inline constexpr int kMaxSheetSide = 16384;
inline constexpr int64_t kMaxSheetPixels = 64'000'000;

struct TRenderOptions {
  TMotionOptions Motion;
  std::string Output;
  bool Force = false;            // replace an existing output (never an input)
  std::string Frames;            // empty: the first frame alone
  std::string View = "persp";    // front, side, top or persp
  std::string Size = "800x600";  // of each pose's picture
  // Whether --view and --size were given (the curves take no view and size themselves otherwise).
  bool ViewGiven = false;
  bool SizeGiven = false;
  // Not empty: the curves of these joints (names separated by commas) instead of the figure, with
  // the channels of Channels (as ParseCurveChannels reads them; empty: the quaternion's).
  std::string Curves;
  std::string Channels;
};

// The height of a curves picture without --size: this much per lane (a lane per joint and channel)
// and for the time axis.
inline constexpr int kCurvesWidth = 1200;
inline constexpr int kCurvesLaneHeight = 120;
inline constexpr int kCurvesAxisHeight = 40;

struct TPictureSize {
  int Width = 0;
  int Height = 0;
};

// The frame numbers that --frames may name: those of a 32-bit frame number, as any animation's.
inline constexpr double kLeastFrameNumber = -2147483648.0;
inline constexpr double kGreatestFrameNumber = 2147483647.0;

// "F" (one pose), "A:B:STEP" or "A:B" (a sheet of A, A + STEP, ... up to B; STEP 1 when left out).
// Raises EUsageError for text of another form, a frame number outside kLeastFrameNumber to
// kGreatestFrameNumber, a STEP that is not above 0, B below A, or more than kMaxSheetPoses times.
struct TFrameSelection {
  std::vector<double> Times;
  bool Sheet = false;
};
TFrameSelection ParseFrameSelection(const std::string& Text);

// Raises EUsageError ("--frames: 'Text' has a frame number outside ...") when Frame, read from
// Text, is outside kLeastFrameNumber to kGreatestFrameNumber.
void CheckFrameNumberInRange(const std::string& Text, double Frame);

// "WxH" with W and H from kMinPictureSide to kMaxPictureSide; raises EUsageError otherwise.
TPictureSize ParsePictureSize(const std::string& Text);

// Joint names separated by commas, each one at least once; raises EUsageError for an empty name or
// list.
std::vector<std::string> ParseJointList(const std::string& Text);

// Checks the options (EUsageError, before any file is read; also an output that is the animation
// or the skeleton file), refuses an existing output without Force (the file fails), loads the file
// and the skeleton, paints and writes the PNG atomically. With Curves, the curves of those joints over the whole
// animation (or over --frames A:B), as the viewer draws them; a joint that the file lacks fails
// the file. Failures of files: "FILE: message" on Err, returns 1.
int RunRender(const TRenderOptions& Options, std::ostream& Out, std::ostream& Err);

}  // namespace kalivor::cli
