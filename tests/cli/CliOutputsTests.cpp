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
    // Known paths get a fixed first field of 1 and their shared number, with no path kept; unknown
    // paths get 0, 0 and their own spelling. The cases below rely on two unknown paths matching
    // only when spelled alike, as with "two new outputs of one name".
    return found == Files.end() ? TFileIdentity{0, 0, Path} : TFileIdentity{1, static_cast<uint64_t>(found->second), {}};
  };
}

// Each case gives the inputs, either an -o file or an --out-dir, the fake file map, and either the
// expected usage error or one InPlace flag per input.
TEST(CliOutputs, OutputMayReplaceItsOwnInputAndNoOtherFile) {
  struct TCase {
    const char* Shape;
    std::vector<std::string> Inputs;
    std::string OutputFile, OutputDir;
    std::map<std::string, int> Files;
    // When Error is empty the plan must succeed and InPlace is compared entry by entry; when it is
    // set InPlace stays empty and the message must match exactly.
    std::string Error;             // empty: the plan stands
    std::vector<bool> InPlace;
  };
  // In "a folder converted in place", p.seq and ./p.seq share number 1, so the planned output is
  // the input's own file and InPlace is true. In "output is a later input", out/p.seq shares
  // number 2 with b/q.seq, which is another input, so the plan is refused.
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
  // The trace names the failing shape, since several cases share inputs and messages.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Shape);
    try {
      const std::vector<TConvertOutput> plan =
          PlanOutputs(c.Inputs, c.OutputFile, c.OutputDir, cli::EOutputKind::Binary, FakeFiles(c.Files));
      // Reaching this line means PlanOutputs returned, so an error case that failed to throw shows
      // up here as a non-empty expected Error.
      EXPECT_EQ(c.Error, "") << "no usage error";
      ASSERT_EQ(plan.size(), c.Inputs.size());
      for (size_t i = 0; i < plan.size(); ++i) EXPECT_EQ(plan[i].InPlace, c.InPlace[i]) << i;
    } catch (const EUsageError& e) {
      EXPECT_EQ(std::string(e.what()), c.Error);
    }
  }
}

// The folder is dropped and the extension is swapped for the kind's. An input already carrying
// that extension in any case keeps its spelling: walk.SEQ to Binary stays walk.SEQ. Only the last
// extension goes, so a.b.txt becomes a.b.seq, and a name without one just gains it.
TEST(CliOutputs, AnOutputInAFolderTakesTheExtensionOfItsKind) {
  struct TCase {
    std::string Input;
    cli::EOutputKind To;
    std::string Name;
  };
  const TCase cases[] = {
      {"in/take.bvh", cli::EOutputKind::Binary, "take.seq"}, {"take.BVH", cli::EOutputKind::Text, "take.seq"},
      {"walk.seq", cli::EOutputKind::Bvh, "walk.bvh"},       {"walk.SEQ", cli::EOutputKind::Binary, "walk.SEQ"},
      {"take.Bvh", cli::EOutputKind::Bvh, "take.Bvh"},       {"a.b.txt", cli::EOutputKind::Text, "a.b.seq"},
      {"noext", cli::EOutputKind::Bvh, "noext.bvh"},
      {"walk.seq", cli::EOutputKind::GltfBinary, "walk.glb"}, {"walk.seq", cli::EOutputKind::GltfText, "walk.gltf"},
      {"in/take.bvh", cli::EOutputKind::GltfText, "take.gltf"}, {"walk.GLB", cli::EOutputKind::GltfBinary, "walk.GLB"},
  };
  for (const TCase& c : cases) EXPECT_EQ(cli::OutputNameInFolder(c.Input, c.To), c.Name) << c.Input;
}

// Each input costs exactly two look-ups, its own and its output's, so 200 inputs give 400 calls
// and 400 inputs give 800. A check that compares pairs would grow faster than this.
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
        // With --out-dir "in" each output path equals its input path, so the map needs only the
        // inputs. With "out" every output is unknown and therefore new.
        files[inputs.back()] = static_cast<int>(i);  // in place, the output is the same path
      }
      const cli::TIdentify fake = FakeFiles(files);
      size_t& count = calls[s];
      const auto plan =
          PlanOutputs(inputs, "", inPlace ? "in" : "out", cli::EOutputKind::Binary,
                      [&](const std::string& Path) { return ++count, fake(Path); });
      ASSERT_EQ(plan.size(), sizes[s]);
      EXPECT_EQ(plan.back().InPlace, inPlace);
    }
    EXPECT_EQ(calls[0], 2 * sizes[0]) << (inPlace ? "in place" : "new outputs");
    EXPECT_EQ(calls[1], 2 * sizes[1]) << (inPlace ? "in place" : "new outputs");
  }
}

