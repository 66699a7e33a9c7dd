#pragma once
// An in-memory port for connector tests: every write is recorded and handed
// to a responder, whose answer bytes become the input waiting to be read.

#include "ovra/port/V24Port.h"

#include <chrono>
#include <cstdint>
#include <thread>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace plova::test {

using TBytes = std::vector<uint8_t>;

class TScriptedPort : public TOvraV24Port {
public:
  // Answers the bytes a device would send back for one write.
  std::function<TBytes(const TBytes& written)> Responder;

  bool Open(const std::string& path, int, int) override {
    FPath = path;
    FOpen = true;
    return true;
  }
  bool IsOpen() const override { return FOpen; }
  bool Init(int, int) override { return true; }
  bool InitSerial(int, int, int) override { return true; }
  void Close() override { FOpen = false; }
  int Write(const uint8_t* buf, int count) override {
    TBytes w(buf, buf + count);
    TBytes answer;
    if (Responder) answer = Responder(w);
    std::lock_guard<std::mutex> lock(FMutex);
    FWritten.push_back(w);
    FInput.insert(FInput.end(), answer.begin(), answer.end());
    return count;
  }
  int Read(uint8_t* buf, int count) override {
    std::lock_guard<std::mutex> lock(FMutex);
    int n = 0;
    while (n < count && !FInput.empty()) {
      buf[n++] = FInput.front();
      FInput.pop_front();
    }
    return n;
  }
  int InQueueCount() override {
    std::lock_guard<std::mutex> lock(FMutex);
    return static_cast<int>(FInput.size());
  }
  bool Purge(bool, bool, bool, bool) override {
    std::lock_guard<std::mutex> lock(FMutex);
    FInput.clear();
    ++FPurges;
    return true;
  }
  bool WaitForInput(int timeoutMs) override {
    if (InQueueCount() > 0) return true;
    // Nothing will ever arrive: sleep out the wait like an idle line.
    std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
    return false;
  }

  std::vector<TBytes> Written() const {
    std::lock_guard<std::mutex> lock(FMutex);
    return FWritten;
  }
  // Writes that were frames (begin with STX or the HART preamble).
  std::vector<TBytes> Frames() const {
    std::vector<TBytes> frames;
    for (auto& w : Written())
      if (!w.empty() && (w[0] == 0x02 || w[0] == 0xFF)) frames.push_back(w);
    return frames;
  }
  void Feed(const TBytes& bytes) {
    std::lock_guard<std::mutex> lock(FMutex);
    FInput.insert(FInput.end(), bytes.begin(), bytes.end());
  }

private:
  mutable std::mutex FMutex;
  bool FOpen = false;
  std::vector<TBytes> FWritten;
  std::deque<uint8_t> FInput;
  int FPurges = 0;
};

// A frame as a device sends it: STX LEN ADR NR DATA CHK ETX.
inline TBytes MakeFrame(uint8_t adr, uint8_t nr, const TBytes& data = {}) {
  TBytes f{0x02, static_cast<uint8_t>(data.size() + 2), adr, nr};
  f.insert(f.end(), data.begin(), data.end());
  uint8_t sum = 0;
  for (size_t i = 1; i < f.size(); ++i) sum = static_cast<uint8_t>(sum + f[i]);
  f.push_back(static_cast<uint8_t>(~sum));
  f.push_back(0x03);
  return f;
}

inline TBytes Concat(TBytes a, const TBytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The data bytes of a request frame written by the connector.
inline TBytes FrameData(const TBytes& frame) {
  size_t start = frame[0] == 0xFF ? 5 : 0;
  return TBytes(frame.begin() + static_cast<long>(start) + 4, frame.end() - 2);
}

} // namespace plova::test
