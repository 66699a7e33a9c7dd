#include "GuiTestApp.h"
#include "view/GraphPainter.h"
#include "view/GraphPicture.h"
#include "view/GraphicView.h"
#include "view/MinMaxPyramid.h"
#include "view/model/ViewFixtures.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <set>

using namespace plova;
using namespace plova::test;

namespace {

constexpr QRgb kRed = 0xFFFF0000;

// One 16-bit channel (red, current range -100…100) of `records` records,
// all 0, the whole time range shown on a plot of width × 100 pixels. With
// stamps the records sit at the given time stamps.
struct TPlot {
  std::unique_ptr<TRecording> Rec = std::make_unique<TRecording>();
  TGraphicView View;
  TMinMaxCache Cache;

  TPlot(int records, int width, const std::vector<uint32_t>& stamps = {}) {
    Rec->RecordingSource = kSourceDevice;
    Rec->SetShape({.ChannelCount = 1, .RecordCount = records, .HasTimeStamps = !stamps.empty()});
    if (!stamps.empty()) Rec->TimeBase->TimeStamps = stamps;
    auto& ch = Rec->Channel(0);
    ch.FullLoRange = ch.CurrentLoRange = -100;
    ch.FullHiRange = ch.CurrentHiRange = 100;
    Rec->ResetView();
    View.SetRecording(Rec.get());
    View.SetPlotSize(width + 1, 101, TFixedMeasure());
  }
  TSampleArray& Values() { return Rec->Channel(0).Values; }
  QImage Draw(double dpr = 1.0) {
    EnsureGuiApplication();
    QImage image(static_cast<int>((View.Width() + 1) * dpr), static_cast<int>((View.Height() + 1) * dpr),
                 QImage::Format_RGB32);
    image.setDevicePixelRatio(dpr);
    TGraphPainter(View, Cache).DrawGraph(image);
    return image;
  }
};

// Rows of column x in colour c.
std::vector<int> Rows(const QImage& image, int x, QRgb c = kRed) {
  std::vector<int> rows;
  for (int y = 0; y < image.height(); ++y)
    if (image.pixel(x, y) == c) rows.push_back(y);
  return rows;
}

bool Contiguous(const std::vector<int>& rows) { return !rows.empty() && rows.back() - rows.front() + 1 == static_cast<int>(rows.size()); }

} // namespace

