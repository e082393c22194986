// The outputs of a batch conversion are told apart from each other and from the inputs by file
// identity: an output may replace its own input and no other, whatever the paths look like.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "CliRun.h"
#include "cli/CliConvert.h"
#include "cli/CliOutputs.h"
#include "support/SeqBinaryBytes.h"
#include "support/TestSupport.h"

namespace kalivor::test {
namespace {

namespace fs = std::filesystem;
using cli::EUsageError;
using cli::PlanOutputs;
using cli::TConvertOutput;
using cli::TFileIdentity;

// A file system made of names: paths that name one file share a number; any other path is a
// file of its own.
cli::TIdentify FakeFiles(const std::map<std::string, int>& Files) {
  return [Files](const std::string& Path) {
    const auto found = Files.find(Path);
    return found == Files.end() ? TFileIdentity{0, 0, Path} : TFileIdentity{1, static_cast<uint64_t>(found->second), {}};
  };
}

TEST(CliOutputs, OutputMayReplaceItsOwnInputAndNoOtherFile) {
  struct TCase {
    const char* Shape;
    std::vector<std::string> Inputs;
    std::string OutputFile, OutputDir;
    std::map<std::string, int> Files;
    std::string Error;             // empty: the plan stands
    std::vector<bool> InPlace;
  };
  const TCase cases[] = {
      {"distinct new outputs", {"a/p.seq", "b/q.seq"}, "", "out", {{"a/p.seq", 1}, {"b/q.seq", 2}}, "", {false, false}},
      {"existing outputs that are no input", {"a/p.seq", "b/q.seq"}, "", "out",
       {{"a/p.seq", 1}, {"b/q.seq", 2}, {"out/p.seq", 3}, {"out/q.seq", 4}}, "", {false, false}},
      {"a folder converted in place", {"p.seq", "q.seq"}, "", ".",
       {{"p.seq", 1}, {"./p.seq", 1}, {"q.seq", 2}, {"./q.seq", 2}}, "", {true, true}},
      {"one file in place", {"p.seq"}, "./p.seq", "", {{"p.seq", 1}, {"./p.seq", 1}}, "", {true}},
      {"one file in place through a link", {"p.seq"}, "link.seq", "", {{"p.seq", 1}, {"link.seq", 1}}, "", {true}},
      // b/q.seq links to out/p.seq, which the first conversion writes before the second reads it.
      {"output is a later input", {"a/p.seq", "b/q.seq"}, "", "out",
       {{"a/p.seq", 1}, {"b/q.seq", 2}, {"out/p.seq", 2}},
       "a/p.seq would be written to out/p.seq, which is also the input b/q.seq", {}},
      // The first input is read before it is overwritten, but its own conversion is lost.
      {"output is an earlier input", {"a.seq", "b/a2.seq"}, "", "c",
       {{"a.seq", 1}, {"b/a2.seq", 2}, {"c/a2.seq", 1}},
       "b/a2.seq would be written to c/a2.seq, which is also the input a.seq", {}},
      // One file given under two names, converted in place under the first: the second read
      // would see the first conversion.
      {"one file as two inputs, one in place", {"a.seq", "x/link.seq"}, "", ".",
       {{"a.seq", 1}, {"x/link.seq", 1}, {"./a.seq", 1}},
       "a.seq would be written to ./a.seq, which is also the input x/link.seq", {}},
      {"one file as two inputs, both in place", {"a.seq", "link.seq"}, "", ".",
       {{"a.seq", 1}, {"link.seq", 1}, {"./a.seq", 1}, {"./link.seq", 1}},
       "a.seq and link.seq would both be written to ./link.seq", {}},
      {"two outputs that are one file", {"x/p.seq", "y/q.seq"}, "", "out",
       {{"x/p.seq", 1}, {"y/q.seq", 2}, {"out/p.seq", 3}, {"out/q.seq", 3}},
       "x/p.seq and y/q.seq would both be written to out/q.seq", {}},
      {"one name twice", {"a.seq", "a.seq"}, "", "y", {{"a.seq", 1}}, "a.seq and a.seq would both be written to y/a.seq", {}},
      {"two new outputs of one name", {"x/a.seq", "y/a.seq"}, "", "out", {{"x/a.seq", 1}, {"y/a.seq", 2}},
       "x/a.seq and y/a.seq would both be written to out/a.seq", {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Shape);
    try {
      const std::vector<TConvertOutput> plan = PlanOutputs(c.Inputs, c.OutputFile, c.OutputDir, FakeFiles(c.Files));
      EXPECT_EQ(c.Error, "") << "no usage error";
      ASSERT_EQ(plan.size(), c.Inputs.size());
      for (size_t i = 0; i < plan.size(); ++i) EXPECT_EQ(plan[i].InPlace, c.InPlace[i]) << i;
    } catch (const EUsageError& e) {
      EXPECT_EQ(std::string(e.what()), c.Error);
    }
  }
}

TEST(CliOutputs, EachFileIsIdentifiedOnce) {
  // Twice the files, twice the look-ups: the check stays linear however large the batch.
  for (const bool inPlace : {false, true}) {
    size_t calls[2] = {0, 0};
    const size_t sizes[2] = {200, 400};
    for (int s = 0; s < 2; ++s) {
      std::vector<std::string> inputs;
      std::map<std::string, int> files;
      for (size_t i = 0; i < sizes[s]; ++i) {
        inputs.push_back("in/f" + std::to_string(i) + ".seq");
        files[inputs.back()] = static_cast<int>(i);  // in place, the output is the same path
      }
      const cli::TIdentify fake = FakeFiles(files);
      size_t& count = calls[s];
      const auto plan =
          PlanOutputs(inputs, "", inPlace ? "in" : "out", [&](const std::string& Path) { return ++count, fake(Path); });
      ASSERT_EQ(plan.size(), sizes[s]);
      EXPECT_EQ(plan.back().InPlace, inPlace);
    }
    EXPECT_EQ(calls[0], 2 * sizes[0]) << (inPlace ? "in place" : "new outputs");
    EXPECT_EQ(calls[1], 2 * sizes[1]) << (inPlace ? "in place" : "new outputs");
  }
}

TEST(CliOutputs, IdentityFollowsLinksAndTellsMissingFilesByFolderAndName) {
  TTempDir dir;
  fs::create_directory(dir.File("a"));
  WriteText(dir.File("a/real.seq"), "x");
  WriteText(dir.File("a/other.seq"), "x");
  fs::create_symlink("a/real.seq", dir.File("soft.seq"));
  fs::create_hard_link(dir.File("a/real.seq"), dir.File("hard.seq"));
  fs::create_symlink("a", dir.File("folder-link"));
  fs::create_symlink("a/new.seq", dir.File("dangling.seq"));
  struct TCase {
    std::string A, B;
    bool Same;
  };
  const TCase cases[] = {
      {"a/real.seq", "soft.seq", true},
      {"a/real.seq", "hard.seq", true},
      {"a/real.seq", "folder-link/real.seq", true},
      {"a/real.seq", "a/../a/./real.seq", true},
      {"a/real.seq", "a/other.seq", false},
      {"a/new.seq", "dangling.seq", true},
      {"a/new.seq", "folder-link/new.seq", true},
      {"a/new.seq", "a/new2.seq", false},
      {"nosuch/x.seq", "nosuch/../nosuch/x.seq", true},
      {"nosuch/x.seq", "nosuch/y.seq", false},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(cli::IdentityOf(dir.File(c.A)) == cli::IdentityOf(dir.File(c.B)), c.Same) << c.A << " " << c.B;
  }
}

TEST(CliOutputs, BatchThatWouldOverwriteAnotherInputIsAUsageError) {
  TTempDir dir;
  for (const char* folder : {"a", "b", "out"}) fs::create_directory(dir.File(folder));
  WriteBytes(dir.File("a/p.seq"), SmallSeqFile());
  WriteBytes(dir.File("out/p.seq"), SmallSeqFile());
  fs::create_symlink("../out/p.seq", dir.File("b/q.seq"));
  const std::vector<uint8_t> before = ReadBytes(dir.File("out/p.seq"));
  for (const bool force : {false, true}) {
    std::vector<std::string> args = {"convert", "a/p.seq", "b/q.seq", "--to", "text", "--out-dir", "out"};
    if (force) args.push_back("--force");
    const TCliRun run = RunCli(args, dir.Path().string());
    EXPECT_EQ(run.ExitCode, 2) << run.Out << run.Err;
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err,
              "a/p.seq would be written to out/p.seq, which is also the input b/q.seq\n"
              "Run with --help for more information.\n");
    EXPECT_EQ(ReadBytes(dir.File("out/p.seq")), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.File("out")), fs::directory_iterator()), 1);
  }
}

}  // namespace
}  // namespace kalivor::test
