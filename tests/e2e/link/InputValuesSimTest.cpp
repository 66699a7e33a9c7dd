// A monitoring unit's sensor constellation and input values read by the
// workstation's own services over a pseudo-terminal from ovra-sim.
#include "SimHarness.h"

#include "common/TestHelpers.h"
#include "ovra/link/V24Connector.h"
#include "ovra/sensor/InputValues.h"
#include "ovra/sensor/SensorConstellation.h"
#include "ovra/sensor/SensorInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plova::test {
namespace {

// A two-channel probe (second channel off), an entry of kind 1 with two
// channels (one value), an empty input, a single-channel gauge of kind 3
// and 40 digital inputs (two words).
const char* kUnit = R"({"devices": [{
  "address": "+", "identity": "OVRA-MU 000042", "features": {"a": 0, "b": 32},
  "constellation": {"digital_inputs": 40, "sensors": [
    {"kind": 2, "name": "Probe", "designation": "PT100", "channels": [
      {"name": "T1", "unit": "C", "decimals": 1, "low": -100, "high": 900, "value": 250},
      {"name": "T2", "unit": "C", "decimals": 1, "low": 0, "high": 10, "value": 10, "active": false}]},
    {"kind": 1, "name": "Pair", "channels": [
      {"name": "P1", "unit": "bar", "decimals": 2, "low": 0, "high": 100000, "value": -5},
      {"name": "P2"}]},
    {"kind": 1, "name": "Empty"},
    {"kind": 3, "name": "Gauge", "channels": [{"name": "G", "unit": "mm", "low": 5, "high": 5, "value": 7}]}]}
}]})";

std::string WriteScenario() {
  auto path = TempDir("inputvalues") / "unit.json";
  WriteFile(path, kUnit);
  return path.string();
}

struct TOpenLink {
  TSimProcess Sim;
  TOvraV24Connector Conn;
  explicit TOpenLink(std::vector<std::string> args) : Sim(std::move(args)) { Conn.OpenPort(Sim.Link(), 115200); }
};

std::vector<int32_t> AllValues(TOvraInputValues& in) {
  std::vector<int32_t> v;
  for (int i = 0; i < in.ValueCount(); ++i) v.push_back(in.NextValue(i == 0));
  return v;
}

TEST(InputValuesSim, ConstellationAndSamplesOfAMonitoringUnit) {
  TOpenLink link({"--scenario", WriteScenario()});
  TOvraSensorConstellation stored('+');
  stored.ReadConstellation(link.Conn);
  ASSERT_EQ(stored.SensorCount(), 4);
  EXPECT_EQ(stored.DigitalInputCount(), 40);
  EXPECT_EQ(stored.SensorKind(0), 2);
  EXPECT_EQ(stored.ChannelMask(0), 1u);
  EXPECT_EQ(stored.Channel(0, 0).Low, -100);
  EXPECT_EQ(stored.ChannelCount(2), 0);
  EXPECT_TRUE(stored.HasConstellation(link.Conn));

  TOvraInputValues in('+');
  in.ReadInputValues(link.Conn);
  EXPECT_EQ(in.Constellation().ToBuffer().size(), 1 + 4 * 38 + 5 * 32 + 1u);
  EXPECT_EQ(in.Layout().ValuesPerSensor, (std::vector<int>{2, 1, 0, 1}));
  // Sample 0: the scenario's values; P1's lies below its range and is taken
  // into it (-5 mod 100001), the gauge has no range to move in.
  EXPECT_EQ(AllValues(in), (std::vector<int32_t>{250, 10, 99996, 7}));
  for (int k = 0; k < 40; ++k) EXPECT_EQ(in.DigitalInput(k), k % 2) << k;
  // Sample 1: T1 climbs by a fiftieth of its range, T2 and P1 wrap past
  // their upper ends.
  in.ReadInputValues(link.Conn);
  EXPECT_EQ(AllValues(in), (std::vector<int32_t>{270, 0, 99996 + 2000 - 100001, 7}));
  for (int k = 0; k < 40; ++k) EXPECT_EQ(in.DigitalInput(k), 1 - k % 2) << k;
  EXPECT_EQ(in.ValueText(0, 0, 270), "27");
}

TEST(InputValuesSim, TheDefaultDeviceOffersInputValues) {
  TOpenLink link({});
  TOvraSensorInfo info('+', nullptr);
  info.ReadInfo(link.Conn);
  EXPECT_TRUE(info.HasInputValues());
  TOvraInputValues in('+');
  in.ReadInputValues(link.Conn);
  EXPECT_EQ(in.SensorCount(), 3);
  EXPECT_EQ(in.DigitalInputCount(), 10);
  EXPECT_EQ(in.ValueCount(), 4);
  EXPECT_EQ(in.NextValue(true), 120);
}

} // namespace
} // namespace plova::test
