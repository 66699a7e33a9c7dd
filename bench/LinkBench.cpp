// The direct link against ovra-sim: how much of a 115200-baud line a
// multi-packet read uses, and what the connector adds to each exchange on an
// unpaced pseudo-terminal (against the same frames written and read by hand).
#include "base/MainThread.h"
#include "ovra/link/V24Connector.h"
#include "ovra/link/V24Log.h"

#include "SimProcess.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using plova::TOvraV24Connector;

constexpr int kObjectSize = 200 * 1024;
constexpr int kLineRate = 115200;
// 10 bits per byte on the line: the most payload a second can carry.
constexpr double kLinePayloadLimit = kLineRate / 10.0;

// ovra-sim on a pseudo-terminal, serving one object of kObjectSize bytes.
class TSim : public plova::bench::TSimProcess {
public:
  explicit TSim(std::vector<std::string> args)
      : TSimProcess(R"({"devices": [{"address": "+", "identity": "OVRA-BENCH 001", "files": [)"
                    R"({"number": 9, "kind": 2, "name": "object", "size": )" +
                        std::to_string(kObjectSize) + "}]}]}",
                    WithLink(std::move(args))) {}

private:
  static std::vector<std::string> WithLink(std::vector<std::string> args) {
    args.insert(args.begin(), {"--pty", "{link}"});
    return args;
  }
};

void OpenObject(TOvraV24Connector& conn) {
  const uint8_t request[4] = {9, 0, 1, 0};
  conn.ExchangeStatus('+', 6, 4, request);
}

