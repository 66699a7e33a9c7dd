// Identification and live values end to end: "plova-cli device … identify"
// and "… live" against ovra-sim over a serial pseudo-terminal, TCP, a line
// that carries TP and a modem session must give the same lines; a values
// answer that no longer fits the device's information makes the reader
// fetch the information again; the bus search lists every address once.
#ifdef PLOVA_CLI_PATH

#include "RemoteSim.h"
#include "SimHarness.h"

#include "common/Process.h"
#include "common/TestHelpers.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace plova::test {
namespace {

// A smart device with every kind of channel: a text-referenced name with
// minimum and maximum, a channel switched off, digit codes mapping raw
// values onto the range, a 4-byte channel with only a maximum; its own text
// table, a value selector and a two-line feature list.
const char* kSmartDevice = R"({"devices": [{
  "address": "+", "identity": "OVRA-MX 000042", "class": 2, "classification": [4, 5, 6],
  "part": 1234, "serial": 42, "prefix": "MX", "function": 240,
  "features": {"a": 5, "b": 16}, "feature_text": ["fwu,cmp\\", "time"],
  "channels": [
    {"name": "#201", "unit": "C", "decimals": 1, "size": 2, "low": -400, "high": 1250,
     "value": 215, "min": -12, "max": 300},
    {"name": "Off", "unit": "V", "decimals": 0, "size": 1, "low": 0, "high": 100,
     "value": 5, "active": false},
    {"name": "Raw", "unit": "mA", "decimals": 2, "size": 2, "low": 0, "high": 2500,
     "value": 500, "digits": [0, 1000]},
    {"name": "Big", "unit": "Pa", "decimals": 3, "size": 4, "low": -100000,
     "high": 100000000, "value": -1, "max": 99999}
  ]}]})";

const char* kRangeDevice = R"({"devices": [{
  "address": "+", "identity": "OVRA-RG 7", "class": 1, "part": 77, "serial": 7,
  "calibration": [3, 9], "calibrated": 800000000, "recalibration": 831536000,
  "standard_range": 1, "ranges": [{"low": 0, "high": 1000, "unit": "bar", "decimals": 1}]}]})";

const char* kPlainDevice = R"({"devices": [{
  "address": "+", "identity": "OVRA-0", "class": 0, "part": 5, "serial": 6, "prefix": "    "}]})";

std::string Scenario(const std::string& name, const char* json) {
  std::string path = (TempDir("device-scenario-" + name) / "scenario.json").string();
  WriteFile(path, json);
  return path;
}

TProcessResult Cli(const std::vector<std::string>& route, const std::vector<std::string>& action) {
  std::vector<std::string> args{"device"};
  args.insert(args.end(), route.begin(), route.end());
  args.insert(args.end(), action.begin(), action.end());
  return RunProcess(PLOVA_CLI_PATH, args);
}

