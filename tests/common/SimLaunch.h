#pragma once
// Starting ovra-sim and talking to its control socket, for the tests and
// the benchmarks alike (plain POSIX, no test framework).

#include <string>
#include <sys/types.h>
#include <vector>

namespace plova::test {

struct TSimLaunch {
  pid_t Pid = -1;
  int Out = -1;      // the simulator's stdout, kept open by the caller
  std::string Seen;  // what it printed up to and with its "ready" line
};

// $OVRA_SIM when set, else the build's own simulator.
std::string SimProgram(const char* builtin);
// Starts program with args and waits up to 20 s for its "ready" line. A
// simulator that ends or stays silent is stopped and reported with
// std::runtime_error.
TSimLaunch LaunchSim(const std::string& program, std::vector<std::string> args);
// The port of a "--tcp 0" front-end, from the "tcp PORT" line; 0 if none.
int SimTcpPort(const std::string& seen);
// Sends one control command line and answers the reply line (without its
// line end; empty when none came within 5 s).
std::string SimControl(const std::string& socketPath, const std::string& json);

} // namespace plova::test
