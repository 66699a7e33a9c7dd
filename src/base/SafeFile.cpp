/*
 * Writes files by way of a hidden temporary file beside the target, which is synced, closed and
 * renamed over it; any failure removes the temporary file and throws EFileError. TSafeFileWriter
 * steps through Write, Finish and Commit, and its destructor discards an uncommitted file.
 * CommitTogether finishes a whole set of writers before renaming any of them, and keeps hard links
 * to the old targets so it can restore them if a later rename fails.
 */
#include "base/SafeFile.h"

#include "base/Errors.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace plova {

namespace fs = std::filesystem;

TSafeFileWriter::TSafeFileWriter(const fs::path& path, unsigned mode) : FPath(path) {
  fs::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  // The temporary file lives in the target's folder so that the rename stays within one file
  // system; for the target a/b.xml, mkstemp fills in the six X of a/.b.xml.XXXXXX.
  std::string templ = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
  FFd = mkstemp(templ.data());
  if (FFd < 0)
    throw EFileError("Cannot create a file in \"" + dir.string() + "\": " + std::strerror(errno));
  FTempPath = templ;
  // Keep an existing file's permission; new files get the requested one.
  struct stat st {};
  mode_t m = static_cast<mode_t>(mode);
  // Only the permission bits of an existing target are copied: st_mode & 07777 drops the file-type
  // bits.
  if (::stat(path.c_str(), &st) == 0) m = st.st_mode & 07777;
  ::fchmod(FFd, m);
}

TSafeFileWriter::~TSafeFileWriter() {
  if (FFd >= 0) ::close(FFd);
  if (!FCommitted && !FTempPath.empty()) ::unlink(FTempPath.c_str());
}

void TSafeFileWriter::Fail(const std::string& what) {
  // errno is saved first, because close and unlink may change it before the message is built.
  int err = errno;
  if (FFd >= 0) ::close(FFd);
  FFd = -1;
  ::unlink(FTempPath.c_str());
  FTempPath.clear();
  throw EFileError("Cannot write \"" + FPath.string() + "\" (" + what + "): " + std::strerror(err));
}

void TSafeFileWriter::Write(const void* data, size_t size) {
  if (FFd < 0) throw EFileError("Cannot write \"" + FPath.string() + "\": file is closed");
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    // write may take fewer bytes than asked, so the loop goes on from where it stopped; EINTR
    // retries the same piece.
    ssize_t n = ::write(FFd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("write");
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
}

void TSafeFileWriter::Write(std::string_view data) { Write(data.data(), data.size()); }

void TSafeFileWriter::Finish() {
  if (FFd < 0) throw EFileError("Cannot write \"" + FPath.string() + "\": file is closed");
  if (::fsync(FFd) != 0) Fail("sync");
  if (::close(FFd) != 0) {
    // FFd is cleared before Fail so that Fail does not close the descriptor a second time.
    FFd = -1;
    Fail("close");
  }
  FFd = -1;
  FFinished = true;
}

void TSafeFileWriter::Commit() {
  if (!FFinished) Finish();
  Rename();
}

void TSafeFileWriter::Rename() {
  if (FCommitted || FTempPath.empty())
    throw EFileError("Cannot write \"" + FPath.string() + "\": file is closed");
  if (::rename(FTempPath.c_str(), FPath.c_str()) != 0) Fail("rename");
  // Set right after the rename so the destructor no longer unlinks the temporary path, which now
  // names the target.
  FCommitted = true;
  // Make the rename itself durable.
  fs::path dir = FPath.parent_path();
  if (dir.empty()) dir = ".";
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

namespace {

// A second name for an existing target, so that it can be put back after it
// was replaced. Empty when the target does not exist or the file system
// gives no hard links (then the target cannot be put back).
fs::path KeepOldTarget(const fs::path& target) {
  struct stat st {};
  if (::lstat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  fs::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  std::string templ = (dir / ("." + target.filename().string() + ".old.XXXXXX")).string();
  // mkstemp only reserves a free unique name: that file is removed again and the name becomes a
  // hard link to the target, which keeps the old contents alive after the rename.
  int fd = mkstemp(templ.data());
  if (fd < 0) return {};
  ::close(fd);
  ::unlink(templ.c_str());
  if (::link(target.c_str(), templ.c_str()) != 0) return {};
  return templ;
}

} // namespace

void CommitTogether(std::initializer_list<TSafeFileWriter*> files) {
  for (TSafeFileWriter* f : files) f->Finish();
  std::vector<fs::path> kept;
  for (TSafeFileWriter* f : files) kept.push_back(KeepOldTarget(f->Path()));
  size_t done = 0;
  try {
    for (TSafeFileWriter* f : files) {
      f->Commit();
      ++done;
    }
  } catch (const EFileError&) {
    // Put back what the set replaced so far: the targets stay a matching set.
    for (size_t i = 0; i < done; ++i) {
      const fs::path& target = files.begin()[i]->Path();
      // A target without a kept link is removed, as is a target whose old file cannot be renamed
      // back.
      if (kept[i].empty() || ::rename(kept[i].c_str(), target.c_str()) != 0) ::unlink(target.c_str());
      kept[i].clear();
    }
    for (const fs::path& k : kept)
      if (!k.empty()) ::unlink(k.c_str());
    throw;
  }
  for (const fs::path& k : kept)
    if (!k.empty()) ::unlink(k.c_str());
}

void SafeWriteFile(const fs::path& path, std::string_view data, unsigned mode) {
  TSafeFileWriter w(path, mode);
  w.Write(data);
  w.Commit();
}

std::string ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EFileError("Cannot open \"" + path.string() + "\": " + std::strerror(errno));
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw EFileError("Cannot read \"" + path.string() + "\"");
  return data;
}

} // namespace plova
