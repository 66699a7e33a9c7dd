// The workstation's direct link (connector and serial port) against the
// simulator, through "plova-cli link … exchange".
#ifdef PLOVA_CLI_PATH

#include "SimHarness.h"

#include "common/Process.h"

#include <gtest/gtest.h>

namespace plova::test {
namespace {

const std::string IdentityHex = "4f5652412d5448203030303831350d0a\n";  // "OVRA-TH 000815\r\n"

TProcessResult Link(const TSimProcess& sim, std::vector<std::string> route, std::vector<std::string> action) {
  std::vector<std::string> args{"link", "--port", sim.Link()};
  args.insert(args.end(), route.begin(), route.end());
  args.push_back("exchange");
  args.insert(args.end(), action.begin(), action.end());
  return RunProcess(PLOVA_CLI_PATH, args);
}

TEST(LinkCli, ExchangesOnPlainEchoingAndHartLines) {
  struct TCase {
    std::vector<std::string> Sim, Route;
  } cases[] = {
      {{}, {}},
      {{"--echo"}, {}},
      {{"--port-type", "hart"}, {"--port-type", "hart"}},
      {{"--line-rate", "9600"}, {}},  // paced answers arrive whole
  };
  for (const auto& c : cases) {
    TSimProcess sim(c.Sim);
    auto r = Link(sim, c.Route, {"--number", "0"});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out, IdentityHex) << (c.Sim.empty() ? "plain" : c.Sim[0]);
  }
}

TEST(LinkCli, AddressesDataFramingModesAndEmptyAnswers) {
  TSimProcess sim({});
  // Directory size of kind 1 in bus-address and in "S" framing mode.
  EXPECT_EQ(Link(sim, {}, {"--number", "4", "--data", "01000000"}).Out, "0300\n");
  EXPECT_EQ(Link(sim, {"--address", "S"}, {"--number", "4", "--data", "01000000"}).Out, "0300\n");
  // Nothing opened: the first packet is empty, printed as an empty line.
  auto empty = Link(sim, {}, {"--number", "7", "--data", "00000000"});
  EXPECT_EQ(empty.ExitCode, 0) << empty.Err;
  EXPECT_EQ(empty.Out, "\n");
  // An absent device: the connector's own time-out text, exit 1.
  auto absent = Link(sim, {"--address", "b"}, {"--number", "0"});
  EXPECT_EQ(absent.ExitCode, 1);
  EXPECT_NE(absent.Err.find("Timeout Error. No byte received."), std::string::npos) << absent.Err;
  // An answer longer than the caller allows.
  auto tooLong = Link(sim, {}, {"--number", "0", "--max", "10"});
  EXPECT_EQ(tooLong.ExitCode, 1);
  EXPECT_NE(tooLong.Err.find("Error. Received len 16, exceeds the maxlen 10."), std::string::npos)
      << tooLong.Err;
}

TEST(LinkCli, FaultsBecomeTheConnectorsErrors) {
  struct TCase {
    const char* Fault;
    const char* Message;
  } cases[] = {
      {"checksum", "Illegal checksum received"},
      {"number", "Different command number in answer"},
      {"no-etx", "No ETX"},
      {"double-echo", "Received Double Echo"},
      {"silent", "Timeout Error. No byte received."},
  };
  for (const auto& c : cases) {
    TSimProcess sim({"--fault", std::string(c.Fault) + ":0:1"});
    auto r = Link(sim, {}, {"--number", "0"});
    EXPECT_EQ(r.ExitCode, 1) << c.Fault;
    EXPECT_NE(r.Err.find(c.Message), std::string::npos) << c.Fault << ": " << r.Err;
    // The fault struck once; the device answers the next request.
    EXPECT_EQ(Link(sim, {}, {"--number", "0"}).Out, IdentityHex) << c.Fault;
  }
  // A single echo is recognised and skipped.
  TSimProcess echo({"--fault", "echo:0:1"});
  EXPECT_EQ(Link(echo, {}, {"--number", "0"}).Out, IdentityHex);
}

TEST(LinkCli, UsageErrors) {
  TSimProcess sim({});
  for (std::vector<std::string> action :
       {std::vector<std::string>{}, {"--number", "300"}, {"--number", "0", "--data", "abc"}}) {
    auto r = Link(sim, {}, action);
    EXPECT_EQ(r.ExitCode, 2);
  }
}

} // namespace
} // namespace plova::test

#endif
