// Recording download end to end: "plova-cli device … list" and "… download"
// against ovra-sim's default recordings over a serial pseudo-terminal and
// TCP, checked value by value against what the simulator's recording rule
// gives; a transfer cut by a lost line and then resumed must give the same
// file as one that was never cut, and a different device refuses to resume.
#ifdef PLOVA_CLI_PATH

#include "RemoteSim.h"

#include "common/Process.h"
#include "common/TestHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace plova::test {
namespace {

namespace fs = std::filesystem;

TProcessResult Cli(const std::vector<std::string>& args) { return RunProcess(PLOVA_CLI_PATH, args); }

TProcessResult Device(const std::vector<std::string>& route, const std::vector<std::string>& action) {
  std::vector<std::string> args{"device"};
  args.insert(args.end(), route.begin(), route.end());
  args.insert(args.end(), action.begin(), action.end());
  return Cli(args);
}

std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, sep);) out.push_back(part);
  return out;
}

// The default scenario's recordings: n = 1, 2, 3 with 10, 500 and 5000
// records, dated one day apart, three channels (ranges as in the scenario).
struct TSimChannel {
  int Low, High;
};
const TSimChannel kChannels[] = {{-400, 1250}, {0, 1000}, {30000, 110000}};
const int kRecords[] = {10, 500, 5000};
constexpr long kFirstDate = 800000000;

// The data lines "plova-cli recording dump" must print for recording n.
std::vector<std::string> ExpectedRows(int n) {
  std::vector<std::string> rows;
  long date = kFirstDate + 86400L * (n - 1);
  for (int r = 0; r < kRecords[n - 1]; ++r) {
    std::string line = std::to_string(r) + "\t" + std::to_string(date + r) + "\t";
    for (int i = 0; i < 3; ++i) {
      int span = kChannels[i].High - kChannels[i].Low + 1;
      line += "\t" + std::to_string(kChannels[i].Low + (7 * r + 13 * i) % span);
    }
    rows.push_back(line);
  }
  return rows;
}

std::vector<std::string> DumpRows(const fs::path& file) {
  TProcessResult dump = Cli({"recording", "dump", file.string()});
  EXPECT_EQ(dump.ExitCode, 0) << dump.Err;
  std::string out = dump.Out;
  size_t blank = out.find("\n\n");
  if (blank == std::string::npos) return {};
  return Split(out.substr(blank + 2), '\n');
}

class DownloadCli : public ::testing::Test {
protected:
  void SetUp() override {
    dir = TempDir(std::string("download-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The recovery file of this test only.
    setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
  }
  fs::path Recovery() const { return dir / "state" / "plova" / "interrupted_recording.tmp"; }
  fs::path dir;
};

TEST_F(DownloadCli, EveryRecordingArrivesWithTheSimulatorsValues) {
  TRemoteSim sim;
  std::vector<std::vector<std::string>> routes{{"--port", sim.DirectLine()}, {"--tcp", sim.TcpAddress()}};
  for (const auto& route : routes) {
    SCOPED_TRACE(route[0]);
    TProcessResult list = Device(route, {"list"});
    ASSERT_EQ(list.ExitCode, 0) << list.Err;
    std::vector<std::string> lines = Split(list.Out, '\n');
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "1\tRecording 2                     \t         2\t09/05/2025  06:13:20");
    for (int n = 1; n <= 3; ++n) {
      SCOPED_TRACE(n);
      fs::path out = dir / ("r" + std::to_string(n) + route[0].substr(2) + ".cvrf");
      TProcessResult r = Device(route, {"download", std::to_string(n - 1), "--out", out.string()});
      ASSERT_EQ(r.ExitCode, 0) << r.Err;
      EXPECT_NE(r.Err.find("100 %"), std::string::npos);
      EXPECT_EQ(DumpRows(out), ExpectedRows(n));
    }
  }
  EXPECT_FALSE(fs::exists(Recovery()));
}

// Every record layout the simulator makes: with and without time stamps,
// state words and minimum/maximum, over channels of 1, 2 and 4 bytes.
TEST_F(DownloadCli, EveryRecordLayoutArrivesWhole) {
  fs::path scenario = dir / "layouts.json";
  WriteFile(scenario, R"({"devices": [{"address": "+", "identity": "OVRA-LY 000001", "class": 2,
    "channels": [
      {"name": "Small", "unit": "V", "decimals": 0, "size": 1, "low": -50, "high": 50},
      {"name": "Mid", "unit": "A", "decimals": 1, "size": 2, "low": -3000, "high": 3000},
      {"name": "Wide", "unit": "Pa", "decimals": 2, "size": 4, "low": -100000, "high": 900000}],
    "files": [
      {"number": 4, "name": "All", "value": 40, "date": 800000000, "records": 300,
       "timestamps": 1, "states": true, "minmax": true},
      {"number": 5, "name": "States", "value": 41, "date": 800000000, "records": 70,
       "timestamps": 0, "states": true},
      {"number": 6, "name": "MinMax", "value": 42, "date": 800000000, "records": 90,
       "timestamps": 0, "minmax": true}]}]})");
  struct TLayout {
    bool Stamps, States, MinMax;
    int Records;
  } layouts[] = {{true, true, true, 300}, {false, true, false, 70}, {false, false, true, 90}};
  const TSimChannel channels[] = {{-50, 50}, {-3000, 3000}, {-100000, 900000}};
  TRemoteSim sim({"--scenario", scenario.string()});
  for (int f = 0; f < 3; ++f) {
    SCOPED_TRACE(f);
    const TLayout& l = layouts[f];
    fs::path out = dir / ("layout" + std::to_string(f) + ".cvrf");
    TProcessResult r = Device({"--port", sim.DirectLine()}, {"download", std::to_string(f), "--out", out.string()});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    std::vector<std::string> expected;
    for (int rec = 0; rec < l.Records; ++rec) {
      std::string line = std::to_string(rec) + "\t";
      if (l.Stamps) line += std::to_string(800000000 + rec);
      line += "\t";
      if (l.States) line += std::to_string(rec * 3 + 1);
      for (int i = 0; i < 3; ++i) {
        int span = channels[i].High - channels[i].Low + 1;
        auto item = [&](int shift) { return std::to_string(channels[i].Low + (7 * rec + 13 * i + shift) % span); };
        line += "\t" + item(0);
        if (l.MinMax) line += "\t" + item(3) + "\t" + item(5);
      }
      expected.push_back(line);
    }
    EXPECT_EQ(DumpRows(out), expected);
  }
}

