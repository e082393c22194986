#pragma once

// The command line of kalivor-cli: its commands, their options and the exit codes.

#include <ostream>

#include "cli/CliRender.h"

namespace kalivor::cli {

// Exit codes of the tool.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFileFailed = 1;  // at least one file failed; the others were processed
inline constexpr int kExitUsage = 2;       // the command line was wrong; no file was touched

// What runs a `render` command once its options have been read. The painting needs Qt, which the
// other commands must not load: kalivor-cli hands the whole command line to its companion program
// kalivor-cli-render (RunRenderCompanion), which links Qt and passes RunRender here.
using TRenderRunner = int (*)(const TRenderOptions& Options, std::ostream& Out, std::ostream& Err);

// Parses the arguments and runs the command. Results go to Out, messages and progress to Err;
// ErrIsTerminal allows the progress line; Render runs `render` (nullptr: the companion program
// takes over the process). Returns the exit code.
int RunCli(int argc, const char* const* argv, std::ostream& Out, std::ostream& Err, bool ErrIsTerminal,
           TRenderRunner Render = nullptr);

}  // namespace kalivor::cli
