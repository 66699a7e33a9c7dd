/*
 * Marks a running process with a shared flock on a lock file. The constructor creates the file in
 * its private folder and holds the lock on the descriptor until destruction. The static IsHeld
 * probes any marker file from a separate descriptor. Since every holder takes a shared lock, many
 * instances coexist, and only an exclusive probe sees them.
 */
#include "ui/main/ProcessMarker.h"

#include "base/Errors.h"
#include "base/UserPaths.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace plova {

std::filesystem::path TProcessMarker::DefaultFileName() { return RuntimeFolder() / "plova.lock"; }

TProcessMarker::TProcessMarker(const std::filesystem::path& file) {
  EnsurePrivateFolder(file.parent_path());
  FFd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (FFd < 0) throw EFileError("Cannot create the process marker " + file.string() + ": " + std::strerror(errno));
  int rc;
  // flock can be interrupted by a signal; EINTR retries the blocking call, and any other error
  // closes the descriptor and throws.
  do rc = ::flock(FFd, LOCK_SH);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int err = errno;
    ::close(FFd);
    FFd = -1;
    throw EFileError("Cannot lock the process marker " + file.string() + ": " + std::strerror(err));
  }
}

TProcessMarker::~TProcessMarker() {
  // The lock goes with the descriptor; the file stays so that a starting
  // instance never races with one removing it.
  if (FFd >= 0) ::close(FFd);
}

bool TProcessMarker::IsHeld(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // An exclusive non-blocking lock fails with EWOULDBLOCK only while some descriptor holds a lock.
  // A probe that succeeds drops its lock on close, and a missing file counts as not held.
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

} // namespace plova
