// The simulator's device-description messages byte by byte, with frames
// built here: state (1), live values (3), constellation (9), feature list
// (15), the data faults, and the remote master's information block.
#include "RemoteSim.h"
#include "SimHarness.h"

#include "common/Process.h"
#include "common/TestHelpers.h"

#include <gtest/gtest.h>

namespace plova::test {
namespace {

const char* kScenario = R"({"devices": [{
  "address": "+", "identity": "MSG DEVICE", "features": {"a": 4, "b": 16},
  "feature_text": ["cv:fwu\\", "time"],
  "state": {"class": 2, "code": -2, "text": "Hot", "mask": 305419896},
  "channels": [
    {"name": "A", "size": 2, "value": -2, "min": -5, "max": 7},
    {"name": "B", "size": 1, "value": 3, "active": false},
    {"name": "C", "size": 4, "value": 65536, "max": 70000, "digits": [1, 2]}],
  "constellation": {"digital_inputs": 10, "sensors": [
    {"kind": 2, "name": "Probe", "designation": "PT100",
     "channels": [{"name": "T1", "unit": "C", "decimals": 1, "size": 2, "low": -10, "high": 20},
                  {"name": "T2", "active": false}]}]}
}]})";

std::string WriteScenario() {
  auto path = TempDir("messages") / "device.json";
  WriteFile(path, kScenario);
  return path.string();
}

TBytes DataOf(const std::optional<TAnswer>& a) { return a ? a->Data : TBytes{0xDE, 0xAD}; }

TEST(SimDeviceMessages, StateValuesAndFeatureListAnswerTheirLayouts) {
  TSimProcess sim({"--scenario", WriteScenario()});
  TRawLine line(sim.Link());
  // 1: class, i16 code, text and its 0 byte, u32 mask.
  EXPECT_EQ(DataOf(line.Exchange('+', 1)),
            (TBytes{2, 0xFE, 0xFF, 'H', 'o', 't', 0, 0x78, 0x56, 0x34, 0x12}));
  // 3: A value, min, max (2 bytes each); B is off; C value and max (4 bytes).
  const TBytes values{0xFE, 0xFF, 0xFB, 0xFF, 7, 0, 0, 0, 1, 0, 0x70, 0x11, 1, 0};
  EXPECT_EQ(DataOf(line.Exchange('+', 3, {0})), values);
  // Selector 1 reports, then starts minimum and maximum afresh at the value.
  EXPECT_EQ(DataOf(line.Exchange('+', 3, {1})), values);
  EXPECT_EQ(DataOf(line.Exchange('+', 3)),
            (TBytes{0xFE, 0xFF, 0xFE, 0xFF, 0xFE, 0xFF, 0, 0, 1, 0, 0, 0, 1, 0}));
  // 15: each line with its 0 byte as written, then empty answers.
  EXPECT_EQ(Text(DataOf(line.Exchange('+', 15, {0}))), std::string("cv:fwu\\") + '\0');
  EXPECT_EQ(Text(DataOf(line.Exchange('+', 15, {1}))), std::string("time") + '\0');
  EXPECT_EQ(DataOf(line.Exchange('+', 15, {2})), TBytes{});
  // 2: the active mask and the value coding words follow the channels.
  EXPECT_EQ(DataOf(line.Exchange('+', 2, {16, 0, 16})),
            (TBytes{0, 4, 3, 16, 5, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0}));
}

TEST(SimDeviceMessages, ConstellationItems) {
  TSimProcess sim({"--scenario", WriteScenario()});
  TRawLine line(sim.Link());
  EXPECT_EQ(DataOf(line.Exchange('+', 9, {0, 0, 0, 0})), TBytes{1});
  EXPECT_EQ(DataOf(line.Exchange('+', 9, {3, 3, 0, 0})), TBytes{10});
  TBytes entry = DataOf(line.Exchange('+', 9, {0, 1, 0, 0}));
  ASSERT_EQ(entry.size(), 38u);
  EXPECT_EQ(entry[0], 2);  // channels
  EXPECT_EQ(entry[1], 2);  // kind
  EXPECT_EQ(Text(TBytes(entry.begin() + 2, entry.begin() + 26)), "Probe           PT100   ");
  EXPECT_EQ(entry[26], 1);  // only T1 active
  TBytes channel = DataOf(line.Exchange('+', 9, {0, 2, 0, 0}));
  ASSERT_EQ(channel.size(), 32u);
  EXPECT_EQ(channel[0], 0xF6);  // -10
  EXPECT_EQ(Text(TBytes(channel.begin() + 12, channel.begin() + 22)), "T1        ");
  EXPECT_EQ(channel[30], 1);
  EXPECT_EQ(channel[31], 2);
  // Writes and "create" are taken; an entry that does not exist is not answered.
  EXPECT_EQ(DataOf(line.Exchange('+', 9, {2, 0, 0, 0})), TBytes{0});
  EXPECT_FALSE(line.Exchange('+', 9, {0, 1, 5, 0}));
}

TEST(SimDeviceMessages, DataFaultsChangeOnlyTheLengthOfTheChosenAnswers) {
  TSimProcess sim({"--scenario", WriteScenario(), "--fault", "data-long:3:1", "--fault", "data-short:1:1"});
  TRawLine line(sim.Link());
  EXPECT_EQ(DataOf(line.Exchange('+', 3)).size(), 15u);
  EXPECT_EQ(DataOf(line.Exchange('+', 3)).size(), 14u);
  EXPECT_EQ(DataOf(line.Exchange('+', 1)).size(), 10u);
  EXPECT_EQ(DataOf(line.Exchange('+', 1)).size(), 11u);
}

#ifdef PLOVA_CLI_PATH
TEST(SimDeviceMessages, MasterSendsTheInformationBlockWithTheFeatureList) {
  TRemoteSim sim({"--scenario", WriteScenario()});
  TProcessResult r =
      RunProcess(PLOVA_CLI_PATH, {"link", "--tcp", sim.TcpAddress(), "exchange", "--number", "2"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  // 16 header + 16 device block + 3 × 32 channels + u16 length + "fwu,time".
  const std::string hex = r.Out.substr(0, r.Out.size() - 1);
  ASSERT_EQ(hex.size(), 2u * (32 + 96 + 2 + 8));
  EXPECT_EQ(hex.substr(2 * 128), "0800" "6677752c74696d65");
}
#endif

} // namespace
} // namespace plova::test
