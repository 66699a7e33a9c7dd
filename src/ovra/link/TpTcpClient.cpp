/*
 * Wraps one non-blocking TCP socket for the packet link. Connect tries each resolved address under
 * one shared deadline and polls in short slices so an abort flag is seen. Reads take bytes from
 * FBuf, which Fill refills with one recv at a time, and Write loops until every byte is sent.
 * FClosed records a peer close or send failure. IsConnected reads it, and Close resets it together
 * with the buffer.
 */
#include "ovra/link/TpTcpClient.h"

#include "base/Errors.h"
#include "base/Tick.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace plova {

namespace {

constexpr int kSlice = 100;  // ms between looks at the abort flag

// Returns 0 once the deadline has passed, otherwise the milliseconds left; the callers treat 0 as
// a timeout.
int Remaining(uint32_t deadline) {
  uint32_t now = GetTickCount32();
  if (DeadlinePassedAt(deadline, now)) return 0;
  return static_cast<int>(deadline - now);
}

} // namespace

TOvraTpTcpClient::~TOvraTpTcpClient() { Close(); }

// Clearing FClosed and the buffer indexes lets a later Connect or Adopt start with no stale state.
void TOvraTpTcpClient::Close() {
  if (FFd >= 0) close(FFd);
  FFd = -1;
  FClosed = false;
  FHead = FTail = 0;
}

void TOvraTpTcpClient::Adopt(int fd) {
  Close();
  FFd = fd;
  // The socket is switched to non-blocking because Write relies on EAGAIN and Fill calls recv only
  // after poll.
  fcntl(FFd, F_SETFL, fcntl(FFd, F_GETFL) | O_NONBLOCK);
}

void TOvraTpTcpClient::Connect(const std::string& host, int port, int limitMs, const std::atomic<bool>* abort) {
  Close();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  std::string service = std::to_string(port);
  int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  if (rc != 0) throw EOvraLinkError(std::string("Host not found: ") + gai_strerror(rc));
  std::string why = "Connection failed";
  const uint32_t deadline = TickDeadline(static_cast<uint32_t>(limitMs));
  for (addrinfo* a = found; a; a = a->ai_next) {
    // A non-blocking socket makes connect return EINPROGRESS, so the wait below can check the
    // abort flag and the deadline.
    int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    bool done = connect(fd, a->ai_addr, a->ai_addrlen) == 0;
    if (!done && errno != EINPROGRESS) {
      why = std::strerror(errno);
      close(fd);
      continue;
    }
    while (!done) {
      if (abort && abort->load()) {
        close(fd);
        freeaddrinfo(found);
        throw EOvraLinkError("Aborted.");
      }
      int left = Remaining(deadline);
      if (left == 0) break;
      pollfd p{fd, POLLOUT, 0};
      // A timeout or an interrupted poll just loops, so the abort flag and the deadline are
      // checked again.
      if (poll(&p, 1, std::min(left, kSlice)) <= 0) continue;
      int err = 0;
      socklen_t len = sizeof err;
      // SO_ERROR gives the result of the finished asynchronous connect; a non-zero value keeps
      // that reason and moves on to the next address.
      getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
      if (err != 0) {
        why = std::strerror(err);
        break;
      }
      done = true;
    }
    if (done) {
      freeaddrinfo(found);
      int one = 1;
      // TCP_NODELAY sends each packet at once instead of holding small writes back.
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      FFd = fd;
      return;
    }
    close(fd);
    // One deadline covers all addresses, so once it has passed no further address is tried.
    if (Remaining(deadline) == 0) {
      why = "Connect timed out";
      break;
    }
  }
  freeaddrinfo(found);
  // The message is the last failure seen, or "Connection failed" when no socket could be created.
  throw EOvraLinkError(why);
}

void TOvraTpTcpClient::Write(const std::string& bytes) {
  if (!IsConnected()) throw EOvraLinkError("Lost Connection");
  size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE
    // signal.
    ssize_t n = send(FFd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{FFd, POLLOUT, 0};
      // The send buffer is full, so this waits up to 5 s for room. If none comes, the loop falls
      // through and the connection is marked lost.
      if (poll(&p, 1, 5000) > 0) continue;
    } else if (n < 0 && errno == EINTR) {
      continue;
    }
    FClosed = true;
    throw EOvraLinkError("Lost Connection");
  }
}

bool TOvraTpTcpClient::Fill(int timeoutMs) {
  pollfd p{FFd, POLLIN, 0};
  int r = poll(&p, 1, timeoutMs);
  // Returns false when nothing arrived within timeoutMs.
  if (r <= 0) return false;
  ssize_t n = recv(FFd, FBuf, sizeof FBuf, 0);
  if (n > 0) {
    FHead = 0;
    FTail = static_cast<size_t>(n);
    return true;
  }
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return false;
  // A recv of 0 means the peer closed the connection; this and any other error mark the connection
  // closed.
  FClosed = true;
  throw EOvraLinkError("Lost Connection");
}

int TOvraTpTcpClient::ReadByte(int timeoutMs, const std::atomic<bool>* abort) {
  // Bytes already buffered are returned even after the connection was marked closed.
  if (FHead < FTail) return static_cast<unsigned char>(FBuf[FHead++]);
  if (!IsConnected()) throw EOvraLinkError("Lost Connection");
  const uint32_t deadline = TickDeadline(static_cast<uint32_t>(timeoutMs));
  for (;;) {
    if (abort && abort->load()) throw EOvraLinkError("Aborted.");
    // The wait is at most 100 ms so the abort flag is checked often. With no time left, Fill polls
    // once without waiting.
    if (Fill(std::min(Remaining(deadline), kSlice))) return static_cast<unsigned char>(FBuf[FHead++]);
    if (Remaining(deadline) == 0) return -1;
  }
}

void TOvraTpTcpClient::Drain() {
  FHead = FTail = 0;
  if (!IsConnected()) return;
  for (;;) {
    // MSG_DONTWAIT reads until the socket is empty. A zero-length read marks the peer closed, and
    // any error simply ends the draining.
    ssize_t n = recv(FFd, FBuf, sizeof FBuf, MSG_DONTWAIT);
    if (n > 0) continue;
    if (n == 0) FClosed = true;
    return;
  }
}

} // namespace plova
