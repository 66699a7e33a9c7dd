#pragma once
// The far side of a pseudo-terminal for adapter tests: a thread reads what
// the port writes and answers through a handler, as the adapter would.

#include <atomic>
#include <functional>
#include <mutex>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>

namespace plova::test {

class TPtyDevice {
public:
  // Gets everything received so far that the handler has not consumed;
  // answers the bytes to send back and how many received bytes it used.
  using THandler = std::function<std::string(std::string& pending)>;

  TPtyDevice() {
    char name[256] = {};
    if (openpty(&FMaster, &FSlave, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
    FPath = name;
  }
  ~TPtyDevice() {
    Stop();
    if (FMaster >= 0) close(FMaster);
    if (FSlave >= 0) close(FSlave);
  }
  const std::string& Path() const { return FPath; }

  void Start(THandler handler) {
    FHandler = std::move(handler);
    FRun = true;
    FThread = std::thread([this] { Loop(); });
  }
  void Stop() {
    FRun = false;
    if (FThread.joinable()) FThread.join();
  }
  void Send(const std::string& s) {
    std::lock_guard<std::mutex> lock(FWriteMutex);
    size_t done = 0;
    while (done < s.size()) {
      ssize_t n = write(FMaster, s.data() + done, s.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
  }
  // Everything the port wrote, in order.
  std::string Received() {
    std::lock_guard<std::mutex> lock(FMutex);
    return FAll;
  }

private:
  void Loop() {
    std::string pending;
    while (FRun) {
      pollfd p{FMaster, POLLIN, 0};
      if (poll(&p, 1, 10) <= 0) continue;
      char buf[512];
      ssize_t n = read(FMaster, buf, sizeof buf);
      if (n <= 0) continue;
      {
        std::lock_guard<std::mutex> lock(FMutex);
        FAll.append(buf, static_cast<size_t>(n));
      }
      pending.append(buf, static_cast<size_t>(n));
      if (FHandler) {
        std::string answer = FHandler(pending);
        if (!answer.empty()) Send(answer);
      }
    }
  }

  int FMaster = -1;
  int FSlave = -1;
  std::string FPath;
  std::thread FThread;
  std::atomic<bool> FRun{false};
  THandler FHandler;
  std::mutex FMutex;
  std::mutex FWriteMutex;
  std::string FAll;
};

// Cuts the next piece ending with terminator off pending; empty when there
// is none yet.
inline std::string TakeUntil(std::string& pending, char terminator) {
  size_t at = pending.find(terminator);
  if (at == std::string::npos) return {};
  std::string piece = pending.substr(0, at + 1);
  pending.erase(0, at + 1);
  return piece;
}

} // namespace plova::test