TEST_F(DownloadCli, CutTransferResumesToTheSameFile) {
  // The header takes two packets of message 7; the data is cut after 12 more.
  TRemoteSim sim({"--fault", "cut:7:14"});
  std::vector<std::string> route{"--port", sim.DirectLine()};
  fs::path out = dir / "resumed.cvrf";
  std::vector<std::string> download{"download", "2", "--out", out.string()};

  TProcessResult none = Device(route, {"download", "2", "--out", out.string(), "--resume"});
  EXPECT_EQ(none.ExitCode, 2) << none.Err;
  EXPECT_NE(none.Err.find("nothing to resume"), std::string::npos) << none.Err;

  TProcessResult cut = Device(route, download);
  EXPECT_EQ(cut.ExitCode, 1) << cut.Err;
  EXPECT_FALSE(fs::exists(out));
  ASSERT_TRUE(fs::exists(Recovery()));
  EXPECT_NE(cut.Err.find("failed after 2880 of 60000 bytes"), std::string::npos) << cut.Err;

  // Another recording, or another output file, has nothing to resume.
  EXPECT_EQ(Device(route, {"download", "1", "--out", out.string(), "--resume"}).ExitCode, 2);
  EXPECT_EQ(Device(route, {"download", "2", "--out", (dir / "other.cvrf").string(), "--resume"}).ExitCode, 2);
  ASSERT_TRUE(fs::exists(Recovery()));

  std::vector<std::string> resume = download;
  resume.push_back("--resume");
  TProcessResult resumed = Device(route, resume);
  ASSERT_EQ(resumed.ExitCode, 0) << resumed.Err;
  EXPECT_FALSE(fs::exists(Recovery()));

  fs::path whole = dir / "whole.cvrf";
  ASSERT_EQ(Device(route, {"download", "2", "--out", whole.string()}).ExitCode, 0);
  EXPECT_EQ(ReadFile(out), ReadFile(whole));
  EXPECT_EQ(DumpRows(out), ExpectedRows(3));

  // Cut on the serial line, continued through the remote master unit: the
  // resumed request asks the master for the data from the bytes kept.
  ASSERT_EQ(sim.Control(R"({"cmd": "fault", "fault": "cut:7:14"})"), "ok");
  fs::path remote = dir / "remote.cvrf";
  ASSERT_EQ(Device(route, {"download", "2", "--out", remote.string()}).ExitCode, 1);
  ASSERT_TRUE(fs::exists(Recovery()));
  TProcessResult overTcp =
      Device({"--tcp", sim.TcpAddress()}, {"download", "2", "--out", remote.string(), "--resume"});
  ASSERT_EQ(overTcp.ExitCode, 0) << overTcp.Err;
  EXPECT_FALSE(fs::exists(Recovery()));
  EXPECT_EQ(ReadFile(remote), ReadFile(whole));
}

