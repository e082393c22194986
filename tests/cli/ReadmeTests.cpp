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

TEST(Readme, BatchExampleRunsAsShownOnAFreshClone) {
  ExpectRunsAsShown("--out-dir out", {"wave-binary.seq", "walk-text.seq"});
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

}  // namespace
}  // namespace kalivor::test
