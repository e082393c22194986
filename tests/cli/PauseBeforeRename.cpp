// Preloaded into kalivor-cli by the interrupt tests: a save that is about to rename its finished
// temporary file over the target stops there until the test says so. With
// KALIVOR_TEST_PAUSE_BEFORE_RENAME=P, renameat writes one byte into the pipe P.ready, then waits for
// a writer of the pipe P.go. Without the variable it only renames.

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

extern "C" int renameat(int OldFolder, const char* OldName, int NewFolder, const char* NewName) {
  if (const char* pause = std::getenv("KALIVOR_TEST_PAUSE_BEFORE_RENAME")) {
    const std::string ready = std::string(pause) + ".ready";
    const std::string go = std::string(pause) + ".go";
    int fd = open(ready.c_str(), O_WRONLY);
    if (fd >= 0) {
      [[maybe_unused]] const ssize_t written = write(fd, "r", 1);
      close(fd);
    }
    fd = open(go.c_str(), O_RDONLY);
    if (fd >= 0) {
      char word = 0;
      [[maybe_unused]] const ssize_t got = read(fd, &word, 1);
      close(fd);
    }
  }
  using TRenameAt = int (*)(int, const char*, int, const char*);
  static const auto next = reinterpret_cast<TRenameAt>(dlsym(RTLD_NEXT, "renameat"));
  return next(OldFolder, OldName, NewFolder, NewName);
}
