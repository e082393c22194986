// Writes the benchmarks' input of a given number of frames to a file, for the measurements of whole
// processes: the binary SEQ, or with "text" the same motion as a text SEQ.
//   WriteBenchInput FRAMES FILE [text]

#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchInputs.h"

int main(int argc, char** argv) {
  int frames = 0;
  const bool text = argc == 4 && std::strcmp(argv[3], "text") == 0;
  if ((argc != 3 && !text) || std::from_chars(argv[1], argv[1] + std::strlen(argv[1]), frames).ec != std::errc() ||
      frames < 1) {
    std::fprintf(stderr, "usage: %s FRAMES FILE [text]\n", argv[0]);
    return 2;
  }
  std::vector<uint8_t> bytes;
  if (text) {
    const std::string seq = kalivor::bench::MakeTextSeq(frames);
    bytes.assign(seq.begin(), seq.end());
  } else {
    bytes = kalivor::bench::MakeBinarySeq(frames);
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    return 1;
  }
  return 0;
}
