// Graph drawing of large recordings at 1920 × 1000 pixels: 32 channels ×
// 1,000,000 records (plain and time-stamped) and 8 channels × 10,000,000
// records. Each run measures, on the same samples, one plain pass (sum,
// minimum and maximum of every sample) and the drawings: the first full
// drawing (the min/max pyramids built in it), a later zoomed-out drawing,
// a zoom to 1 % of the records and one pan step there. The counters give
// each drawing per plain pass, and the pyramids' memory per raw sample byte.
#include "recording/Recording.h"
#include "view/CommonView.h"
#include "view/GraphPainter.h"
#include "view/GraphicView.h"
#include "view/MinMaxPyramid.h"

#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

namespace {

using TClock = std::chrono::steady_clock;
constexpr int kPlotWidth = 1920, kPlotHeight = 1000;

// Fixed text sizes: the label steps do not matter here.
class TMeasure : public plova::ITextMeasure {
public:
  int TextWidth(const std::string& text) const override { return 6 * static_cast<int>(text.size()); }
  int TextHeight() const override { return 14; }
};

// Measurement-like signals: per channel a slow sine with a little noise and
// a rare single-sample spike (the envelope must keep those).
std::unique_ptr<plova::TRecording> MakeRecording(int channels, int records, bool stamped) {
  auto r = std::make_unique<plova::TRecording>();
  r->RecordingSource = plova::kSourceDevice;
  r->SetShape({.ChannelCount = channels, .RecordCount = records, .HasTimeStamps = stamped});
  if (stamped)
    for (int i = 0; i < records; ++i) r->TimeBase->TimeStamps[static_cast<size_t>(i)] = 1000u + static_cast<uint32_t>(i);
  uint32_t noise = 12345;
  for (int c = 0; c < channels; ++c) {
    auto& ch = r->Channel(c);
    int16_t* v = ch.Values.OverwriteNarrow(static_cast<size_t>(records));
    const double w = 2 * M_PI * (c + 1) / records;
    for (int i = 0; i < records; ++i) {
      noise = noise * 1664525u + 1013904223u;
      v[i] = static_cast<int16_t>(10000 * std::sin(w * i) + static_cast<int>(noise >> 27) - 16);
      if (noise % 1000003 == 0) v[i] = 30000;
    }
    ch.FullLoRange = ch.CurrentLoRange = -12000;
    ch.FullHiRange = ch.CurrentHiRange = 32000;
    ch.ColorIndex = c % 10;
  }
  r->ResetView();
  return r;
}

// The reference: every sample read once.
int64_t PlainPass(const plova::TRecording& r) {
  int64_t total = 0;
  for (const auto& ch : r.Channels) {
    const int16_t* p = ch->Values.NarrowData();
    const size_t n = ch->Values.size();
    int64_t sum = 0;
    int16_t lo = INT16_MAX, hi = INT16_MIN;
    for (size_t i = 0; i < n; ++i) {
      sum += p[i];
      lo = std::min(lo, p[i]);
      hi = std::max(hi, p[i]);
    }
    total += sum + lo + hi;
  }
  return total;
}

double Seconds(TClock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_GraphDraw(benchmark::State& state) {
  const int channels = static_cast<int>(state.range(0));
  const int records = static_cast<int>(state.range(1));
  const bool stamped = state.range(2) != 0;
  auto rec = MakeRecording(channels, records, stamped);
  plova::TGraphicView view;
  view.SetRecording(rec.get());
  view.SetPlotSize(kPlotWidth, kPlotHeight, TMeasure());
  QImage image(kPlotWidth, kPlotHeight, QImage::Format_RGB32);
  double pass = 0, first = 0, later = 0, zoom = 0, pan = 0;
  size_t pyramidBytes = 0;
  const int64_t t0 = rec->RecordTime(0), t1 = rec->RecordTime(records - 1);
  const int64_t window = (t1 - t0) / 100;
  for (auto _ : state) {
    rec->ResetView();
    auto a = TClock::now();
    benchmark::DoNotOptimize(PlainPass(*rec));
    auto b = TClock::now();
    plova::TMinMaxCache cache;
    plova::TGraphPainter painter(view, cache);
    painter.DrawGraph(image);
    auto c = TClock::now();
    painter.DrawGraph(image);
    auto d = TClock::now();
    const int64_t from = t0 + (t1 - t0) / 2;
    rec->SetViewRange(from, from + window);
    painter.DrawGraph(image);
    auto e = TClock::now();
    rec->SetViewRange(from + window / 10, from + window / 10 + window);
    painter.DrawGraph(image);
    auto f = TClock::now();
    pass += Seconds(b - a);
    first += Seconds(c - b);
    later += Seconds(d - c);
    zoom += Seconds(e - d);
    pan += Seconds(f - e);
    pyramidBytes = cache.MemoryBytes();
  }
  size_t raw = 0;
  for (const auto& ch : rec->Channels) raw += ch->Values.MemoryBytes();
  const double n = static_cast<double>(state.iterations());
  state.counters["plain_pass_ms"] = 1000 * pass / n;
  state.counters["first_draw_per_pass"] = first / pass;
  state.counters["later_draw_per_pass"] = later / pass;
  state.counters["zoom_1pct_per_pass"] = zoom / pass;
  state.counters["pan_step_per_pass"] = pan / pass;
  state.counters["pyramid_per_raw"] = static_cast<double>(pyramidBytes) / static_cast<double>(raw);
}

} // namespace

BENCHMARK(BM_GraphDraw)
    ->ArgNames({"channels", "records", "stamped"})
    ->Args({32, 1000000, 0})
    ->Args({32, 1000000, 1})
    ->Args({8, 10000000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Painting needs a GUI application; the offscreen platform needs no display.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QGuiApplication app(qtArgc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
