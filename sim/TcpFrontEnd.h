#pragma once
// A remote master unit on loopback TCP (127.0.0.1). Port 0 takes a free
// port; Port() tells which. Every connection is its own session.

#include "Pollable.h"
#include "RemoteMaster.h"

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace plova::sim {

class TTcpFrontEnd : public TFrontEnd {
public:
  TTcpFrontEnd(int port, TSimBus& bus, int chunkLimit);
  ~TTcpFrontEnd() override;

  void Start() override;
  // Closes every connection; the port keeps listening.
  void CutLink() override;
  void Stop() override;
  int Port() const { return FPort; }

  void AddPollFds(std::vector<pollfd>& fds) override;
  void HandlePollFds(const pollfd* fds, size_t count) override;
  int TimeoutMs() override;

private:
  using TClock = std::chrono::steady_clock;
  struct TPending {
    TClock::time_point Due;
    std::string Bytes;
    bool CloseAfter = false;
  };
  struct TClient {
    int Fd = -1;
    std::unique_ptr<TRemoteMaster> Master;
    std::deque<TPending> Out;
    std::string Writing;
    bool CloseAfterWriting = false;
  };
  void Flush(TClient& c);

  int FPort;
  TSimBus& FBus;
  int FChunkLimit;
  int FListen = -1;
  std::vector<TClient> FClients;
};

} // namespace plova::sim
