/*
 * Runs the simulator as a child process for a test's lifetime, in a fresh temp folder. Its direct,
 * TP and modem lines are pseudo-terminals there, next to a control socket. Control passes JSON to
 * that socket.
 */
#include "RemoteSim.h"

#include "common/SimLaunch.h"
#include "common/TestHelpers.h"

#include <csignal>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace plova::test {

TRemoteSim::TRemoteSim(std::vector<std::string> extraArgs) {
  FDir = TempDir("remote-sim").string();
  // Passing "--tcp 0" lets the simulator pick a free port, which SimTcpPort reads back from its
  // output.
  std::vector<std::string> args{"--pty", DirectLine(), "--tp-pty", TpLine(), "--modem", ModemLine(),
                                "--tcp", "0", "--control", FDir + "/control"};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  TSimLaunch sim = LaunchSim(SimProgram(OVRA_SIM_PATH), std::move(args));
  FPid = sim.Pid;
  FOut = sim.Out;
  FPort = SimTcpPort(sim.Seen);
  if (FPort == 0) throw std::runtime_error("ovra-sim named no TCP port");
}

// SIGTERM followed by waitpid stops the child and reaps it before the output descriptor is closed.
TRemoteSim::~TRemoteSim() {
  if (FPid > 0) {
    kill(FPid, SIGTERM);
    int status = 0;
    waitpid(FPid, &status, 0);
  }
  if (FOut >= 0) close(FOut);
}

std::string TRemoteSim::Control(const std::string& json) { return SimControl(FDir + "/control", json); }

} // namespace plova::test