// A multi-packet read on a line paced like a real 115200-baud link. The
// figure that matters is the share of the line's payload limit.
void BM_MultipacketReadOnPacedLine(benchmark::State& state) {
  TSim sim({"--line-rate", std::to_string(kLineRate)});
  TOvraV24Connector conn;
  conn.OpenPort(sim.Link(), kLineRate);
  std::vector<uint8_t> buffer(kObjectSize);
  int64_t bytes = 0;
  for (auto _ : state) {
    OpenObject(conn);
    int n = conn.ReceiveMultipacketChecked('+', 7, 0, kObjectSize, buffer.data(), kObjectSize);
    bytes += n;
  }
  state.SetBytesProcessed(bytes);
  state.counters["payload_B_per_s"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kIsRate);
  state.counters["line_limit_pct"] = benchmark::Counter(static_cast<double>(bytes) * 100.0 / kLinePayloadLimit,
                                                        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MultipacketReadOnPacedLine)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// A raw line for the hand-made references: the same frames the connector
// sends, written and read with nothing but poll(2).
class TRawLine {
public:
  explicit TRawLine(const std::string& path) : FFd(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {
    if (FFd < 0) throw std::runtime_error("cannot open the line");
    termios t{};
    tcgetattr(FFd, &t);
    cfmakeraw(&t);
    tcsetattr(FFd, TCSANOW, &t);
  }
  ~TRawLine() { close(FFd); }

  // One request frame out, one answer frame in; answers its data bytes, or
  // −1 when no whole frame came.
  int Exchange(uint8_t number, const uint8_t* data, int length, uint8_t* answer) {
    uint8_t frame[300] = {0x02, static_cast<uint8_t>(length + 2), '+', number};
    uint8_t sum = static_cast<uint8_t>(frame[1] + frame[2] + frame[3]);
    for (int i = 0; i < length; ++i) {
      frame[4 + i] = data[i];
      sum = static_cast<uint8_t>(sum + data[i]);
    }
    frame[4 + length] = static_cast<uint8_t>(~sum);
    frame[5 + length] = 0x03;
    if (write(FFd, frame, static_cast<size_t>(length + 6)) != length + 6) return -1;
    uint8_t in[300];
    size_t got = 0, want = 4;
    while (got < want) {
      pollfd p{FFd, POLLIN, 0};
      if (poll(&p, 1, 2000) <= 0) return -1;
      ssize_t n = read(FFd, in + got, want - got);
      if (n > 0) got += static_cast<size_t>(n);
      if (got >= 2) want = static_cast<size_t>(in[1]) + 4;
    }
    int n = in[1] - 2;
    std::copy(in + 4, in + 4 + n, answer);
    return n;
  }

private:
  int FFd;
};

// The same object read by hand on the same paced line: what the simulator's
// pacing lets through at best, as the measure the connector is held to.
void BM_MultipacketReadByHandOnPacedLine(benchmark::State& state) {
  TSim sim({"--line-rate", std::to_string(kLineRate)});
  TRawLine line(sim.Link());
  int64_t bytes = 0;
  for (auto _ : state) {
    const uint8_t open[4] = {9, 0, 1, 0};
    uint8_t answer[256];
    if (line.Exchange(6, open, 4, answer) != 1) {
      state.SkipWithError("open failed");
      break;
    }
    for (uint32_t offset = 0;;) {
      const uint8_t request[4] = {static_cast<uint8_t>(offset), static_cast<uint8_t>(offset >> 8),
                                  static_cast<uint8_t>(offset >> 16), static_cast<uint8_t>(offset >> 24)};
      int n = line.Exchange(7, request, 4, answer);
      if (n <= 0) break;
      offset += static_cast<uint32_t>(n);
      bytes += n;
    }
  }
  state.SetBytesProcessed(bytes);
  state.counters["payload_B_per_s"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kIsRate);
  state.counters["line_limit_pct"] = benchmark::Counter(static_cast<double>(bytes) * 100.0 / kLinePayloadLimit,
                                                        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MultipacketReadByHandOnPacedLine)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// A line paced at kLineRate in both directions, put between the connector and
// an unpaced simulator: a pseudo-terminal whose far end relays to the
// simulator's line and lets each byte through only once its ten bits would
// have crossed the wire. (The simulator's own pacing lets about one byte per
// millisecond through at this rate, which measures its poll interval, not
// the link.)
class TPacedRelay {
public:
  explicit TPacedRelay(const std::string& simLink) {
    char name[256] = {};
    if (openpty(&FMaster, &FSlave, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
    FPath = name;
    termios t{};
    tcgetattr(FSlave, &t);
    cfmakeraw(&t);
    tcsetattr(FSlave, TCSANOW, &t);
    FSim = open(simLink.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (FSim < 0) throw std::runtime_error("cannot open the simulator's line");
    tcgetattr(FSim, &t);
    cfmakeraw(&t);
    tcsetattr(FSim, TCSANOW, &t);
    fcntl(FMaster, F_SETFL, fcntl(FMaster, F_GETFL) | O_NONBLOCK);
    FThread = std::thread([this] { Run(); });
  }
  ~TPacedRelay() {
    FStop = true;
    FThread.join();
    close(FSim);
    close(FMaster);
    close(FSlave);
  }
  const std::string& Path() const { return FPath; }

private:
  using TClock = std::chrono::steady_clock;
  struct TDirection {
    int From = -1, To = -1;
    std::vector<uint8_t> Queue;
    TClock::time_point LineFreeAt{};
  };

  static constexpr std::chrono::nanoseconds kByteTime{10'000'000'000LL / kLineRate};

  // Moves what arrived into the queue, and what has crossed the wire out.
  static void Pump(TDirection& d, TClock::time_point now) {
    uint8_t buf[4096];
    ssize_t n = read(d.From, buf, sizeof buf);
    if (n > 0) {
      // A line idle until now starts sending now, never in the past.
      if (d.Queue.empty() && d.LineFreeAt < now) d.LineFreeAt = now;
      size_t had = d.Queue.size();
      d.Queue.resize(had + static_cast<size_t>(n));
      std::memcpy(d.Queue.data() + had, buf, static_cast<size_t>(n));
    }
    if (d.Queue.empty() || now < d.LineFreeAt + kByteTime) return;
    size_t due = std::min(d.Queue.size(), static_cast<size_t>((now - d.LineFreeAt) / kByteTime));
    ssize_t w = write(d.To, d.Queue.data(), due);
    if (w <= 0) return;
    d.Queue.erase(d.Queue.begin(), d.Queue.begin() + w);
    d.LineFreeAt += kByteTime * w;
  }

  void Run() {
    TDirection up{FMaster, FSim, {}, {}};
    TDirection down{FSim, FMaster, {}, {}};
    while (!FStop) {
      pollfd fds[2] = {{FMaster, POLLIN, 0}, {FSim, POLLIN, 0}};
      // Wake for the next byte due, or every millisecond to look for stop.
      timespec wait{0, 1'000'000};
      for (const TDirection* d : {&up, &down})
        if (!d->Queue.empty()) {
          auto left = d->LineFreeAt + kByteTime - TClock::now();
          if (left < std::chrono::nanoseconds(wait.tv_nsec))
            wait.tv_nsec = std::max<long>(0, std::chrono::duration_cast<std::chrono::nanoseconds>(left).count());
        }
      ppoll(fds, 2, &wait, nullptr);
      auto now = TClock::now();
      Pump(up, now);
      Pump(down, now);
    }
  }

  int FMaster = -1, FSlave = -1, FSim = -1;
  std::string FPath;
  std::atomic<bool> FStop{false};
  std::thread FThread;
};

// The same read through a line paced by the relay above: the connector's
// share of what 115200 baud can carry.
void BM_MultipacketReadOnRelayPacedLine(benchmark::State& state) {
  TSim sim({});
  TPacedRelay relay(sim.Link());
  TOvraV24Connector conn;
  conn.OpenPort(relay.Path(), kLineRate);
  std::vector<uint8_t> buffer(kObjectSize);
  int64_t bytes = 0;
  for (auto _ : state) {
    OpenObject(conn);
    bytes += conn.ReceiveMultipacketChecked('+', 7, 0, kObjectSize, buffer.data(), kObjectSize);
  }
  state.SetBytesProcessed(bytes);
  state.counters["payload_B_per_s"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kIsRate);
  state.counters["line_limit_pct"] = benchmark::Counter(static_cast<double>(bytes) * 100.0 / kLinePayloadLimit,
                                                        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MultipacketReadOnRelayPacedLine)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// The identity request, framed by hand: the time the simulator and the
// pseudo-terminal take, with nothing of the connector in it.
void BM_ExchangeByHand(benchmark::State& state) {
  TSim sim({});
  int fd = open(sim.Link().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    state.SkipWithError("cannot open the line");
    return;
  }
  termios t{};
  tcgetattr(fd, &t);
  cfmakeraw(&t);
  tcsetattr(fd, TCSANOW, &t);
  const uint8_t request[6] = {0x02, 0x02, '+', 0x00, static_cast<uint8_t>(~(0x02 + '+')), 0x03};
  constexpr size_t kAnswer = 22;  // STX LEN ADR NR, 16 identity bytes, CHK ETX
  for (auto _ : state) {
    if (write(fd, request, sizeof request) != static_cast<ssize_t>(sizeof request)) {
      state.SkipWithError("write failed");
      break;
    }
    uint8_t answer[64];
    size_t got = 0;
    while (got < kAnswer) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 2000) <= 0) break;
      ssize_t n = read(fd, answer + got, sizeof answer - got);
      if (n > 0) got += static_cast<size_t>(n);
    }
    if (got != kAnswer) {
      state.SkipWithError("no whole answer");
      break;
    }
  }
  close(fd);
}
BENCHMARK(BM_ExchangeByHand)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same request through the connector, without and with the traffic log
// attached; the difference to the hand-made exchange is what the connector
// adds (purge, framing, checks, monitor, log lines).
void BM_ExchangeThroughConnector(benchmark::State& state) {
  TSim sim({});
  TOvraV24Connector conn;
  plova::TOvraV24Log log;
  if (state.range(0)) conn.AttachLog(&log);
  conn.OpenPort(sim.Link(), kLineRate);
  uint8_t answer[16];
  for (auto _ : state) {
    conn.ExchangeExact('+', 0, 16, answer);
    if (log.Count() > 10000) log.Clear();
  }
  conn.Close();
  conn.AttachLog(nullptr);
}
BENCHMARK(BM_ExchangeThroughConnector)->Arg(0)->Arg(1)->ArgName("logging")->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
