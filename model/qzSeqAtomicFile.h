#pragma once

// Writing a file so that it is either replaced whole or left as it was.

#include <cstdio>
#include <filesystem>
#include <string>

#include "model/qzSeq.h"

namespace kalivor {

// A new temporary file beside the target (same folder, so the rename cannot cross file systems),
// renamed over the target by Commit once every byte is written. Destroyed without a successful
// Commit it removes the temporary file, so a failed save leaves the target untouched. Failures
// raise ESeqError with the target's name and the system's reason.
class TAtomicFile : public TByteSink {
 public:
  explicit TAtomicFile(const std::string& FileName);
  ~TAtomicFile() override;
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;

  void Write(const uint8_t* Data, size_t Size) override;
  // Flushes, closes and renames the temporary file over the target.
  void Commit();

 private:
  [[noreturn]] void ThrowCannotWrite(int Error) const;

  std::string Target;
  std::filesystem::path Temp;
  std::FILE* File = nullptr;
  bool Committed = false;
};

}  // namespace kalivor
