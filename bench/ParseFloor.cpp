// The floor of parsing a text of numbers, for the whole-process figures of the BVH and text SEQ
// readers: the file mapped and read once, every item between blanks and line ends converted with
// std::from_chars (items that are no number are skipped), the numbers summed so that none is
// optimised away. No structure is checked and nothing is stored: what a reader costs beyond this
// is its own work.
//   ParseFloor FILE
// Prints the count of numbers and their sum.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <system_error>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  const int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
  struct stat status {};
  if (fd < 0 || fstat(fd, &status) != 0 || status.st_size <= 0) {
    std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
    return 1;
  }
  const auto size = static_cast<size_t>(status.st_size);
  // Populated as the readers map their files: the pages come in one call.
  void* mapping = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  if (mapping == MAP_FAILED) {
    std::fprintf(stderr, "%s: cannot map %s\n", argv[0], argv[1]);
    return 1;
  }
  const char* p = static_cast<const char*>(mapping);
  const char* const end = p + size;
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  double sum = 0;
  size_t count = 0;
  while (p != end) {
    while (p != end && isSpace(*p)) ++p;
    const char* const start = p;
    while (p != end && !isSpace(*p)) ++p;
    if (start == p) break;
    double value = 0;
    const auto [stop, error] = std::from_chars(start, p, value);
    if (error == std::errc() && stop == p) {
      sum += value;
      ++count;
    }
  }
  std::printf("%zu numbers, sum %.17g\n", count, sum);
  munmap(mapping, size);
  close(fd);
  return 0;
}
