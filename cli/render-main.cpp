#include <unistd.h>

#include <iostream>

#include "cli/CliApp.h"
#include "cli/RenderCompanion.h"
#include "model/AtomicFile.h"

// kalivor-cli-render: kalivor-cli with Qt, which kalivor-cli hands a `render` command to.
int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  // kalivor-cli asks first whether this is its companion; nothing else is done for that question.
  if (kalivor::cli::AnswerRenderHandshake(argc, argv, std::cout)) return 0;
  kalivor::RemoveUnfinishedSavesOnInterrupt();
  return kalivor::cli::RunCli(argc, argv, std::cout, std::cerr, isatty(STDERR_FILENO) == 1, &kalivor::cli::RunRender);
}
