#pragma once

// Reading a whole file into memory, the first step of both readers.

#include <cstdint>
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

// The system's text for an errno value, as file errors quote it.
std::string SystemReason(int Error);

}  // namespace kalivor
