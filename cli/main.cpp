#include <unistd.h>

#include <iostream>

#include "cli/CliApp.h"
#include "model/AtomicFile.h"

int main(int argc, char** argv) {
  // The tool never mixes C stdio with the streams; unsynchronised streams write a large dump faster.
  std::ios::sync_with_stdio(false);
  // Ctrl-C in the middle of a conversion leaves no temporary file beside its output.
  kalivor::RemoveUnfinishedSavesOnInterrupt();
  return kalivor::cli::RunCli(argc, argv, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
}
