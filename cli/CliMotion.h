#pragma once

// What `pose` and `render` share: the animation opened as the viewer opens it, posed on a skeleton
// with the viewer's conventions.

#include <optional>
#include <ostream>
#include <string>

#include "motion/FigureMotion.h"

namespace kalivor::cli {

struct TMotionOptions {
  std::string File;
  std::string SkeletonFile;  // empty: the built-in skeleton
  TPoseConventions Conventions;
};

// Loads Options.File (rebased as the viewer does) and the skeleton into Motion. On failure writes
// "FILE: message" (the skeleton file's name for a skeleton that cannot be read) to Err and
// returns false.
bool LoadMotion(const TMotionOptions& Options, TFigureMotion& Motion, std::ostream& Err);

// A frame number as the command line takes it: a decimal number, blanks around it ignored.
std::optional<double> ParseFrameNumber(const std::string& Text);

}  // namespace kalivor::cli
