#pragma once

// Reading a whole file into memory, the first step of both readers.

#include <cstdint>
#include <string>
#include <vector>

namespace kalivor {

// The bytes of the file. Raises ESeqError "Cannot open \"FileName\": reason" when the file is
// missing, is a folder or cannot be opened, and "Cannot read \"FileName\": reason" on a read error.
std::vector<uint8_t> ReadWholeFile(const std::string& FileName);

// The system's text for an errno value, as file errors quote it.
std::string SystemReason(int Error);

}  // namespace kalivor
