// The text export byte for byte: each format and option on small
// recordings, in English and German.
#include "ExportFixtures.h"

#include "common/TestHelpers.h"

#include "base/Errors.h"
#include "base/IniList.h"
#include "base/SafeFile.h"
#include "base/Texts.h"
#include "export/ExportParameter.h"

#include <gtest/gtest.h>

#include <functional>

using namespace plova;
using namespace plova::test;

namespace {

// Switches the global text language so captions come out translated, appends every chunk the sink
// receives to one string, and switches back to English so the next case starts from the same
// language.
std::string Export(TRecording& r, const TExportParameter& p, const std::string& language) {
  SelectLanguage(language);
  std::string out;
  EXPECT_TRUE(WriteTable(r, p, TFormatSettings::ForLanguage(language), [&](std::string_view b) { out += b; }));
  SelectLanguage("en");
  return out;
}

// Starts from defaults, applies a format's preset with the language's number settings, so CSV gets
// ';' in German and ',' in English, then lets the case change fields.
TExportParameter Preset(int format, const std::string& language,
                        const std::function<void(TExportParameter&)>& more = {}) {
  TExportParameter p;
  p.ApplyFormatPreset(format, TFormatSettings::ForLanguage(language));
  if (more) more(p);
  return p;
}

// The user-defined format with this layout.
TExportParameter User(char quote, int widthMode, int colWidth, char delimiter, bool displayedWithUnits) {
  TExportParameter p;
  // The user format gets empty format settings; the layout fields set below decide the output.
  p.ApplyFormatPreset(ExportFormatUser, {});
  p.QuotationMark = quote;
  p.ColWidthSelection = widthMode;
  p.ColWidth = colWidth;
  p.Delimiter = delimiter;
  // One flag drives both displayed columns only and the units row, so true gives visible channels
  // plus a unit line.
  p.OnlySelectedCols = p.MeasurementUnit = displayedWithUnits;
  return p;
}

struct TTableCase {
  const char* Name;
  bool Stamped;
  const char* Language;
  TExportParameter Settings;
  std::string Expected;  // UTF-8 for readability
};

}  // namespace