std::vector<std::vector<std::string>> Routes(const TRemoteSim& sim) {
  return {{"--port", sim.DirectLine()},
          {"--tcp", sim.TcpAddress()},
          {"--tp-port", sim.TpLine(), "--pause-scale", "0"},
          {"--modem", sim.ModemLine(), "--phone", "0301234567", "--pause-scale", "0"}};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(DeviceCli, IdentifyAndLiveAgreeOnEveryRoute) {
  unsetenv("PLOVA_PIN");
  struct TCase {
    const char* Name;
    const char* Json;
    bool Live;
  } cases[] = {{"smart", kSmartDevice, true}, {"range", kRangeDevice, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRemoteSim sim({"--scenario", Scenario(c.Name, c.Json)});
    std::vector<std::vector<std::string>> actions{{"identify"}, {"--language", "de", "identify"}};
    if (c.Live) actions.push_back({"live", "--count", "2", "--interval", "0"});
    for (const auto& action : actions) {
      SCOPED_TRACE(action.back());
      TProcessResult direct = Cli(Routes(sim)[0], action);
      ASSERT_EQ(direct.ExitCode, 0) << direct.Err;
      for (const auto& route : Routes(sim)) {
        TProcessResult r = Cli(route, action);
        EXPECT_EQ(r.ExitCode, 0) << route[0] << ": " << r.Err;
        EXPECT_EQ(r.Out, direct.Out) << route[0];
      }
    }
  }
}

TEST(DeviceCli, LinesShowWhatTheDeviceDescribes) {
  TRemoteSim sim({"--scenario", Scenario("smart", kSmartDevice)});
  std::vector<std::string> lines = Lines(Cli({"--tcp", sim.TcpAddress()}, {"identify"}).Out);
  // The page's blank separator row is no line here.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "identity: OVRA-MX 000042");
  EXPECT_EQ(lines[1], "Part number\t1234");
  EXPECT_EQ(lines[2], "Serial number\tMX-42");
  // Names: a device text reference resolved; units blank-padded as the
  // device keeps them; an inactive channel says so; digit codes are shown.
  EXPECT_EQ(lines[3].rfind("Channel 0\tTemperature: -40.0 .. 125.0 C", 0), 0u) << lines[3];
  EXPECT_NE(lines[4].find("(not active)"), std::string::npos) << lines[4];
  EXPECT_NE(lines[5].find("(DigitCode: 0-1000)"), std::string::npos) << lines[5];
  for (const std::string& line : lines) EXPECT_NE(line.find_first_not_of(" \t"), std::string::npos) << "empty line";

  // Values with each channel's decimals and the language's separator; the
  // switched-off channel has none; raw 500 of 0…1000 is half of 0…25 mA.
  TProcessResult en = Cli({"--port", sim.DirectLine()}, {"live"});
  EXPECT_EQ(en.Out, "21.5\t---\t12.50\t-0.001\n") << en.Err;
  TProcessResult de = Cli({"--port", sim.DirectLine()}, {"--language", "de", "live"});
  EXPECT_EQ(de.Out, "21,5\t---\t12,50\t-0,001\n") << de.Err;

  TRemoteSim range({"--scenario", Scenario("range", kRangeDevice)});
  TProcessResult noValues = Cli({"--port", range.DirectLine()}, {"live"});
  EXPECT_EQ(noValues.ExitCode, 1);
  EXPECT_NE(noValues.Err.find("no live values"), std::string::npos) << noValues.Err;
  std::string rangeInfo = Cli({"--port", range.DirectLine()}, {"identify"}).Out;
  EXPECT_NE(rangeInfo.find("Range 0\t0.0 .. 100.0 bar"), std::string::npos) << rangeInfo;

  // A device without a class describes only itself; a blank prefix is no
  // prefix. (Its information block cannot travel through a master unit,
  // which refuses the class.)
  TRemoteSim plain({"--scenario", Scenario("plain", kPlainDevice)});
  TProcessResult p = Cli({"--port", plain.DirectLine()}, {"identify"});
  EXPECT_EQ(p.Out, "identity: OVRA-0        \nPart number\t5\nSerial number\t6\n") << p.Err;
  EXPECT_EQ(Cli({"--tcp", plain.TcpAddress()}, {"identify"}).ExitCode, 1);
}

// plova-cli running in the background, read line by line, so the test can
// change the device between two readings of one run.
class TBackgroundCli {
public:
  explicit TBackgroundCli(const std::vector<std::string>& args) {
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe");
    FPid = fork();
    if (FPid == 0) {
      dup2(out[1], 1);
      dup2(err[1], 2);
      close(out[0]), close(out[1]), close(err[0]), close(err[1]);
      std::vector<std::string> a = args;
      std::vector<char*> argv{const_cast<char*>(PLOVA_CLI_PATH)};
      for (auto& s : a) argv.push_back(s.data());
      argv.push_back(nullptr);
      execv(PLOVA_CLI_PATH, argv.data());
      _exit(127);
    }
    close(out[1]);
    close(err[1]);
    FOut = out[0];
    FErr = err[0];
  }
  ~TBackgroundCli() {
    if (FPid > 0) {
      kill(FPid, SIGKILL);
      waitpid(FPid, nullptr, 0);
    }
    close(FOut);
    close(FErr);
  }
  // The next stdout line; empty at the end or after 20 s without one.
  std::string NextLine() {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      size_t nl = FBuffer.find('\n');
      if (nl != std::string::npos) {
        std::string line = FBuffer.substr(0, nl);
        FBuffer.erase(0, nl + 1);
        return line;
      }
      int left = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
      pollfd p{FOut, POLLIN, 0};
      if (left <= 0 || poll(&p, 1, left) <= 0) return {};
      char buf[256];
      ssize_t n = read(FOut, buf, sizeof buf);
      if (n <= 0) return {};
      FBuffer.append(buf, static_cast<size_t>(n));
    }
  }
  // Waits for the end; answers the exit code and leaves stderr in Err.
  int Wait() {
    char buf[256];
    for (ssize_t n; (n = read(FErr, buf, sizeof buf)) > 0;) Err.append(buf, static_cast<size_t>(n));
    int status = 0;
    waitpid(FPid, &status, 0);
    FPid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Err;

private:
  pid_t FPid = -1;
  int FOut = -1, FErr = -1;
  std::string FBuffer;
};

TEST(DeviceCli, ValuesThatNoLongerFitMakeTheReaderFetchTheInformationAgain) {
  unsetenv("PLOVA_PIN");
  TRemoteSim sim({"--scenario", Scenario("smart", kSmartDevice)});
  for (const auto& route : Routes(sim)) {
    SCOPED_TRACE(route[0]);
    ASSERT_EQ(sim.Control(R"({"cmd": "channel", "index": 1, "active": false})"), "ok");
    std::vector<std::string> args{"device"};
    args.insert(args.end(), route.begin(), route.end());
    for (const char* a : {"live", "--count", "2", "--interval", "1500"}) args.push_back(a);
    TBackgroundCli cli(args);
    EXPECT_EQ(cli.NextLine(), "21.5\t---\t12.50\t-0.001");
    // Between the two readings the device switches its second channel on:
    // its values answer grows by one byte the old information cannot place.
    ASSERT_EQ(sim.Control(R"({"cmd": "channel", "index": 1, "active": true})"), "ok");
    EXPECT_EQ(cli.NextLine(), "21.5\t5\t12.50\t-0.001");
    EXPECT_EQ(cli.Wait(), 0) << cli.Err;
    EXPECT_NE(cli.Err.find("sensor information"), std::string::npos) << cli.Err;
  }
  // A values answer one byte too long or too short, once: read again, the
  // information and the values fit, and the reading goes through.
  for (const char* fault : {"data-long:3:1", "data-short:3:1"}) {
    SCOPED_TRACE(fault);
    ASSERT_EQ(sim.Control(std::string(R"({"cmd": "fault", "fault": ")") + fault + "\"}"), "ok");
    TProcessResult r = Cli({"--tcp", sim.TcpAddress()}, {"live"});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out, "21.5\t5\t12.50\t-0.001\n");
    EXPECT_NE(r.Err.find("sensor information"), std::string::npos) << r.Err;
  }
  // An answer that never fits is a device error, not an endless reload.
  ASSERT_EQ(sim.Control(R"({"cmd": "fault", "fault": "data-long:3"})"), "ok");
  TProcessResult never = Cli({"--port", sim.DirectLine()}, {"live"});
  EXPECT_EQ(never.ExitCode, 1);
  EXPECT_TRUE(never.Out.empty()) << never.Out;
}

TEST(DeviceCli, SearchListsEveryAnsweringAddressOnce) {
  const char* bus = R"({"devices": [
    {"address": "b", "identity": "OVRA-B 0001"},
    {"address": "k", "identity": "OVRA-K 0002"}]})";
  TSimProcess sim({"--scenario", Scenario("bus", bus)});
  TProcessResult r = Cli({"--port", sim.Link()}, {"search", "--timeout", "100"});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Out, "b OVRA-B 0001   \nk OVRA-K 0002   \n");

  TSimProcess single({});
  EXPECT_EQ(Cli({"--port", single.Link()}, {"search", "--timeout", "100"}).Out, "+ OVRA-TH 000815\n");
  // A remote master unit answers for its one device.
  TRemoteSim remote({"--scenario", Scenario("bus-remote", R"({"devices": [{"address": "+", "identity": "OVRA-R 9"}]})")});
  EXPECT_EQ(Cli({"--tcp", remote.TcpAddress()}, {"search"}).Out, "+ OVRA-R 9      \n");
}

} // namespace
} // namespace plova::test

#endif
