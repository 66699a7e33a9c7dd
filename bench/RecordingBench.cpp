// Recording file throughput on 32 channels × 1,000,000 records (16-bit
// samples with time stamps), with reading the same bytes by read(2) as the
// reference, and the memory the open recording takes against its raw
// sample bytes.
#include "recording/Recording.h"
#include "recording/RecordingFileReader.h"
#include "recording/RecordingFileWriter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kChannels = 32;
constexpr int kRecords = 1000000;

std::unique_ptr<plova::TRecording> MakeBig() {
  auto r = std::make_unique<plova::TRecording>();
  r->RecordingSource = plova::kSourceDevice;
  r->SetShape({.ChannelCount = kChannels, .RecordCount = kRecords, .HasTimeStamps = true});
  for (int i = 0; i < kRecords; ++i) r->TimeBase->TimeStamps[static_cast<size_t>(i)] = 1000u + static_cast<uint32_t>(i);
  for (int c = 0; c < kChannels; ++c)
    for (int i = 0; i < kRecords; ++i) r->Channel(c).Values[static_cast<size_t>(i)] = (i * (c + 1)) % 20000 - 10000;
  r->ResetView();
  return r;
}

const std::filesystem::path& BigFile() {
  static const std::filesystem::path path = [] {
    auto p = std::filesystem::temp_directory_path() / "plova-bench-recording.cvrf";
    plova::TRecordingFileWriter::Save(*MakeBig(), p);
    return p;
  }();
  return path;
}

size_t ModelBytes(const plova::TRecording& r) {
  size_t bytes = r.TimeBase->TimeStamps.capacity() * 4;
  for (const auto& ch : r.Channels)
    bytes += ch->Values.MemoryBytes() + ch->MinValues.MemoryBytes() + ch->MaxValues.MemoryBytes();
  if (r.States) bytes += r.States->StateValues.capacity() * 2;
  return bytes;
}

// One plain read of the whole file with read(2) in 1 MiB blocks: the floor
// an open can approach.
size_t PlainRead(const std::filesystem::path& path, std::vector<char>& buf) {
  size_t total = 0;
  int fd = open(path.c_str(), O_RDONLY);
  ssize_t n;
  while ((n = read(fd, buf.data(), buf.size())) > 0) total += static_cast<size_t>(n);
  close(fd);
  return total;
}

// Each iteration also reads the same bytes plainly, untimed, so that
// open_per_plain_read compares the two in the same run and cache state.
void BM_RecordingOpen(benchmark::State& state) {
  using TClock = std::chrono::steady_clock;
  const auto& path = BigFile();
  size_t fileBytes = std::filesystem::file_size(path);
  std::vector<char> buf(1 << 20);
  std::chrono::duration<double> openTime{0}, readTime{0};
  size_t model = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto t0 = TClock::now();
    benchmark::DoNotOptimize(PlainRead(path, buf));
    readTime += TClock::now() - t0;
    state.ResumeTiming();
    auto t1 = TClock::now();
    auto r = plova::TRecordingFileReader::ReadFile(path);
    openTime += TClock::now() - t1;
    model = ModelBytes(*r);
    benchmark::DoNotOptimize(r->RecordCount());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fileBytes));
  double raw = static_cast<double>(kChannels) * kRecords * 2 + kRecords * 4.0;
  state.counters["model_bytes_per_raw_byte"] = static_cast<double>(model) / raw;
  state.counters["model_MB"] = static_cast<double>(model) / 1e6;
  state.counters["open_per_plain_read"] = openTime.count() / readTime.count();
}

void BM_RecordingSave(benchmark::State& state) {
  auto r = MakeBig();
  auto out = std::filesystem::temp_directory_path() / "plova-bench-recording-out.cvrf";
  size_t bytes = 0;
  for (auto _ : state) {
    plova::TRecordingFileWriter::Save(*r, out);
    bytes += std::filesystem::file_size(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  std::filesystem::remove(out);
}

// The floor on its own: the same bytes read with read(2) in 1 MiB blocks.
void BM_ReadReference(benchmark::State& state) {
  const auto& path = BigFile();
  std::vector<char> buf(1 << 20);
  size_t total = 0;
  for (auto _ : state) total += PlainRead(path, buf);
  state.SetBytesProcessed(static_cast<int64_t>(total));
}

} // namespace

BENCHMARK(BM_RecordingOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordingSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadReference)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
