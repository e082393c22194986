#pragma once

// `info`: the viewer's summary of each file, as text or as one JSON object per line.

#include <ostream>
#include <string>
#include <vector>

namespace kalivor::cli {

// Returns the exit code: 0 when every file was read, 1 otherwise (the others are still shown).
int RunInfo(const std::vector<std::string>& Paths, bool Json, std::ostream& Out, std::ostream& Err);

}  // namespace kalivor::cli
