#include "model/qzSeqFileRead.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "model/qzSeq.h"

namespace kalivor {

std::string SystemReason(int Error) { return std::error_code(Error, std::generic_category()).message(); }

namespace {

[[noreturn]] void ThrowFileError(const char* What, const std::string& FileName, const std::string& Reason) {
  throw ESeqError(std::string(What) + " \"" + FileName + "\": " + Reason);
}

struct TFileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

std::vector<uint8_t> ReadWholeFile(const std::string& FileName) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = fs::status(FileName, ec);
  if (ec) ThrowFileError("Cannot open", FileName, ec.message());
  // A folder opens for reading on POSIX systems and then reads as nothing.
  if (fs::is_directory(status)) ThrowFileError("Cannot open", FileName, SystemReason(EISDIR));
  std::unique_ptr<std::FILE, TFileCloser> file(std::fopen(FileName.c_str(), "rb"));
  if (!file) ThrowFileError("Cannot open", FileName, SystemReason(errno));

  std::vector<uint8_t> data;
  // The size is only a hint: a pipe reports none and a growing file more than it said.
  if (fs::is_regular_file(status)) {
    const std::uintmax_t size = fs::file_size(FileName, ec);
    if (!ec && size < data.max_size()) data.reserve(static_cast<size_t>(size));
  }
  constexpr size_t kChunk = 1 << 16;
  for (;;) {
    const size_t old = data.size();
    data.resize(old + kChunk);
    const size_t got = std::fread(data.data() + old, 1, kChunk, file.get());
    data.resize(old + got);
    if (got < kChunk) break;
  }
  if (std::ferror(file.get())) ThrowFileError("Cannot read", FileName, SystemReason(errno));
  return data;
}

}  // namespace kalivor
