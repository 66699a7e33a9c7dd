#pragma once
// Everything the simulator waits on sleeps in one poll(2): each part adds
// its descriptors and a deadline, and handles what poll reported.

#include <cstddef>
#include <poll.h>
#include <string>
#include <vector>

namespace plova::sim {

class TPollable {
public:
  virtual ~TPollable() = default;
  // Appends the descriptors to watch now.
  virtual void AddPollFds(std::vector<pollfd>& fds) = 0;
  // Receives the entries it added, in the same order.
  virtual void HandlePollFds(const pollfd* fds, std::size_t count) = 0;
  // Milliseconds until it needs to run without any event, -1 for never.
  virtual int TimeoutMs() { return -1; }
};

// A way for the workstation to reach the devices. Front-ends are listed on
// the command line; each one listens once Start returns.
class TFrontEnd : public TPollable {
public:
  virtual void Start() = 0;
  // Drops the link as a broken cable would; the front-end listens again.
  virtual void CutLink() = 0;
  // Stops listening and removes what it created in the file system.
  virtual void Stop() = 0;
  // Modem front-ends: the carrier drops now ("NO CARRIER"), or the next
  // dial answers this result. Others answer false.
  virtual bool DropCarrier() { return false; }
  virtual bool SetDialResult(const std::string&) { return false; }
};

} // namespace plova::sim