// The remote master's connection closing in the middle of the data: the
// bytes that came through the master are kept and continued.
TEST_F(DownloadCli, TransferCutOverTcpResumes) {
  TRemoteSim sim({"--fault", "tp-close:8"});
  std::vector<std::string> route{"--tcp", sim.TcpAddress()};
  fs::path out = dir / "tcp.cvrf";
  TProcessResult cut = Device(route, {"download", "2", "--out", out.string()});
  EXPECT_EQ(cut.ExitCode, 1) << cut.Err;
  EXPECT_FALSE(fs::exists(out));
  ASSERT_TRUE(fs::exists(Recovery()));
  TProcessResult resumed = Device(route, {"download", "2", "--out", out.string(), "--resume"});
  ASSERT_EQ(resumed.ExitCode, 0) << resumed.Err;
  EXPECT_FALSE(fs::exists(Recovery()));
  fs::path whole = dir / "whole.cvrf";
  ASSERT_EQ(Device(route, {"download", "2", "--out", whole.string()}).ExitCode, 0);
  EXPECT_EQ(ReadFile(out), ReadFile(whole));
}

// A file that cannot be made fails at once, before the device is asked
// for anything: a long transfer never ends in nothing.
TEST_F(DownloadCli, UnwritableTargetFailsBeforeTheTransfer) {
  TRemoteSim sim;
  std::vector<std::string> route{"--port", sim.DirectLine()};
  const fs::path missing = dir / "no-such-folder" / "x.cvrf";
  struct {
    fs::path Out;
    const char* Reason;
  } cases[] = {{missing, "No such file or directory"}, {dir, "Is a directory"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Out.string());
    TProcessResult r = Device(route, {"download", "2", "--out", c.Out.string()});
    EXPECT_EQ(r.ExitCode, 3) << r.Err;
    EXPECT_NE(r.Err.find(c.Out.string()), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find(c.Reason), std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find(" %"), std::string::npos) << "no transfer may start: " << r.Err;
  }
  EXPECT_FALSE(fs::exists(missing.parent_path()));
  EXPECT_FALSE(fs::exists(Recovery()));
}

// A recording header that does not decode is the device's fault: exit 1,
// whichever route brought it, and nothing is written.
TEST_F(DownloadCli, AnAnswerThatDoesNotDecodeIsADeviceError) {
  const fs::path scenario = dir / "scenario.json";
  WriteFile(scenario, R"({"devices": [{"address": "+", "identity": "OVRA-TH 000815", "class": 2,
    "features": {"a": 8, "b": 0}, "channels": [{"name": "Temp", "unit": "C", "decimals": 1, "size": 2}],
    "files": [{"number": 1, "kind": 1, "name": "Broken", "value": 1, "date": 800000000,
               "data": "01 02 03 04", "header": "00 01 00 00 0a 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"}]}]})");
  TRemoteSim sim({"--scenario", scenario.string()});
  for (const std::vector<std::string>& route :
       {std::vector<std::string>{"--port", sim.DirectLine()}, std::vector<std::string>{"--tcp", sim.TcpAddress()}}) {
    SCOPED_TRACE(route[0]);
    const fs::path out = dir / "broken.cvrf";
    TProcessResult r = Device(route, {"download", "0", "--out", out.string()});
    EXPECT_EQ(r.ExitCode, 1) << r.Err;
    EXPECT_NE(r.Err.find("Illegal Channelcount"), std::string::npos) << r.Err;
    EXPECT_FALSE(fs::exists(out));
  }
}

TEST_F(DownloadCli, AnotherDeviceRefusesToResume) {
  TRemoteSim sim({"--fault", "cut:7:6"});
  std::vector<std::string> route{"--port", sim.DirectLine()};
  fs::path out = dir / "swapped.cvrf";
  ASSERT_EQ(Device(route, {"download", "1", "--out", out.string()}).ExitCode, 1);
  ASSERT_TRUE(fs::exists(Recovery()));
  std::string kept = ReadFile(Recovery());

  ASSERT_EQ(sim.Control(R"({"cmd": "identity", "identity": "OVRA-XX 999999"})"), "ok");
  TProcessResult r = Device(route, {"download", "1", "--out", out.string(), "--resume"});
  EXPECT_EQ(r.ExitCode, 1) << r.Err;
  EXPECT_NE(r.Err.find("device id does not match"), std::string::npos) << r.Err;
  EXPECT_FALSE(fs::exists(out));
  EXPECT_EQ(ReadFile(Recovery()), kept);
}

} // namespace
} // namespace plova::test

#endif
