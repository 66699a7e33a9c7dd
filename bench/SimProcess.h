#pragma once
// ovra-sim started by a benchmark: a scenario in a private folder, the
// simulator's own arguments, up until destruction.

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace plova::bench {

class TSimProcess {
public:
  // Writes scenarioJson to a private folder and starts ovra-sim with
  // "--scenario FILE" followed by args; "{link}" in args stands for a
  // pseudo-terminal link inside that folder. Returns once it prints "ready".
  TSimProcess(const std::string& scenarioJson, std::vector<std::string> args);
  ~TSimProcess();
  TSimProcess(const TSimProcess&) = delete;
  TSimProcess& operator=(const TSimProcess&) = delete;

  const std::string& Link() const { return FLink; }
  // The port of a "--tcp 0" front-end, from its "tcp PORT" line.
  int TcpPort() const { return FTcpPort; }

private:
  std::filesystem::path FDir;
  std::string FLink;
  pid_t FPid = -1;
  int FTcpPort = 0;
};

} // namespace plova::bench
