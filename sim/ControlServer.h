#pragma once
// A local socket through which tests change the simulation while it runs.
// One JSON object per line, one answer line each: "ok", or "error: " and
// the reason.
//   {"cmd": "identity", "address": "+", "identity": "NEW DEVICE 01"}
//   {"cmd": "channel", "address": "+", "index": 1, "active": true}   switch a channel on or off
//   {"cmd": "cut"}                               every front-end drops its link now
//   {"cmd": "fault", "fault": "checksum:0:1"}    as --fault
//   {"cmd": "clear"} / {"cmd": "clear", "kind": "checksum"}   ("kind": "tp-…" clears the TP faults)
//   {"cmd": "nocarrier"}                         modems drop the carrier ("NO CARRIER")
//   {"cmd": "dial", "result": "BUSY"}            the next dial answers this

#include "Pollable.h"
#include "SimBus.h"

#include <memory>
#include <string>
#include <vector>

namespace plova::sim {

class TControlServer : public TPollable {
public:
  TControlServer(std::string path, TSimBus& bus, std::vector<std::unique_ptr<TFrontEnd>>& frontEnds);
  ~TControlServer() override;

  void Start();
  void Stop();

  void AddPollFds(std::vector<pollfd>& fds) override;
  void HandlePollFds(const pollfd* fds, size_t count) override;

  // Runs one command line and answers its reply line (without line end).
  std::string Execute(const std::string& line);

private:
  struct TClient {
    int Fd = -1;
    std::string In;
  };

  std::string FPath;
  TSimBus& FBus;
  std::vector<std::unique_ptr<TFrontEnd>>& FFrontEnds;
  int FListen = -1;
  std::vector<TClient> FClients;
};

} // namespace plova::sim
