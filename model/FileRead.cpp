#include "model/FileRead.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <system_error>
#include <utility>

#include "model/SeqAnimation.h"

namespace kalivor {

std::string SystemReason(int Error) { return std::error_code(Error, std::generic_category()).message(); }

namespace {

[[noreturn]] void ThrowFileError(const char* What, const std::string& FileName, const std::string& Reason) {
  throw ESeqError(std::string(What) + " \"" + FileName + "\": " + Reason);
}

class TReadOnlyFile {
 public:
  explicit TReadOnlyFile(int Fd) : Fd(Fd) {}
  ~TReadOnlyFile() { close(Fd); }
  TReadOnlyFile(const TReadOnlyFile&) = delete;
  TReadOnlyFile& operator=(const TReadOnlyFile&) = delete;
  int Get() const { return Fd; }

 private:
  int Fd;
};

// Refuses what is not a regular file, or is too big, before a byte of it is read.
void CheckReadable(const struct stat& Status, const std::string& FileName, uint64_t MaxBytes) {
  // A folder keeps the system's own reason, as when it is opened for reading elsewhere.
  if (S_ISDIR(Status.st_mode)) ThrowFileError("Cannot open", FileName, SystemReason(EISDIR));
  if (!S_ISREG(Status.st_mode)) ThrowFileError("Cannot open", FileName, "it is not a regular file");
  const auto size = static_cast<uint64_t>(Status.st_size);
  if (size > MaxBytes)
    ThrowFileError("Cannot open", FileName,
                   "it holds " + std::to_string(size) + " bytes, more than the " + std::to_string(MaxBytes) +
                       " that a SEQ file may hold");
}

// Reads up to Size bytes into Data; fewer only at the end of the file.
size_t ReadUpTo(int Fd, uint8_t* Data, size_t Size, const std::string& FileName) {
  size_t done = 0;
  while (done < Size) {
    const ssize_t got = read(Fd, Data + done, Size - done);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowFileError("Cannot read", FileName, SystemReason(errno));
    }
    done += static_cast<size_t>(got);
  }
  return done;
}

// The file opened for reading once its kind and size have been checked, by name and again on
// the file opened (in case the name changed hands in between). A socket cannot be opened and a
// pipe without a writer would wait: the check by name comes first.
int OpenChecked(const std::string& FileName, uint64_t MaxBytes, struct stat& Status) {
  if (stat(FileName.c_str(), &Status) != 0) ThrowFileError("Cannot open", FileName, SystemReason(errno));
  CheckReadable(Status, FileName, MaxBytes);
  const int fd = open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) ThrowFileError("Cannot open", FileName, SystemReason(errno));
  if (fstat(fd, &Status) != 0) {
    const int error = errno;
    close(fd);
    ThrowFileError("Cannot open", FileName, SystemReason(error));
  }
  try {
    CheckReadable(Status, FileName, MaxBytes);
  } catch (...) {
    close(fd);
    throw;
  }
  return fd;
}

std::vector<uint8_t> ReadOpenFile(int Fd, const struct stat& Status, const std::string& FileName, uint64_t MaxBytes) {
  // One buffer of the size the file has: the bytes are never copied a second time. A file that
  // shrinks meanwhile ends where it ends; one that grows is read on, within the bound.
  std::vector<uint8_t> data(static_cast<size_t>(Status.st_size));
  data.resize(ReadUpTo(Fd, data.data(), data.size(), FileName));
  uint8_t more[1 << 16];
  for (;;) {
    const size_t got = ReadUpTo(Fd, more, sizeof more, FileName);
    if (got == 0) break;
    if (data.size() + got > MaxBytes)
      ThrowFileError("Cannot open", FileName,
                     "it holds more than the " + std::to_string(MaxBytes) + " bytes that a SEQ file may hold");
    data.insert(data.end(), more, more + got);
  }
  return data;
}

// The mappings of files being read, for the SIGBUS handler. A page of a mapping beyond the end of
// its file (which another program shortened) raises SIGBUS when touched: the handler puts a page
// of zeros in its place and marks the mapping as cut, so the reader runs on over zeros and the
// loader reports the change, instead of the process ending. The table is fixed and lock-free, as a
// signal handler needs.
constexpr int kMaxGuardedMappings = 16;

struct TGuardedMapping {
  std::atomic<int> State{0};  // 0 free, 1 being listed, 2 listed
  std::atomic<uintptr_t> Begin{0};
  std::atomic<uintptr_t> End{0};
  std::atomic<bool> Cut{false};
};

