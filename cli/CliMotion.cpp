/*
 * Loads the named skeleton file, if any, and then the animation, rebased as the viewer loads it,
 * before rebuilding Motion from it. Each failure becomes one batch-report line naming the file
 * that failed, and the function returns false.
 */
#include "cli/CliMotion.h"

#include "cli/CliConvert.h"
#include "cli/CliLoad.h"
#include "cli/CliReport.h"
#include "model/NumberText.h"
#include "model/PlainText.h"
#include "motion/SkeletonFile.h"

namespace kalivor::cli {

bool LoadMotion(const TMotionOptions& Options, TFigureMotion& Motion, std::ostream& Err) {
  if (!Options.SkeletonFile.empty()) {
    try {
      Motion.SetSkeleton(LoadSkeletonFile(Options.SkeletonFile));
    } catch (const ESkeletonError& e) {
      // Only ESkeletonError is caught here; the line names the skeleton file, not the animation.
      TBatchReport(Err, false, 1).Fail(Options.SkeletonFile, e.what());
      return false;
    }
  }
  TSeqAnimation anim;
  try {
    LoadAsViewer(anim, Options.File, true);
  } catch (const std::exception& e) {
    TBatchReport(Err, false, 1).Fail(Options.File, e.what());
    return false;
  }
  Motion.Rebuild(anim);
  return true;
}

std::optional<double> ParseFrameNumber(const std::string& Text) {
  double value = 0;
  if (!ParseDecimal(TrimBlanks(Text), value)) return std::nullopt;
  return value;
}

}  // namespace kalivor::cli
