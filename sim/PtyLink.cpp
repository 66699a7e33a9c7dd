/*
 * Creates the pty that a line front-end serves and makes the given path lead to its slave. The new
 * link is made under a ".new" name beside the path and renamed over the old one, so the path is
 * replaced, never removed first. On every failure after openpty, both descriptors are closed
 * before the exception leaves, and master and slave are written only on success.
 */
#include "PtyLink.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <stdexcept>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace plova::sim {

void OpenLinkedPty(const std::string& linkPath, int& master, int& slave) {
  int m = -1, s = -1;
  if (openpty(&m, &s, nullptr, nullptr, nullptr) != 0)
    throw std::runtime_error(std::string("openpty failed: ") + std::strerror(errno));
  auto fail = [&](const std::string& what) {
    close(m);
    close(s);
    throw std::runtime_error(what);
  };
  // Raw from the start, so nothing the device sends is echoed or translated
  // before a client has set its own line mode.
  termios t{};
  if (tcgetattr(s, &t) == 0) {
    cfmakeraw(&t);
    tcsetattr(s, TCSANOW, &t);
  }
  // Only the master is non-blocking, since the poll loop reads and writes it. The slave keeps
  // blocking mode for the client side.
  fcntl(m, F_SETFL, fcntl(m, F_GETFL) | O_NONBLOCK);
  fcntl(m, F_SETFD, FD_CLOEXEC);
  fcntl(s, F_SETFD, FD_CLOEXEC);

  struct stat st{};
  // A regular file or device already at the path is refused rather than overwritten. A stale link
  // is fine, because rename replaces it.
  if (lstat(linkPath.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) fail(linkPath + " exists and is no symbolic link");
  std::string fresh = linkPath + ".new";
  unlink(fresh.c_str());
  const char* name = ttyname(s);
  if (!name || symlink(name, fresh.c_str()) != 0 || rename(fresh.c_str(), linkPath.c_str()) != 0) {
    // errno is saved first, because the unlink that follows may change it.
    std::string why = std::strerror(errno);
    unlink(fresh.c_str());
    fail("cannot create the link " + linkPath + ": " + why);
  }
  master = m;
  slave = s;
}

} // namespace plova::sim
