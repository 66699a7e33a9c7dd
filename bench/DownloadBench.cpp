// Recording download against ovra-sim on a line paced at 115200 baud: a
// recording of about 1 MB read through the directory and the recording log
// (header, data, decoding), as a share of the 11520 payload bytes a second
// such a line can carry at most.
#include "ovra/link/V24Connector.h"
#include "ovra/sensor/SensorDirectory.h"
#include "ovra/sensor/SensorLog.h"

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kLineRate = 115200;
constexpr double kLinePayloadLimit = kLineRate / 10.0;
// Time stamp and three channels of 2, 2 and 4 bytes: 12 bytes a record.
constexpr int kRecords = 87382;

class TSim {
public:
  TSim() {
    char tmpl[] = "/tmp/plova-bench-download-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
    FDir = tmpl;
    FLink = (FDir / "tty").string();
    std::ofstream(FDir / "scenario.json")
        << R"({"devices": [{"address": "+", "identity": "OVRA-BENCH 002", "class": 2, "channels": [)"
        << R"({"name": "Temp", "unit": "C", "decimals": 1, "size": 2, "low": -400, "high": 1250},)"
        << R"({"name": "Hum", "unit": "%", "decimals": 1, "size": 2, "low": 0, "high": 1000},)"
        << R"({"name": "Press", "unit": "hPa", "decimals": 2, "size": 4, "low": 30000, "high": 110000}],)"
        << R"("files": [{"number": 1, "kind": 1, "name": "Big", "value": 1, "date": 800000000, "records": )"
        << kRecords << "}]}]}";
    std::vector<std::string> args{"--pty", FLink, "--scenario", (FDir / "scenario.json").string(), "--line-rate",
                                  std::to_string(kLineRate)};
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    std::string program = OVRA_SIM_PATH;
    FPid = fork();
    if (FPid == 0) {
      dup2(out[1], 1);
      close(out[0]);
      close(out[1]);
      std::vector<char*> argv{program.data()};
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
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
  }
  ~TSim() {
    kill(FPid, SIGTERM);
    waitpid(FPid, nullptr, 0);
    fs::remove_all(FDir);
  }
  const std::string& Link() const { return FLink; }

private:
  fs::path FDir;
  std::string FLink;
  pid_t FPid = -1;
};

void BM_RecordingDownloadOnPacedLine(benchmark::State& state) {
  TSim sim;
  plova::TOvraV24Connector conn;
  conn.OpenPort(sim.Link(), kLineRate);
  int64_t bytes = 0;
  for (auto _ : state) {
    plova::TOvraSensorDirectory dir('+', nullptr, &conn);
    dir.ReadDirectory(plova::TOvraSensorDirectory::kKindRecording);
    plova::TOvraSensorLog log(&conn);
    bool finished = false;
    log.OnFinished = [&] { finished = true; };
    log.Download(0, dir, 0, false);
    if (!finished) {
      state.SkipWithError(("download cut: " + conn.LastTransferError()).c_str());
      break;
    }
    bytes += log.TotalDataSize();
  }
  state.SetBytesProcessed(bytes);
  state.counters["payload_B_per_s"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kIsRate);
  state.counters["line_limit_pct"] = benchmark::Counter(static_cast<double>(bytes) * 100.0 / kLinePayloadLimit,
                                                        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RecordingDownloadOnPacedLine)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
