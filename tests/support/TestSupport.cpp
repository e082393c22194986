/*
 * Implements the shared test helpers: a uniquely named temporary folder that is removed when the
 * object is destroyed, whole-file binary reads and writes that throw runtime_error on failure, a
 * little-endian byte builder, a guard that switches and then restores the C library locale, and a
 * Unix socket bound to a path. The helpers share no state with one another.
 */
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kalivor::test {

TTempDir::TTempDir() {
  std::random_device rd;
  // Each name combines a random number with the attempt count, and create_directory returns false
  // when the folder already exists, so a clash tries again; after 100 clashes the constructor
  // throws.
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = std::filesystem::temp_directory_path() /
                     ("kalivor-test-" + std::to_string(rd()) + "-" + std::to_string(attempt));
    if (std::filesystem::create_directory(candidate)) {
      Root = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TTempDir::~TTempDir() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing when removal fails, and such
  // failures are ignored.
  std::filesystem::remove_all(Root, ec);
}

std::vector<std::string> TTempDir::Entries() const {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(Root)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<uint8_t> ReadBytes(const std::string& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + FileName);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ReadText(const std::string& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + FileName);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteBytes(const std::string& FileName, const std::vector<uint8_t>& Data) {
  std::ofstream out(FileName, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(Data.data()), static_cast<std::streamsize>(Data.size()));
  // The check comes after the write, so a failed open and a failed write both throw.
  if (!out) throw std::runtime_error("cannot write " + FileName);
}

void WriteText(const std::string& FileName, std::string_view Text) {
  std::ofstream out(FileName, std::ios::binary | std::ios::trunc);
  out.write(Text.data(), static_cast<std::streamsize>(Text.size()));
  if (!out) throw std::runtime_error("cannot write " + FileName);
}

std::string TestDataFile(std::string_view Name) {
  return std::string(KALIVOR_TEST_DATA_DIR) + "/" + std::string(Name);
}

TBytes& TBytes::U8(uint8_t v) {
  Bytes.push_back(v);
  return *this;
}

TBytes& TBytes::U16(uint16_t v) {
  // The low byte comes first, so U16(0x1234) appends 34 12.
  Bytes.push_back(static_cast<uint8_t>(v & 0xFF));
  Bytes.push_back(static_cast<uint8_t>(v >> 8));
  return *this;
}

TBytes& TBytes::U32(uint32_t v) {
  // The shift of 0, 8, 16 and 24 bits means U32(0x01020304) appends 04 03 02 01.
  for (int i = 0; i < 4; ++i) Bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  return *this;
}

TBytes& TBytes::F32(float v) { return U32(std::bit_cast<uint32_t>(v)); }

TBytes& TBytes::Raw(std::string_view s) {
  Bytes.insert(Bytes.end(), s.begin(), s.end());
  return *this;
}

// The length counts only the bytes of s, and no terminator follows them.
TBytes& TBytes::Str(std::string_view s) {
  U16(static_cast<uint16_t>(s.size()));
  return Raw(s);
}

TCLocaleGuard::TCLocaleGuard(const char* Name) {
  // Passing nullptr returns the current locale name without changing it; that name is kept so the
  // destructor can restore it, and "C" is used when the query gives nothing.
  const char* current = std::setlocale(LC_ALL, nullptr);
  Previous = current ? current : "C";
  Switched = std::setlocale(LC_ALL, Name) != nullptr;
  // A test that needs the locale may skip on a developer's machine without it; in CI (CI=true, as
  // .ci/run sets) a missing locale fails the test, or the test would prove nothing there.
  const char* ci = std::getenv("CI");
  if (!Switched && ci && std::string_view(ci) == "true")
    ADD_FAILURE() << "the locale " << Name << " is not installed (scripts/install-deps makes it)";
}

TCLocaleGuard::~TCLocaleGuard() { std::setlocale(LC_ALL, Previous.c_str()); }

TBoundSocket::TBoundSocket(const std::string& Path) : Descriptor(socket(AF_UNIX, SOCK_STREAM, 0)) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // If the socket call failed, or the path is too long to fit sun_path with its terminating null,
  // the socket stays unbound and Bound() reports false.
  if (Descriptor < 0 || Path.size() >= sizeof address.sun_path) return;
  std::memcpy(address.sun_path, Path.c_str(), Path.size() + 1);
  IsBound = bind(Descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

TBoundSocket::~TBoundSocket() {
  // Only a descriptor that socket() actually returned is closed.
  if (Descriptor >= 0) close(Descriptor);
}

}  // namespace kalivor::test
