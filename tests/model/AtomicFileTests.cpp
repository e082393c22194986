// Saving through the atomic file: through symbolic links, keeping the target's permissions and
// owner, with a temporary name that fits wherever the target's fits, into streams, and cleaned up
// when the process is interrupted in the middle of a save.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/sysmacros.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "model/AtomicFile.h"
#include "model/SeqAnimation.h"
#include "support/SeqBinaryBytes.h"
#include "support/TestSupport.h"

namespace kalivor {
namespace {

namespace fs = std::filesystem;
using test::ReadText;
using test::TTempDir;
using test::WriteText;

std::string ErrorOf(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const ESeqError& e) {
    return e.what();
  }
  return "(no error)";
}

void SaveBytes(const std::string& FileName, const std::string& Text) {
  TAtomicFile file(FileName);
  file.Write(reinterpret_cast<const uint8_t*>(Text.data()), Text.size());
  file.Commit();
}

mode_t ModeOf(const std::string& FileName) {
  struct stat status {};
  EXPECT_EQ(stat(FileName.c_str(), &status), 0) << FileName;
  return status.st_mode & 07777;
}

// Sets the process's umask while alive.
class TUmask {
 public:
  explicit TUmask(mode_t Mask) : Previous(umask(Mask)) {}
  ~TUmask() { umask(Previous); }
  TUmask(const TUmask&) = delete;
  TUmask& operator=(const TUmask&) = delete;

 private:
  mode_t Previous;
};

// The three ways the model writes a file, each with what it writes.
struct TWriter {
  const char* Name;
  std::function<void(const std::string&)> Save;
  std::function<std::string()> Expected;
};

std::vector<TWriter> Writers() {
  auto loaded = [] {
    auto anim = std::make_shared<TSeqAnimation>();
    anim->LoadBinaryFromBuffer(test::SmallSeqFile());
    return anim;
  };
  auto binary = [](const std::vector<uint8_t>& Bytes) { return std::string(Bytes.begin(), Bytes.end()); };
  return {
      {"bytes", [](const std::string& f) { SaveBytes(f, "new bytes"); }, [] { return std::string("new bytes"); }},
      {"binary", [loaded](const std::string& f) { loaded()->SaveBinary(f); },
       [binary] { return binary(test::SmallSeqFile()); }},
      {"text", [loaded](const std::string& f) { loaded()->SaveText(false, -1, 1.0, f); },
       [loaded] { return loaded()->SaveTextToString(false, -1, 1.0); }},
  };
}

TEST(AtomicFile, SavesThroughSymbolicLinksKeepingThemAndTheTargetsMode) {
  struct TCase {
    const char* Shape;
    // The link to save to, and the links it is made of: {link, what it points to}, made in order.
    std::string Link;
    std::vector<std::pair<std::string, std::string>> Links;
  };
  const TCase cases[] = {
      {"relative link", "a/link.seq", {{"a/link.seq", "real.seq"}}},
      {"absolute link", "a/link.seq", {{"a/link.seq", "<root>/a/real.seq"}}},
      {"chain of links", "a/first.seq", {{"a/first.seq", "second.seq"}, {"a/second.seq", "real.seq"}}},
      {"link into another folder", "b/link.seq", {{"b/link.seq", "../a/real.seq"}}},
      {"link through a linked folder", "c/real.seq", {{"c", "a"}}},
  };
  for (const TWriter& writer : Writers()) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(writer.Name) + ", " + c.Shape);
      TTempDir dir;
      fs::create_directory(dir.File("a"));
      fs::create_directory(dir.File("b"));
      const std::string real = dir.File("a/real.seq");
      WriteText(real, "old");
      ASSERT_EQ(chmod(real.c_str(), 0600), 0);
      std::vector<std::pair<std::string, std::string>> links;
      for (auto [link, to] : c.Links) {
        if (to.rfind("<root>", 0) == 0) to = dir.Path().string() + to.substr(6);
        fs::create_symlink(to, dir.File(link));
        links.emplace_back(dir.File(link), to);
      }
      writer.Save(dir.File(c.Link));
      EXPECT_EQ(ReadText(real), writer.Expected());
      EXPECT_EQ(ModeOf(real), 0600u);
      for (const auto& [link, to] : links) {
        ASSERT_TRUE(fs::is_symlink(link)) << link << " was replaced";
        EXPECT_EQ(fs::read_symlink(link).string(), to);
      }
      // No temporary file (a hidden one) stayed behind in any folder.
      for (const auto& e : fs::recursive_directory_iterator(dir.Path()))
        EXPECT_NE(e.path().filename().string().front(), '.') << e.path();
    }
  }
}

