// The DIAdem pair of 1,000,000 records × 10 channels (record based, two
// decimals), beside the floor of writing the same 88 MB of doubles with
// one plain write(2) and fsync. The peak memory counters show that the data
// file streams: the process's peak resident size grows by the export's
// small buffers only, not by the size of the data file.
#include "export/DiademFileExporter.h"

#include "PeakMemory.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using plova::bench::PeakResidentMiB;

constexpr int kChannels = 10;
constexpr int kRecords = 1000000;

std::unique_ptr<plova::TRecording> MakeBig() {
  auto r = std::make_unique<plova::TRecording>();
  r->RecordingSource = plova::kSourceDevice;
  r->SetShape({.ChannelCount = kChannels, .RecordCount = kRecords});
  r->TimeBase->TimeUnit = "s";
  r->TimeBase->TimeDecimals = 1;
  for (int c = 0; c < kChannels; ++c) {
    r->Channel(c).Decimals = 2;
    for (int i = 0; i < kRecords; ++i) r->Channel(c).Values[static_cast<size_t>(i)] = (i * (c + 7)) % 200000 - 100000;
  }
  r->TimeBase->LastVisibleIndex = kRecords - 1;
  return r;
}

void BM_DiademExport(benchmark::State& state) {
  auto r = MakeBig();
  const fs::path dir = fs::temp_directory_path();
  const double before = PeakResidentMiB();
  for (auto _ : state) {
    plova::TDiademFileExporter exporter(*r);
    exporter.Export(dir / "plova-bench-diadem.tdm");
  }
  const double after = PeakResidentMiB();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (kChannels + 1) * kRecords * 8);
  state.counters["peak_MiB"] = after;
  state.counters["peak_growth_MiB"] = after - before;
  fs::remove(dir / "plova-bench-diadem.tdm");
  fs::remove(dir / "plova-bench-diadem.tdx");
}

// The floor: the same number of bytes, prepared in memory beforehand,
// written with one write(2) and synced.
void BM_PlainWriteReference(benchmark::State& state) {
  std::vector<double> values(static_cast<size_t>(kChannels + 1) * kRecords, 1.5);
  const fs::path path = fs::temp_directory_path() / "plova-bench-plain.bin";
  for (auto _ : state) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const char* p = reinterpret_cast<const char*>(values.data());
    size_t left = values.size() * 8;
    while (left > 0) {
      ssize_t n = write(fd, p, left);
      if (n <= 0) break;
      p += n;
      left -= static_cast<size_t>(n);
    }
    fsync(fd);
    close(fd);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * values.size() * 8));
  fs::remove(path);
}

} // namespace

BENCHMARK(BM_DiademExport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWriteReference)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
