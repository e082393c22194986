#pragma once

// kalivor-cli draws with Qt only through its companion program, so that no other command loads
// the Qt libraries (they cost every run several milliseconds and megabytes).

#include <ostream>
#include <string>

namespace kalivor::cli {

// The companion's file name; it stands in the folder of kalivor-cli.
inline constexpr const char kRenderCompanionName[] = "kalivor-cli-render";

// The line that the companion of this version answers to Challenge (without its line end).
std::string RenderHandshakeAnswer(const std::string& Challenge);

// For the companion, first thing in main(): when kalivor-cli started it, proves to kalivor-cli
// that it is the companion of this version (the answer to the challenge it was given, on the
// descriptor it was given); otherwise does nothing.
void ProveRenderCompanion();

// Runs the companion program beside the running executable with the same arguments and gives back
// its exit code (a companion ended by a signal ends this process by it; signals that end this one
// are passed on to it). The companion must first prove what it is, as only the companion does: a
// program that does not (a copy of kalivor-cli under that name would hand the command on to
// itself for ever) is stopped, and the result is exit code 1 with the reason on Err, as when it
// cannot be started.
int RunRenderCompanion(int argc, const char* const* argv, std::ostream& Err);

}  // namespace kalivor::cli
