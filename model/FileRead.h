#pragma once

// Reading a whole file into memory, the first step of both readers.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kalivor {

// The most bytes a SEQ file may hold: 2 GiB. The biggest text file that the sample limit allows
// (kMaxSamples rows, each at most about 120 bytes for the values of a real figure, scale included)
// fits with room to spare; a binary file of that many samples is far smaller.
inline constexpr uint64_t kMaxSeqFileBytes = uint64_t{2} << 30;

// The bytes of the file, in one buffer of exactly their size. Only regular files are read
// (symbolic links are followed); a device, a pipe or a socket is refused before anything is read
// from it, and so is a file above MaxBytes. Raises ESeqError:
// - "Cannot open \"FileName\": reason" when the file is missing, is a folder or cannot be opened;
// - "Cannot open \"FileName\": it is not a regular file";
// - "Cannot open \"FileName\": it holds N bytes, more than the MaxBytes that a SEQ file may hold";
// - "Cannot read \"FileName\": reason" on a read error.
std::vector<uint8_t> ReadWholeFile(const std::string& FileName, uint64_t MaxBytes = kMaxSeqFileBytes);

// The bytes of a file as the readers take them: the file's pages mapped read-only, so that loading
// neither copies the file nor fills a buffer of its size first (which costs a large file more time
// than its parsing). Another program may shorten the file while it is mapped: the pages it cut
// off then read as zeros instead of ending the process, and Changed() tells the loader not to
// trust what it read. An empty file, or one that cannot be mapped, is read into memory instead.
class TFileBytes {
 public:
  TFileBytes() = default;
  ~TFileBytes();
  TFileBytes(TFileBytes&& Other) noexcept;
  TFileBytes& operator=(TFileBytes&& Other) noexcept;
  TFileBytes(const TFileBytes&) = delete;
  TFileBytes& operator=(const TFileBytes&) = delete;

  std::span<const uint8_t> Bytes() const { return View; }
  // True once a page of the mapping was found cut off by a change of the file since it was opened.
  bool Changed() const;

 private:
  friend TFileBytes MapWholeFile(const std::string& FileName, uint64_t MaxBytes);
  void Release();

  std::vector<uint8_t> Copy;      // the bytes when they are not mapped
  void* Mapping = nullptr;        // the mapping, or nullptr
  size_t MappedSize = 0;
  int GuardSlot = -1;             // entry in the list that the SIGBUS handler consults
  std::span<const uint8_t> View;
};

// The file's bytes (TFileBytes), with the checks and the messages of ReadWholeFile.
TFileBytes MapWholeFile(const std::string& FileName, uint64_t MaxBytes = kMaxSeqFileBytes);

// The system's text for an errno value, as file errors quote it.
std::string SystemReason(int Error);

}  // namespace kalivor
