#include "model/qzSeqFileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "model/qzSeq.h"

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

}  // namespace

std::vector<uint8_t> ReadWholeFile(const std::string& FileName, uint64_t MaxBytes) {
  // A socket cannot be opened and a pipe without a writer would wait: the kind of file is checked
  // by name first, and again on the file opened, in case the name changed hands in between.
  struct stat status {};
  if (stat(FileName.c_str(), &status) != 0) ThrowFileError("Cannot open", FileName, SystemReason(errno));
  CheckReadable(status, FileName, MaxBytes);
  const int fd = open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) ThrowFileError("Cannot open", FileName, SystemReason(errno));
  const TReadOnlyFile file(fd);
  if (fstat(fd, &status) != 0) ThrowFileError("Cannot open", FileName, SystemReason(errno));
  CheckReadable(status, FileName, MaxBytes);

  // One buffer of the size the file has: the bytes are never copied a second time. A file that
  // shrinks meanwhile ends where it ends; one that grows is read on, within the bound.
  std::vector<uint8_t> data(static_cast<size_t>(status.st_size));
  data.resize(ReadUpTo(fd, data.data(), data.size(), FileName));
  uint8_t more[1 << 16];
  for (;;) {
    const size_t got = ReadUpTo(fd, more, sizeof more, FileName);
    if (got == 0) break;
    if (data.size() + got > MaxBytes)
      ThrowFileError("Cannot open", FileName,
                     "it holds more than the " + std::to_string(MaxBytes) + " bytes that a SEQ file may hold");
    data.insert(data.end(), more, more + got);
  }
  return data;
}

}  // namespace kalivor
