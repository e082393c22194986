#include "model/AtomicFile.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <random>
#include <system_error>

#include "model/FileRead.h"

namespace kalivor {

namespace fs = std::filesystem;

namespace {

// Linux follows at most 40 links in one path; a longer chain is taken for a loop.
constexpr int kMaxLinkHops = 40;

[[noreturn]] void ThrowFileError(const char* What, const std::string& FileName, const std::string& Reason) {
  throw ESeqError(std::string(What) + " \"" + FileName + "\": " + Reason);
}

// ---------------------------------------------------------------------------------------------
// Saves in progress, as the signal handler sees them. The handler may only call functions that
// are safe in a signal handler: it reads lock-free atomics, plain data published before them,
// and calls unlinkat.

// Room for every save of a batch that converts as many files at once as kalivor-cli allows.
constexpr int kMaxPendingSaves = 256;

struct TPendingSave {
  // 0: free; 1: being filled or emptied; 2: FolderFd and Name name a temporary file to remove.
  std::atomic<int> State{0};
  int FolderFd = -1;
  char Name[NAME_MAX + 1] = {};
};

TPendingSave gPendingSaves[kMaxPendingSaves];
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");

// The slot now listing the temporary file, or -1 when all are taken (that save is then simply not
// cleaned up on an interrupt).
int ListPendingSave(int FolderFd, const std::string& Name) {
  if (Name.size() > NAME_MAX) return -1;
  for (int i = 0; i < kMaxPendingSaves; ++i) {
    TPendingSave& slot = gPendingSaves[i];
    int expected = 0;
    if (!slot.State.compare_exchange_strong(expected, 1)) continue;
    slot.FolderFd = FolderFd;
    Name.copy(slot.Name, Name.size());
    slot.Name[Name.size()] = '\0';
    slot.State.store(2);
    return i;
  }
  return -1;
}

void UnlistPendingSave(int Slot) {
  if (Slot >= 0) gPendingSaves[Slot].State.store(0);
}

extern "C" void RemovePendingSavesAndDie(int Signal) {
  const int savedErrno = errno;
  for (TPendingSave& slot : gPendingSaves)
    if (slot.State.load() == 2) unlinkat(slot.FolderFd, slot.Name, 0);
  errno = savedErrno;
  // The handler was installed with SA_RESETHAND: the signal raised again is held until the
  // handler returns, then takes its default course and ends the process, as the caller expects.
  raise(Signal);
}

// Holds SIGINT and SIGTERM back while a temporary file is created and listed, so that no file can
// appear that the handler does not know of.
class TInterruptsHeld {
 public:
  TInterruptsHeld() {
    sigset_t interrupts;
    sigemptyset(&interrupts);
    sigaddset(&interrupts, SIGINT);
    sigaddset(&interrupts, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &interrupts, &Previous);
  }
  ~TInterruptsHeld() { pthread_sigmask(SIG_SETMASK, &Previous, nullptr); }
  TInterruptsHeld(const TInterruptsHeld&) = delete;
  TInterruptsHeld& operator=(const TInterruptsHeld&) = delete;

 private:
  sigset_t Previous;
};

// ---------------------------------------------------------------------------------------------

// ".name.1a2b3c4d.tmp", with the name shortened when the whole would not fit in the folder. The
// cut never splits a UTF-8 sequence, for file systems that insist on valid names.
std::string TemporaryNameFor(const std::string& Name, long NameMax, uint32_t Random) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string tail = ".";
  for (int shift = 28; shift >= 0; shift -= 4) tail += kDigits[(Random >> shift) & 0xF];
  tail += ".tmp";
  const size_t room = NameMax > 0 && static_cast<size_t>(NameMax) > tail.size() + 1
                          ? static_cast<size_t>(NameMax) - tail.size() - 1
                          : 0;
  size_t keep = std::min(Name.size(), room);
  while (keep > 0 && keep < Name.size() && (static_cast<unsigned char>(Name[keep]) & 0xC0) == 0x80) --keep;
  std::string temp = ".";
  temp.append(Name, 0, keep);
  temp += tail;
  return temp;
}

bool IsStream(mode_t Mode) { return S_ISFIFO(Mode) || S_ISCHR(Mode); }

}  // namespace

std::string ResolveSaveTarget(const std::string& FileName) {
  fs::path path(FileName);
  for (int hops = 0;; ++hops) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec || !fs::is_symlink(status)) return path.string();
    if (hops == kMaxLinkHops) ThrowFileError("Cannot create", FileName, SystemReason(ELOOP));
    const fs::path link = fs::read_symlink(path, ec);
    if (ec) ThrowFileError("Cannot create", FileName, ec.message());
    path = link.is_absolute() ? link : path.parent_path() / link;
  }
}

int TAtomicFileCalls::Sync(int Fd) { return fsync(Fd); }

int TAtomicFileCalls::Rename(int FolderFd, const char* From, const char* To) {
  return renameat(FolderFd, From, FolderFd, To);
}

TAtomicFileCalls& SystemFileCalls() {
  static TAtomicFileCalls calls;
  return calls;
}

