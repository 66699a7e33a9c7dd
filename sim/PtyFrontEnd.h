#pragma once
// A pseudo-terminal whose slave side the workstation opens by the path of a
// symbolic link, as it would open a serial port. The simulator keeps its own
// slave descriptor open, so the master never reads EIO while no client is
// connected, and a client may close and reopen the path at will.

#include "DeviceLink.h"
#include "Pollable.h"

#include <chrono>
#include <deque>
#include <string>

namespace plova::sim {

class TPtyFrontEnd : public TFrontEnd {
public:
  // lineRate 0 writes as fast as the pty takes it; otherwise every byte
  // costs the time of 10 bits at that rate.
  TPtyFrontEnd(std::string linkPath, TSimBus& bus, const TLinkOptions& options, int lineRate);
  ~TPtyFrontEnd() override;

  void Start() override;
  void CutLink() override;
  void Stop() override;

  void AddPollFds(std::vector<pollfd>& fds) override;
  void HandlePollFds(const pollfd* fds, size_t count) override;
  int TimeoutMs() override;

private:
  using TClock = std::chrono::steady_clock;

  void OpenPty();
  void ClosePty();
  void Queue(const std::vector<uint8_t>& bytes);
  void WriteDue();

  std::string FLinkPath;
  TDeviceLink FLink;
  int FLineRate;
  int FMaster = -1;
  int FSlave = -1;
  std::deque<uint8_t> FOut;
  TClock::time_point FLineFreeAt{};  // when the next paced byte may go
};

} // namespace plova::sim