// Segments are shortened to the plot 0…100 × 0…100; an end outside moves
// onto the border, trying top, left, bottom, right.
TEST(GraphPainter, ClipsSegmentsToThePlot) {
  struct Case {
    const char* Name;
    TPlotPoint A, B;
    bool Drawn;
    TPlotPoint WantA, WantB;
  } cases[] = {
      {"inside", {10, 20}, {30, 40}, true, {10, 20}, {30, 40}},
      {"left to right across", {-10, 50}, {110, 50}, true, {0, 50}, {100, 50}},
      {"entirely above", {-10, -5}, {110, -20}, false, {}, {}},
      {"entirely left", {-10, 5}, {-1, 90}, false, {}, {}},
      {"corner to corner", {-10, -10}, {110, 110}, true, {0, 0}, {100, 100}},
      {"passes by the corner", {-50, 20}, {20, -50}, false, {}, {}},
      {"inside to below", {50, 50}, {50, 200}, true, {50, 50}, {50, 100}},
      {"top misses, left hits", {-10, -1}, {90, 99}, true, {0, 9}, {90, 99}},
      {"missing end", {kNoPixel, 5}, {50, 50}, false, {}, {}},
      {"missing y", {5, 5}, {50, kNoPixel}, false, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TPlotPoint a = c.A, b = c.B;
    ASSERT_EQ(ClipSegment(a, b, 100, 100), c.Drawn);
    if (c.Drawn) {
      EXPECT_EQ(a, c.WantA);
      EXPECT_EQ(b, c.WantB);
    }
  }
  EXPECT_EQ(PlotOutcode({-1, -1}, 100, 100), 9);
  EXPECT_EQ(PlotOutcode({101, 101}, 100, 100), 6);
  EXPECT_EQ(PlotOutcode({0, 100}, 100, 100), 0);
  EXPECT_EQ(PlotOutcode({kNoPixel, 0}, 100, 100), 16);
}

// 10 million records on 1000 columns: the one sample of 100 still reaches
// the top row in its column and nowhere else; the rest is the 0 line.
TEST(GraphPainter, EnvelopeKeepsASingleSampleSpike) {
  TPlot plot(10'000'000, 1000);
  std::fill_n(plot.Values().OverwriteNarrow(10'000'000), 10'000'000, int16_t{0});
  plot.Values().Set(7'654'321, 100);
  const QImage image = plot.Draw();
  int spikeColumns = 0;
  for (int x = 0; x < 1000; ++x) {
    const auto rows = Rows(image, x);
    ASSERT_FALSE(rows.empty()) << x;
    EXPECT_EQ(rows.back(), 50) << x;
    if (rows.front() == 0) {
      ++spikeColumns;
      EXPECT_NEAR(x, 765, 1);
      EXPECT_TRUE(Contiguous(rows));
    }
  }
  EXPECT_EQ(spikeColumns, 1);
}

// No-value samples leave their columns empty in the envelope and break the
// polyline.
TEST(GraphPainter, NoValueSamplesLeaveGaps) {
  {
    TPlot envelope(20000, 1000);  // 20 records per column
    for (size_t i = 5000; i < 6000; ++i) envelope.Values().Set(i, kVdr3NoValue);
    const QImage image = envelope.Draw();
    for (int x : {0, 249, 300, 999}) EXPECT_EQ(Rows(image, x), std::vector<int>{50}) << x;
    for (int x = 251; x < 299; ++x) EXPECT_TRUE(Rows(image, x).empty()) << x;
  }
  {
    TPlot polyline(501, 1000);  // 2 pixels per record
    for (size_t i = 200; i < 250; ++i) polyline.Values().Set(i, kVdr3NoValue);
    const QImage image = polyline.Draw();
    EXPECT_EQ(Rows(image, 100), std::vector<int>{50});
    for (int x = 400; x <= 498; ++x) EXPECT_TRUE(Rows(image, x).empty()) << x;
    EXPECT_EQ(Rows(image, 600), std::vector<int>{50});
  }
}

// 20000 records on 1000 columns: in line style one vertical run per column
// (here a saw tooth of 10 records covers 10…100 in every column); in style 2 the polyline
// with its 5 × 5 markers, so a flat curve gets two rows above and below.
TEST(GraphPainter, EnvelopeColumnsOrPolylineWithMarkers) {
  TPlot saw(20000, 1000);
  for (size_t i = 0; i < 20000; ++i) saw.Values().Set(i, static_cast<int32_t>(i % 10) * 20 - 100);
  const QImage sawImage = saw.Draw();
  for (int x = 0; x < 1000; ++x) {
    const auto rows = Rows(sawImage, x);
    ASSERT_TRUE(Contiguous(rows)) << x;
    EXPECT_EQ(rows.front(), 10) << x;
    EXPECT_EQ(rows.back(), 100) << x;
  }

  TPlot flat(20000, 1000);
  EXPECT_EQ(Rows(flat.Draw(), 500), std::vector<int>{50});
  flat.Rec->Channel(0).Style = 2;
  EXPECT_EQ(Rows(flat.Draw(), 500), (std::vector<int>{48, 49, 50, 51, 52}));
}

// Time stamps that jump: the records are drawn at their time positions, and
// the jump is bridged by the line between the records on either side, as
// the polyline would draw it.
TEST(GraphPainter, StampedEnvelopeDrawsAtTimePositions) {
  std::vector<uint32_t> stamps(20000);
  for (uint32_t i = 0; i < 20000; ++i) stamps[i] = i < 10000 ? i : i + 10000;
  TPlot plot(20000, 999, stamps);  // 30 seconds per column
  for (size_t i = 0; i < 20000; ++i) plot.Values().Set(i, i < 10000 ? 50 : -50);
  const QImage image = plot.Draw();
  EXPECT_EQ(Rows(image, 100), std::vector<int>{25});
  EXPECT_EQ(Rows(image, 900), std::vector<int>{75});
  const auto middle = Rows(image, 500);
  ASSERT_FALSE(middle.empty());
  EXPECT_NEAR(middle.front(), 50, 1);
}

// On a HiDPI image a column of the plot is two device columns of pure
// colour: nothing blurred.
TEST(GraphPainter, HiDpiDrawsSharp) {
  TPlot plot(20000, 200);
  for (size_t i = 0; i < 20000; ++i) plot.Values().Set(i, static_cast<int32_t>(i % 7) * 10);
  const QImage image = plot.Draw(2.0);
  ASSERT_EQ(image.width(), 402);
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
  EXPECT_EQ(colours, (std::set<QRgb>{kRed, 0xFFFFFFFF, 0xFFC0C0C0}));
  EXPECT_EQ(Rows(image, 100), Rows(image, 101));
}

// The composed picture: exactly the asked size, the container colour around
// the axes, the curve inside; a remark gets its framed box, stored for hit
// tests.
TEST(GraphPainter, ComposedPictureWithRemark) {
  TPlot plot(1000, 100);
  plot.Rec->LeftYAxis = 1;
  TRemarkData remark;
  remark.XAxisIndex = -1;
  remark.Comment = "Note";
  remark.XPosition = 100;
  remark.YPosition = 800;
  remark.BoxWidth = 60;
  plot.Rec->Remarks.push_back(remark);
  EnsureGuiApplication();
  const QImage picture = ComposeGraphPicture(plot.View, plot.Cache, QSize(640, 400));
  EXPECT_EQ(picture.size(), QSize(640, 400));
  const int plotW = plot.View.Width() + 1, plotH = plot.View.Height() + 1;
  EXPECT_LT(plotW, 640);
  EXPECT_LT(plotH, 400);
  bool red = false;
  for (int x = 0; x < picture.width(); ++x) red = red || picture.pixel(x, 400 - plotH + plot.View.YPixelOfValue(0, 0)) == kRed;
  EXPECT_TRUE(red);
  const TPixelRect box = plot.View.RemarkBox(0);
  EXPECT_GT(box.Right - box.Left, 60);
  const int left = 640 - plotW;  // no right axis channel: one empty axis of 15
  EXPECT_EQ(picture.pixel(left - 15 + box.Left, 400 - plotH + box.Top), 0xFF000000);
}

// Stamps that repeat (up to thousands of times) and jump: each column holds
// exactly the records the view draws at its x, whatever the view range.
TEST(GraphPainter, StampedColumnsHoldTheRecordsDrawnThere) {
  std::vector<uint32_t> stamps;
  uint32_t t = 100;
  for (int run = 0; stamps.size() < 30000; ++run) {
    const int repeats = run % 7 == 0 ? 3000 : 1 + run % 5;
    for (int k = 0; k < repeats; ++k) stamps.push_back(t);
    t += run % 11 == 0 ? 5000 : 1 + run % 3;
  }
  TPlot plot(static_cast<int>(stamps.size()), 500, stamps);
  const auto& tb = *plot.Rec->TimeBase;
  for (const auto& range : {std::pair<int64_t, int64_t>{stamps.front(), stamps.back()}, {5000, 9000}, {30000, 30100}}) {
    plot.Rec->SetViewRange(range.first, range.second);
    SCOPED_TRACE(testing::Message() << tb.LoRange << ".." << tb.HiRange);
    const auto starts = EnvelopeColumns(plot.View);
    ASSERT_EQ(starts.size(), 502u);
    for (size_t c = 0; c + 1 < starts.size(); ++c) {
      ASSERT_LE(starts[c], starts[c + 1]);
      for (int64_t r = starts[c]; r < starts[c + 1]; ++r) ASSERT_EQ(plot.View.XPixelOfRecord(static_cast<int>(r)), static_cast<int>(c));
    }
    // Nothing of the visible range is left out.
    if (starts.front() > tb.FirstVisibleIndex) {
      EXPECT_LT(plot.View.XPixelOfRecord(static_cast<int>(starts.front()) - 1), 0);
    }
    if (starts.back() <= tb.LastVisibleIndex) {
      EXPECT_GT(plot.View.XPixelOfRecord(static_cast<int>(starts.back())), 500);
    }
  }
}

// Whiskers: with few records each record's minimum and maximum as a
// vertical line with 7-pixel ticks; with many, per column the largest
// maximum down to the smallest minimum, so one high maximum still shows.
TEST(GraphPainter, WhiskersPerRecordOrPerColumn) {
  auto withMinMax = [](TPlot& plot, size_t high) {
    auto shape = plot.Rec->Shape();
    shape.HasMinMaxValues = true;
    const int32_t n = shape.RecordCount;
    plot.Rec->SetShape(shape);
    auto& ch = plot.Rec->Channel(0);
    ch.FullLoRange = ch.CurrentLoRange = -100;
    ch.FullHiRange = ch.CurrentHiRange = 100;
    ch.MinValues.assign(static_cast<size_t>(n), -50);
    ch.MaxValues.assign(static_cast<size_t>(n), 50);
    ch.MaxValues.Set(high, 90);
    plot.Rec->ShowTableMinMax = 1;
    plot.Rec->ResetView();
    plot.View.SetRecording(plot.Rec.get());
    plot.View.SetPlotSize(plot.View.Width() + 1, 101, TFixedMeasure());
  };
  TPlot few(11, 1000);  // a record every 100 pixels
  withMinMax(few, 5);
  const QImage fewImage = few.Draw();
  auto span = [](int top, int bottom) {
    std::vector<int> rows;
    for (int y = top; y <= bottom; ++y) rows.push_back(y);
    return rows;
  };
  EXPECT_EQ(Rows(fewImage, 500), span(5, 75));
  EXPECT_EQ(Rows(fewImage, 200), span(25, 75));
  EXPECT_EQ(Rows(fewImage, 203), (std::vector<int>{25, 50, 75}));  // tick ends at x + 3
  EXPECT_EQ(Rows(fewImage, 204), std::vector<int>{50});

  TPlot many(20000, 1000);
  withMinMax(many, 12345);
  const QImage manyImage = many.Draw();
  int high = 0;
  for (int x = 0; x < 1000; ++x) {
    const auto rows = Rows(manyImage, x);
    ASSERT_TRUE(Contiguous(rows)) << x;
    EXPECT_EQ(rows.back(), 75) << x;
    if (rows.front() == 5) {
      ++high;
    } else {
      EXPECT_EQ(rows.front(), 25) << x;
    }
  }
  EXPECT_EQ(high, 1);
}
