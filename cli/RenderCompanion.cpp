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
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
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

// The pipe on which a companion started by kalivor-cli proves what it is, and the variable that
// hands it the challenge. A kalivor-cli that finds the variable set was started in the companion's
// place (a copy or a link under its name): it hands nothing on, which ends the chain at once.
constexpr int kProofDescriptor = 3;
constexpr const char kChallengeVariable[] = "KALIVOR_RENDER_CHALLENGE";

// The child of this process while it draws: signals that end kalivor-cli end it too, as they
// would have if kalivor-cli had become the companion.
volatile sig_atomic_t RunningCompanion = 0;

void ForwardSignal(int Signal) {
  if (RunningCompanion > 0) kill(static_cast<pid_t>(RunningCompanion), Signal);
}

// The environment of this process with the challenge added.
std::vector<std::string> EnvironmentWithChallenge(const std::string& Challenge) {
  std::vector<std::string> variables;
  const std::string prefix = std::string(kChallengeVariable) + "=";
  for (char** v = environ; *v != nullptr; ++v)
    if (std::string_view(*v).substr(0, prefix.size()) != prefix) variables.emplace_back(*v);
  variables.push_back(prefix + Challenge);
  return variables;
}

// Reads the companion's proof from Pipe until its line is complete, the pipe closes or the time is
// up; the line without its end, or what came when it is not one line.
std::string ReadProof(int Pipe) {
  std::string answer;
  const auto deadline = std::chrono::steady_clock::now() + kHandshakeTimeout;
  while (answer.size() <= kMostAnswerBytes && (answer.empty() || answer.back() != '\n')) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd readable{Pipe, POLLIN, 0};
    const int ready = poll(&readable, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[128];
    const ssize_t got = read(Pipe, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    answer.append(buffer, static_cast<size_t>(got));
  }
  return answer;
}

// The exit code of kalivor-cli for the companion's Status; a companion ended by a signal ends this
// process by the same signal.
int ExitCodeOf(int Status) {
  if (WIFEXITED(Status)) return WEXITSTATUS(Status);
  if (WIFSIGNALED(Status)) {
    signal(WTERMSIG(Status), SIG_DFL);
    raise(WTERMSIG(Status));
  }
  return kExitFileFailed;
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

void ProveRenderCompanion() {
  const char* challenge = std::getenv(kChallengeVariable);
  if (challenge == nullptr) return;
  const std::string line = RenderHandshakeAnswer(challenge) + "\n";
  // Nothing else is done for the proof; a descriptor that is not open (a user who set the
  // variable by hand) only makes the write fail.
  [[maybe_unused]] const ssize_t written = write(kProofDescriptor, line.data(), line.size());
  close(kProofDescriptor);
  unsetenv(kChallengeVariable);
}

int RunRenderCompanion(int argc, const char* const* argv, std::ostream& Err) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    Err << "render: cannot find the folder of this program: " << error.message() << "\n";
    return kExitFileFailed;
  }
  const std::string companion = (self.parent_path() / kRenderCompanionName).string();
  // Started in the companion's place, this program would hand the command on to itself for ever.
  if (std::getenv(kChallengeVariable) != nullptr) return kExitFileFailed;

  int proof[2];
  if (pipe2(proof, O_CLOEXEC) != 0) {
    const int failure = errno;
    Err << "render: cannot start " << AsUtf8(companion) << ": " << SystemReason(failure) << "\n";
    return kExitFileFailed;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // dup2 leaves the copy open across the exec (the original is close-on-exec).
  posix_spawn_file_actions_adddup2(&actions, proof[1], kProofDescriptor);
  const std::vector<std::string> variables = EnvironmentWithChallenge(NewChallenge());
  std::vector<char*> environment;
  environment.reserve(variables.size() + 1);
  // posix_spawn takes char* const[] for historical reasons; it does not write to the strings.
  for (const std::string& v : variables) environment.push_back(const_cast<char*>(v.c_str()));
  environment.push_back(nullptr);
  std::vector<char*> arguments;
  arguments.reserve(static_cast<size_t>(argc) + 1);
  arguments.push_back(const_cast<char*>(companion.c_str()));
  for (int i = 1; i < argc; ++i) arguments.push_back(const_cast<char*>(argv[i]));
  arguments.push_back(nullptr);
  Err.flush();
  pid_t child = -1;
  const int spawned = posix_spawn(&child, companion.c_str(), &actions, nullptr, arguments.data(), environment.data());
  posix_spawn_file_actions_destroy(&actions);
  close(proof[1]);
  if (spawned != 0) {
    close(proof[0]);
    Err << "render: cannot start " << AsUtf8(companion) << ": " << SystemReason(spawned) << "\n";
    return kExitFileFailed;
  }
  RunningCompanion = child;
  for (const int s : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction previous {};
    if (sigaction(s, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = ForwardSignal;
    sigemptyset(&action.sa_mask);
    sigaction(s, &action, nullptr);
  }

  // The companion proves itself first thing, before it loads a file or starts Qt; a program that
  // does not is stopped before it does anything more.
  const std::string challenge = variables.back().substr(std::string_view(kChallengeVariable).size() + 1);
  const bool proven = ReadProof(proof[0]) == RenderHandshakeAnswer(challenge) + "\n";
  close(proof[0]);
  if (!proven) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  RunningCompanion = 0;
  if (!proven) {
    Err << "render: " << AsUtf8(companion) << " is not kalivor-cli's render companion (it did not answer as one)\n";
    return kExitFileFailed;
  }
  return ExitCodeOf(status);
}

}  // namespace kalivor::cli
