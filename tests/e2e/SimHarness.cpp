/*
 * Builds and checks the simulator's serial frames, runs the simulator as a child process on a
 * pseudo-terminal, and opens the link path as a raw byte line. Frame and Decode are inverse: Frame
 * appends the checksum and ETX, and Decode accepts only a buffer holding exactly one frame whose
 * bytes from LEN through CHK sum to 0xFF. TSimProcess owns the child's pid and output descriptor.
 * TRawLine owns the line's descriptor. Exchange ties these together: it sends one Frame, reads the
 * two-byte head, reads the rest that LEN announces, then hands the whole buffer to Decode.
 */
#include "SimHarness.h"

#include "common/SimLaunch.h"
#include "common/TestHelpers.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace plova::test {

namespace {

using TClock = std::chrono::steady_clock;

// Clamps a passed deadline to 0, because a negative timeout would make poll wait forever instead
// of returning at once.
int MsLeft(TClock::time_point end) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - TClock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

std::string SimPath() { return SimProgram(OVRA_SIM_PATH); }

} // namespace

TBytes Bytes(const std::string& s) {
  return TBytes(s.begin(), s.end());
}

// Little-endian: 0x01020304 gives the bytes 04 03 02 01.
TBytes Le32(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

std::string Text(const TBytes& b) {
  return std::string(b.begin(), b.end());
}

// LEN counts ADR and NR plus the data, so an empty request has LEN 2 and is 6 bytes long.
TBytes Frame(char address, uint8_t number, const TBytes& data) {
  TBytes f{0x02, static_cast<uint8_t>(data.size() + 2), static_cast<uint8_t>(address), number};
  f.insert(f.end(), data.begin(), data.end());
  unsigned sum = 0;
  // Sums LEN, ADR, NR and the data. Storing the complement makes these bytes plus CHK add to 0xFF
  // modulo 256. For example, with '+' (0x2B) and number 0 the sum is 0x2D and CHK is 0xD2.
  for (size_t i = 1; i < f.size(); ++i) sum += f[i];
  f.push_back(static_cast<uint8_t>(~sum));
  f.push_back(0x03);
  return f;
}

std::optional<TAnswer> Decode(const TBytes& b) {
  // A frame is LEN + 4 bytes (STX, LEN, CHK, ETX), so a 16-byte answer has LEN 18 and a size of
  // 22. Any extra or missing byte rejects the whole buffer.
  if (b.size() < 6 || b[0] != 0x02 || b[1] < 2 || b.size() != b[1] + 4u || b.back() != 0x03)
    return std::nullopt;
  unsigned sum = 0;
  for (size_t i = 1; i + 1 < b.size(); ++i) sum += b[i];
  if ((sum & 0xFF) != 0xFF) return std::nullopt;
  TAnswer a;
  a.Address = static_cast<char>(b[2]);
  a.Number = b[3];
  // Data runs from index 4 up to, but not including, CHK and ETX.
  a.Data.assign(b.begin() + 4, b.end() - 2);
  return a;
}

TSimProcess::TSimProcess(std::vector<std::string> args, bool withControl) {
  FDir = TempDir("sim").string();
  FLink = FDir + "/tty";
  // The link path comes first and the control socket last; each process gets its own temporary
  // directory.
  args.insert(args.begin(), {"--pty", FLink});
  if (withControl) {
    FControl = FDir + "/control";
    args.push_back("--control");
    args.push_back(FControl);
  }
  TSimLaunch sim = LaunchSim(SimPath(), std::move(args));
  FPid = sim.Pid;
  FOut = sim.Out;
}

TSimProcess::~TSimProcess() {
  if (FPid > 0) Terminate();
  if (FOut >= 0) close(FOut);
}

// Returns -1 without signalling if already terminated. Clearing FPid keeps the destructor from
// killing the child a second time.
int TSimProcess::Terminate() {
  if (FPid <= 0) return -1;
  kill(FPid, SIGTERM);
  int status = 0;
  waitpid(FPid, &status, 0);
  FPid = -1;
  // A death by signal is reported shell-style as 128 plus the signal number.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string TSimProcess::Control(const std::string& json) { return SimControl(FControl, json); }

TRawLine::TRawLine(const std::string& path) {
  // Opened non-blocking so that Read, ReadQuiet and Hung can bound each wait with poll. An open
  // failure throws.
  FFd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (FFd < 0) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
  termios t{};
  tcgetattr(FFd, &t);
  // Raw mode stops the terminal layer from translating or echoing bytes, so frames pass unchanged.
  cfmakeraw(&t);
  tcsetattr(FFd, TCSANOW, &t);
}

TRawLine::~TRawLine() {
  if (FFd >= 0) close(FFd);
}

void TRawLine::Send(const TBytes& b) {
  size_t done = 0;
  while (done < b.size()) {
    ssize_t n = write(FFd, b.data() + done, b.size() - done);
    // A full output buffer is not an error: it waits up to a second for room and retries. Any
    // other failure, or a write of zero bytes, throws.
    if (n < 0 && errno == EAGAIN) {
      pollfd p{FFd, POLLOUT, 0};
      poll(&p, 1, 1000);
      continue;
    }
    if (n <= 0) throw std::runtime_error("write to the line failed");
    done += static_cast<size_t>(n);
  }
}

// Returns what arrived before the deadline, which may be fewer than count bytes; callers check the
// size.
TBytes TRawLine::Read(size_t count, int ms) {
  TBytes out;
  auto end = TClock::now() + std::chrono::milliseconds(ms);
  while (out.size() < count) {
    pollfd p{FFd, POLLIN, 0};
    if (poll(&p, 1, MsLeft(end)) <= 0 || !(p.revents & POLLIN)) break;
    uint8_t buf[4096];
    // Never reads past count, so later bytes stay queued for the next call.
    ssize_t n = read(FFd, buf, std::min(sizeof buf, count - out.size()));
    if (n <= 0) break;
    out.insert(out.end(), buf, buf + n);
  }
  return out;
}

// Every wait restarts at quietMs, so a steady stream keeps it reading with no overall deadline.
TBytes TRawLine::ReadQuiet(int quietMs) {
  TBytes out;
  for (;;) {
    pollfd p{FFd, POLLIN, 0};
    if (poll(&p, 1, quietMs) <= 0 || !(p.revents & POLLIN)) return out;
    uint8_t buf[4096];
    ssize_t n = read(FFd, buf, sizeof buf);
    if (n <= 0) return out;
    out.insert(out.end(), buf, buf + n);
  }
}

// Reads and discards any data that arrives. It answers false only when the deadline passes without
// a hangup.
bool TRawLine::Hung(int ms) {
  auto end = TClock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    pollfd p{FFd, POLLIN, 0};
    int r = poll(&p, 1, MsLeft(end));
    if (r <= 0) return false;
    if (p.revents & (POLLHUP | POLLERR)) return true;
    uint8_t buf[256];
    ssize_t n = read(FFd, buf, sizeof buf);
    // End of file, EIO, POLLHUP or POLLERR all count as the other end having closed.
    if (n < 0 && errno == EIO) return true;
    if (n == 0) return true;
  }
}

std::optional<TAnswer> TRawLine::Exchange(char address, uint8_t number, const TBytes& data) {
  Send(Frame(address, number, data));
  TBytes head = Read(2);
  if (head.size() < 2) return std::nullopt;
  // After STX and LEN, LEN + 2 bytes remain: ADR, NR, data, CHK and ETX.
  TBytes rest = Read(head[1] + 2u);
  head.insert(head.end(), rest.begin(), rest.end());
  return Decode(head);
}

} // namespace plova::test
