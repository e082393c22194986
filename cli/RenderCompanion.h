#pragma once

// kalivor-cli draws with Qt only through its companion program, so that no other command loads
// the Qt libraries (they cost every run several milliseconds and megabytes).

#include <ostream>

namespace kalivor::cli {

// The companion's file name; it stands in the folder of kalivor-cli.
inline constexpr const char kRenderCompanionName[] = "kalivor-cli-render";

// Replaces this process with the companion program beside the running executable, giving it the
// same arguments. Returns only when that fails: the reason on Err, and exit code 1.
int RunRenderCompanion(int argc, const char* const* argv, std::ostream& Err);

}  // namespace kalivor::cli
