#pragma once
// The TCP client under the remote connector: POSIX sockets, a connect that
// can be aborted and ends after an overall limit, and byte reads that sleep
// in poll(2) until their deadline. Reads come from a buffer filled by whole
// recv calls, so reading a packet byte by byte costs no system call per byte.

#include <atomic>
#include <cstdint>
#include <string>

namespace plova {

class TOvraTpTcpClient {
public:
  TOvraTpTcpClient() = default;
  ~TOvraTpTcpClient();
  TOvraTpTcpClient(const TOvraTpTcpClient&) = delete;
  TOvraTpTcpClient& operator=(const TOvraTpTcpClient&) = delete;

  // Connects within limitMs; abort is polled every 100 ms. Raises
  // EOvraLinkError with the reason ("Connection refused", "Aborted.",
  // "Connect timed out", …).
  void Connect(const std::string& host, int port, int limitMs, const std::atomic<bool>* abort);
  // Takes over a connected socket (tests use one end of a socket pair).
  void Adopt(int fd);
  void Close();
  // False once the peer closed the connection or an error was seen.
  bool IsConnected() const { return FFd >= 0 && !FClosed; }

  // Writes all bytes; raises EOvraLinkError("Lost Connection") when the
  // connection is gone.
  void Write(const std::string& bytes);
  // The next byte, or −1 when none came within timeoutMs. Raises
  // EOvraLinkError("Lost Connection") when the peer closed the connection
  // and "Aborted." when abort was set while waiting.
  int ReadByte(int timeoutMs, const std::atomic<bool>* abort);
  // Discards everything received so far.
  void Drain();

private:
  bool Fill(int timeoutMs);

  int FFd = -1;
  bool FClosed = false;
  char FBuf[65536];
  size_t FHead = 0, FTail = 0;
};

} // namespace plova
