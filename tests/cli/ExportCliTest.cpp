// plova-cli recording export and export-folder as processes: the bytes,
// the options, the exit codes, and that nothing is written on failure.
#include "common/Process.h"
#include "common/TestHelpers.h"

#include "recording/Recording.h"
#include "recording/RecordingFileWriter.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace plova;
using namespace plova::test;

namespace {

// PLOVA_CLI_PATH is a macro naming the binary under test.
std::string Cli() { return PLOVA_CLI_PATH; }

// Sampled every second: channel 0 "Kanal A" [°C] with one decimal, channel 1
// "B" hidden. Record i holds 12.5 - i and i; the stored view shows records
// 5 … 15 of 20.
std::filesystem::path WriteRecording(const std::filesystem::path& path, int records = 20) {
  TRecording r;
  r.RecordingSource = kSourceDevice;
  // 10000 gives the one-second spacing seen in the time column 0, 1, 2.
  r.SampleRate = 10000;
  r.SetShape({.ChannelCount = 2, .RecordCount = records});
  auto& a = r.Channel(0);
  a.CustomName = "Kanal A";
  a.MeasureUnit = L1("°C");
  a.Decimals = 1;
  auto& b = r.Channel(1);
  b.CustomName = "B";
  b.Visible = false;
  for (int i = 0; i < records; ++i) {
    // Channel A holds 125 - 10 i raw at one decimal, so record 3 reads 9.5; B holds i with no
    // decimals.
    a.Values.Set(static_cast<size_t>(i), 125 - 10 * i);
    b.Values.Set(static_cast<size_t>(i), i);
  }
  // The stored view covers records 5 to 15 inclusive, which --displayed-range turns into 11 data
  // lines.
  r.SetViewRange(5, 15);
  TRecordingFileWriter::Save(r, path);
  return path;
}

// Counts line feeds; with CRLF endings, this equals the number of lines.
int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

}  // namespace

TEST(ExportCli, WritesTheTableOfTheOptionsInTheLanguage) {
  const auto dir = TempDir("export-cli");
  // Only three records, so each expected table stays short.
  const auto in = WriteRecording(dir / "in.cvrf", 3);
  const auto out = dir / "out.txt";
  struct Case {
    std::vector<std::string> Options;
    std::string Expected;  // UTF-8 for readability
  } cases[] = {
      {{}, "Time\tKanal A\tB\r\n0\t12.5\t0\r\n1\t11.5\t1\r\n2\t10.5\t2\r\n"},
      {{"--language", "de", "--format", "csv", "--units"},
       "Zeit;Kanal A;B\r\n[s];[°C];\r\n0;12,5;0\r\n1;11,5;1\r\n2;10,5;2\r\n"},
      {{"--format=spaced", "--displayed-channels", "--width", "fixed:8"},
       "    Time  Kanal A\r\n       0     12.5\r\n       1     11.5\r\n       2     10.5\r\n"},
      // The layout options shape only the user-defined format.
      {{"--format", "csv", "--quote", "double", "--delimiter", "tab"},
       "Time,Kanal A,B\r\n0,12.5,0\r\n1,11.5,1\r\n2,10.5,2\r\n"},
      {{"--format", "user", "--quote", "single", "--delimiter", "list", "--language=fr", "--displayed-channels"},
       "'Temps';'Kanal A'\r\n'0';'12,5'\r\n'1';'11,5'\r\n'2';'10,5'\r\n"},
      {{"--format", "user", "--delimiter", "|", "--width", "optimal", "--displayed-channels"},
       "      Time|   Kanal A\r\n         0|      12.5\r\n         1|      11.5\r\n         2|      10.5\r\n"},
  };
  // Every case overwrites the same output file, so each comparison sees only its own run.
  for (const auto& c : cases) {
    std::vector<std::string> args = {"recording", "export", in.string(), "--out", out.string()};
    args.insert(args.end(), c.Options.begin(), c.Options.end());
    // The last argument labels a failing case.
    SCOPED_TRACE(args.back());
    const auto r = RunProcess(Cli(), args);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    // An export writes only to --out, so stdout stays empty.
    EXPECT_EQ(r.Out, "");
    // The expected text is written in UTF-8 and passed through L1 before comparing.
    EXPECT_EQ(ReadFile(out), L1(c.Expected));
  }
}

TEST(ExportCli, DisplayedRangeTakesTheStoredView) {
  const auto dir = TempDir("export-cli");
  const auto in = WriteRecording(dir / "in.cvrf");
  const auto out = dir / "out.txt";
  ASSERT_EQ(RunProcess(Cli(), {"recording", "export", in.string(), "--out", out.string()}).ExitCode, 0);
  // Without --displayed-range, all 20 records follow the header line. With it, records 5 to 15
  // give 11 lines, the first being time 5 with 12.5 - 5 = 7.5.
  EXPECT_EQ(Lines(ReadFile(out)), 1 + 20);
  ASSERT_EQ(
      RunProcess(Cli(), {"recording", "export", in.string(), "--out", out.string(), "--displayed-range"}).ExitCode, 0);
  const std::string text = ReadFile(out);
  EXPECT_EQ(Lines(text), 1 + 11);
  EXPECT_EQ(text.substr(text.find("\r\n") + 2, 9), "5\t7.5\t5\r\n");
}

