#pragma once

// The command line of kalivor-cli: its commands, their options and the exit codes.

#include <ostream>

namespace kalivor::cli {

// Exit codes of the tool.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFileFailed = 1;  // at least one file failed; the others were processed
inline constexpr int kExitUsage = 2;       // the command line was wrong; no file was touched

// Parses the arguments and runs the command. Results go to Out, messages and progress to Err;
// ErrIsTerminal allows the progress line. Returns the exit code.
int RunCli(int argc, const char* const* argv, std::ostream& Out, std::ostream& Err, bool ErrIsTerminal);

}  // namespace kalivor::cli