TAtomicFile::TAtomicFile(const std::string& FileName, TAtomicFileCalls& Calls) : Calls(&Calls), Target(FileName) {
  const fs::path resolved(ResolveSaveTarget(FileName));
  TargetName = resolved.filename().string();
  if (TargetName.empty() || TargetName == "." || TargetName == "..")
    ThrowFileError("Cannot create", Target, SystemReason(EISDIR));
  const std::string folder = resolved.has_parent_path() ? resolved.parent_path().string() : std::string(".");
  // A handle on the folder, not its name, for every later step: the temporary file is created,
  // renamed and, in a signal handler, removed in the same folder even if names change meanwhile.
  // O_PATH needs no read permission on the folder, which creating a file does not need either.
  FolderFd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (FolderFd < 0) ThrowFileError("Cannot create", Target, SystemReason(errno));
  try {
    Open();
  } catch (...) {
    Discard();
    throw;
  }
}

void TAtomicFile::Open() {
  struct stat target {};
  const bool exists = fstatat(FolderFd, TargetName.c_str(), &target, 0) == 0;
  // A name too long for the folder, or a folder that cannot be searched, fails here, before
  // anything is created.
  if (!exists && errno != ENOENT) ThrowFileError("Cannot create", Target, SystemReason(errno));
  if (exists && IsStream(target.st_mode)) {
    // Nothing to replace: the bytes go where the stream takes them.
    Fd = openat(FolderFd, TargetName.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (Fd < 0) ThrowFileError("Cannot create", Target, SystemReason(errno));
    return;
  }
  if (exists && !S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode))
    ThrowFileError("Cannot create", Target, "it is not a regular file");
  // A folder in the target's place is left to the rename, which refuses to replace it.
  const bool keepOwnerAndMode = exists && S_ISREG(target.st_mode);

  const long nameMax = fpathconf(FolderFd, _PC_NAME_MAX);
  std::random_device random;
  int error = EEXIST;
  for (int attempt = 0; attempt < 100 && Fd < 0 && error == EEXIST; ++attempt) {
    TempName = TemporaryNameFor(TargetName, nameMax > 0 ? nameMax : NAME_MAX, random());
    const TInterruptsHeld held;
    // A new target gets the mode of any new file (0666 less the umask, or the folder's default
    // access list); a copy of an existing one stays private until it has the target's owner and
    // mode.
    Fd = openat(FolderFd, TempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                keepOwnerAndMode ? 0600 : 0666);
    if (Fd < 0) {
      error = errno;
    } else {
      PendingSlot = ListPendingSave(FolderFd, TempName);
    }
  }
  if (Fd < 0) {
    TempName.clear();
    ThrowFileError("Cannot create", Target, SystemReason(error));
  }
  if (!keepOwnerAndMode) return;
  // The owner first: changing it clears the set-user-ID and set-group-ID bits that the mode sets.
  // Only a privileged process may give a file away; any process may give it one of its groups.
  if (fchown(Fd, target.st_uid, target.st_gid) != 0) {
    [[maybe_unused]] const int ignored = fchown(Fd, static_cast<uid_t>(-1), target.st_gid);
  }
  if (fchmod(Fd, target.st_mode & 07777) != 0) ThrowCannotWrite(errno);
}

TAtomicFile::~TAtomicFile() { Discard(); }

void TAtomicFile::Discard() {
  if (Fd >= 0) close(Fd);
  Fd = -1;
  if (!Committed && !TempName.empty()) unlinkat(FolderFd, TempName.c_str(), 0);
  // Unlisted only now: an interrupt in between removes a file that is gone already, harmlessly.
  UnlistPendingSave(PendingSlot);
  PendingSlot = -1;
  if (FolderFd >= 0) close(FolderFd);
  FolderFd = -1;
}

void TAtomicFile::Write(const uint8_t* Data, size_t Size) {
  while (Size > 0) {
    const ssize_t written = write(Fd, Data, Size);
    if (written < 0) {
      if (errno == EINTR) continue;
      ThrowCannotWrite(errno);
    }
    Data += written;
    Size -= static_cast<size_t>(written);
  }
}

void TAtomicFile::Commit() {
  // The bytes reach the disk before the rename makes them the target: otherwise a power cut soon
  // after the save can leave the target empty or cut short, with the old bytes gone. A stream has
  // nothing to keep.
  if (!TempName.empty() && Calls->Sync(Fd) != 0) ThrowCannotWrite(errno);
  const int closed = close(Fd);
  const int closeError = errno;
  Fd = -1;
  if (closed != 0 && closeError != EINTR) ThrowCannotWrite(closeError);
  if (TempName.empty()) {
    Committed = true;
    return;
  }
  if (Calls->Rename(FolderFd, TempName.c_str(), TargetName.c_str()) != 0)
    ThrowFileError("Cannot replace", Target, SystemReason(errno));
  Committed = true;
  SyncFolder();
}

void TAtomicFile::SyncFolder() {
  // The rename lives in the folder: flushed, it survives a power cut too. The folder handle is
  // O_PATH, which fsync refuses, so the folder is opened again for reading. Whatever fails here
  // (a folder the process may not read, a file system that cannot flush folders) cannot undo the
  // rename, and the save stands.
  const int folder = openat(FolderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return;
  [[maybe_unused]] const int synced = Calls->Sync(folder);
  close(folder);
}

void TAtomicFile::ThrowCannotWrite(int Error) const { ThrowFileError("Cannot write", Target, SystemReason(Error)); }

void RemoveUnfinishedSavesOnInterrupt() {
  for (const int signal : {SIGINT, SIGTERM}) {
    struct sigaction previous {};
    if (sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = RemovePendingSavesAndDie;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(signal, &action, nullptr);
  }
}

}  // namespace kalivor
