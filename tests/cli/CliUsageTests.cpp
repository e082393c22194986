// The command line itself: help, version, and the mistakes that stop the tool before it touches
// any file (exit code 2).

#include <gtest/gtest.h>

#include <filesystem>

#include "CliRun.h"
#include "support/SeqBinaryBytes.h"
#include "support/TestSupport.h"

namespace kalivor::test {
namespace {

// Every help form must exit with 0, print the usage line on standard output and write nothing to
// standard error. args[0] labels a failure, so both convert help forms show as "convert".
TEST(CliUsage, HelpIsAvailableForTheToolAndEveryCommand) {
  const std::vector<std::vector<std::string>> cases = {
      {"--help"}, {"info", "--help"}, {"dump", "--help"}, {"convert", "--help"}, {"convert", "-h"},
      {"pose", "--help"}, {"render", "--help"}, {"check", "--help"}};
  for (const auto& args : cases) {
    const TCliRun run = RunCli(args);
    EXPECT_EQ(run.ExitCode, 0) << args[0];
    EXPECT_NE(run.Out.find("Usage: kalivor-cli"), std::string::npos) << run.Out;
    EXPECT_EQ(run.Err, "");
  }
  // Each option name is found by substring search, so this only proves the text appears somewhere.
  // For example, "--mirror" would also be found inside "--mirror-pose".
  const std::string convertHelp = RunCli({"convert", "--help"}).Out;
  for (const char* option : {"--to", "--out-dir", "--force", "--stretch", "--walking", "--tags", "--add-end-groups",
                             "--invert-xz", "--rename", "--delete", "--root", "--rescale", "--set-first-frame",
                             "--crop", "--reverse", "--mirror", "--fps", "--speed", "--knit-loop", "--unflip",
                             "--drop-untagged", "--jobs", "--set-key", "--delete-key", "--insert-key", "--move-keys",
                             "--mirror-pose", "--reduce-keys", "--reduce-location"})
    EXPECT_NE(convertHelp.find(option), std::string::npos) << option;
  // The check command's help must list its three options.
  const std::string checkHelp = RunCli({"check", "--help"}).Out;
  for (const char* option : {"--json", "--fail-on", "--jobs"}) EXPECT_NE(checkHelp.find(option), std::string::npos) << option;
  // The render command's help must list each of its options.
  const std::string renderHelp = RunCli({"render", "--help"}).Out;
  for (const char* option : {"--output", "--force", "--frames", "--view", "--size", "--skeleton", "--mirror-z",
                             "--turn", "--no-figure-rotation"})
    EXPECT_NE(renderHelp.find(option), std::string::npos) << option;
}

TEST(CliUsage, VersionNamesTheTool) {
  const TCliRun run = RunCli({"--version"});
  EXPECT_EQ(run.ExitCode, 0);
  // rfind with position 0 matches only at the start, so this tests that the output begins with
  // "kalivor-cli ".
  EXPECT_EQ(run.Out.rfind("kalivor-cli ", 0), 0u) << run.Out;
  // "kalivor-cli " is 12 characters long, so index 12 is the first character after the space. A
  // reply such as "kalivor-cli 1.0" passes.
  EXPECT_TRUE(run.Out.size() > 12 && std::isdigit(static_cast<unsigned char>(run.Out[12]))) << run.Out;
}

TEST(CliUsage, BadCommandLinesExitWithTwoAndTouchNothing) {
  TTempDir dir;
  // Real input files exist, so each case can fail only on its command line and not on a missing
  // file.
  WriteBytes(dir.File("a.seq"), SmallSeqFile());
  WriteBytes(dir.File("b.seq"), SmallSeqFile());
  // x/a.seq shares its base name with a.seq, so both inputs would map to the same file in y.
  std::filesystem::create_directories(dir.File("x"));
  std::filesystem::create_directories(dir.File("y"));
  WriteBytes(dir.File("x/a.seq"), SmallSeqFile());
  // Each case holds one mistake. These include missing commands or arguments, unknown options,
  // malformed numbers ("1,5", "inf", "nan", "") and values just outside a range on either side.
  // Some options are rejected with --to binary that the text cases reject only for their values.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"nosuchcommand"},
      {"info"},
      {"dump"},
      {"dump", "a.seq", "b.seq"},
      {"convert", "a.seq", "-o", "out.seq"},                    // no --to
      {"convert", "a.seq", "--to", "xml", "-o", "out.seq"},
      {"convert", "a.seq", "--to", "text"},                     // no output
      {"convert", "a.seq", "b.seq", "--to", "text"},
      {"convert", "a.seq", "b.seq", "--to", "text", "-o", "out.seq"},
      {"convert", "a.seq", "--to", "text", "-o", "out.seq", "--out-dir", "."},
      {"convert", "a.seq", "--to", "text", "--out-dir", "nosuchdir"},
      {"convert", "a.seq", "x/a.seq", "--to", "text", "--out-dir", "y"},  // one output for two inputs
      {"convert", "a.seq", "a.seq", "--to", "text", "--out-dir", "y"},
      {"convert", "a.seq", "--to", "text", "-o", "out.seq", "--stretch", "0.09"},
      {"convert", "a.seq", "--to", "text", "-o", "out.seq", "--stretch", "1,5"},
      {"convert", "a.seq", "--to", "text", "-o", "out.seq", "--stretch", "abc"},
      {"convert", "a.seq", "--to", "text", "-o", "out.seq", "--stretch", "inf"},
      {"convert", "a.seq", "--to", "text", "-o", "out.seq", "--stretch", "nan"},
      {"convert", "a.seq", "--to", "text", "-o", "out.seq", "--stretch", ""},
      {"convert", "a.seq", "--to", "text", "-o", "out.seq", "--tags", "31"},
      {"convert", "a.seq", "--to", "text", "-o", "out.seq", "--add-end-groups"},
      {"convert", "a.seq", "--to", "binary", "-o", "out.seq", "--stretch", "2"},
      {"convert", "a.seq", "--to", "binary", "-o", "out.seq", "--walking"},
      {"convert", "a.seq", "--to", "binary", "-o", "out.seq", "--tags", "any"},
      {"convert", "a.seq", "--to", "binary", "-o", "out.seq", "--rescale", "1", "x", "1"},
      {"convert", "a.seq", "--to", "binary", "-o", "out.seq", "--rescale", "1", "2"},
      {"convert", "a.seq", "--to", "binary", "-o", "out.seq", "--rescale", "1", "2", "1e999"},
      {"convert", "a.seq", "--to", "binary", "-o", "out.seq", "--rename", "pelvis"},
      {"convert", "a.seq", "--to", "binary", "-o", "out.seq", "--delete"},
      {"convert", "a.seq", "--to", "binary", "-o", "out.seq", "--nosuchoption"},
      {"convert", "a.seq", "--to", "binary", "-o", "out.seq", "--crop", "5:1"},
      {"convert", "a.seq", "--to", "binary", "-o", "out.seq", "--crop", "5"},
      {"convert", "a.seq", "--to", "binary", "-o", "out.seq", "--crop", "a:b"},
      {"convert", "a.seq", "--to", "binary", "-o", "out.seq", "--crop", "1:99999999999"},
      {"convert", "a.seq", "--to", "binary", "-o", "out.seq", "--fps", "0"},
      {"convert", "a.seq", "--to", "binary", "-o", "out.seq", "--speed", "-1"},
      {"convert", "a.seq", "--to", "binary", "-o", "out.seq", "--speed", "abc"},
      {"convert", "a.seq", "--to", "binary", "-o", "out.seq", "--knit-loop", "0"},
      {"convert", "a.seq", "--to", "binary", "-o", "out.seq", "--knit-loop", "1.5"},
      {"convert", "a.seq", "--to", "binary", "-o", "out.seq", "--drop-untagged", "31"},
      {"convert", "a.seq", "--to", "binary", "-o", "out.seq", "--reverse=no"},
      {"check"},
      {"check", "a.seq", "--fail-on", "never"},
      {"check", "a.seq", "--nosuchoption"},
      {"check", "a.seq", "--jobs", "0"},
      {"check", "a.seq", "--jobs", "257"},
      {"check", "a.seq", "-j", "two"},
      {"convert", "a.seq", "--to", "binary", "-o", "out.seq", "--jobs", "0"},
      {"convert", "a.seq", "--to", "binary", "-o", "out.seq", "--jobs", "1.5"},
      {"convert", "a.seq", "--to", "binary", "-o", "out.seq", "--jobs"},
      {"convert", "a.seq", "a.seq", "--to", "text", "--out-dir", "y", "--jobs", "4"},
  };
  // The folder is listed once before any run, and every case is compared with this list. A run
  // that creates out.seq, or any other file the list shows, fails the case that made it.
  const std::vector<std::string> before = dir.Entries();
  for (const auto& args : cases) {
    // The CLI runs in the temporary folder, so the relative names in the cases resolve there.
    const TCliRun run = RunCli(args, dir.Path().string());
    // The whole argument list is printed into each failure message, so the case that failed can be
    // told apart.
    const std::string shown = ::testing::PrintToString(args);
    // Exit code 2 marks a command-line mistake, with nothing on standard output and a message on
    // standard error.
    EXPECT_EQ(run.ExitCode, 2) << shown;
    EXPECT_EQ(run.Out, "") << shown;
    EXPECT_NE(run.Err, "") << shown;
    EXPECT_EQ(dir.Entries(), before) << shown;
    // The output that the --out-dir y cases would write is checked by its own path, inside the
    // subfolder.
    EXPECT_FALSE(std::filesystem::exists(dir.File("y/a.seq"))) << shown;
  }
}

}  // namespace
}  // namespace kalivor::test
