// XML stream throughput on a 10 MB document, with reading the same bytes
// from the file as fast as the system allows (cat speed) as the reference.
#include "base/SafeFile.h"
#include "base/XmlStream.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace {

constexpr size_t kTargetBytes = 10u * 1024 * 1024;

void WriteDocument(plova::TXmlWriter& w) {
  w.WriteHeader();
  w.OpenElement("Recording");
  int i = 0;
  // The size is checked only once per Channel, so the document ends a little past 10 MB on a whole
  // Channel. Every call builds the same bytes.
  while (w.Buffer().size() < kTargetBytes) {
    w.OpenElement("Channel");
    for (int k = 0; k < 8; ++k) {
      w.AddAttrInt("Index", i);
      w.AddAttrString("Name", "Pressure <A&B> \"main\"");
      w.AddAttrFixed("Low", -12345 + k, 3);
      w.AddAttrFloat("Factor", 1.25 * k, 4);
      w.AddAttrDateTime("Start", 45000.5 + k);
      w.AddAttrBool("Visible", k % 2 == 0);
      w.EmptyElement("Range");
    }
    w.TextElementString("Comment", "line one\r\nline two & more");
    w.CloseElement("Channel");
    ++i;
  }
  w.CloseElement("Recording");
}

const std::string& Document() {
  // Built on first use and kept for the whole process, so the read benchmarks pay for it before
  // their timed loops.
  static const std::string doc = [] {
    plova::TXmlWriter w;
    WriteDocument(w);
    return w.Buffer();
  }();
  return doc;
}

const std::filesystem::path& DocumentFile() {
  static const std::filesystem::path path = [] {
    auto p = std::filesystem::temp_directory_path() / "plova-bench-xml.xml";
    // Written once per process under a fixed name in the temp directory, and reused by later
    // calls.
    plova::SafeWriteFile(p, Document());
    return p;
  }();
  return path;
}

void BM_XmlWrite(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) {
    plova::TXmlWriter w;
    WriteDocument(w);
    bytes += w.Buffer().size();
    benchmark::DoNotOptimize(w.Buffer().data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void BM_XmlRead(benchmark::State& state) {
  const auto& path = DocumentFile();
  size_t bytes = 0;
  for (auto _ : state) {
    plova::TXmlReader r;
    r.LoadFromFile(path);
    r.FindTag("Recording");
    // The attribute counts are summed and passed to DoNotOptimize, so the walk over Recording's
    // children cannot be optimised away.
    r.MarkLevel();
    size_t attrs = 0;
    while (r.NextInLevel()) attrs += r.Attributes().size();
    benchmark::DoNotOptimize(attrs);
    // Counts the document's length rather than anything the reader reports, so the MB/s figure
    // matches what BM_XmlWrite and BM_CatRead measure.
    bytes += Document().size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void BM_CatRead(benchmark::State& state) {
  const auto& path = DocumentFile();
  // The reads go through 64 KiB chunks that are thrown away and only the byte count is kept, which
  // gives the reference speed for reading the file.
  std::vector<char> buf(1 << 16);
  size_t bytes = 0;
  for (auto _ : state) {
    int fd = ::open(path.c_str(), O_RDONLY);
    ssize_t n;
    while ((n = ::read(fd, buf.data(), buf.size())) > 0) bytes += static_cast<size_t>(n);
    ::close(fd);
    benchmark::DoNotOptimize(buf.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

} // namespace

BENCHMARK(BM_XmlWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatRead)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
