#include "cli/RenderCompanion.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "cli/CliApp.h"
#include "cli/CliReport.h"
#include "model/FileRead.h"

#ifndef KALIVOR_VERSION
#define KALIVOR_VERSION "unknown"
#endif

extern char** environ;

namespace kalivor::cli {

namespace {

// Long enough for a companion that loads Qt on a busy machine or under the sanitizers; a program
// that never answers is given up after it.
constexpr auto kHandshakeTimeout = std::chrono::seconds(20);
// The answer is one short line; anything longer is no answer.
constexpr size_t kMostAnswerBytes = 256;

std::string Hex(uint64_t Value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(Value));
  return text;
}

std::string NewChallenge() {
  std::random_device device;
  return Hex((static_cast<uint64_t>(device()) << 32) ^ device());
}

enum class EHandshake { Answered, WrongAnswer, NotStarted };

// Runs Companion with the handshake and a fresh challenge (standard input and error on /dev/null,
// standard output read back) and tells whether it answered as the companion; the errno of a
// program that could not be started goes to Error.
EHandshake Handshake(const std::string& Companion, int& Error) {
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
    Error = errno;
    return EHandshake::NotStarted;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const std::string challenge = NewChallenge();
  // posix_spawn takes char* const[] for historical reasons; it does not write to the strings.
  char* const arguments[] = {const_cast<char*>(Companion.c_str()), const_cast<char*>(kRenderHandshakeOption),
                             const_cast<char*>(challenge.c_str()), nullptr};
  pid_t child = -1;
  const int spawned = posix_spawn(&child, Companion.c_str(), &actions, nullptr, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  if (spawned != 0) {
    close(pipeEnds[0]);
    Error = spawned;
    return EHandshake::NotStarted;
  }

  std::string answer;
  const auto deadline = std::chrono::steady_clock::now() + kHandshakeTimeout;
  bool finished = false;
  while (!finished && answer.size() <= kMostAnswerBytes) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd readable{pipeEnds[0], POLLIN, 0};
    const int ready = poll(&readable, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[128];
    const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      finished = true;
    } else {
      answer.append(buffer, static_cast<size_t>(got));
    }
  }
  close(pipeEnds[0]);
  // A program still running has not answered as the companion, which ends after its line.
  if (!finished) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  const bool ended = finished && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return ended && answer == RenderHandshakeAnswer(challenge) + "\n" ? EHandshake::Answered : EHandshake::WrongAnswer;
}

}  // namespace

std::string RenderHandshakeAnswer(const std::string& Challenge) {
  // FNV-1a of the challenge under the companion's name: what no program answers by echoing its
  // arguments, and what a companion of another version answers differently.
  const std::string text = std::string(kRenderCompanionName) + " " + KALIVOR_VERSION + " " + Challenge;
  uint64_t hash = 14695981039346656037ull;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return std::string(kRenderCompanionName) + " " + KALIVOR_VERSION + " " + Hex(hash);
}

bool AnswerRenderHandshake(int argc, const char* const* argv, std::ostream& Out) {
  if (argc != 3 || std::string(argv[1]) != kRenderHandshakeOption) return false;
  Out << RenderHandshakeAnswer(argv[2]) << '\n' << std::flush;
  return true;
}

int RunRenderCompanion(int argc, const char* const* argv, std::ostream& Err) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    Err << "render: cannot find the folder of this program: " << error.message() << "\n";
    return kExitFileFailed;
  }
  const std::string companion = (self.parent_path() / kRenderCompanionName).string();
  int reason = 0;
  switch (Handshake(companion, reason)) {
    case EHandshake::NotStarted:
      Err << "render: cannot start " << AsUtf8(companion) << ": " << SystemReason(reason) << "\n";
      return kExitFileFailed;
    case EHandshake::WrongAnswer:
      Err << "render: " << AsUtf8(companion) << " is not kalivor-cli's render companion (it did not answer as one)\n";
      return kExitFileFailed;
    case EHandshake::Answered:
      break;
  }
  std::vector<char*> arguments;
  arguments.reserve(static_cast<size_t>(argc) + 1);
  arguments.push_back(const_cast<char*>(companion.c_str()));
  // execv takes char* const[] for historical reasons; it does not write to the strings.
  for (int i = 1; i < argc; ++i) arguments.push_back(const_cast<char*>(argv[i]));
  arguments.push_back(nullptr);
  Err.flush();
  execv(companion.c_str(), arguments.data());
  const int failure = errno;
  Err << "render: cannot start " << AsUtf8(companion) << ": " << SystemReason(failure) << "\n";
  return kExitFileFailed;
}

}  // namespace kalivor::cli
