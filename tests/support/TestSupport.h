#pragma once

// Helpers shared by the tests: temporary folders, little-endian byte builders, file access and a
// guard that switches the C locale for the duration of a test.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kalivor::test {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TTempDir {
 public:
  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;
  const std::filesystem::path& Path() const { return Root; }
  std::string File(std::string_view Name) const { return (Root / std::string(Name)).string(); }
  // Names of the entries in the folder, sorted.
  std::vector<std::string> Entries() const;

 private:
  std::filesystem::path Root;
};

// A Unix socket bound at Path: a file that is neither regular, nor a folder, nor a device. Closed
// when the object goes; the socket file stays.
class TBoundSocket {
 public:
  explicit TBoundSocket(const std::string& Path);
  ~TBoundSocket();
  TBoundSocket(const TBoundSocket&) = delete;
  TBoundSocket& operator=(const TBoundSocket&) = delete;
  bool Bound() const { return IsBound; }

 private:
  int Descriptor = -1;
  bool IsBound = false;
};

std::vector<uint8_t> ReadBytes(const std::string& FileName);
std::string ReadText(const std::string& FileName);
void WriteBytes(const std::string& FileName, const std::vector<uint8_t>& Data);
void WriteText(const std::string& FileName, std::string_view Text);
std::string TestDataFile(std::string_view Name);

// Little-endian byte builder for hand-made binary files.
class TBytes {
 public:
  TBytes& U8(uint8_t v);
  TBytes& U16(uint16_t v);
  TBytes& U32(uint32_t v);
  TBytes& F32(float v);
  TBytes& Raw(std::string_view s);
  // u16 length, then the bytes.
  TBytes& Str(std::string_view s);
  const std::vector<uint8_t>& Data() const { return Bytes; }
  size_t Size() const { return Bytes.size(); }

 private:
  std::vector<uint8_t> Bytes;
};

// Sets LC_ALL of the C library to Name while alive (when the locale exists); restores on exit.
// When the locale is missing, a test may skip (Active() is false), except in CI (the environment
// variable CI is "true"), where the guard fails the running test.
class TCLocaleGuard {
 public:
  explicit TCLocaleGuard(const char* Name);
  ~TCLocaleGuard();
  TCLocaleGuard(const TCLocaleGuard&) = delete;
  TCLocaleGuard& operator=(const TCLocaleGuard&) = delete;
  bool Active() const { return Switched; }

 private:
  std::string Previous;
  bool Switched = false;
};

}  // namespace kalivor::test