// This runs on a real temporary folder. Existing files match through soft links, hard links, a
// linked folder and dot segments. Files that do not exist match by their resolved folder and name,
// so a dangling link matches the missing file it points to.
TEST(CliOutputs, IdentityFollowsLinksAndTellsMissingFilesByFolderAndName) {
  TTempDir dir;
  fs::create_directory(dir.File("a"));
  WriteText(dir.File("a/real.seq"), "x");
  WriteText(dir.File("a/other.seq"), "x");
  fs::create_symlink("a/real.seq", dir.File("soft.seq"));
  fs::create_hard_link(dir.File("a/real.seq"), dir.File("hard.seq"));
  fs::create_symlink("a", dir.File("folder-link"));
  // The link points to a/new.seq, which is never created; it stands for an output that does not
  // exist yet.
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

// This is the end-to-end form of "output is a later input": b/q.seq links to out/p.seq, so
// converting a/p.seq into out would overwrite the second input before it is read.
TEST(CliOutputs, BatchThatWouldOverwriteAnotherInputIsAUsageError) {
  TTempDir dir;
  for (const char* folder : {"a", "b", "out"}) fs::create_directory(dir.File(folder));
  WriteBytes(dir.File("a/p.seq"), SmallSeqFile());
  WriteBytes(dir.File("out/p.seq"), SmallSeqFile());
  fs::create_symlink("../out/p.seq", dir.File("b/q.seq"));
  const std::vector<uint8_t> before = ReadBytes(dir.File("out/p.seq"));
  // --force only allows replacing files that are not inputs, so both runs must end with exit code
  // 2 and the same message.
  for (const bool force : {false, true}) {
    std::vector<std::string> args = {"convert", "a/p.seq", "b/q.seq", "--to", "text", "--out-dir", "out"};
    if (force) args.push_back("--force");
    const TCliRun run = RunCli(args, dir.Path().string());
    EXPECT_EQ(run.ExitCode, 2) << run.Out << run.Err;
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err,
              "a/p.seq would be written to out/p.seq, which is also the input b/q.seq\n"
              "Run with --help for more information.\n");
    // The linked input keeps its bytes, and out holds one entry, so no output or partial file was
    // left behind.
    EXPECT_EQ(ReadBytes(dir.File("out/p.seq")), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.File("out")), fs::directory_iterator()), 1);
  }
}

