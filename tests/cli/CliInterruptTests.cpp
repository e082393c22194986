// Interrupting kalivor-cli in the middle of a save: its temporary file goes, the target stays as
// it was, and the tool ends by the signal (a shell reports 130 for SIGINT and 143 for SIGTERM).
// A preloaded library holds the tool at the last step of its save, the rename of the finished
// temporary file, until the test has looked and signalled.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "CliRun.h"
#include "support/TestSupport.h"

namespace kalivor::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> HiddenEntries(const TTempDir& Dir) {
  std::vector<std::string> hidden;
  for (const std::string& name : Dir.Entries())
    if (name.front() == '.') hidden.push_back(name);
  return hidden;
}

TEST(CliInterrupt, RemovesTheTemporaryFileOfTheSaveInProgress) {
  struct TCase {
    int Signal;  // 0: the test lets the save finish
    const char* To;
    int ExitCode;
  };
  const TCase cases[] = {{SIGINT, "text", 130}, {SIGTERM, "binary", 143}, {0, "text", 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Signal ? strsignal(c.Signal) : "no signal") + ", " + c.To);
    TTempDir dir;
    fs::copy_file(ExampleFile("wave-binary.seq"), dir.File("wave.seq"));
    WriteText(dir.File("out.seq"), "old");
    const std::string pause = dir.File("pause");
    ASSERT_EQ(mkfifo((pause + ".ready").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((pause + ".go").c_str(), 0600), 0);
    const char* asan = std::getenv("ASAN_OPTIONS");
    const pid_t child = StartCli({"convert", "wave.seq", "--to", c.To, "--force", "-o", "out.seq"},
                                 dir.Path().string(),
                                 {std::string("LD_PRELOAD=") + KALIVOR_PAUSE_LIBRARY,
                                  "KALIVOR_TEST_PAUSE_BEFORE_RENAME=" + pause,
                                  // The sanitizers' runtime would insist on being loaded first.
                                  std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0"});
    // Waits until the tool is about to commit (a tool that failed earlier leaves this test to its
    // time-out).
    const int ready = open((pause + ".ready").c_str(), O_RDONLY);
    ASSERT_GE(ready, 0);
    char word = 0;
    ASSERT_EQ(read(ready, &word, 1), 1);
    close(ready);
    // Mid-save: the whole output waits in one hidden temporary file; the target is untouched.
    ASSERT_EQ(HiddenEntries(dir).size(), 1u);
    EXPECT_EQ(HiddenEntries(dir)[0].rfind(".out.seq.", 0), 0u) << HiddenEntries(dir)[0];
    EXPECT_EQ(ReadText(dir.File("out.seq")), "old");

    if (c.Signal) {
      ASSERT_EQ(kill(child, c.Signal), 0);
    } else {
      const int go = open((pause + ".go").c_str(), O_WRONLY);
      ASSERT_GE(go, 0);
      ASSERT_EQ(write(go, "g", 1), 1);
      close(go);
    }
    EXPECT_EQ(WaitForChild(child), c.ExitCode);
    EXPECT_TRUE(HiddenEntries(dir).empty()) << HiddenEntries(dir)[0];
    if (c.Signal) {
      EXPECT_EQ(ReadText(dir.File("out.seq")), "old");
    } else {
      EXPECT_NE(ReadText(dir.File("out.seq")), "old");
      EXPECT_EQ(ReadText(dir.File("out.seq")).rfind("AWSQ Version=1", 0), 0u);
    }
  }
}

}  // namespace
}  // namespace kalivor::test
