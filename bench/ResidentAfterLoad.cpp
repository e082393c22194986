// Memory that a loaded animation holds, in a fresh process: the resident set before and after
// LoadFromFile (the file's bytes are released by then), and the peak during the load.
//   ResidentAfterLoad FILE
// Prints: frames joints resident_before_kB resident_after_kB peak_kB

#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

#include "model/SeqAnimation.h"

namespace {

// A field of /proc/self/status in kB (VmRSS, VmHWM).
long StatusKilobytes(const std::string& Field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(Field + ":", 0) == 0) return std::stol(line.substr(Field.size() + 1));
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  const long before = StatusKilobytes("VmRSS");
  kalivor::TSeqAnimation anim;
  try {
    anim.LoadFromFile(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
    return 1;
  }
  const long after = StatusKilobytes("VmRSS");
  std::printf("%d %d %ld %ld %ld\n", anim.FrameCount(), anim.JointCount(), before, after, StatusKilobytes("VmHWM"));
  std::fflush(stdout);
  // What the process would free at exit is not the measurement's business.
  std::_Exit(0);
}