// With --out-dir an output takes the extension of its kind, so converting a file beside itself
// into another kind writes a new file; an output that is its own input of another kind is refused
// before anything is written, --force or not; an existing file is replaced only with --force.
TEST(CliOutputs, AnOutputOfAnotherKindNeverReplacesItsInput) {
  // Each case runs in a fresh temporary folder with a BVH, a SEQ, a SEQ without an extension, a
  // link to walk.seq, and old/take.seq holding a marker text.
  struct TCase {
    const char* Shape;
    std::vector<std::string> Args;  // after "convert"
    int ExitCode;
    std::string Err;
    std::string Written;  // the file the conversion wrote, or empty
  };
  // A refusal because an output is its own input carries the usage hint. The "exists already"
  // failure in the table does not.
  const std::string takeRefused =
      "take.bvh would be written to take.bvh, which is that input: a BVH file is never replaced by a SEQ file\n"
      "Run with --help for more information.\n";
  const std::string walkRefused =
      "walk.seq would be written to walk.seq, which is that input: a SEQ file is never replaced by a BVH file\n"
      "Run with --help for more information.\n";
  const TCase cases[] = {
      {"a BVH to binary in its own folder", {"take.bvh", "--to", "binary", "--out-dir", "."}, 0, "", "take.seq"},
      {"a BVH to text in its own folder", {"take.bvh", "--to", "text", "--out-dir", "."}, 0, "", "take.seq"},
      {"a SEQ to BVH in its own folder", {"walk.seq", "--to", "bvh", "--out-dir", "."}, 0, "", "walk.bvh"},
      {"a SEQ without extension to BVH", {"noext", "--to", "bvh", "--out-dir", "out"}, 0, "", "out/noext.bvh"},
      {"a BVH to binary elsewhere", {"take.bvh", "--to", "binary", "--out-dir", "out"}, 0, "", "out/take.seq"},
      {"a BVH named as its own binary output", {"take.bvh", "--to", "binary", "-o", "take.bvh"}, 2, takeRefused, ""},
      {"the same with --force", {"take.bvh", "--to", "binary", "--force", "-o", "take.bvh"}, 2, takeRefused, ""},
      {"a SEQ named as its own BVH output", {"walk.seq", "--to", "bvh", "--force", "-o", "walk.seq"}, 2, walkRefused,
       ""},
      {"a SEQ as its own BVH output through a link", {"walk.seq", "--to", "bvh", "--force", "-o", "link.seq"}, 2,
       "walk.seq would be written to link.seq, which is that input: a SEQ file is never replaced by a BVH file\n"
       "Run with --help for more information.\n",
       ""},
      {"an existing output of the new kind", {"take.bvh", "--to", "binary", "--out-dir", "old"}, 1,
       "take.bvh: old/take.seq exists already; --force replaces it\n", ""},
      {"the same with --force", {"take.bvh", "--to", "binary", "--force", "--out-dir", "old"}, 0, "", "old/take.seq"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Shape);
    TTempDir dir;
    fs::copy_file(TestDataFile("bvh/tpose-sl.bvh"), dir.File("take.bvh"));
    fs::copy_file(ExampleFile("walk-text.seq"), dir.File("walk.seq"));
    fs::copy_file(ExampleFile("walk-text.seq"), dir.File("noext"));
    fs::create_symlink("walk.seq", dir.File("link.seq"));
    fs::create_directory(dir.File("out"));
    fs::create_directory(dir.File("old"));
    WriteText(dir.File("old/take.seq"), "keep me");
    // Both sources are read up front so that every case can prove its inputs were left untouched.
    const std::vector<uint8_t> take = ReadBytes(dir.File("take.bvh")), walk = ReadBytes(dir.File("walk.seq"));

    std::vector<std::string> args = {"convert"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const TCliRun run = RunCli(args, dir.Path().string());
    // Before any refusal, stderr may hold notes from the import. Exit-2 cases must match stderr in
    // full, exit-1 cases must contain the message, and successful runs must not mention an
    // existing file.
    EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Err;
    // The import's notes come first; what matters is the refusal, or that there is none.
    if (c.Err.empty())
      EXPECT_EQ(run.Err.find("exists"), std::string::npos) << run.Err;
    else if (c.ExitCode == 2)
      EXPECT_EQ(run.Err, c.Err);
    else
      EXPECT_NE(run.Err.find(c.Err), std::string::npos) << run.Err;
    EXPECT_EQ(ReadBytes(dir.File("take.bvh")), take);
    EXPECT_EQ(ReadBytes(dir.File("walk.seq")), walk);
    if (!c.Written.empty()) {
      if (!fs::exists(dir.File(c.Written))) {
        ADD_FAILURE() << c.Written << " was not written";
        // The content checks below would read a missing file, so the case is abandoned after one
        // failure.
        continue;
      }
      // For the forced case this proves the marker file was really replaced.
      EXPECT_NE(ReadText(dir.File(c.Written)), "keep me");
      // What was written reads back as its kind.
      if (fs::path(c.Written).extension() == ".seq")
        EXPECT_EQ(RunCli({"info", c.Written}, dir.Path().string()).ExitCode, 0);
      else
        EXPECT_EQ(ReadText(dir.File(c.Written)).rfind("HIERARCHY", 0), 0u);
    } else {
      // When nothing is written, whether the run was refused or stopped by an existing output, the
      // file under old keeps its marker text.
      EXPECT_EQ(ReadText(dir.File("old/take.seq")), "keep me");
    }
  }
}

}  // namespace
}  // namespace kalivor::test
