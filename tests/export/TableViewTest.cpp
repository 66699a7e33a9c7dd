// The table model: which columns a recording gives, their captions, units,
// widths in characters, the marked rows and the printed pages.
#include "ExportFixtures.h"

#include "common/TestHelpers.h"

#include "base/Texts.h"
#include "export/TableView.h"

#include <gtest/gtest.h>

using namespace plova;
using namespace plova::test;

namespace {

// "T"ime, "S"tate, "V"alue, "m"inimum, "M"aximum, with the channel number.
std::string Columns(const TTableView& v) {
  static const char kKind[] = "TSVmM";
  std::string s;
  for (int c = 0; c < v.ColumnCount(); ++c) {
    s += kKind[static_cast<int>(v.ColumnKind(c))];
    if (v.ColumnChannel(c) >= 0) s += std::to_string(v.ColumnChannel(c));
    s += ' ';
  }
  return s;
}

// One pixel per character: print widths are then character counts.
const TTextWidthFn kOnePerChar = [](const std::string& s) { return static_cast<int>(s.size()); };

}  // namespace

TEST(TableView, ColumnsFollowVisibilityStatesAndTheMinMaxSetting) {
  auto r = MakeSampledRecording();
  TTableView v;
  EXPECT_EQ(v.ColumnCount(), 0);
  v.SetRecording(r.get());
  EXPECT_EQ(Columns(v),
            "T S V0 m0 M0 V1 ");  // ShowTableMinMax 2: channel 0 only
  r->ShowTableMinMax = 0;
  v.RebuildColumns();
  EXPECT_EQ(Columns(v), "T S V0 V1 ");
  r->ShowTableMinMax = 1;
  v.RebuildColumns();
  EXPECT_EQ(Columns(v), "T S V0 m0 M0 V1 m1 M1 ");
  r->ShowTableMinMax = 0;
  v.SetAllChannels(true);  // all channels bring every min/max column
  EXPECT_EQ(Columns(v), "T S V0 m0 M0 V1 m1 M1 V2 m2 M2 ");
  v.SetRecording(r.get());  // attaching switches all channels off again
  EXPECT_FALSE(v.AllChannels());

  auto plain = MakeStampedRecording();
  v.SetRecording(plain.get());
  EXPECT_EQ(Columns(v), "T V0 ");
  EXPECT_EQ(v.FirstRow(), 1);
  EXPECT_EQ(v.LastRow(), 2);
  v.SetRecording(nullptr);
  EXPECT_EQ(v.ColumnCount(), 0);
  EXPECT_EQ(v.RowCount(), 0);
  EXPECT_EQ(v.CellText(0, 0), "");
}

TEST(TableView, CaptionsUnitsAndCellsInTheLanguage) {
  auto r = MakeSampledRecording();
  TTableView v;
  v.SetRecording(r.get());
  SelectLanguage("de");
  v.SetFormatSettings(TFormatSettings::ForLanguage("de"));
  EXPECT_EQ(v.ColumnHeader(0), "Zeit");
  EXPECT_EQ(v.ColumnHeader(1), "Ereignis");
  SelectLanguage("en");
  EXPECT_EQ(v.ColumnHeader(1), "Event");
  EXPECT_EQ(v.ColumnHeader(3), "Min Temp");
  EXPECT_EQ(v.ColumnHeader(4), "Max Temp");
  EXPECT_EQ(v.ColumnUnit(0), "[s]");
  EXPECT_EQ(v.ColumnUnit(1), "");
  EXPECT_EQ(v.ColumnUnit(4), L1("[°C]"));
  EXPECT_EQ(v.CellText(0, 0), "-0,5");
  EXPECT_EQ(v.CellText(1, 1), "T1, T3");
  EXPECT_EQ(v.CellText(1, 2), "-0,3");
  EXPECT_EQ(v.CellText(2, 2), "---");
  EXPECT_EQ(v.CellText(3, 2), "");  // beyond the records
  EXPECT_EQ(v.ColumnHeader(9), "");

  auto stamped = MakeStampedRecording();
  v.SetRecording(stamped.get());
  EXPECT_EQ(v.ColumnUnit(0), "");  // time stamps carry no unit
  EXPECT_EQ(v.ColumnHeader(1), "5\" Rohr;A");
}

