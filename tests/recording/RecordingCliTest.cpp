// plova-cli recording info/dump/copy as a process.
#include "RecordingFixtures.h"

#include "common/Process.h"
#include "common/TestHelpers.h"
#include "recording/RecordingFileWriter.h"

#include <gtest/gtest.h>

using namespace plova;
using namespace plova::test;

namespace {
// Path of the program under test, from the PLOVA_CLI_PATH macro.
std::string Cli() { return PLOVA_CLI_PATH; }

// Builds two channels and three records with time stamps, states and min/max values. Channel 0 is
// 16 bit and holds a no-value sample; channel 1 is 32 bit with samples outside the 16-bit range.
std::filesystem::path WriteSample(const std::filesystem::path& dir) {
  auto r = MakeRecording(2, 3, true, 86400);
  auto shape = r->Shape();
  shape.HasStates = shape.HasMinMaxValues = true;
  r->SetShape(shape);
  r->TimeBase->TimeStamps = {86400, 86401, 86402};
  r->States->StateValues = {1, 2, 3};
  r->Channel(0).DeviceName = "Druck";
  // The byte 0xFC is expected in the info output as the UTF-8 pair C3 BC.
  r->Channel(0).CustomName = "T\xFC" "r";
  r->Channel(0).MeasureUnit = "bar";
  r->Channel(0).Decimals = 2;
  r->Channel(1).Has32BitSize = true;
  r->Channel(1).DeviceLoRange = -5;
  r->Channel(1).DeviceHiRange = 5;
  // No-value samples print as "M" in the dump.
  r->Channel(0).Values = {1, kVdr3NoValue, 3};
  r->Channel(1).Values = {-70000, 0, 70000};
  for (int c = 0; c < 2; ++c) {
    r->Channel(c).MinValues = {-1, -2, -3};
    r->Channel(c).MaxValues = {7, 8, kVdr3NoValue};
  }
  r->StartTime = EncodeDateTime(2000, 1, 2, 0, 0, 0);
  r->Remarks.resize(1);
  r->Remarks[0].RemarkId = 1;
  r->Remarks[0].Comment = "";
  r->SnapshotCamera().AddSnapshot("0|1|2", "v").DateTime = EncodeDateTime(2024, 5, 6, 7, 8, 9);
  r->ResetView();
  auto path = dir / "in.cvrf";
  TRecordingFileWriter::Save(*r, path);
  return path;
}
} // namespace

TEST(RecordingCli, InfoAndDump) {
  auto in = WriteSample(TempDir("cli"));
  auto info = RunProcess(Cli(), {"recording", "info", in.string()});
  ASSERT_EQ(info.ExitCode, 0) << info.Err;
  // Channel 1 has no custom name and prints as "Unknown". No stop time was set, so its field is
  // empty.
  EXPECT_EQ(info.Out,
            "version: VDRWIN_V02_E02\nchannels: 2\nrecords: 3\nsource: 4\nsample-rate: 0\n"
            "has-timestamps: 1\nhas-states: 1\nhas-subtimes: 0\nhas-minmax: 1\n"
            "start-time: 2000-01-02 00:00:00\nstop-time: \n"
            "channel 0:\tname=T\xC3\xBCr\tunit=bar\tdecimals=2\tbits=16\tdevice-range=0..100\n"
            "channel 1:\tname=Unknown\tunit=\tdecimals=0\tbits=32\tdevice-range=-5..5\n");
  auto dump = RunProcess(Cli(), {"recording", "dump", in.string()});
  ASSERT_EQ(dump.ExitCode, 0) << dump.Err;
  // The dump repeats the info text first, so only the rest is compared. Each row gives the record
  // index, time stamp and state, then the value, minimum and maximum of each channel. Row 0, for
  // example, is 0, 86400, state 1, then 1, -1, 7 and -70000, -1, 7.
  EXPECT_EQ(dump.Out.substr(info.Out.size()),
            "\n"
            "0\t86400\t1\t1\t-1\t7\t-70000\t-1\t7\n"
            "1\t86401\t2\tM\t-2\t8\t0\t-2\t8\n"
            "2\t86402\t3\t3\t-3\tM\t70000\t-3\tM\n");
}

// Copy must give the same bytes as the file it read. Every failing call below must exit with 3,
// write to stderr and leave an existing target unchanged.
TEST(RecordingCli, CopyReproducesOwnFileAndKeepsTargetOnFailure) {
  auto dir = TempDir("copy");
  auto in = WriteSample(dir);
  auto out = dir / "out.dat";
  auto r = RunProcess(Cli(), {"recording", "copy", in.string(), out.string()});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(ReadFile(out), ReadFile(in));

  // A truncated copy of a good file.
  WriteFile(dir / "broken.cvrf", ReadFile(in).substr(0, 400));
  WriteFile(dir / "target.cvrf", "keep");
  struct Case {
    std::vector<std::string> args;
  } cases[] = {
      {{"recording", "info", (dir / "nothere.cvrf").string()}},
      {{"recording", "dump", (dir / "broken.cvrf").string()}},
      {{"recording", "copy", (dir / "broken.cvrf").string(), (dir / "target.cvrf").string()}},
      {{"recording", "copy", in.string(), (dir / "no" / "such" / "x.cvrf").string()}},
  };
  for (const auto& c : cases) {
    auto res = RunProcess(Cli(), c.args);
    EXPECT_EQ(res.ExitCode, 3) << c.args.back();
    EXPECT_FALSE(res.Err.empty());
  }
  EXPECT_EQ(ReadFile(dir / "target.cvrf"), "keep");
  // A missing file argument exits with 2, distinct from the 3 of the file errors.
  EXPECT_EQ(RunProcess(Cli(), {"recording", "info"}).ExitCode, 2);
}

// The error text is compared in full: the path, then either the reader's reason or the system's
// message for a missing file.
TEST(RecordingCli, RefusedFileNamesTheFileAndTheReason) {
  auto dir = TempDir("refused");
  WriteFile(dir / "x.txt", std::string(100, 'x'));
  WriteFile(dir / "short.cvrf", "Corvane binary");
  struct Case {
    std::string file;
    std::string reason;
  } cases[] = {
      {"x.txt", "Unknown File: not a recording file (unknown start bytes)"},
      {"short.cvrf", "Unknown File: not a recording file (shorter than the 80-byte header)"},
      {"nothere.cvrf", "No such file or directory"},
  };
  for (const auto& c : cases) {
    auto path = (dir / c.file).string();
    auto res = RunProcess(Cli(), {"recording", "info", path});
    EXPECT_EQ(res.ExitCode, 3) << c.file;
    EXPECT_EQ(res.Err, "File " + path + " can't be opened: " + c.reason + "\n");
  }
}