TEST(WriteTable, EachFormatAndOptionGivesItsBytes) {
  // Padding counts the unquoted text, and quotes go around the text after the spaces: in the
  // fixed-width-12 case "1" gets 11 spaces, and the caption `5" Rohr;A` (9 characters) gets 3
  // spaces before its doubled-quote form. Min/max columns of channels without such values print 0
  // in the channel's decimals, e.g. "0.00" for Druck.
  const TTableCase cases[] = {
      {"text, all channels", false, "en", Preset(ExportFormatText, "en"),
       "Time\tEvent\tTemp\tMin Temp\tMax Temp\tDruck\tMin Druck\tMax Druck\tAux\tMin Aux\tMax Aux\r\n"
       "-0.5\tT1\t21.5\t21.0\t22.0\t1.00\t0.00\t0.00\t7\t0\t0\r\n"
       "0.0\tT1, T3\t-0.3\t-0.5\t0.1\t1.25\t0.00\t0.00\t8\t0\t0\r\n"
       "0.5\t-\t---\t---\t---\t-2.50\t0.00\t0.00\t9\t0\t0\r\n"},
      {"csv, displayed channels, German", false, "de",
       Preset(ExportFormatCsv, "de", [](auto& p) { p.OnlySelectedCols = true; }),
       "Zeit;Ereignis;Temp;Min Temp;Max Temp;Druck\r\n"
       "-0,5;T1;21,5;21,0;22,0;1,00\r\n"
       "0,0;T1, T3;-0,3;-0,5;0,1;1,25\r\n"
       "0,5;-;---;---;---;-2,50\r\n"},
      {"spaced with units", false, "en",
       Preset(ExportFormatSpaced, "en", [](auto& p) { p.OnlySelectedCols = p.MeasurementUnit = true; }),
       "      Time          Event       Temp   Min Temp   Max Temp      Druck\r\n"
       "       [s]                      [°C]       [°C]       [°C]      [bar]\r\n"
       "      -0.5             T1       21.5       21.0       22.0       1.00\r\n"
       "       0.0         T1, T3       -0.3       -0.5        0.1       1.25\r\n"
       "       0.5              -        ---        ---        ---      -2.50\r\n"},
      {"spaced, minimum width 12", false, "en",
       Preset(ExportFormatSpaced, "en",
              [](auto& p) {
                p.OnlySelectedCols = true;
                // Columns narrower than 12 widen to 12 characters plus the delimiter, while the
                // state column keeps its 14 for "T1, T2, T3, T4".
                p.ColWidth = 12;
              }),
       "        Time          Event         Temp     Min Temp     Max Temp        Druck\r\n"
       "        -0.5             T1         21.5         21.0         22.0         1.00\r\n"
       "         0.0         T1, T3         -0.3         -0.5          0.1         1.25\r\n"
       "         0.5              -          ---          ---          ---        -2.50\r\n"},
      {"user: single quotes, optimal width, tab, German", false, "de", User('\'', ExportWidthOptimal, 2, '\t', true),
       "'Zeit'\t      'Ereignis'\t   'Temp'\t'Min Temp'\t'Max Temp'\t  'Druck'\r\n"
       " '[s]'\t              ''\t   '[°C]'\t   '[°C]'\t   '[°C]'\t  '[bar]'\r\n"
       "'-0,5'\t            'T1'\t   '21,5'\t   '21,0'\t   '22,0'\t   '1,00'\r\n"
       " '0,0'\t        'T1, T3'\t   '-0,3'\t   '-0,5'\t    '0,1'\t   '1,25'\r\n"
       " '0,5'\t             '-'\t    '---'\t    '---'\t    '---'\t  '-2,50'\r\n"},
      {"time stamps, text, units", true, "en",
       Preset(ExportFormatText, "en", [](auto& p) { p.MeasurementUnit = true; }),
       "Time\t5\" Rohr;A\r\n"
       "\t\r\n"
       "13:01:02,005\t1\r\n"
       "13:01:03,999\t2\r\n"
       "13:01:04,000\t3\r\n"},
      {"time stamps, csv keeps a list separator in a caption unquoted", true, "de", Preset(ExportFormatCsv, "de"),
       "Zeit;5\" Rohr;A\r\n"
       "13:01:02,005;1\r\n"
       "13:01:03,999;2\r\n"
       "13:01:04,000;3\r\n"},
      {"time stamps, user: double quotes doubled, fixed width 12", true, "en",
       User('"', ExportWidthFixed, 12, ',', false),
       "        \"Time\",   \"5\"\" Rohr;A\"\r\n"
       "\"13:01:02,005\",           \"1\"\r\n"
       "\"13:01:03,999\",           \"2\"\r\n"
       "\"13:01:04,000\",           \"3\"\r\n"},
      {"time stamps with date, displayed range, spaced", true, "en",
       Preset(ExportFormatSpaced, "en", [](auto& p) { p.AlwaysWithDate = p.OnlySelectedRows = true; }),
       "                   Time  5\" Rohr;A\r\n"
       "01/01/2001 13:01:03,999          2\r\n"
       "01/01/2001 13:01:04,000          3\r\n"},
      {"time stamps with date, German", true, "de",
       Preset(ExportFormatText, "de", [](auto& p) { p.AlwaysWithDate = true; }),
       "Zeit\t5\" Rohr;A\r\n"
       "01.01.2001 13:01:02,005\t1\r\n"
       "01.01.2001 13:01:03,999\t2\r\n"
       "01.01.2001 13:01:04,000\t3\r\n"},
  };
  // Each case builds a fresh recording, so no case sees what an earlier export changed.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto r = c.Stamped ? MakeStampedRecording() : MakeSampledRecording();
    EXPECT_EQ(Export(*r, c.Settings, c.Language), L1(c.Expected));
  }
}

// The export reads a time-shifted channel through its shift exactly while
// the X axis is time, whatever the last painted view left in
// ApplyTimeShift, and gives that flag and the date display back.
TEST(WriteTable, TimeShiftFollowsTheXAxisNotTheLastViewAndIsRestored) {
  // XAxisIndex -1 is the time axis: there the one-record shift moves Druck down, so row 0 has no
  // value and prints "---"; with XAxisIndex 0 the raw values come out unshifted.
  struct Case {
    int XAxisIndex;
    bool ApplyBefore;
    const char* Druck;  // the values of the shifted channel
  } cases[] = {
      {-1, false, "---\t1.00\t1.25"},
      {-1, true, "---\t1.00\t1.25"},
      {0, true, "1.00\t1.25\t-2.50"},
      {0, false, "1.00\t1.25\t-2.50"},
  };
  for (const auto& c : cases) {
    // Labels a case by one number, e.g. -1 * 10 + 1 = -9 and 0 * 10 + 0 = 0.
    SCOPED_TRACE(c.XAxisIndex * 10 + c.ApplyBefore);
    auto r = MakeSampledRecording();
    r->Channel(1).SetTimeShiftRaw(1);
    r->XAxisIndex = c.XAxisIndex;
    r->ApplyTimeShift = c.ApplyBefore;
    // Date display off, so the check below sees that AlwaysWithDate's change to it is undone after
    // the export.
    r->TimeBase->TimeStampHasDate = false;
    // With only displayed columns the invisible Aux drops out and Druck is the last cell of each
    // row.
    TExportParameter p = Preset(ExportFormatText, "en", [](auto& q) {
      q.OnlySelectedCols = true;
      q.AlwaysWithDate = true;
    });
    const std::string text = Export(*r, p, "en");
    std::string column;
    // Skips the caption line; there is no unit row because MeasurementUnit stays off.
    size_t line = text.find("\r\n") + 2;
    // Walks the three data rows and keeps the text after each row's last tab.
    for (int row = 0; row < 3; ++row, line = text.find("\r\n", line) + 2) {
      const size_t end = text.find("\r\n", line);
      const std::string cells = text.substr(line, end - line);
      column += (row ? "\t" : "") + cells.substr(cells.rfind('\t') + 1);
    }
    EXPECT_EQ(column, c.Druck);
    EXPECT_EQ(r->ApplyTimeShift, c.ApplyBefore);
    EXPECT_FALSE(r->TimeBase->TimeStampHasDate);
  }
}

