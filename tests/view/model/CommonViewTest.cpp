// The drawing geometry of a view: label steps, the visible-channel list,
// and the mapping between records, values, pixels and texts.

#include "ViewFixtures.h"

#include "view/CommonView.h"

#include <gtest/gtest.h>

#include <string>

namespace plova {
namespace {

using test::MakeRecordBased;
using test::MakeStamped;

struct TStepCase {
  int Size, Plot, Expected;
};

// Each rule compares a multiple of the label size with the plot extent and keeps the first that is
// strictly smaller, trying steps 10, 5, 2 and then 1.
TEST(ViewLabelSteps, XAndYRulesChooseTheLargestStepThatFits) {
  // X: 13·w, 8·w, 4·w must stay below the plot width.
  for (const TStepCase& c : {TStepCase{20, 261, 10}, {20, 260, 5}, {20, 161, 5}, {20, 160, 2}, {20, 81, 2},
                             {20, 80, 1}, {0, 1, 10}}) {
    // With size 20 the thresholds are 260, 160 and 80. Plot 261 takes step 10, 260 falls to 5, 160
    // to 2 and 80 to 1. A zero size passes the first test against any positive plot, so it keeps
    // step 10.
    EXPECT_EQ(TCommonView::XStepFor(c.Size, c.Plot), c.Expected) << c.Size << " in " << c.Plot;
  }
  // Y: 12·h, 6·h, 3·h.
  for (const TStepCase& c : {TStepCase{14, 300, 10}, {14, 150, 5}, {14, 169, 10}, {14, 168, 5}, {14, 84, 2},
                             {14, 43, 2}, {14, 42, 1}}) {
    // With size 14 the thresholds are 168, 84 and 42. Plot 169 keeps step 10, 168 drops to 5, 84
    // to 2 and 42 to 1.
    EXPECT_EQ(TCommonView::YStepFor(c.Size, c.Plot), c.Expected) << c.Size << " in " << c.Plot;
  }
}

TEST(ViewLabelSteps, PlotSizeMeasuresTheWidestXLabel) {
  // Labels "0" … "1000": the widest is 4 characters, 24 pixels.
  auto rec = MakeRecordBased(1, 1000);
  TCommonView view;
  view.SetRecording(rec.get());
  test::TFixedMeasure measure;
  struct TCase {
    int Width, Height, XStep, YStep;
  };
  // The plot extent is one less than the size passed. Width 400 gives 399, above 13·24 = 312, so
  // step 10. Width 300 gives 299, below 312 but above 8·24 = 192, so step 5. Width 150 gives 149,
  // above 4·24 = 96, so step 2. Width 90 gives 89, so step 1.
  for (const TCase& c : {TCase{400, 301, 10, 10}, {300, 151, 5, 5}, {150, 60, 2, 2}, {90, 40, 1, 1}}) {
    view.SetPlotSize(c.Width, c.Height, measure);
    EXPECT_EQ(view.Width(), c.Width - 1);
    EXPECT_EQ(view.Height(), c.Height - 1);
    EXPECT_EQ(view.XLabelStep(), c.XStep) << c.Width;
    EXPECT_EQ(view.YLabelStep(), c.YStep) << c.Height;
  }
  // A plot never shrinks below one pixel.
  view.SetPlotSize(0, -5, measure);
  EXPECT_EQ(view.Width(), 1);
  EXPECT_EQ(view.Height(), 1);
}

TEST(ViewChannels, VisibleListCarriesTheWhiskerFlag) {
  struct TCase {
    bool HasMinMax;
    int TableMode;
    bool ChannelMinMax, Whisker;
  };
  // These cases show the following. Without min/max values in the recording there is no whisker.
  // Table mode 0 gives none. Mode 1 draws whiskers even with the channel flag off. Mode 2 follows
  // each channel's ShowMinMax.
  for (const TCase& c : {TCase{false, 1, true, false}, {true, 0, true, false}, {true, 1, false, true},
                         {true, 2, false, false}, {true, 2, true, true}}) {
    TRecording rec;
    rec.SetShape({.ChannelCount = 3, .RecordCount = 10, .HasMinMaxValues = c.HasMinMax});
    rec.ShowTableMinMax = c.TableMode;
    // With channel 1 hidden, the visible list is {0, 2}, and the whisker list has one entry per
    // visible channel, not per channel.
    rec.Channel(1).Visible = false;
    for (int ch = 0; ch < 3; ++ch) rec.Channel(ch).ShowMinMax = c.ChannelMinMax;
    TCommonView view;
    view.SetRecording(&rec);
    EXPECT_EQ(view.VisibleChannels(), (std::vector<int>{0, 2}));
    EXPECT_EQ(view.Whiskers(), (std::vector<bool>{c.Whisker, c.Whisker}))
        << c.HasMinMax << " " << c.TableMode << " " << c.ChannelMinMax;
    EXPECT_FALSE(view.IsVisibleChannel(1));
  }
  // A null recording yields an empty channel list, kNoPixel for any record and an empty text.
  TCommonView none;
  none.SetRecording(nullptr);
  EXPECT_TRUE(none.VisibleChannels().empty());
  EXPECT_EQ(none.XPixelOfRecord(0), kNoPixel);
  EXPECT_EQ(none.ValueTextAtFraction(-1, 0.5), "");
}

TEST(ViewMapping, RecordBasedTimeAxis) {
  auto rec = MakeRecordBased(1, 1000);
  TCommonView view;
  view.SetRecording(rec.get());
  // A 1001-pixel width gives a 1000-pixel plot over records 0…1000, so one record per pixel.
  view.SetPlotSize(1001, 101, test::TFixedMeasure());
  EXPECT_EQ(view.XPixelOfRecord(500), 500);
  // The view range 100…200 stretches 100 records over 1000 pixels. Record 150 lands at 500. Record
  // 50 lies left of the plot at −500 and is not clamped. Fraction 0.25 gives 100 + 25 = 125.
  rec->SetViewRange(100, 200);
  EXPECT_EQ(view.XPixelOfRecord(150), 500);
  EXPECT_EQ(view.XPixelOfRecord(50), -500);
  EXPECT_EQ(view.RecordAtFraction(0.25), 125);
}

TEST(ViewMapping, RepeatingAndJumpingStampsMapByTimeNotIndex) {
  auto rec = MakeStamped({1000, 1000, 1000, 1001, 1005, 1005, 1100});
  TCommonView view;
  view.SetRecording(rec.get());
  view.SetPlotSize(1001, 101, test::TFixedMeasure());
  ASSERT_EQ(rec->TimeBase->LoRange, 1000);
  ASSERT_EQ(rec->TimeBase->HiRange, 1100);
  std::vector<int> xs;
  for (int i = 0; i < 7; ++i) xs.push_back(view.XPixelOfRecord(i));
  // The stamps span 100 s over 1000 pixels, so 10 pixels per second. 1001 lands at 10, 1005 at 50
  // and 1100 at 1000. Repeated stamps share one pixel.
  EXPECT_EQ(xs, (std::vector<int>{0, 0, 0, 10, 50, 50, 1000}));
  // Between stamps the record before; on a repeated stamp its first record.
  struct TCase {
    double Fraction;
    int Record;
  };
  // Fraction 0.03 is 1003 s, which falls between the stamps 1001 and 1005, so it gives record 3.
  // Fraction 0.05 hits 1005 exactly and gives its first record, 4. Fraction 0.5 (1050 s) gives the
  // last record stamped 1005, which is 5.
  for (const TCase& c : {TCase{0.0, 0}, {0.03, 3}, {0.05, 4}, {0.5, 5}, {1.0, 6}})
    EXPECT_EQ(view.RecordAtFraction(c.Fraction), c.Record) << c.Fraction;
}

TEST(ViewMapping, ShortTimeSpanCountsAsTenSeconds) {
  auto rec = MakeStamped({1000, 1001, 1002, 1003, 1004});
  TCommonView view;
  view.SetRecording(rec.get());
  view.SetPlotSize(1001, 101, test::TFixedMeasure());
  // A 2-second range is taken as 10 s. Record 4, at 1004, lands at 4/10 of 1000 pixels, which is
  // 400.
  rec->TimeBase->LoRange = 1000;
  rec->TimeBase->HiRange = 1002;
  EXPECT_EQ(view.XPixelOfRecord(4), 400);
}

TEST(ViewMapping, SubTimesPlaceRecordsWithinASecond) {
  // A sub-time of 5000 puts record 1 half a second after its stamp. Over the 2-second span, 1000.5
  // s lands at 250 and 1001.25 s at 625.
  auto rec = MakeStamped({1000, 1000, 1001, 1002}, {0, 5000, 2500, 0});
  TCommonView view;
  view.SetRecording(rec.get());
  view.SetPlotSize(1001, 101, test::TFixedMeasure());
  ASSERT_EQ(rec->TimeBase->HiRange - rec->TimeBase->LoRange, 2);
  EXPECT_EQ(view.XPixelOfRecord(1), 250);
  EXPECT_EQ(view.XPixelOfRecord(2), 625);
  // 1000.6 s: the last record of second 1000 whose sub-time is not later.
  EXPECT_EQ(view.RecordAtFraction(0.3), 1);
  // 1000 s after the time origin reads 00:16:40. The sub-time shows as milliseconds after a comma.
  EXPECT_EQ(view.XValueText(1), "01/01/2000 00:16:40,500");
  EXPECT_EQ(view.ValueTextAtFraction(-1, 0.3), "01/01/2000 00:16:40,600");
}

TEST(ViewMapping, ChannelAsXAxis) {
  auto rec = MakeRecordBased(3, 1000);
  // Channel 1 holds 100 + i at record i, so record 150 carries 250. With one decimal, raw 250
  // reads 25.0, and half the 0…1000 range reads 50.0.
  rec->XAxisIndex = 1;
  rec->Channel(1).Decimals = 1;
  rec->Channel(1).MeasureUnit = "bar";
  rec->Channel(1).Values.Set(7, kVdr3NoValue);
  TCommonView view;
  view.SetRecording(rec.get());
  view.SetPlotSize(1001, 101, test::TFixedMeasure());
  EXPECT_FALSE(view.XIsTime());
  EXPECT_EQ(view.XPixelOfRecord(150), 250);  // value 250 of 0…1000
  EXPECT_EQ(view.XPixelOfRecord(7), kNoPixel);
  EXPECT_EQ(view.XValueText(150), "25.0");
  EXPECT_EQ(view.XUnitText(), "bar");
  EXPECT_EQ(view.XSpanText(0.5), "50.0");
}

TEST(ViewMapping, YPixelOfValues) {
  auto rec = MakeRecordBased(2, 100);
  auto& wide = rec->Channel(1);
  wide.Has32BitSize = true;
  wide.SetCurrentRange(-1000000000, 1000000000);
  rec->Channel(0).Values.Set(3, kVdr3NoValue);
  TCommonView view;
  view.SetRecording(rec.get());
  view.SetPlotSize(1001, 101, test::TFixedMeasure());
  struct TCase {
    int Channel;
    int32_t Raw;
    int Y;
  };
  // Channel 0 spans 0…1000 over 100 pixels from the bottom, so y = 100 − raw/10. Values outside
  // the range are not clamped: −2000000000 gives 200000100. For channel 1 (±1e9), 2147483647 lies
  // 1.57 spans above the bottom, which gives −57.
  for (const TCase& c : {TCase{0, 250, 75}, {0, 0, 100}, {0, 1000, 0}, {0, 1500, -50}, {0, -2000000000, 200000100},
                         {0, kVdr3NoValue, kNoPixel}, {1, 1000000000, 0}, {1, -1000000000, 100}, {1, 0, 50},
                         {1, 2147483647, -57}}) {
    EXPECT_EQ(view.YPixelOfValue(c.Channel, c.Raw), c.Y) << c.Channel << " " << c.Raw;
  }
  // Record 3 holds no value and record 100 lies past the last record; both give kNoPixel. Record
  // 50 holds 50, which gives 95.
  EXPECT_EQ(view.YPixel(0, 3), kNoPixel);
  EXPECT_EQ(view.YPixel(0, 100), kNoPixel);  // beyond the data
  EXPECT_EQ(view.YPixel(0, 50), 95);
}

TEST(ViewTexts, TimeLabelsFollowTheRecordingsTimeForm) {
  TFormatSettings de = TFormatSettings::ForLanguage("de");
  {
    // Record-based: (t − pre-trigger) · factor with the time decimals.
    auto rec = MakeRecordBased(1, 1000);
    rec->PreTriggerCount = 10;
    rec->TimeBase->TimeFactor = 5;
    rec->TimeBase->TimeDecimals = 1;
    TCommonView view;
    view.SetRecording(rec.get());
    // Record 0 is ten records before the trigger and reads −5.0, and record 500 reads 245.0, so
    // each record counts half a unit here. A quarter span of 250 records reads 125.0.
    EXPECT_EQ(view.ValueTextAtFraction(-1, 0.5), "245.0");
    EXPECT_EQ(view.XValueText(0), "-5.0");
    EXPECT_EQ(view.XSpanText(0.25), "125.0");
    view.SetFormat(de);
    EXPECT_EQ(view.ValueTextAtFraction(-1, 0.5), "245,0");
  }
  struct TCase {
    uint32_t First;
    bool HasDate;
    bool German;
    std::string Text;
  };
  // The last stamp is 86400 + 3661 s, one day, one hour, one minute and one second. With a first
  // stamp of 1000 it shows as a date and time, or as the time alone when TimeStampHasDate is off.
  // With a first stamp of 0 it shows as an elapsed time.
  for (const TCase& c : {TCase{1000, true, false, "02/01/2000 01:01:01"}, {1000, true, true, "02.01.2000 01:01:01"},
                         {1000, false, false, "01:01:01"}, {0, true, false, "1d 01h 01m 01s"}}) {
    auto rec = MakeStamped({c.First, 86400 + 3661});
    rec->TimeBase->TimeStampHasDate = c.HasDate;
    TCommonView view;
    view.SetRecording(rec.get());
    if (c.German) view.SetFormat(de);
    EXPECT_EQ(view.ValueText(-1, 1), c.Text);
    EXPECT_EQ(view.ValueTextAtFraction(-1, 1.0), c.Text);
  }
}

TEST(ViewTexts, ChannelValuesSpansAndNames) {
  auto rec = MakeRecordBased(2, 100);
  auto& ch = rec->Channel(0);
  ch.Decimals = 1;
  ch.CustomName = "Druck";
  ch.MeasureUnit = "bar";
  ch.Values.Set(4, kVdr3NoValue);
  TCommonView view;
  view.SetRecording(rec.get());
  // A fraction reads a value on the channel axis, not a record: 0.25 of 0…1000 is raw 250, which
  // reads 25.0. A record value reads from the record itself: raw 12 reads 1.2.
  EXPECT_EQ(view.ValueTextAtFraction(0, 0.25), "25.0");
  EXPECT_EQ(view.YSpanText(0, 0.5), "50.0");
  EXPECT_EQ(view.ValueText(0, 12), "1.2");
  EXPECT_EQ(view.ValueText(0, 4), "---");
  // The caption joins the custom name and the unit. NoOriginalSensor prefixes the name with an
  // asterisk. A channel without a name reads Ch plus its index.
  EXPECT_EQ(view.ChannelCaption(0), "Druck bar");
  ch.NoOriginalSensor = true;
  EXPECT_EQ(view.ChannelName(0), "*Druck");
  EXPECT_EQ(view.ChannelCaption(1), "Ch1");
  rec->Channel(1).ColorIndex = 3;
  EXPECT_EQ(view.ChannelRgb(1), 0xFFAA00u);
  EXPECT_EQ(view.ChannelRgb(-1), 0u);
}

TEST(ViewTexts, ColourTable) {
  // These cases show that indices outside the table, such as 10 and −1, give black. Colour text
  // ids run from 44 upward with the index, and line-style ids from 54.
  EXPECT_EQ(ChannelColorRgb(0), 0xFF0000u);
  EXPECT_EQ(ChannelColorRgb(1), 0x0000A0u);
  EXPECT_EQ(ChannelColorRgb(7), 0xE0E000u);
  EXPECT_EQ(ChannelColorRgb(8), 0xB0B0B0u);
  EXPECT_EQ(ChannelColorRgb(10), 0u);
  EXPECT_EQ(ChannelColorRgb(-1), 0u);
  EXPECT_EQ(ChannelColorTextId(0), 44);
  EXPECT_EQ(ChannelColorTextId(9), 53);
  EXPECT_EQ(LineStyleTextId(0), 54);
  EXPECT_EQ(LineStyleTextId(2), 56);
}

} // namespace
} // namespace plova
