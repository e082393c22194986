#pragma once

// `check`: the quality report of each file (motion/AnimationCheck.h), one line per finding or one
// JSON object per file.

#include <ostream>
#include <string>
#include <vector>

#include "motion/AnimationCheck.h"

namespace kalivor::cli {

// Loads each file as the viewer opens it and prints its findings on Out: "FILE: severity code
// frame joint: message" per finding ("-" for a finding without a frame or a joint; a joint name
// that holds a blank or a colon, or is empty, in JSON quotes), or with Json one line per file,
// {"file", "findings": [{"code", "severity", "message", "frame" | null, "joint" | null}]}. A file
// that fails to load is reported on Err as "FILE: message". Returns 1 when a file failed to load or
// has a finding at FailOn or above, else 0. Jobs files are checked at once; what each prints comes
// in the order of the files, exactly as with one at a time. Progress is drawn on Err when
// ShowProgress is set and there is more than one file.
int RunCheck(const std::vector<std::string>& Paths, bool Json, ECheckSeverity FailOn, int Jobs, bool ShowProgress,
             std::ostream& Out, std::ostream& Err);

}  // namespace kalivor::cli
