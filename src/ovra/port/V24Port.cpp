#include "ovra/port/V24Port.h"

#include "base/Errors.h"
#include "ovra/port/Termios2.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace plova {

namespace {

// How long one write may wait for a stalled line (flow control held off)
// before it answers the short count.
constexpr int kWriteStallMs = 5000;

bool LineGone(int err) { return err == EIO || err == ENXIO || err == ENODEV; }

} // namespace

TOvraV24Port::~TOvraV24Port() {
  // Derived ports close themselves; this only releases the handle.
  if (FHandle >= 0) {
    ioctl(FHandle, TIOCNXCL);
    ::close(FHandle);
    FHandle = -1;
  }
}

void TOvraV24Port::RaiseLineLost(int err) const {
  throw EOvraLinkError("Serial line lost " + DeviceName(FPath) + ": " + std::strerror(err));
}

namespace {
std::optional<bool> LineOff(int fd, int bit) {
  int status = 0;
  if (fd < 0 || ioctl(fd, TIOCMGET, &status) != 0) return std::nullopt;
  return (status & bit) == 0;
}
} // namespace

std::optional<bool> TOvraV24Port::CtsOff() { return LineOff(FHandle, TIOCM_CTS); }
std::optional<bool> TOvraV24Port::DcdOff() { return LineOff(FHandle, TIOCM_CAR); }
std::optional<bool> TOvraV24Port::DsrOff() { return LineOff(FHandle, TIOCM_DSR); }
std::optional<bool> TOvraV24Port::RingOff() { return LineOff(FHandle, TIOCM_RNG); }

void TOvraV24Port::SetDtr(bool lower) {
  if (FHandle < 0) return;
  int bit = TIOCM_DTR;
  ioctl(FHandle, lower ? TIOCMBIC : TIOCMBIS, &bit);
}

void TOvraV24Port::SetRts(bool lower) {
  if (FHandle < 0) return;
  int bit = TIOCM_RTS;
  ioctl(FHandle, lower ? TIOCMBIC : TIOCMBIS, &bit);
}

bool TOvraV24Port::Open(const std::string& path, int inQueueSize, int /*outQueueSize*/) {
  TOvraV24Port::Close();
  FOpenFailure.clear();
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    FOpenFailure = std::strerror(errno);
    return false;
  }
  // TIOCEXCL keeps ordinary users out; the flock also keeps out a second
  // opener with root rights, which TIOCEXCL lets through. A held lock reads
  // as the busy device it is, not as "try again".
  if (!isatty(fd) || flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, TIOCEXCL) != 0) {
    FOpenFailure = std::strerror(errno == EWOULDBLOCK ? EBUSY : errno);
    ::close(fd);
    return false;
  }
  FHandle = fd;
  FPath = path;
  FInQueueSize = inQueueSize;
  return true;
}

bool TOvraV24Port::IsOpen() const { return FHandle >= 0; }

bool TOvraV24Port::Init(int baudrate, int handshake) { return InitSerial(baudrate, handshake, 0); }

bool TOvraV24Port::InitSerial(int baudrate, int handshake, int parity) {
  if (FHandle < 0 || baudrate < 300 || baudrate > 500000) return false;
  // DTR/DSR flow control has no counterpart in the Linux tty layer; such a
  // line runs without flow control.
  FRtsCtsHandshake = handshake == 2;
  FDtrDsrHandshake = false;
  return ApplyRawLineSettings(FHandle, baudrate, parity, FRtsCtsHandshake);
}

int TOvraV24Port::Write(const uint8_t* buf, int count) {
  if (FHandle < 0) return -1;
  int done = 0;
  while (done < count) {
    ssize_t n = ::write(FHandle, buf + done, static_cast<size_t>(count - done));
    if (n > 0) {
      done += static_cast<int>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      if (LineGone(errno)) RaiseLineLost(errno);
      return -1;
    }
    pollfd p{FHandle, POLLOUT, 0};
    int r = ::poll(&p, 1, kWriteStallMs);
    if (r == 0) break;
    if (r > 0 && (p.revents & (POLLHUP | POLLERR))) RaiseLineLost(EIO);
  }
  return done;
}

int TOvraV24Port::Read(uint8_t* buf, int count) {
  if (FHandle < 0 || count <= 0) return 0;
  for (;;) {
    ssize_t n = ::read(FHandle, buf, static_cast<size_t>(count));
    if (n >= 0) return static_cast<int>(n);
    if (errno == EINTR) continue;
    if (errno == EAGAIN) return 0;
    if (LineGone(errno)) RaiseLineLost(errno);
    return 0;
  }
}

int TOvraV24Port::InQueueCount() {
  if (FHandle < 0) return 0;
  int n = 0;
  if (ioctl(FHandle, FIONREAD, &n) != 0) {
    if (LineGone(errno)) RaiseLineLost(errno);
    return 0;
  }
  return n;
}

bool TOvraV24Port::Purge(bool txAbort, bool rxAbort, bool rxClear, bool txClear) {
  if (FHandle < 0) return false;
  bool tx = txAbort || txClear;
  bool rx = rxAbort || rxClear;
  if (!tx && !rx) return true;
  return tcflush(FHandle, tx && rx ? TCIOFLUSH : (tx ? TCOFLUSH : TCIFLUSH)) == 0;
}

void TOvraV24Port::Close() {
  if (FHandle < 0) return;
  ioctl(FHandle, TIOCNXCL);
  ::close(FHandle);
  FHandle = -1;
}

bool TOvraV24Port::WaitForInput(int timeoutMs) {
  if (timeoutMs < 0) timeoutMs = 0;
  if (FHandle < 0) {
    // Nothing will come on a closed port; the caller's deadline still runs
    // out in a sleep, not in a busy loop.
    ::poll(nullptr, 0, timeoutMs);
    return false;
  }
  pollfd p{FHandle, POLLIN, 0};
  int r = ::poll(&p, 1, timeoutMs);
  if (r <= 0) return false;
  if ((p.revents & (POLLHUP | POLLERR)) && !(p.revents & POLLIN)) RaiseLineLost(EIO);
  return true;
}

std::string TOvraV24Port::TakeRecord() { return {}; }

bool TOvraV24Port::PortExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

bool TOvraV24Port::PortAvailable(const std::string& path) {
  TOvraV24Port probe;
  bool ok = probe.Open(path);
  probe.Close();
  return ok;
}

std::string TOvraV24Port::DeviceName(const std::string& path) {
  constexpr std::string_view dev = "/dev/";
  if (path.compare(0, dev.size(), dev) == 0) return path.substr(dev.size());
  return path;
}

} // namespace plova
