// The text export of 1,000,000 records × 10 channels (record based, two
// decimals, tab separated) beside pandas.DataFrame.to_csv of the same
// numbers, measured in the same run: python3 with pandas runs as a child
// process that builds the frame, then times only its to_csv (the number
// it prints is reported as the counter pandas_ms). Without python3 or
// pandas that side is left out. The peak resident size shows that the
// export streams: it grows by the export's buffers, not by the text.
#include "export/ExportParameter.h"
#include "recording/Recording.h"

#include "PeakMemory.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using plova::bench::PeakResidentMiB;

constexpr int kChannels = 10;
constexpr int kRecords = 1000000;

// Sample i of channel c; the same formula runs in the pandas child.
int32_t Sample(int i, int c) { return (i * (c + 7)) % 200000 - 100000; }

std::unique_ptr<plova::TRecording> MakeBig() {
  auto r = std::make_unique<plova::TRecording>();
  r->RecordingSource = plova::kSourceDevice;
  r->SampleRate = 1000;  // 0.1 s steps, one decimal
  r->SetShape({.ChannelCount = kChannels, .RecordCount = kRecords});
  for (int c = 0; c < kChannels; ++c) {
    r->Channel(c).Decimals = 2;
    for (int i = 0; i < kRecords; ++i) r->Channel(c).Values.Set(static_cast<size_t>(i), Sample(i, c));
  }
  r->TimeBase->LastVisibleIndex = kRecords - 1;
  return r;
}

void BM_TextExport(benchmark::State& state) {
  auto r = MakeBig();
  const fs::path path = fs::temp_directory_path() / "plova-bench-export.txt";
  const double before = PeakResidentMiB();
  plova::TExportParameter p;
  p.ApplyFormatPreset(plova::ExportFormatText, {});
  for (auto _ : state) plova::WriteTableFile(*r, p, {}, path);
  const double after = PeakResidentMiB();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(path)));
  state.counters["peak_MiB"] = after;
  state.counters["peak_growth_MiB"] = after - before;
  fs::remove(path);
}

// pandas writes the same table (time with one decimal, values with two,
// tab separated) and prints the milliseconds its to_csv took.
const char* kPandasScript = R"(
import time, numpy as np, pandas as pd
n, k = 1000000, 10
i = np.arange(n, dtype=np.int64)
cols = {"Time": i / 10.0}
for c in range(k):
    cols["Ch%d" % c] = ((i * (c + 7)) % 200000 - 100000) / 100.0
df = pd.DataFrame(cols)
t = time.perf_counter()
df.to_csv("/tmp/plova-bench-pandas.txt", sep="\t", index=False, float_format="%.2f", lineterminator="\r\n")
print((time.perf_counter() - t) * 1000.0)
)";

void BM_PandasToCsv(benchmark::State& state) {
  const fs::path script = fs::temp_directory_path() / "plova-bench-pandas.py";
  if (FILE* f = std::fopen(script.c_str(), "w")) {
    std::fputs(kPandasScript, f);
    std::fclose(f);
  }
  double total = 0;
  for (auto _ : state) {
    // The first python3 that has pandas (a user's python3 on PATH may not).
    const std::string run =
        "for py in python3 /usr/bin/python3; do $py " + script.string() + " 2>/dev/null && break; done";
    FILE* child = popen(run.c_str(), "r");
    char line[64] = {};
    const bool got = child && std::fgets(line, sizeof line, child) != nullptr;
    if (child) pclose(child);
    if (!got) {
      state.SkipWithError("python3 with pandas is not installed");
      break;
    }
    const double ms = std::stod(line);
    total += ms;
    state.SetIterationTime(ms / 1000.0);
  }
  if (state.iterations() > 0) state.counters["pandas_ms"] = total / static_cast<double>(state.iterations());
  fs::remove(script);
  fs::remove("/tmp/plova-bench-pandas.txt");
}

}  // namespace

BENCHMARK(BM_TextExport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PandasToCsv)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
