/*
 * Starts the simulator as a child with its stdout on a pipe, waits for its "ready" line, and talks
 * to it over a Unix stream socket. LaunchSim keeps every byte read so far in Seen, which
 * SimTcpPort later searches, and leaves the pipe open in Out for the caller. Both waits run
 * against a fixed deadline through MsLeft, so several short reads share one time budget.
 */
#include "SimLaunch.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace plova::test {

namespace {

using TClock = std::chrono::steady_clock;

// Clamped at zero because a negative poll timeout would wait forever.
int MsLeft(TClock::time_point end) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - TClock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

} // namespace

std::string SimProgram(const char* builtin) {
  if (const char* env = std::getenv("OVRA_SIM")) return env;
  return builtin;
}

// args is taken by value and path is copied because execv needs non-const char pointers, which
// data() provides.
TSimLaunch LaunchSim(const std::string& program, std::vector<std::string> args) {
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe");
  std::string path = program;
  TSimLaunch sim;
  sim.Pid = fork();
  // Only stdout is redirected; stdin and stderr are inherited from the test.
  if (sim.Pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv{path.data()};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  close(out[1]);
  sim.Out = out[0];
  // Stops and reaps the child (skipped when fork failed), closes the pipe, then throws.
  auto fail = [&](const char* what) {
    if (sim.Pid > 0) {
      kill(sim.Pid, SIGTERM);
      waitpid(sim.Pid, nullptr, 0);
    }
    close(sim.Out);
    throw std::runtime_error(what);
  };
  if (sim.Pid < 0) fail("fork");
  auto end = TClock::now() + std::chrono::seconds(20);
  while (sim.Seen.find("ready\n") == std::string::npos) {
    pollfd p{sim.Out, POLLIN, 0};
    // A result of zero means the 20-second deadline has passed.
    if (poll(&p, 1, MsLeft(end)) <= 0) fail("ovra-sim did not get ready");
    char buf[256];
    ssize_t n = read(sim.Out, buf, sizeof buf);
    // End of file means the simulator ended or closed its stdout.
    if (n <= 0) fail("ovra-sim ended before it was ready");
    sim.Seen.append(buf, static_cast<size_t>(n));
  }
  return sim;
}

int SimTcpPort(const std::string& seen) {
  size_t at = seen.find("tcp ");
  // atoi reads the digits after "tcp ", so "tcp 40123\n" gives 40123.
  return at == std::string::npos ? 0 : std::atoi(seen.c_str() + at + 4);
}

std::string SimControl(const std::string& socketPath, const std::string& json) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // addr is zeroed and at most sizeof sun_path - 1 bytes are copied, so the path stays terminated.
  std::strncpy(addr.sun_path, socketPath.c_str(), sizeof addr.sun_path - 1);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    throw std::runtime_error("cannot reach the control socket");
  }
  std::string line = json + "\n";
  // A short write counts as a failure.
  if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
    close(fd);
    throw std::runtime_error("control write");
  }
  std::string reply;
  auto end = TClock::now() + std::chrono::seconds(5);
  while (reply.find('\n') == std::string::npos) {
    pollfd p{fd, POLLIN, 0};
    // A timeout or end of file stops the loop with whatever has arrived, which may be nothing.
    if (poll(&p, 1, MsLeft(end)) <= 0) break;
    char buf[256];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    reply.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  if (!reply.empty() && reply.back() == '\n') reply.pop_back();
  return reply;
}

} // namespace plova::test
