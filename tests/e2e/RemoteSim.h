#pragma once
// ovra-sim as a remote master unit: started with a direct line, a TCP port
// (a free one, read back from its "tcp PORT" line), a line carrying TP and
// a modem, each on its own pseudo-terminal in a private folder, plus the
// control socket.

#include <string>
#include <sys/types.h>
#include <vector>

namespace plova::test {

class TRemoteSim {
public:
  explicit TRemoteSim(std::vector<std::string> extraArgs = {});
  ~TRemoteSim();
  TRemoteSim(const TRemoteSim&) = delete;
  TRemoteSim& operator=(const TRemoteSim&) = delete;

  std::string DirectLine() const { return FDir + "/tty"; }
  std::string TpLine() const { return FDir + "/tp"; }
  std::string ModemLine() const { return FDir + "/modem"; }
  std::string TcpAddress() const { return "127.0.0.1:" + std::to_string(FPort); }
  int Port() const { return FPort; }
  std::string Control(const std::string& json);

private:
  std::string FDir;
  pid_t FPid = -1;
  int FOut = -1;
  int FPort = 0;
};

} // namespace plova::test
