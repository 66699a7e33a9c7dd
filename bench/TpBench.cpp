// Throughput of the remote route: a 5 MB object read through the master
// connector from ovra-sim's remote master unit on loopback TCP, in answer
// chunks of 2000 bytes (the workstation's own chunk limit), reported in
// MB/s. The simulator is started here with a scenario holding the object.
#include "ovra/link/TpMasterConnector.h"

#include "SimProcess.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kObjectSize = 5 * 1024 * 1024;

// ovra-sim's remote master on loopback TCP, serving one 5 MB object.
class TSim : public plova::bench::TSimProcess {
public:
  TSim()
      : TSimProcess(R"({"devices": [{"address": "+", "identity": "BENCH 1", "files": [{"number": 9, "kind": 2, )"
                    R"("name": "big", "size": )" +
                        std::to_string(kObjectSize) + "}]}]}\n",
                    {"--tcp", "0"}) {}
  int Port() const { return TcpPort(); }
};

void BM_TpDownload5MB(benchmark::State& state) {
  TSim sim;
  plova::TOvraTpMasterConnector tp(nullptr);
  tp.ConnectTcp("127.0.0.1", sim.Port());
  const std::vector<uint8_t> open{9, 0, 1, 0};  // file 9, data
  std::vector<uint8_t> answer;
  for (auto _ : state) {
    int n = tp.Request(6, open, kObjectSize, answer);
    if (n != kObjectSize) state.SkipWithError("short answer");
    benchmark::DoNotOptimize(answer.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kObjectSize);
  tp.Disconnect();
}
BENCHMARK(BM_TpDownload5MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TpUpload5MB(benchmark::State& state) {
  TSim sim;
  plova::TOvraTpMasterConnector tp(nullptr);
  tp.ConnectTcp("127.0.0.1", sim.Port());
  const std::vector<uint8_t> contents(kObjectSize, 0x5A);
  std::vector<uint8_t> answer;
  for (auto _ : state) {
    // A configuration file written through message 21: the request crosses in chunks.
    tp.Request(21, contents, 16, answer);
    benchmark::DoNotOptimize(answer.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kObjectSize);
  tp.Disconnect();
}
BENCHMARK(BM_TpUpload5MB)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
