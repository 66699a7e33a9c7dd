/*
 * Starts the simulator for one benchmark and stops it on destruction. The constructor makes a
 * private folder under /tmp, writes the scenario there, turns each "{link}" argument into the
 * folder's "tty" path, puts "--scenario FILE" in front, and keeps the child's pid and TCP port.
 * The destructor sends SIGTERM, waits for the child and removes the folder.
 */
#include "SimProcess.h"

#include "common/SimLaunch.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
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

  test::TSimLaunch sim = test::LaunchSim(test::SimProgram(OVRA_SIM_PATH), std::move(args));
  FPid = sim.Pid;
  // The benchmarks read nothing more from it.
  close(sim.Out);
  FTcpPort = test::SimTcpPort(sim.Seen);
}

TSimProcess::~TSimProcess() {
  kill(FPid, SIGTERM);
  waitpid(FPid, nullptr, 0);
  std::error_code ec;
  std::filesystem::remove_all(FDir, ec);
}

} // namespace plova::bench