// Usage errors (2) and file errors (3) write nothing: an existing output
// stays as it was and no other file appears.
TEST(ExportCli, FailuresLeaveTheOutputAlone) {
  const auto dir = TempDir("export-cli");
  const auto in = WriteRecording(dir / "in.cvrf", 3);
  // This file is not a recording, so reading it fails with exit 3.
  WriteFile(dir / "broken.cvrf", "not a recording");
  const auto out = dir / "out.txt";
  const std::string o = out.string(), i = in.string();
  struct Case {
    std::vector<std::string> Args;
    int Exit;
  } cases[] = {
      {{"export", i, "--out", o, "--width", "fixed:1"}, 2},
      {{"export", i, "--out", o, "--width", "fixed:41"}, 2},
      {{"export", i, "--out", o, "--width", "fixed:"}, 2},
      {{"export", i, "--out", o, "--width", "wide"}, 2},
      {{"export", i, "--out", o, "--delimiter", "ab"}, 2},
      {{"export", i, "--out", o, "--quote", "back"}, 2},
      {{"export", i, "--out", o, "--format", "xls"}, 2},
      {{"export", i, "--out", o, "--bogus"}, 2},
      {{"export", i, "--out"}, 2},
      {{"export", i}, 2},
      {{"export", i, i, "--out", o}, 2},
      {{"export-folder", dir.string(), "--out", dir.string(), "--format", "tdm"}, 2},
      {{"export", (dir / "broken.cvrf").string(), "--out", o}, 3},
      {{"export", (dir / "missing.cvrf").string(), "--out", o}, 3},
      {{"export", i, "--out", (dir / "no" / "out.txt").string()}, 3},
      {{"export", i, "--out", dir.string()}, 3},
      {{"export-folder", dir.string(), "--out", (dir / "no").string()}, 3},
  };
  // Before each case the output is reset to "old". Afterwards it must be unchanged, and the folder
  // must still hold only in.cvrf, broken.cvrf and out.txt.
  for (const auto& c : cases) {
    WriteFile(out, "old");
    std::vector<std::string> args = {"recording"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    SCOPED_TRACE(c.Args.back());
    const auto r = RunProcess(Cli(), args);
    EXPECT_EQ(r.ExitCode, c.Exit) << r.Err;
    EXPECT_FALSE(r.Err.empty());
    EXPECT_EQ(ReadFile(out), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 3);
  }
}

// export-folder takes files ending in .cvrf regardless of case and skips others such as d.txt. It
// reports a broken file by its stem and goes on with the rest.
TEST(ExportCli, FolderExportGoesOnAfterAFailedFile) {
  const auto dir = TempDir("export-cli-in");
  const auto outDir = TempDir("export-cli-out");
  WriteRecording(dir / "b.cvrf", 3);
  WriteRecording(dir / "A.CVRF", 2);
  WriteFile(dir / "c.cvrf", "broken");
  WriteFile(dir / "d.txt", "not a recording");
  WriteFile(outDir / "c.txt", "old");
  const auto r = RunProcess(Cli(), {"--language", "de", "recording", "export-folder", dir.string(), "--out",
                                    outDir.string(), "--format", "csv"});
  // One failed file makes the run exit 1, yet the other outputs are written and the existing c.txt
  // is left as it was.
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Err, "Error exporting c.\n");
  EXPECT_EQ(ReadFile(outDir / "A.txt"), "Zeit;Kanal A;B\r\n0;12,5;0\r\n1;11,5;1\r\n");
  EXPECT_EQ(Lines(ReadFile(outDir / "b.txt")), 4);
  EXPECT_EQ(ReadFile(outDir / "c.txt"), "old");
  // Only A.txt, b.txt and c.txt remain; nothing is created for the broken file or for d.txt.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outDir), {}), 3);

  std::filesystem::remove(dir / "c.cvrf");
  // With the broken file removed, the same folder exports with exit 0.
  EXPECT_EQ(RunProcess(Cli(), {"recording", "export-folder", dir.string(), "--out", outDir.string()}).ExitCode, 0);
}

// An independent reader gets the same numbers back: Python's csv module
// over the CSV export.
TEST(ExportCli, PythonCsvReadsTheSameNumbers) {
  // The test is skipped where python3 is not on the PATH.
  if (RunProcess("/bin/sh", {"-c", "command -v python3"}).ExitCode != 0) GTEST_SKIP() << "no python3";
  const auto dir = TempDir("export-cli");
  const auto in = WriteRecording(dir / "in.cvrf");
  const auto out = dir / "out.csv";
  ASSERT_EQ(RunProcess(Cli(), {"recording", "export", in.string(), "--out", out.string(), "--format", "csv"}).ExitCode,
            0);
  // The script reads the file as ISO-8859-1, prints the header row as a Python list and prints
  // each data row as floats.
  const auto py = RunProcess("/bin/sh", {"-c", "python3 -c '"
                                               "import csv,sys\n"
                                               "rows = list(csv.reader(open(sys.argv[1], newline=\"\", "
                                               "encoding=\"iso-8859-1\")))\n"
                                               "print(rows[0])\n"
                                               "for r in rows[1:]: print(\" \".join(repr(float(x)) for x in r))"
                                               "' " +
                                                   out.string()});
  ASSERT_EQ(py.ExitCode, 0) << py.Err;
  std::ostringstream expected;
  expected << "['Time', 'Kanal A', 'B']\n";
  // The expected floats are built the same way: i for time and for B, and (125 - 10 i) / 10 for
  // channel A; whole values print as i.0.
  for (int i = 0; i < 20; ++i) expected << i << ".0 " << (125 - 10 * i) / 10.0 << " " << i << ".0\n";
  EXPECT_EQ(py.Out, expected.str());
}