TEST(AtomicFile, TemporaryFileGoesBesideTheFileTheLinkPointsTo) {
  TTempDir dir;
  fs::create_directory(dir.File("a"));
  fs::create_directory(dir.File("b"));
  WriteText(dir.File("a/real.seq"), "old");
  fs::create_symlink("../a/real.seq", dir.File("b/link.seq"));
  TAtomicFile file(dir.File("b/link.seq"));
  ASSERT_FALSE(file.TemporaryName().empty());
  EXPECT_TRUE(fs::exists(dir.File("a/" + file.TemporaryName())));
  EXPECT_FALSE(fs::exists(dir.File("b/" + file.TemporaryName())));
  file.Commit();
  EXPECT_FALSE(fs::exists(dir.File("a/" + file.TemporaryName())));
}

TEST(AtomicFile, LinkToAMissingFileCreatesItAndALoopFails) {
  TTempDir dir;
  fs::create_symlink("new.seq", dir.File("dangling.seq"));
  SaveBytes(dir.File("dangling.seq"), "made");
  EXPECT_TRUE(fs::is_symlink(dir.File("dangling.seq")));
  EXPECT_EQ(ReadText(dir.File("new.seq")), "made");

  fs::create_symlink("loop2.seq", dir.File("loop1.seq"));
  fs::create_symlink("loop1.seq", dir.File("loop2.seq"));
  EXPECT_EQ(ErrorOf([&] { SaveBytes(dir.File("loop1.seq"), "x"); }),
            "Cannot create \"" + dir.File("loop1.seq") + "\": Too many levels of symbolic links");
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"dangling.seq", "loop1.seq", "loop2.seq", "new.seq"}));
}

TEST(AtomicFile, ExistingFileKeepsItsModeAndNewFileFollowsTheUmask) {
  struct TCase {
    bool Exists;
    mode_t Mode;  // of the existing file, or the umask for a new one
    mode_t Expected;
  };
  const TCase cases[] = {
      {true, 0600, 0600}, {true, 0640, 0640}, {true, 0604, 0604}, {true, 0444, 0444},
      {true, 0755, 0755}, {true, 0666, 0666}, {false, 022, 0644}, {false, 077, 0600},
      {false, 027, 0640}, {false, 0, 0666},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Exists ? "existing file " : "umask ") + std::to_string(c.Mode));
    TTempDir dir;
    const std::string target = dir.File("anim.seq");
    // Whatever umask the tests run with, an existing file's mode must not follow it.
    const TUmask mask(c.Exists ? 077 : c.Mode);
    if (c.Exists) {
      WriteText(target, "old");
      ASSERT_EQ(chmod(target.c_str(), c.Mode), 0);
    }
    SaveBytes(target, "new");
    EXPECT_EQ(ReadText(target), "new");
    EXPECT_EQ(ModeOf(target), c.Expected);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"anim.seq"});
  }
}

TEST(AtomicFile, ExistingFileKeepsItsOwnerAndGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "only a privileged process may give a file to another owner";
  TTempDir dir;
  const std::string target = dir.File("anim.seq");
  WriteText(target, "old");
  ASSERT_EQ(chown(target.c_str(), 12345, 23456), 0);
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  SaveBytes(target, "new");
  struct stat status {};
  ASSERT_EQ(stat(target.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 12345u);
  EXPECT_EQ(status.st_gid, 23456u);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadText(target), "new");
}