TGuardedMapping gGuardedMappings[kMaxGuardedMappings];
uintptr_t gPageSize = 4096;
struct sigaction gPreviousBusAction {};

extern "C" void ZeroCutOffPage(int, siginfo_t* Info, void*) {
  const auto address = reinterpret_cast<uintptr_t>(Info->si_addr);
  for (TGuardedMapping& mapping : gGuardedMappings) {
    if (mapping.State.load() != 2 || address < mapping.Begin.load() || address >= mapping.End.load()) continue;
    void* page = reinterpret_cast<void*>(address & ~(gPageSize - 1));
    if (mmap(page, gPageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
      mapping.Cut.store(true);
      return;
    }
  }
  // Not a page of ours: the fault comes again on return and meets what handled it before.
  sigaction(SIGBUS, &gPreviousBusAction, nullptr);
}

void InstallBusHandler() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pageSize > 0) gPageSize = static_cast<uintptr_t>(pageSize);
    struct sigaction action {};
    action.sa_sigaction = ZeroCutOffPage;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &gPreviousBusAction);
  });
}

// The slot now guarding [Begin, Begin + Size), or -1 when every slot is taken.
int ListGuardedMapping(const void* Begin, size_t Size) {
  for (int i = 0; i < kMaxGuardedMappings; ++i) {
    TGuardedMapping& mapping = gGuardedMappings[i];
    int expected = 0;
    if (!mapping.State.compare_exchange_strong(expected, 1)) continue;
    mapping.Begin.store(reinterpret_cast<uintptr_t>(Begin));
    mapping.End.store(reinterpret_cast<uintptr_t>(Begin) + Size);
    mapping.Cut.store(false);
    mapping.State.store(2);
    return i;
  }
  return -1;
}

}  // namespace

std::vector<uint8_t> ReadWholeFile(const std::string& FileName, uint64_t MaxBytes) {
  struct stat status {};
  const TReadOnlyFile file(OpenChecked(FileName, MaxBytes, status));
  return ReadOpenFile(file.Get(), status, FileName, MaxBytes);
}

TFileBytes MapWholeFile(const std::string& FileName, uint64_t MaxBytes) {
  struct stat status {};
  const TReadOnlyFile file(OpenChecked(FileName, MaxBytes, status));
  TFileBytes bytes;
  const auto size = static_cast<size_t>(status.st_size);
  if (size > 0) {
    InstallBusHandler();
    // Private and populated: the pages of the page cache are mapped in one call instead of one
    // fault each.
    void* mapping = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, file.Get(), 0);
    if (mapping != MAP_FAILED) {
      bytes.Mapping = mapping;
      bytes.MappedSize = size;
      bytes.GuardSlot = ListGuardedMapping(mapping, size);
      if (bytes.GuardSlot >= 0) {
        bytes.View = {static_cast<const uint8_t*>(mapping), size};
        return bytes;
      }
      // Without a guard a shortened file would end the process: read it instead.
      bytes.Release();
    }
  }
  bytes.Copy = ReadOpenFile(file.Get(), status, FileName, MaxBytes);
  bytes.View = bytes.Copy;
  return bytes;
}

TFileBytes::~TFileBytes() { Release(); }

TFileBytes::TFileBytes(TFileBytes&& Other) noexcept { *this = std::move(Other); }

TFileBytes& TFileBytes::operator=(TFileBytes&& Other) noexcept {
  if (this == &Other) return *this;
  Release();
  Copy = std::move(Other.Copy);
  Mapping = std::exchange(Other.Mapping, nullptr);
  MappedSize = std::exchange(Other.MappedSize, 0);
  GuardSlot = std::exchange(Other.GuardSlot, -1);
  View = Mapping ? std::exchange(Other.View, {}) : std::span<const uint8_t>(Copy);
  Other.View = {};
  return *this;
}

bool TFileBytes::Changed() const { return GuardSlot >= 0 && gGuardedMappings[GuardSlot].Cut.load(); }

void TFileBytes::Release() {
  if (GuardSlot >= 0) gGuardedMappings[GuardSlot].State.store(0);
  GuardSlot = -1;
  if (Mapping) munmap(Mapping, MappedSize);
  Mapping = nullptr;
  MappedSize = 0;
  View = {};
}

}  // namespace kalivor
