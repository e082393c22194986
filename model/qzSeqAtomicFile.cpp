/*
 * Saves through a hidden temporary file beside the target, named from the target's name plus a
 * random number. It is opened in exclusive mode, with up to 100 tries when the name is taken.
 * Write throws on any short write. Commit must come last: it reports a flush error before a close
 * error, and sets Committed only after the rename, so the destructor deletes the temporary on
 * every failed path.
 */
#include "model/qzSeqAtomicFile.h"
#include "model/qzSeqFileRead.h"

#include <cerrno>
#include <random>
#include <system_error>

namespace kalivor {

TAtomicFile::TAtomicFile(const std::string& FileName) : Target(FileName) {
  const std::filesystem::path target(FileName);
  std::random_device random;
  int error = EEXIST;
  for (int attempt = 0; attempt < 100 && !File; ++attempt) {
    // Built in steps: one chained expression trips a false -Wrestrict of GCC 12 at -O3.
    std::string name = ".";
    name += target.filename().string();
    name += '.';
    name += std::to_string(random());
    name += ".tmp";
    Temp = target.parent_path() / name;
    // "x": a name that is taken already is never opened, whoever holds it.
    File = std::fopen(Temp.c_str(), "wbx");
    // Only a name clash retries. Any other error ends the loop at once, and after 100 clashes the
    // reason stays EEXIST.
    if (!File) error = errno;
    if (!File && error != EEXIST) break;
  }
  if (!File) throw ESeqError("Cannot create \"" + Target + "\": " + SystemReason(error));
}

TAtomicFile::~TAtomicFile() {
  if (File) std::fclose(File);
  if (!Committed) {
    std::error_code ignored;
    std::filesystem::remove(Temp, ignored);
  }
}

void TAtomicFile::Write(const uint8_t* Data, size_t Size) {
  if (std::fwrite(Data, 1, Size, File) != Size) ThrowCannotWrite(errno);
}

void TAtomicFile::Commit() {
  const bool flushed = std::fflush(File) == 0;
  // errno is saved straight after each call, because fclose may overwrite it.
  const int flushError = errno;
  const bool closed = std::fclose(File) == 0;
  const int closeError = errno;
  // Cleared before any throw, so the destructor never closes the stream a second time.
  File = nullptr;
  if (!flushed) ThrowCannotWrite(flushError);
  if (!closed) ThrowCannotWrite(closeError);
  std::error_code ec;
  std::filesystem::rename(Temp, Target, ec);
  if (ec) throw ESeqError("Cannot replace \"" + Target + "\": " + ec.message());
  Committed = true;
}

void TAtomicFile::ThrowCannotWrite(int Error) const {
  throw ESeqError("Cannot write \"" + Target + "\": " + SystemReason(Error));
}

}  // namespace kalivor