TEST(AtomicFile, TemporaryNameFitsWheneverTheTargetsNameFits) {
  const long nameMax = pathconf(fs::temp_directory_path().c_str(), _PC_NAME_MAX);
  ASSERT_GT(nameMax, 16);
  const auto max = static_cast<size_t>(nameMax);
  auto repeat = [](const std::string& Piece, size_t Count) {
    std::string s;
    for (size_t i = 0; i < Count; ++i) s += Piece;
    return s;
  };
  // Names near the limit, some of them of characters of two and three bytes, so that a cut in
  // the middle of one shows.
  const std::string names[] = {
      "a",
      repeat("b", max - 20),
      repeat("c", max - 14),
      repeat("d", max - 6),
      repeat("e", max - 4) + ".seq",
      repeat("\xC3\xA9", max / 2) + (max % 2 ? "x" : ""),
      repeat("\xE2\x82\xAC", max / 3) + repeat("y", max % 3),
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(std::to_string(name.size()) + " bytes");
    ASSERT_LE(name.size(), max);
    TTempDir dir;
    const std::string target = dir.File(name);
    {
      TAtomicFile file(target);
      EXPECT_LE(file.TemporaryName().size(), max);
      // Hidden, and never the target's own name.
      EXPECT_EQ(file.TemporaryName().front(), '.');
      EXPECT_NE(file.TemporaryName(), name);
      file.Write(reinterpret_cast<const uint8_t*>("long"), 4);
      file.Commit();
    }
    EXPECT_EQ(ReadText(target), "long");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{name});
  }
  // A name that does not fit fails as the system says, and leaves nothing.
  TTempDir dir;
  const std::string tooLong = dir.File(repeat("z", max + 1));
  EXPECT_EQ(ErrorOf([&] { SaveBytes(tooLong, "x"); }), "Cannot create \"" + tooLong + "\": File name too long");
  EXPECT_TRUE(dir.Entries().empty());
}

TEST(AtomicFile, StreamsAreWrittenStraightAndOtherSpecialFilesRefused) {
  TTempDir dir;
  // A pipe with a reader: its bytes arrive there, and the pipe stays a pipe.
  const std::string fifo = dir.File("pipe.seq");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  SaveBytes(fifo, "through the pipe");
  char buffer[64] = {};
  EXPECT_EQ(read(reader, buffer, sizeof buffer), 16);
  EXPECT_EQ(std::string(buffer), "through the pipe");
  close(reader);
  EXPECT_TRUE(fs::is_fifo(fifo));

  // A device, even for a process that could replace it. A privileged run makes its own node, so
  // that a fault here could never replace the system's /dev/null; elsewhere /dev cannot be
  // written to anyway.
  std::string device = dir.File("null");
  if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) device = "/dev/null";
  SaveBytes(device, "nothing");
  EXPECT_TRUE(fs::is_character_file(device));
  if (device != "/dev/null") fs::remove(device);

  const std::string socketName = dir.File("socket.seq");
  const test::TBoundSocket listener(socketName);
  ASSERT_TRUE(listener.Bound());
  EXPECT_EQ(ErrorOf([&] { SaveBytes(socketName, "x"); }),
            "Cannot create \"" + socketName + "\": it is not a regular file");
  EXPECT_TRUE(fs::is_socket(socketName));
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"pipe.seq", "socket.seq"}));
}

// The system's calls, each noted as it is made: "sync file", "sync folder" (told apart by what
// the handle is) or "rename"; the call numbered FailAt (from 0) fails with EIO instead.
class TNotedCalls : public TAtomicFileCalls {
 public:
  std::vector<std::string> Calls;
  int FailAt = -1;

  int Sync(int Fd) override {
    struct stat status {};
    const bool folder = fstat(Fd, &status) == 0 && S_ISDIR(status.st_mode);
    if (Failing(folder ? "sync folder" : "sync file")) return -1;
    return TAtomicFileCalls::Sync(Fd);
  }
  int Rename(int FolderFd, const char* From, const char* To) override {
    if (Failing("rename")) return -1;
    return TAtomicFileCalls::Rename(FolderFd, From, To);
  }

 private:
  bool Failing(const std::string& Call) {
    Calls.push_back(Call);
    if (static_cast<int>(Calls.size()) - 1 != FailAt) return false;
    errno = EIO;
    return true;
  }
};