// The sink throws on its first chunk; the exception leaves WriteTable, yet ApplyTimeShift and the
// date display are as they were before the call.
TEST(WriteTable, RestoresTheRecordingWhenTheSinkFails) {
  auto r = MakeStampedRecording();
  r->ApplyTimeShift = true;
  TExportParameter p;
  p.AlwaysWithDate = true;
  EXPECT_THROW(WriteTable(*r, p, {}, [](std::string_view) { throw EFileError("disk full"); }), EFileError);
  EXPECT_TRUE(r->ApplyTimeShift);
  EXPECT_FALSE(r->TimeBase->TimeStampHasDate);
}

TEST(WriteTableFile, WritesSafelyAndAnAbortLeavesTheTargetAsItWas) {
  const auto dir = TempDir("export");
  const auto target = dir / "t.txt";
  auto r = MakeSampledRecording();
  TExportParameter p = Preset(ExportFormatCsv, "en");
  // English CSV uses ',' between cells, as the first eleven bytes show.
  ASSERT_TRUE(WriteTableFile(*r, p, {}, target));
  EXPECT_EQ(ReadFile(target).substr(0, 11), "Time,Event,");

  WriteFile(target, "old");
  int64_t seenTotal = -1;
  // The progress callback returns false to abort the export.
  EXPECT_FALSE(WriteTableFile(*r, p, {}, target, [&](int64_t, int64_t total) {
    seenTotal = total;
    return false;
  }));
  // The total the callback sees is 3, the fixture's record count.
  EXPECT_EQ(seenTotal, 3);
  EXPECT_EQ(ReadFile(target), "old");
  // The directory holds only the target, so the abort leaves no other file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);

  // A missing directory raises EFileError instead of returning false.
  EXPECT_THROW(WriteTableFile(*r, p, {}, dir / "missing" / "t.txt"), EFileError);
}

TEST(ExportParameter, DefaultsPresetsAndTheConfigurationSection) {
  TIniList ini;
  TExportParameter p;
  p.ColWidth = 3;
  // Loading without the section resets ColWidth from 3 to the default 10 rather than keeping the
  // earlier value.
  p.LoadFromConfig(ini);  // no section: the defaults
  EXPECT_EQ(p.ColWidth, 10);
  EXPECT_EQ(p.QuotationMark, ' ');
  EXPECT_EQ(p.Delimiter, ' ');
  EXPECT_TRUE(p.KeepName);
  // Loading does not create the section.
  EXPECT_FALSE(ini.HasSection("ExportParameters"));

  p.ApplyFormatPreset(ExportFormatCsv, TFormatSettings::ForLanguage("de"));
  EXPECT_EQ(p.Delimiter, ';');
  EXPECT_EQ(p.DefaultFileExtension, "csv");
  p.ApplyFormatPreset(ExportFormatCsv, TFormatSettings::ForLanguage("en"));
  EXPECT_EQ(p.Delimiter, ',');
  p.ApplyFormatPreset(ExportFormatSpaced, {});
  EXPECT_EQ(p.ColWidthSelection, ExportWidthOptimal);
  EXPECT_EQ(p.DefaultFileExtension, "prn");
  // The TDM preset changes only the extension; the Spaced layout's ' ' delimiter remains.
  p.ApplyFormatPreset(ExportFormatTdm, {});
  EXPECT_EQ(p.DefaultFileExtension, "tdm");
  EXPECT_EQ(p.Delimiter, ' ');  // the layout stays

  p.QuotationMark = '"';
  p.Delimiter = '\t';
  p.FilePath = "/tmp/a<b>";
  p.KeepName = false;
  p.AlwaysWithDate = p.OnlySelectedRows = true;
  // Characters are saved as integer codes: '"' as 34 and tab as 9.
  p.SaveToConfig(ini);
  ini.SelectSection("ExportParameters");
  EXPECT_EQ(ini.GetInt("QuotationMark", 0), 34);
  EXPECT_EQ(ini.GetInt("Delimiter", 0), 9);
  TExportParameter back;
  back.LoadFromConfig(ini);
  EXPECT_EQ(back.QuotationMark, '"');
  EXPECT_EQ(back.Delimiter, '\t');
  EXPECT_EQ(back.FilePath, "/tmp/a<b>");
  // The format saved is the last preset applied, TDM, and OnlySelectedCols reads back false
  // because it was never set.
  EXPECT_EQ(back.FormatSelection, ExportFormatTdm);
  EXPECT_FALSE(back.KeepName);
  EXPECT_TRUE(back.AlwaysWithDate && back.OnlySelectedRows);
  EXPECT_FALSE(back.OnlySelectedCols);
}
