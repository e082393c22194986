#pragma once

// Writing a file so that it is either replaced whole or left as it was. Every file this program
// writes (animations of either kind, the settings file) goes through TAtomicFile.

#include <cstdint>
#include <string>

#include "model/SeqAnimation.h"

namespace kalivor {

// The file that a save to FileName writes: FileName itself, or, when it is a symbolic link, the
// file at the end of its chain of links (a link to a missing file gives that missing file).
// Raises ESeqError "Cannot create \"FileName\": reason" when the links go round in a loop.
std::string ResolveSaveTarget(const std::string& FileName);

// The system calls by which TAtomicFile makes a save durable and then visible. The defaults call
// the system; tests pass their own to see the order of the calls or to make one fail.
class TAtomicFileCalls {
 public:
  virtual ~TAtomicFileCalls() = default;
  // fsync(2): the file's (or the folder's) bytes reach the disk.
  virtual int Sync(int Fd);
  // renameat(2) within one folder.
  virtual int Rename(int FolderFd, const char* From, const char* To);
};

// The calls of the system itself.
TAtomicFileCalls& SystemFileCalls();

// Saves to FileName, or to the file it links to (ResolveSaveTarget). The bytes go to a new
// temporary file in the target's folder (so the rename cannot cross file systems), which Commit
// renames over the target once every byte is written; destroyed without a successful Commit it
// removes the temporary file, so a failed save leaves the target untouched.
// - An existing target keeps its permission bits, and its owner and group as far as the process
//   may set them; a new file gets 0666 less the umask, as any new file.
// - The temporary name fits wherever the target's name fits: the target's name is shortened in
//   it when it would be too long for the folder.
// - A pipe or a character device (/dev/stdout, /dev/null) is a stream that cannot be replaced: it
//   is written straight. Another kind of file that is not a regular file or a folder (a block
//   device, a socket) is refused.
// Failures raise ESeqError with the target's name as given and the system's reason:
// "Cannot create ...", "Cannot write ..." or "Cannot replace ...".
class TAtomicFile : public TByteSink {
 public:
  explicit TAtomicFile(const std::string& FileName, TAtomicFileCalls& Calls = SystemFileCalls());
  ~TAtomicFile() override;
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;

  void Write(const uint8_t* Data, size_t Size) override;
  // Flushes the temporary file to the disk, closes it, renames it over the target and flushes the
  // folder, so that a power cut after Commit leaves the new file and never an empty one. A failed
  // flush of the file raises "Cannot write ..." and leaves the target as it was; the flush of the
  // folder is done as far as the system allows.
  void Commit();

  // The name of the temporary file in the target's folder; empty for a stream written straight.
  const std::string& TemporaryName() const { return TempName; }

 private:
  [[noreturn]] void ThrowCannotWrite(int Error) const;
  // Opens the stream or creates the temporary file, in the folder already open.
  void Open();
  // After the rename: flushes the folder that holds it.
  void SyncFolder();
  // Closes what is open and removes the temporary file unless it was committed.
  void Discard();

  TAtomicFileCalls* Calls;
  std::string Target;      // as given, for the messages
  std::string TargetName;  // name of the resolved target in its folder
  std::string TempName;
  int FolderFd = -1;
  int Fd = -1;
  int PendingSlot = -1;  // entry in the list that the interrupt handler cleans up
  bool Committed = false;
};

// From now on SIGINT and SIGTERM first remove the temporary file of every save in progress, then
// end the process by that signal as before (a shell reports 130 and 143). A signal that the
// process ignores stays ignored. The command-line tool and the viewer call this once, early.
void RemoveUnfinishedSavesOnInterrupt();

}  // namespace kalivor
