// The README's batch example runs as shown on a fresh clone: its commands, run in order in a
// folder that holds only the examples, print exactly the output the README shows.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "CliRun.h"
#include "support/TestSupport.h"

namespace kalivor::test {
namespace {

namespace fs = std::filesystem;

struct TShellExample {
  std::vector<std::string> Commands;  // the lines after "$ "
  std::string Output;                 // every other line of the block
};

// The fenced block of Markdown that contains Marker.
TShellExample ExampleBlock(const std::string& Markdown, const std::string& Marker) {
  std::istringstream lines(Markdown);
  std::string line;
  std::vector<std::string> block;
  bool inside = false;
  while (std::getline(lines, line)) {
    if (line.rfind("```", 0) == 0) {
      if (inside) {
        for (const std::string& l : block) {
          if (l.find(Marker) == std::string::npos) continue;
          TShellExample example;
          for (const std::string& b : block) {
            if (b.rfind("$ ", 0) == 0)
              example.Commands.push_back(b.substr(2));
            else
              example.Output += b + "\n";
          }
          return example;
        }
      }
      inside = !inside;
      block.clear();
      continue;
    }
    if (inside) block.push_back(line);
  }
  return {};
}

// Runs the commands of the block that contains Marker in a folder that holds only Files (of the
// examples folder, at the same places under examples/), and expects the output shown.
void ExpectRunsAsShown(const std::string& Marker, const std::vector<std::string>& Files) {
  const TShellExample example = ExampleBlock(ReadText(ExampleFile("../README.md")), Marker);
  ASSERT_FALSE(example.Commands.empty()) << "no example with " << Marker << " in the README";
  TTempDir clone;
  for (const std::string& name : Files) {
    const fs::path copy = clone.File("examples/" + name);
    fs::create_directories(copy.parent_path());
    fs::copy_file(ExampleFile(name), copy);
  }
  std::string script = "export PATH=\"" + fs::path(CliExecutable()).parent_path().string() + ":$PATH\"\n";
  for (const std::string& command : example.Commands) script += command + "\n";
  WriteText(clone.File("example.sh"), script);
  const std::string run = "cd \"" + clone.Path().string() + "\" && bash example.sh > output.txt 2>&1";
  ASSERT_EQ(std::system(run.c_str()), 0) << script;
  EXPECT_EQ(ReadText(clone.File("output.txt")), example.Output) << script;
}

// The batch conversion of every example, as a fresh clone has them.
TEST(Readme, BatchExampleRunsAsShownOnAFreshClone) {
  std::vector<std::string> examples;
  for (const fs::directory_entry& entry : fs::directory_iterator(ExampleFile("")))
    if (entry.path().extension() == ".seq") examples.push_back(entry.path().filename().string());
  ExpectRunsAsShown("--out-dir out", examples);
}

// The check section: the damaged example's findings, the conversion that mends most of them, and
// the exit codes, as shown.
TEST(Readme, CheckExampleRunsAsShownOnAFreshClone) {
  ExpectRunsAsShown("kalivor-cli check examples/damaged/wave-damaged.seq", {"damaged/wave-damaged.seq"});
}

// The key edits' section: the edits, the reduction's notes and an unknown joint, as shown.
TEST(Readme, KeyEditExampleRunsAsShownOnAFreshClone) {
  ExpectRunsAsShown("kalivor-cli convert examples/wave-binary.seq --to binary -o wave-keyed.seq",
                    {"wave-binary.seq", "walk-text.seq"});
}

// The glTF section: the exports of the examples, their names in a folder, the Khronos validator's
// verdict on them and the refusal to replace an export, as shown. The validator runs under Node.js
// from the npm packages of tests/interchange/js; without them the test is skipped, except in CI.
TEST(Readme, GltfExampleRunsAsShownOnAFreshClone) {
  const std::string js = std::string(KALIVOR_SOURCE_DIR) + "/tests/interchange/js";
  const bool tools = std::system("command -v node > /dev/null 2>&1") == 0 &&
                     fs::exists(js + "/node_modules/gltf-validator/package.json");
  if (!tools) {
    const char* ci = std::getenv("CI");
    const std::string missing = "node or the npm packages of tests/interchange/js are missing; scripts/install-deps installs them";
    if (ci && std::string(ci) == "true") FAIL() << missing;
    GTEST_SKIP() << missing;
  }
  const std::string marker = "--to gltf -o walk.glb";
  const TShellExample example = ExampleBlock(ReadText(ExampleFile("../README.md")), marker);
  ASSERT_FALSE(example.Commands.empty()) << "no example with " << marker << " in the README";
  TTempDir clone;
  fs::create_directories(clone.File("examples/damaged"));
  fs::create_directories(clone.File("tests/interchange"));
  for (const char* name : {"wave-binary.seq", "walk-text.seq", "damaged/wave-damaged.seq"})
    fs::copy_file(ExampleFile(name), clone.File(std::string("examples/") + name));
  fs::create_directory_symlink(js, clone.File("tests/interchange/js"));

  std::string script = "export PATH=\"" + fs::path(CliExecutable()).parent_path().string() + ":$PATH\"\n";
  for (const std::string& command : example.Commands) script += command + "\n";
  WriteText(clone.File("example.sh"), script);
  const std::string run = "cd \"" + clone.Path().string() + "\" && bash example.sh > output.txt 2>&1";
  ASSERT_EQ(std::system(run.c_str()), 0) << script;
  EXPECT_EQ(ReadText(clone.File("output.txt")), example.Output) << script;
}

}  // namespace
}  // namespace kalivor::test