// A save survives a power cut: the new file's bytes are on the disk before the rename makes it
// the target (or the target could be replaced by an empty file), and the folder, which holds the
// rename, is flushed after it. A failed flush of the file leaves the old target as it was.
TEST(AtomicFile, FlushesTheFileBeforeTheRenameAndTheFolderAfterIt) {
  TTempDir dir;
  const std::string target = dir.File("walk.seq");
  WriteText(target, "old");
  const auto save = [&](TNotedCalls& Calls) {
    TAtomicFile file(target, Calls);
    file.Write(reinterpret_cast<const uint8_t*>("new"), 3);
    file.Commit();
  };

  TNotedCalls calls;
  save(calls);
  EXPECT_EQ(calls.Calls, (std::vector<std::string>{"sync file", "rename", "sync folder"}));
  EXPECT_EQ(ReadText(target), "new");

  TNotedCalls failing;
  failing.FailAt = 0;
  EXPECT_EQ(ErrorOf([&] { save(failing); }), "Cannot write \"" + target + "\": Input/output error");
  EXPECT_EQ(failing.Calls, (std::vector<std::string>{"sync file"}));
  EXPECT_EQ(ReadText(target), "new");
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"walk.seq"}));

  // The rename is done once the folder is to be flushed: a failed flush of the folder cannot undo
  // it, and the save stands.
  TNotedCalls folderFails;
  folderFails.FailAt = 2;
  EXPECT_EQ(ErrorOf([&] { save(folderFails); }), "(no error)");
  EXPECT_EQ(folderFails.Calls, (std::vector<std::string>{"sync file", "rename", "sync folder"}));

  // A stream has nothing to flush and nothing to rename.
  TNotedCalls stream;
  TAtomicFile device("/dev/null", stream);
  device.Write(reinterpret_cast<const uint8_t*>("x"), 1);
  device.Commit();
  EXPECT_TRUE(stream.Calls.empty());
}

// A child process saves to Target: it writes part of the file, tells the test through Ready, and
// waits for the test's word on Go before it writes the rest and commits: a slow sink under the
// test's control. Returns the child's process id.
pid_t StartSlowSave(const std::string& Target, int Ready, int Go, bool IgnoreTerm) {
  const pid_t child = fork();
  if (child != 0) return child;
  if (IgnoreTerm) signal(SIGTERM, SIG_IGN);
  RemoveUnfinishedSavesOnInterrupt();
  try {
    TAtomicFile file(Target);
    file.Write(reinterpret_cast<const uint8_t*>("half"), 4);
    char word = 'r';
    if (write(Ready, &word, 1) != 1) _exit(3);
    if (read(Go, &word, 1) != 1) _exit(4);
    file.Write(reinterpret_cast<const uint8_t*>(" and the rest"), 13);
    file.Commit();
  } catch (...) {
    _exit(5);
  }
  _exit(0);
}

TEST(AtomicFile, InterruptRemovesTheTemporaryFileAndEndsByTheSignal) {
  struct TCase {
    int Signal;
    bool IgnoreTerm;
    bool Ends;
  };
  const TCase cases[] = {
      {SIGINT, false, true},
      {SIGTERM, false, true},
      // A process started with SIGTERM ignored keeps ignoring it and finishes its save.
      {SIGTERM, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.Signal)) + (c.IgnoreTerm ? ", ignored" : ""));
    TTempDir dir;
    const std::string target = dir.File("anim.seq");
    WriteText(target, "old");
    int ready[2], go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    const pid_t child = StartSlowSave(target, ready[1], go[0], c.IgnoreTerm);
    ASSERT_GT(child, 0);
    close(ready[1]);
    close(go[0]);
    char word = 0;
    ASSERT_EQ(read(ready[0], &word, 1), 1) << "the child did not start its save";
    // Mid-save: the temporary file is there beside the untouched target.
    EXPECT_EQ(dir.Entries().size(), 2u);
    EXPECT_EQ(ReadText(target), "old");

    ASSERT_EQ(kill(child, c.Signal), 0);
    if (!c.Ends) {
      // The signal was ignored (or it would have ended the child before this word is read).
      ASSERT_EQ(write(go[1], "g", 1), 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(ready[0]);
    close(go[1]);
    if (c.Ends) {
      ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
      EXPECT_EQ(WTERMSIG(status), c.Signal);
      EXPECT_EQ(ReadText(target), "old");
    } else {
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 0);
      EXPECT_EQ(ReadText(target), "half and the rest");
    }
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"anim.seq"});
  }
}

}  // namespace
}  // namespace kalivor
