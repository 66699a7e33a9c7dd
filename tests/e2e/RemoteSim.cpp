#include "RemoteSim.h"

#include "common/TestHelpers.h"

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

int MsLeft(TClock::time_point end) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - TClock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

} // namespace

TRemoteSim::TRemoteSim(std::vector<std::string> extraArgs) {
  FDir = TempDir("remote-sim").string();
  std::vector<std::string> args{"--pty", DirectLine(), "--tp-pty", TpLine(), "--modem", ModemLine(),
                                "--tcp", "0", "--control", FDir + "/control"};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe");
  std::string program = std::getenv("OVRA_SIM") ? std::getenv("OVRA_SIM") : OVRA_SIM_PATH;
  FPid = fork();
  if (FPid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv{program.data()};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(out[1]);
  FOut = out[0];
  std::string seen;
  auto end = TClock::now() + std::chrono::seconds(20);
  while (seen.find("ready\n") == std::string::npos) {
    pollfd p{FOut, POLLIN, 0};
    if (poll(&p, 1, MsLeft(end)) <= 0) throw std::runtime_error("ovra-sim did not get ready");
    char buf[256];
    ssize_t n = read(FOut, buf, sizeof buf);
    if (n <= 0) throw std::runtime_error("ovra-sim ended before it was ready");
    seen.append(buf, static_cast<size_t>(n));
  }
  size_t at = seen.find("tcp ");
  if (at == std::string::npos) throw std::runtime_error("ovra-sim named no TCP port");
  FPort = std::atoi(seen.c_str() + at + 4);
}

TRemoteSim::~TRemoteSim() {
  if (FPid > 0) {
    kill(FPid, SIGTERM);
    int status = 0;
    waitpid(FPid, &status, 0);
  }
  if (FOut >= 0) close(FOut);
}

std::string TRemoteSim::Control(const std::string& json) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, (FDir + "/control").c_str(), sizeof addr.sun_path - 1);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    throw std::runtime_error("cannot reach the control socket");
  }
  std::string line = json + "\n";
  if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
    close(fd);
    throw std::runtime_error("control write");
  }
  std::string reply;
  auto end = TClock::now() + std::chrono::seconds(5);
  while (reply.find('\n') == std::string::npos) {
    pollfd p{fd, POLLIN, 0};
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
