#include "SimProcess.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace plova::bench {

TSimProcess::TSimProcess(const std::string& scenarioJson, std::vector<std::string> args) {
  char tmpl[] = "/tmp/plova-bench-XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
  FDir = tmpl;
  FLink = (FDir / "tty").string();
  std::ofstream(FDir / "scenario.json") << scenarioJson;
  for (auto& a : args)
    if (a == "{link}") a = FLink;
  args.insert(args.begin(), {"--scenario", (FDir / "scenario.json").string()});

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
  std::string seen;
  while (seen.find("ready\n") == std::string::npos) {
    pollfd p{out[0], POLLIN, 0};
    char buf[256];
    ssize_t n = poll(&p, 1, 20000) > 0 ? read(out[0], buf, sizeof buf) : 0;
    if (n <= 0) {
      close(out[0]);
      throw std::runtime_error("ovra-sim did not get ready");
    }
    seen.append(buf, static_cast<size_t>(n));
  }
  close(out[0]);
  if (size_t at = seen.find("tcp "); at != std::string::npos) FTcpPort = std::atoi(seen.c_str() + at + 4);
}

TSimProcess::~TSimProcess() {
  kill(FPid, SIGTERM);
  waitpid(FPid, nullptr, 0);
  std::error_code ec;
  std::filesystem::remove_all(FDir, ec);
}

} // namespace plova::bench
