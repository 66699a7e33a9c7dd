// Recording download against ovra-sim on a line paced at 115200 baud: a
// recording of about 1 MB read through the directory and the recording log
// (header, data, decoding), as a share of the 11520 payload bytes a second
// such a line can carry at most.
#include "ovra/link/V24Connector.h"
#include "ovra/sensor/SensorDirectory.h"
#include "ovra/sensor/SensorLog.h"

#include "SimProcess.h"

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

// ovra-sim on a paced pseudo-terminal holding one recording of kRecords records.
class TSim : public plova::bench::TSimProcess {
public:
  TSim()
      : TSimProcess(
            std::string(R"({"devices": [{"address": "+", "identity": "OVRA-BENCH 002", "class": 2, "channels": [)"
                        R"({"name": "Temp", "unit": "C", "decimals": 1, "size": 2, "low": -400, "high": 1250},)"
                        R"({"name": "Hum", "unit": "%", "decimals": 1, "size": 2, "low": 0, "high": 1000},)"
                        R"({"name": "Press", "unit": "hPa", "decimals": 2, "size": 4, "low": 30000, "high": 110000}],)"
                        R"("files": [{"number": 1, "kind": 1, "name": "Big", "value": 1, "date": 800000000, "records": )") +
                std::to_string(kRecords) + "}]}]}",
            {"--pty", "{link}", "--line-rate", std::to_string(kLineRate)}) {}
};

void BM_RecordingDownloadOnPacedLine(benchmark::State& state) {
  TSim sim;
  plova::TOvraV24Connector conn;
  conn.OpenPort(sim.Link(), kLineRate);
  int64_t bytes = 0;
  for (auto _ : state) {
    plova::TOvraSensorDirectory dir('+', nullptr);
    dir.ReadDirectory(conn, plova::TOvraSensorDirectory::kKindRecording);
    plova::TOvraSensorLog log;
    bool finished = false;
    log.OnFinished = [&] { finished = true; };
    log.Download(conn, 0, dir, 0, false);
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
