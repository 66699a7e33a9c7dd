#pragma once
// Safe writing of files: the bytes go to a temporary file in the target's
// folder, are flushed to disk, and the temporary file is renamed over the
// target. A crash or a full disk never leaves a half-written file where a
// good one was. Every writer of the system goes through this.

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

namespace plova {

// Writes data to path safely. mode is the permission of a newly created
// file (an existing file's permission is kept). Raises EFileError with the
// reason on failure; the target is then unchanged.
void SafeWriteFile(const std::filesystem::path& path, std::string_view data, unsigned mode = 0644);

// A file written in pieces (large exports, recordings). Bytes go to a
// temporary file until Commit renames it over the target; destroying the
// object without Commit removes the temporary file and leaves the target as
// it was.
class TSafeFileWriter {
public:
  explicit TSafeFileWriter(const std::filesystem::path& path, unsigned mode = 0644);
  ~TSafeFileWriter();
  TSafeFileWriter(const TSafeFileWriter&) = delete;
  TSafeFileWriter& operator=(const TSafeFileWriter&) = delete;

  void Write(std::string_view data);
  void Write(const void* data, size_t size);
  // Flushes, syncs and closes the temporary file without renaming it, so
  // that several files can be complete before any of them replaces its
  // target. Raises EFileError on any failure (the temporary file is gone).
  void Finish();
  // Finishes (unless done) and renames. Raises EFileError on any failure.
  void Commit();
  const std::filesystem::path& Path() const { return FPath; }

private:
  void Fail(const std::string& what);
  void Rename();
  std::filesystem::path FPath;
  std::filesystem::path FTempPath;
  int FFd = -1;
  bool FFinished = false;
  bool FCommitted = false;
};

// Commits files that belong together (a descriptor and its data file) as a
// set: every one is finished first, so a failure while writing or syncing
// replaces none of the targets. Should a rename fail after others went
// through, the targets already replaced get their old files back (or are
// removed when they had none). Raises EFileError; on the calling thread.
void CommitTogether(std::initializer_list<TSafeFileWriter*> files);

// Reads a whole file. Raises EFileError when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path);

} // namespace plova
