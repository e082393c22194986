/*
 * Starts built programs as child processes, the way a shell does, and collects their exit codes
 * and output for the end-to-end tests. RunProgram, StartCli and RunCliOnTerminal fork, and each
 * child sets its extra environment with putenv before ExecChild points its standard streams at the
 * given descriptors and replaces itself with the program. RunProgram and RunCliOnTerminal wait for
 * the child and then read its output from files in a temporary folder. StartCli returns at once,
 * so its caller must reap the child with WaitForChild.
 */
#include "CliRun.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "support/TestSupport.h"

namespace kalivor::test {

namespace {

// Child side: never returns. Exit code 127 tells the parent that exec failed.
[[noreturn]] void ExecChild(const std::string& Program, const std::vector<std::string>& Args,
                            const std::string& WorkDir, int OutFd, int ErrFd) {
  // Standard input comes from /dev/null, so a child that reads input gets end of file at once
  // instead of waiting on the test's input.
  const int devNull = open("/dev/null", O_RDONLY);
  if (devNull < 0 || dup2(devNull, STDIN_FILENO) < 0 || dup2(OutFd, STDOUT_FILENO) < 0 ||
      dup2(ErrFd, STDERR_FILENO) < 0)
    _exit(127);
  // An empty WorkDir keeps the parent's folder. A failing chdir also exits with 127, so the exit
  // code alone cannot tell a bad folder from a failed exec.
  if (!WorkDir.empty() && chdir(WorkDir.c_str()) != 0) _exit(127);
  // argv[0] is the program path itself, then Args in order, then the null entry that execv needs
  // to find the end.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(Program.c_str()));
  for (const std::string& a : Args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // execv does not search PATH, so Program must be a path to the file.
  execv(Program.c_str(), argv.data());
  _exit(127);
}

}  // namespace

// Output goes to files rather than pipes, so a chatty child can never block on a full pipe.
TCliRun RunProgram(const std::string& Program, const std::vector<std::string>& Args, const std::string& WorkDir,
                   const std::vector<std::string>& Env) {
  std::vector<std::string> env = Env;  // putenv keeps the pointers: copies that outlive the fork
  TTempDir capture;
  const std::string outName = capture.File("out"), errName = capture.File("err");
  const int outFd = open(outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int errFd = open(errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // This check comes before fork, so no child is started when the capture files are missing.
  if (outFd < 0 || errFd < 0) throw std::runtime_error("cannot create the capture files");
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // putenv runs only in the child, so the test process's own environment is left unchanged.
    for (std::string& variable : env) putenv(variable.data());
    ExecChild(Program, Args, WorkDir, outFd, errFd);
  }
  // The parent closes its copies of the capture descriptors; after fork the child holds its own.
  close(outFd);
  close(errFd);
  TCliRun run;
  // The wait comes before the reads, so the files hold everything the child wrote.
  run.ExitCode = WaitForChild(child);
  run.Out = ReadText(outName);
  run.Err = ReadText(errName);
  return run;
}

int WaitForChild(pid_t Child) {
  int status = 0;
  // A wait interrupted by a signal (EINTR) is retried; any other failure throws.
  while (waitpid(Child, &status, 0) < 0)
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  // A child ended by a signal reports 128 plus its number, as a shell does: killed by SIGKILL (9),
  // it reports 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

pid_t StartCli(const std::vector<std::string>& Args, const std::string& WorkDir, const std::vector<std::string>& Env) {
  std::vector<std::string> env = Env;  // putenv keeps the pointers: copies that outlive the fork
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    for (std::string& variable : env) putenv(variable.data());
    // One write-only /dev/null descriptor serves as both standard output and standard error.
    const int devNull = open("/dev/null", O_WRONLY);
    if (devNull < 0) _exit(127);
    ExecChild(KALIVOR_CLI_EXE, Args, WorkDir, devNull, devNull);
  }
  // The child is still running here and must later be reaped with WaitForChild.
  return child;
}

TCliRun RunCli(const std::vector<std::string>& Args, const std::string& WorkDir) {
  return RunProgram(KALIVOR_CLI_EXE, Args, WorkDir);
}

TCliRun RunCliOnTerminal(const std::vector<std::string>& Args, const std::string& WorkDir) {
  TTempDir capture;
  const std::string outName = capture.File("out");
  const int outFd = open(outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  int master = -1, slave = -1;
  if (outFd < 0 || openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
    throw std::runtime_error("cannot create a pseudo-terminal");
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // The child drops the master side, so only the parent reads from the terminal.
    close(master);
    ExecChild(KALIVOR_CLI_EXE, Args, WorkDir, outFd, slave);
  }
  close(outFd);
  // The parent closes its slave copy, so the terminal's far side closes once the child exits.
  // Otherwise the read below would never see the end.
  close(slave);
  // Read until the child's side is gone (EIO on Linux), so the terminal's buffer never fills.
  TCliRun run;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n > 0) {
      // Everything the child wrote to its standard error arrives here through the master side,
      // chunk by chunk.
      run.Err.append(buffer, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  close(master);
  // The wait comes only after draining the terminal, because a child blocked on a full terminal
  // buffer would never exit.
  run.ExitCode = WaitForChild(child);
  run.Out = ReadText(outName);
  return run;
}

// An empty WorkDir keeps the test's own folder. Only the exit code is returned; the captured
// output is dropped.
int RunMakeExamples(const std::string& Dir) { return RunProgram(KALIVOR_MAKE_EXAMPLES_EXE, {Dir}, "").ExitCode; }

std::string CliExecutable() { return KALIVOR_CLI_EXE; }

// The name is joined to the examples folder with a slash, so Name may hold subfolders.
std::string ExampleFile(const std::string& Name) { return std::string(KALIVOR_EXAMPLES_DIR) + "/" + Name; }

}  // namespace kalivor::test
