#include "cli/RenderCompanion.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "cli/CliApp.h"
#include "model/FileRead.h"

namespace kalivor::cli {

int RunRenderCompanion(int argc, const char* const* argv, std::ostream& Err) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    Err << "render: cannot find the folder of this program: " << error.message() << "\n";
    return kExitFileFailed;
  }
  const std::string companion = (self.parent_path() / kRenderCompanionName).string();
  std::vector<char*> arguments;
  arguments.reserve(static_cast<size_t>(argc) + 1);
  arguments.push_back(const_cast<char*>(companion.c_str()));
  // execv takes char* const[] for historical reasons; it does not write to the strings.
  for (int i = 1; i < argc; ++i) arguments.push_back(const_cast<char*>(argv[i]));
  arguments.push_back(nullptr);
  Err.flush();
  execv(companion.c_str(), arguments.data());
  Err << "render: cannot start " << companion << ": " << SystemReason(errno) << "\n";
  return kExitFileFailed;
}

}  // namespace kalivor::cli
