#pragma once

// Runs the built kalivor-cli as a child process, the way a shell or a script does, and collects
// what it printed. Also the small files the end-to-end tests share.

#include <sys/types.h>

#include <string>
#include <vector>

namespace kalivor::test {

struct TCliRun {
  int ExitCode = -1;
  std::string Out;
  std::string Err;
};

// Runs kalivor-cli with Args in the folder WorkDir (the test's own folder when empty), standard
// input from /dev/null, standard output and error captured separately.
TCliRun RunCli(const std::vector<std::string>& Args, const std::string& WorkDir = "");

// Runs Program as RunCli runs kalivor-cli, with the variables Env ("NAME=value") added to its
// environment.
TCliRun RunProgram(const std::string& Program, const std::vector<std::string>& Args, const std::string& WorkDir,
                   const std::vector<std::string>& Env = {});

// As RunCli, but standard error is a terminal (a pseudo-terminal whose output becomes Err).
TCliRun RunCliOnTerminal(const std::vector<std::string>& Args, const std::string& WorkDir = "");

// Starts kalivor-cli with Args in WorkDir, with the variables Env ("NAME=value") added to its
// environment and its output discarded, and returns at once with its process id.
pid_t StartCli(const std::vector<std::string>& Args, const std::string& WorkDir, const std::vector<std::string>& Env);

// Waits for a child process; its exit code, or 128 + the signal that ended it, as a shell reports.
int WaitForChild(pid_t Child);

// Runs kalivor-make-examples with one argument, the output folder; returns its exit code.
int RunMakeExamples(const std::string& Dir);

// The path of the built kalivor-cli.
std::string CliExecutable();

// A file of the examples folder kept in the repository.
std::string ExampleFile(const std::string& Name);

// A file that neither reader accepts: its first line holds no "AWSQ".
inline constexpr const char* kNotSeqText = "hello world\r\n";
inline constexpr const char* kNotSeqMessage = "This is not a valid text SEQ file: AWSQ";

}  // namespace kalivor::test
