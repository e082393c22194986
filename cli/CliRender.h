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
  std::string Frames;            // empty: the first frame alone
  std::string View = "persp";    // front, side, top or persp
  std::string Size = "800x600";  // of each pose's picture
};

struct TPictureSize {
  int Width = 0;
  int Height = 0;
};

// "F" (one pose), "A:B:STEP" or "A:B" (a sheet of A, A + STEP, ... up to B; STEP 1 when left out).
// Raises EUsageError for text of another form, a STEP that is not above 0, B below A, or more than
// kMaxSheetPoses times.
struct TFrameSelection {
  std::vector<double> Times;
  bool Sheet = false;
};
TFrameSelection ParseFrameSelection(const std::string& Text);

// "WxH" with W and H from kMinPictureSide to kMaxPictureSide; raises EUsageError otherwise.
TPictureSize ParsePictureSize(const std::string& Text);

// Checks the options (EUsageError, before any file is read), loads the file and the skeleton,
// paints and writes the PNG atomically. Failures of files: "FILE: message" on Err, returns 1.
int RunRender(const TRenderOptions& Options, std::ostream& Out, std::ostream& Err);

}  // namespace kalivor::cli