TEST(TableView, CharacterWidthsAndMarkedRows) {
  auto r = MakeSampledRecording();
  TTableView v;
  v.SetRecording(r.get());
  EXPECT_EQ(v.CharWidth(0), 4);   // "-0.5", "Time"
  EXPECT_EQ(v.CharWidth(1), 14);  // "T1, T2, T3, T4"
  EXPECT_EQ(v.CharWidth(2), 7);   // at least 7
  EXPECT_EQ(v.CharWidth(3), 7);   // the channel caption, not "Min Temp"
  r->Channel(1).CustomName = "Differenzdruck";
  r->RecordingSource = kSourceLegacyFile;
  v.RebuildColumns();
  EXPECT_EQ(v.CharWidth(5), 14);
  EXPECT_EQ(v.CharWidth(1), 5);  // legacy: 3, but at least "Event"
  EXPECT_FALSE(v.IsMarkedRow(0));
  EXPECT_TRUE(v.IsMarkedRow(2));
  EXPECT_FALSE(v.IsMarkedRow(3));

  // Sub-times counted once: "13:01:03" and ",999" at the visible ends.
  auto stamped = MakeStampedRecording();
  v.SetRecording(stamped.get());
  EXPECT_EQ(v.CharWidth(0), 12);
  EXPECT_EQ(v.CharWidth(1), 9);
  stamped->TimeBase->TimeStampHasDate = true;
  EXPECT_EQ(v.CharWidth(0), 23);
}

TEST(TableView, ScreenAndPrintWidthsMeasureTheWidestText) {
  auto r = MakeSampledRecording();
  r->Channel(0).FullLoRange = -12345;  // "-1234.5"
  TTableView v;
  v.SetRecording(r.get());
  EXPECT_EQ(v.ScreenWidth(0, kOnePerChar), 4);
  EXPECT_EQ(v.ScreenWidth(1, kOnePerChar), 14);
  EXPECT_EQ(v.ScreenWidth(2, kOnePerChar), 7);
  EXPECT_EQ(v.ScreenWidth(3, kOnePerChar), 7);
  EXPECT_EQ(v.PrintWidth(3, kOnePerChar), 8);  // "Min Temp"

  auto stamped = MakeStampedRecording();
  v.SetRecording(stamped.get());
  // A canvas where "9" is wider than "0": the ",999" end counts.
  const TTextWidthFn nines = [](const std::string& s) {
    return static_cast<int>(s.size() + std::count(s.begin(), s.end(), '9'));
  };
  EXPECT_EQ(v.ScreenWidth(0, nines), 15);
}

// Print widths: the widest text of each column (one pixel per character)
// plus 10: time 4, state 14, then per channel the value (range texts or
// caption) and the "Min "/"Max " captions.
TEST(TableView, PagesRepeatTheTimeColumnAndGiveAnOverWideColumnItsOwnPage) {
  auto r = MakeSampledRecording();
  TTableView v;
  v.SetRecording(r.get());
  v.SetAllChannels(true);
  const std::vector<int> widths = {14, 24, 14, 18, 18, 15, 19, 19, 13, 17, 17};
  std::vector<std::pair<int, int>> onePerColumn;  // first column, count
  for (int c = 1; c <= 10; ++c) onePerColumn.emplace_back(c, 1);
  struct Case {
    int Width;
    std::vector<std::pair<int, int>> Pages;
    int FirstOffset;
  } cases[] = {
      {1000, {{1, 10}}, (1000 - 188) / 2},
      {100, {{1, 4}, {5, 5}, {10, 1}}, (100 - 14 - 74) / 2},
      // Time and any one column fit, no two: one page per column.
      {40, onePerColumn, 1},
      // Narrower than time and the state column: that column still gets a
      // page, and no page holds the time column alone.
      {20, onePerColumn, (20 - 38) / 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Width);
    v.LayoutPages(c.Width, kOnePerChar);
    EXPECT_EQ(v.PrintWidths(), widths);
    std::vector<std::pair<int, int>> pages;
    for (const auto& p : v.Pages()) pages.emplace_back(p.FirstColumn, p.ColumnCount);
    EXPECT_EQ(pages, c.Pages);
    EXPECT_EQ(v.Pages()[0].Offset, c.FirstOffset);
  }
}
