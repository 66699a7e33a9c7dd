// Throughput of the remote route: a 5 MB object read through the master
// connector from ovra-sim's remote master unit on loopback TCP, in answer
// chunks of 2000 bytes (the workstation's own chunk limit), reported in
// MB/s. The simulator is started here with a scenario holding the object.
#include "ovra/link/TpMasterConnector.h"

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

class TSim {
public:
  TSim() {
    char dir[] = "/tmp/tpbench-XXXXXX";
    if (!mkdtemp(dir)) throw std::runtime_error("mkdtemp");
    FDir = dir;
    std::ofstream(FDir + "/scenario.json")
        << "{\"devices\": [{\"address\": \"+\", \"identity\": \"BENCH 1\", \"files\": [{\"number\": 9, \"kind\": 2, "
           "\"name\": \"big\", \"size\": "
        << kObjectSize << "}]}]}\n";
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    std::string program = std::getenv("OVRA_SIM") ? std::getenv("OVRA_SIM") : OVRA_SIM_PATH;
    std::string scenario = FDir + "/scenario.json";
    FPid = fork();
    if (FPid == 0) {
      dup2(out[1], 1);
      close(out[0]);
      close(out[1]);
      execl(program.c_str(), program.c_str(), "--scenario", scenario.c_str(), "--tcp", "0", nullptr);
      _exit(127);
    }
    close(out[1]);
    std::string seen;
    while (seen.find("ready\n") == std::string::npos) {
      pollfd p{out[0], POLLIN, 0};
      char buf[256];
      ssize_t n = poll(&p, 1, 20000) > 0 ? read(out[0], buf, sizeof buf) : 0;
      if (n <= 0) throw std::runtime_error("ovra-sim did not get ready");
      seen.append(buf, static_cast<size_t>(n));
    }
    close(out[0]);
    FPort = std::atoi(seen.c_str() + seen.find("tcp ") + 4);
  }
  ~TSim() {
    kill(FPid, SIGTERM);
    waitpid(FPid, nullptr, 0);
    std::remove((FDir + "/scenario.json").c_str());
    rmdir(FDir.c_str());
  }
  int Port() const { return FPort; }

private:
  std::string FDir;
  pid_t FPid = -1;
  int FPort = 0;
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
