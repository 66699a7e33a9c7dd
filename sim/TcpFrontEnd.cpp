/*
 * Serves the remote master protocol to TCP clients on loopback, with one TRemoteMaster per
 * accepted connection. The owner's poll loop calls AddPollFds, waits for at most TimeoutMs, and
 * then passes the same array to HandlePollFds; entry 0 is the listening socket and the clients
 * follow in FClients order. Received bytes go to the client's master, its outputs wait in Out
 * until their due time, and Flush writes them one at a time through Writing. A closed client keeps
 * Fd -1 until HandlePollFds erases it.
 */
#include "TcpFrontEnd.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace plova::sim {

TTcpFrontEnd::TTcpFrontEnd(int port, TSimBus& bus, int chunkLimit) : FPort(port), FBus(bus), FChunkLimit(chunkLimit) {}

TTcpFrontEnd::~TTcpFrontEnd() { Stop(); }

// All sockets are nonblocking. With port 0 the system picks a port, and getsockname records the
// chosen one in FPort.
void TTcpFrontEnd::Start() {
  FListen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (FListen < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
  int one = 1;
  // SO_REUSEADDR lets a restart bind the port again while old connections linger.
  setsockopt(FListen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(FPort));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(FListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(FListen, 8) != 0) {
    // errno is saved before close can overwrite it.
    std::string why = std::strerror(errno);
    close(FListen);
    FListen = -1;
    throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(FPort) + ": " + why);
  }
  socklen_t len = sizeof addr;
  getsockname(FListen, reinterpret_cast<sockaddr*>(&addr), &len);
  FPort = ntohs(addr.sin_port);
}

void TTcpFrontEnd::CutLink() {
  for (TClient& c : FClients) close(c.Fd);
  FClients.clear();
}

void TTcpFrontEnd::Stop() {
  CutLink();
  if (FListen >= 0) close(FListen);
  FListen = -1;
}

// POLLOUT is asked for only while a write is unfinished or the head output is due, so queued
// future outputs do not wake poll; TimeoutMs covers those.
void TTcpFrontEnd::AddPollFds(std::vector<pollfd>& fds) {
  fds.push_back({FListen, POLLIN, 0});
  const auto now = TClock::now();
  for (const TClient& c : FClients) {
    short events = POLLIN;
    if (!c.Writing.empty() || (!c.Out.empty() && c.Out.front().Due <= now)) events |= POLLOUT;
    fds.push_back({c.Fd, events, 0});
  }
}

// The earliest wait among clients whose head output is still queued: -1 (none, so poll waits
// indefinitely) or 0 when one is already due. Rounding up keeps poll from waking early; 2.3 ms
// becomes 3.
int TTcpFrontEnd::TimeoutMs() {
  int best = -1;
  const auto now = TClock::now();
  for (const TClient& c : FClients) {
    if (!c.Writing.empty() || c.Out.empty()) continue;
    auto wait = c.Out.front().Due - now;
    int ms = wait <= TClock::duration::zero()
                 ? 0
                 : static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count());
    if (best < 0 || ms < best) best = ms;
  }
  return best;
}

// Loops until the socket would block, nothing more is due, or the connection ends. A partial send
// keeps the rest in Writing.
void TTcpFrontEnd::Flush(TClient& c) {
  const auto now = TClock::now();
  for (;;) {
    if (c.Writing.empty()) {
      // The close happens only after the output marked for closing has been fully written.
      if (c.CloseAfterWriting) {
        close(c.Fd);
        c.Fd = -1;
        return;
      }
      if (c.Out.empty() || c.Out.front().Due > now) return;
      c.Writing = std::move(c.Out.front().Bytes);
      c.CloseAfterWriting = c.Out.front().CloseAfter;
      c.Out.pop_front();
    }
    ssize_t w = send(c.Fd, c.Writing.data(), c.Writing.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    // EAGAIN leaves the rest for a later POLLOUT, while any other error or a zero-byte send closes
    // the client.
    if (w < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (w <= 0) {
      close(c.Fd);
      c.Fd = -1;
      return;
    }
    c.Writing.erase(0, static_cast<size_t>(w));
  }
}

// Requires fds exactly as AddPollFds built them, with no client added since; entry i maps to
// FClients[i - 1].
void TTcpFrontEnd::HandlePollFds(const pollfd* fds, size_t count) {
  for (size_t i = 1; i < count && i - 1 < FClients.size(); ++i) {
    TClient& c = FClients[i - 1];
    if (c.Fd < 0) continue;
    // POLLHUP and POLLERR are also read so that recv reports the end of the connection.
    if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buf[65536];
      ssize_t n = recv(c.Fd, buf, sizeof buf, MSG_DONTWAIT);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        close(c.Fd);
        c.Fd = -1;
        continue;
      }
      if (n > 0) {
        const auto now = TClock::now();
        for (TMasterOutput& o : c.Master->Feed(std::string(buf, static_cast<size_t>(n)))) {
          // Due times never go backwards, which keeps outputs in order. For example, delays of 500
          // then 0 at the same moment are both due at +500 ms.
          auto due = now + std::chrono::milliseconds(o.DelayMs);
          if (!c.Out.empty()) due = std::max(due, c.Out.back().Due);
          // A lost carrier also closes the connection once its bytes are written.
          c.Out.push_back({due, std::move(o.Bytes), o.CloseAfter || o.CarrierLost});
        }
      }
    }
    // Flush runs every round, not only on POLLOUT, so outputs that have fallen due are sent.
    Flush(c);
  }
  // Erasing after the loop keeps the indices aligned with fds during it.
  std::erase_if(FClients, [](const TClient& c) { return c.Fd < 0; });
  if (count > 0 && (fds[0].revents & POLLIN)) {
    int fd = accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd >= 0) {
      int one = 1;
      // TCP_NODELAY sends small answer packets without coalescing delay.
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      TClient c;
      c.Fd = fd;
      c.Master = std::make_unique<TRemoteMaster>(FBus, FChunkLimit);
      FClients.push_back(std::move(c));
    }
  }
}

} // namespace plova::sim
