// Reading a whole file before either reader sees it: only regular files, never more than the
// documented bound, and the bytes land in one buffer of the file's exact size.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "model/FileRead.h"
#include "model/SeqAnimation.h"
#include "support/AllocationCounter.h"
#include "support/TestSupport.h"

// Every operator new of this program is counted (support/AllocationCounter), so that a test sees
// how many bytes one read asked for in all and the most it held at a time.
using kalivor::test::gLiveBytes;
using kalivor::test::gPeakBytes;
using kalivor::test::gRequestedBytes;

namespace kalivor {
namespace {

namespace fs = std::filesystem;
using test::TTempDir;

std::string ReadError(const std::string& FileName, uint64_t MaxBytes = kMaxSeqFileBytes) {
  try {
    ReadWholeFile(FileName, MaxBytes);
  } catch (const ESeqError& e) {
    return e.what();
  }
  return "(read without error)";
}

std::string MapError(const std::string& FileName, uint64_t MaxBytes = kMaxSeqFileBytes) {
  try {
    MapWholeFile(FileName, MaxBytes);
  } catch (const ESeqError& e) {
    return e.what();
  }
  return "(read without error)";
}

std::string Quoted(const std::string& Name) { return "\"" + Name + "\""; }

std::vector<uint8_t> Pattern(size_t Size) {
  std::vector<uint8_t> bytes(Size);
  for (size_t i = 0; i < Size; ++i) bytes[i] = static_cast<uint8_t>((i * 131 + i / 251) & 0xFF);
  return bytes;
}

TEST(FileRead, TakesOneBufferOfTheFilesExactSize) {
  // Sizes around the reading chunk of 64 KiB, and one of a few megabytes that is no multiple of it.
  const size_t sizes[] = {0, 1, 65535, 65536, 65537, 3 * 1024 * 1024 + 123};
  TTempDir dir;
  for (const size_t size : sizes) {
    SCOPED_TRACE(size);
    const std::string name = dir.File("file" + std::to_string(size) + ".seq");
    const std::vector<uint8_t> content = Pattern(size);
    test::WriteBytes(name, content);
    const size_t before = gRequestedBytes.load();
    const size_t liveBefore = gLiveBytes.load();
    gPeakBytes.store(liveBefore);
    const std::vector<uint8_t> read = ReadWholeFile(name);
    const size_t requested = gRequestedBytes.load() - before;
    EXPECT_EQ(read, content);
    EXPECT_EQ(read.capacity(), size);
    // The buffer itself, and no second copy of the bytes on the way, not even for a moment.
    EXPECT_EQ(requested, size);
    EXPECT_EQ(gPeakBytes.load() - liveBefore, size);
  }
}

TEST(FileRead, RefusesEverythingButRegularFiles) {
  TTempDir dir;
  const std::string fifo = dir.File("pipe.seq");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A socket file cannot even be opened for reading; it is refused all the same.
  const std::string socketName = dir.File("socket.seq");
  const test::TBoundSocket listener(socketName);
  ASSERT_TRUE(listener.Bound());
  fs::create_symlink("/dev/zero", dir.File("zero-link.seq"));

  // Each would read for ever, wait for a writer, or read as an empty file.
  for (const std::string& name : {std::string("/dev/zero"), std::string("/dev/null"), fifo, socketName,
                                   dir.File("zero-link.seq")}) {
    EXPECT_EQ(ReadError(name), "Cannot open " + Quoted(name) + ": it is not a regular file");
    EXPECT_EQ(MapError(name), ReadError(name));
    // The loader passes the message on unchanged.
    TSeqAnimation anim;
    try {
      anim.LoadFromFile(name);
      ADD_FAILURE() << name << " loaded";
    } catch (const ESeqError& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot open " + Quoted(name) + ": it is not a regular file");
    }
  }
  // Folders and missing files keep their messages.
  EXPECT_EQ(ReadError(dir.Path().string()), "Cannot open " + Quoted(dir.Path().string()) + ": Is a directory");
  EXPECT_EQ(ReadError(dir.File("missing.seq")),
            "Cannot open " + Quoted(dir.File("missing.seq")) + ": No such file or directory");
}

TEST(FileRead, SizeBoundHoldsTheBiggestTextFileTheSampleLimitAllows) {
  // One scaled joint with locations of up to a million units, turned by an odd axis, over two
  // frames far apart: the widest row that the text writer makes for values of a real figure.
  const std::string wide =
      "AWSQ Version=1 Limbs=1 Duration=2000000000\r\n"
      "pelvis frames=2\r\n"
      "0 -0.57735 -0.57735 -0.57735 359.9999 -99999.9999 -99999.9999 -99999.9999 -999.999999 -999.999999 -999.999999\r\n"
      "2000000000 -0.57735 -0.57735 -0.57735 180.0001 -99999.9999 -99999.9999 99999.9999 -999.999999 -999.999999 "
      "-999.999999\r\n";
  TSeqAnimation anim;
  ASSERT_TRUE(anim.LoadTextFromBuffer(wide, "wide.seq"));
  const std::string written = anim.SaveTextToString(false, -1, 1.0);
  size_t widestRow = 0;
  for (size_t start = written.find("\r\n") + 2; start < written.size();) {
    const size_t end = written.find("\r\n", start) + 2;
    widestRow = std::max(widestRow, end - start);
    start = end;
  }
  EXPECT_GE(widestRow, size_t{100}) << written;
  // A file of as many such rows as the sample limit allows stays within the bound.
  EXPECT_GE(kMaxSeqFileBytes, static_cast<uint64_t>(kMaxSamples) * widestRow) << "row of " << widestRow;
}

TEST(FileRead, FileAboveTheBoundFailsBeforeItIsRead) {
  TTempDir dir;
  struct TCase {
    uint64_t Size, MaxBytes;
    bool Reads;
  };
  const TCase cases[] = {
      {100, 100, true},
      {101, 100, false},
      {0, 0, true},
      {1, 0, false},
      // The real bound, on a sparse file that takes no room on the disk.
      {kMaxSeqFileBytes + 1, kMaxSeqFileBytes, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Size) + " bytes, bound " + std::to_string(c.MaxBytes));
    const std::string name = dir.File("sized.seq");
    test::WriteBytes(name, {});
    fs::resize_file(name, c.Size);
    const size_t before = gRequestedBytes.load();
    const std::string error = ReadError(name, c.MaxBytes);
    const size_t requested = gRequestedBytes.load() - before;
    EXPECT_EQ(MapError(name, c.MaxBytes), error);
    if (c.Reads) {
      EXPECT_EQ(error, "(read without error)");
    } else {
      EXPECT_EQ(error, "Cannot open " + Quoted(name) + ": it holds " + std::to_string(c.Size) +
                           " bytes, more than the " + std::to_string(c.MaxBytes) + " that a SEQ file may hold");
      EXPECT_LT(requested, size_t{4096}) << "a buffer was taken for a file that is refused";
    }
  }
}

TEST(FileRead, MappedBytesAreTheFileWithoutABufferOfItsSize) {
  TTempDir dir;
  for (const size_t size : {size_t{0}, size_t{1}, size_t{4096}, size_t{3 * 1024 * 1024 + 123}}) {
    SCOPED_TRACE(size);
    const std::string name = dir.File("mapped" + std::to_string(size) + ".seq");
    const std::vector<uint8_t> content = Pattern(size);
    test::WriteBytes(name, content);
    const size_t before = gRequestedBytes.load();
    TFileBytes bytes = MapWholeFile(name);
    EXPECT_LT(gRequestedBytes.load() - before, size_t{4096});
    EXPECT_TRUE(std::equal(bytes.Bytes().begin(), bytes.Bytes().end(), content.begin(), content.end()));
    // Handed on, the bytes stay where they are and stay valid.
    const uint8_t* first = bytes.Bytes().data();
    TFileBytes moved = std::move(bytes);
    EXPECT_TRUE(bytes.Bytes().empty());
    EXPECT_EQ(moved.Bytes().data(), first);
    EXPECT_TRUE(std::equal(moved.Bytes().begin(), moved.Bytes().end(), content.begin(), content.end()));
    EXPECT_FALSE(moved.Changed());
  }
}

// Another program may shorten a file while it is mapped; the pages it cut off would end the
// process (SIGBUS) when the reader touches them. They read as zeros instead, and the change shows.
TEST(FileRead, AFileShortenedWhileMappedReadsAsZerosAndSaysSo) {
  TTempDir dir;
  const long page = sysconf(_SC_PAGESIZE);
  ASSERT_GT(page, 0);
  const size_t size = static_cast<size_t>(page) * 3 + 100, kept = static_cast<size_t>(page) + 10;
  const std::string name = dir.File("shrinking.seq");
  const std::vector<uint8_t> content = Pattern(size);
  test::WriteBytes(name, content);
  TFileBytes bytes = MapWholeFile(name);
  ASSERT_EQ(bytes.Bytes().size(), size);
  ASSERT_EQ(truncate(name.c_str(), static_cast<off_t>(kept)), 0);
  std::vector<uint8_t> seen(bytes.Bytes().begin(), bytes.Bytes().end());
  EXPECT_TRUE(bytes.Changed());
  EXPECT_TRUE(std::equal(seen.begin(), seen.begin() + static_cast<std::ptrdiff_t>(kept), content.begin()));
  EXPECT_TRUE(std::all_of(seen.begin() + static_cast<std::ptrdiff_t>(kept), seen.end(), [](uint8_t b) { return b == 0; }));

  // A file that keeps its size reads whole and unchanged.
  const std::string steady = dir.File("steady.seq");
  test::WriteBytes(steady, content);
  TFileBytes steadyBytes = MapWholeFile(steady);
  EXPECT_TRUE(std::equal(steadyBytes.Bytes().begin(), steadyBytes.Bytes().end(), content.begin(), content.end()));
  EXPECT_FALSE(steadyBytes.Changed());
}

TEST(FileRead, ABusErrorElsewhereStillEndsTheProcess) {
  TTempDir dir;
  const long page = sysconf(_SC_PAGESIZE);
  const std::string name = dir.File("other.seq");
  test::WriteBytes(name, Pattern(static_cast<size_t>(page) * 2));
  // The handler is in place once a file has been mapped.
  const TFileBytes guarded = MapWholeFile(name);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A mapping of this process's own that nothing guards, cut short under it.
    const int fd = open(name.c_str(), O_RDONLY);
    const auto* bytes = static_cast<const volatile uint8_t*>(
        mmap(nullptr, static_cast<size_t>(page) * 2, PROT_READ, MAP_SHARED, fd, 0));
    if (fd < 0 || bytes == MAP_FAILED || truncate(name.c_str(), 0) != 0) _exit(3);
    const uint8_t b = bytes[page];
    _exit(b == 0 ? 0 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Ended by the signal, or by the sanitizers' report of it: never a normal end.
  EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
}

}  // namespace
}  // namespace kalivor
