#include <unistd.h>

#include <iostream>

#include "cli/CliApp.h"
#include "cli/RenderCompanion.h"
#include "model/AtomicFile.h"

// kalivor-cli-render: kalivor-cli with Qt, which kalivor-cli hands a `render` command to.
int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  // kalivor-cli waits for the proof that this is its companion before anything else is done.
  kalivor::cli::ProveRenderCompanion();
  kalivor::RemoveUnfinishedSavesOnInterrupt();
  return kalivor::cli::RunCli(argc, argv, std::cout, std::cerr, isatty(STDERR_FILENO) == 1, &kalivor::cli::RunRender);
}
