#pragma once

// kalivor-cli draws with Qt only through its companion program, so that no other command loads
// the Qt libraries (they cost every run several milliseconds and megabytes).

#include <ostream>
#include <string>

namespace kalivor::cli {

// The companion's file name; it stands in the folder of kalivor-cli.
inline constexpr const char kRenderCompanionName[] = "kalivor-cli-render";

// The argument that asks a companion to prove what it is, followed by a challenge.
inline constexpr const char kRenderHandshakeOption[] = "--kalivor-render-handshake";

// The line that the companion of this version answers to Challenge (without its line end).
std::string RenderHandshakeAnswer(const std::string& Challenge);

// For the companion: when the arguments are the handshake (the option and a challenge, nothing
// else), writes its answer and a line end to Out and returns true.
bool AnswerRenderHandshake(int argc, const char* const* argv, std::ostream& Out);

// Replaces this process with the companion program beside the running executable, giving it the
// same arguments, once the companion has answered the handshake as only the companion does (a copy
// of kalivor-cli under that name would hand the command on to itself for ever). Returns only when
// that fails: the reason on Err, and exit code 1.
int RunRenderCompanion(int argc, const char* const* argv, std::ostream& Err);

}  // namespace kalivor::cli
