// Runs a fuzz target without libFuzzer: over every file named and every file inside every folder
// named (in name order), for the test suite and to reproduce a crash under any compiler. A folder
// that does not exist holds no inputs; the run fails when no input was found at all.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);

namespace {

namespace fs = std::filesystem;

// The input in a buffer of exactly its size, so that the sanitizers see a read past its end.
bool RunOne(const fs::path& File) {
  std::ifstream in(File, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", File.c_str());
    return false;
  }
  const auto size = static_cast<size_t>(fs::file_size(File));
  std::vector<uint8_t> bytes(size);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
  std::fprintf(stderr, "%s (%zu bytes)\n", File.c_str(), size);
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<fs::path> files;
  for (int i = 1; i < argc; ++i) {
    const fs::path path(argv[i]);
    if (fs::is_directory(path)) {
      std::vector<fs::path> inside;
      for (const auto& entry : fs::directory_iterator(path))
        if (entry.is_regular_file()) inside.push_back(entry.path());
      std::sort(inside.begin(), inside.end());
      files.insert(files.end(), inside.begin(), inside.end());
    } else if (fs::exists(path)) {
      files.push_back(path);
    }
  }
  if (files.empty()) {
    std::fprintf(stderr, "no inputs found\n");
    return 1;
  }
  for (const fs::path& file : files)
    if (!RunOne(file)) return 1;
  std::fprintf(stderr, "%zu inputs ran\n", files.size());
  return 0;
}
