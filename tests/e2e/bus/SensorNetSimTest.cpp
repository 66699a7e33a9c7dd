// The sensor bus against ovra-sim: a search over a bus of two devices, the
// connected devices' objects, and logon to a protected device on the
// serial line and behind the remote master unit.

#include "connection/SensorNet.h"

#include "RemoteSim.h"
#include "SimHarness.h"
#include "base/Texts.h"
#include "connection/Connection.h"
#include "ovra/link/DeviceServices.h"
#include "ovra/link/TpDistributor.h"
#include "ovra/link/V24Connector.h"
#include "ovra/sensor/InputValues.h"
#include "ovra/sensor/RemoteSensorReads.h"
#include "ovra/sensor/SensorConstellation.h"
#include "ovra/sensor/SensorInfo.h"
#include "ovra/sensor/SensorValues.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace plova {
namespace {

struct TUser : TOvraSensorNetUser {
  std::vector<std::string> Infos, Errors;
  std::vector<std::optional<std::string>> Passwords;
  int Prompts = 0;
  void Inform(const std::string& t, const std::string&) override { Infos.push_back(t); }
  void Error(const std::string& t, const std::string&) override { Errors.push_back(t); }
  std::optional<std::string> AskPassword(const std::string&, const std::string&) override {
    ++Prompts;
    if (Passwords.empty()) return std::nullopt;
    auto p = Passwords.front();
    Passwords.erase(Passwords.begin());
    return p;
  }
};

TEST(SensorNetSim, SearchConnectAndReadABusOfTwoDevices) {
  SelectLanguage("en");
  test::TSimProcess sim({"--scenario", BUS_SCENARIO});
  TOvraConnection conn;
  TOvraSensorNet net(conn);
  TUser user;
  net.SetUser(&user);
  conn.SetPortPath(sim.Link());
  conn.SetBaudrate(115200);
  conn.SetBusAddress('#');
  conn.OpenPort();
  ASSERT_EQ(net.SearchBus(), TOvraSensorNet::kSearchFound);
  ASSERT_EQ(net.DeviceCount(), 2);
  EXPECT_EQ(net.DevicesText(), "2 Sensors");
  ASSERT_EQ(user.Infos.size(), 1u);
  EXPECT_EQ(user.Infos[0],
            "The following sensors were found:\r\nAddress b: OVRA-TH 000002\r\nAddress k: OVRA-PR 000011");

  net.ConnectDevices();
  ASSERT_TRUE(net.HasLiveConnection());
  EXPECT_EQ(net.DeviceInfo(1)->SerialNumber(), 11);
  EXPECT_EQ(net.LogonDevice(), TOvraLogonResult::LoggedOn);
  EXPECT_EQ(user.Prompts, 0);
  for (int i = 0; i < 2; ++i) net.CreateDeviceValues(i);
  net.ReadAllValues(0);
  EXPECT_EQ(net.DeviceValues(0)->ValueText(0), "21.5");
  EXPECT_EQ(net.DeviceValues(1)->ValueText(0), "5.12");
  // Several devices: the check lets every action go ahead.
  EXPECT_EQ(net.CheckBeforeAction(), TOvraSensorNet::kContinue);
}

TEST(SensorNetSim, LogonToALockedDeviceOnTheSerialLine) {
  SelectLanguage("en");
  test::TSimProcess sim({"--scenario", BUS_SCENARIO});
  TOvraConnection conn;
  TOvraSensorNet net(conn);
  TUser user;
  net.SetUser(&user);
  conn.SetPortPath(sim.Link());
  conn.SetBaudrate(115200);
  conn.SetBusAddress('b');
  conn.OpenPort();
  TOvraDeviceServices(conn.Serial(), 'b').LockPassword("sim");
  net.ConnectDevices();
  ASSERT_TRUE(net.HasLiveConnection());
  EXPECT_EQ(net.DeviceName(0), "OVRA-TH 000002");
  user.Passwords = {"wrong", "sim"};
  EXPECT_EQ(net.LogonDevice(), TOvraLogonResult::LoggedOn);
  EXPECT_TRUE(net.LoggedOn());
  EXPECT_EQ(user.Prompts, 2);
  net.LogoffDevice();
  EXPECT_FALSE(net.LoggedOn());
  EXPECT_EQ(net.CheckBeforeAction(), TOvraSensorNet::kContinue);
}

TEST(SensorNetSim, RemoteMasterConnectsAndRefusesLogonAfterTheLinkIsCut) {
  SelectLanguage("en");
  test::TRemoteSim sim({"--scenario", BUS_SCENARIO});
  TOvraConnection conn;
  TOvraSensorNet net(conn);
  TUser user;
  net.SetUser(&user);
  conn.SetConnectionMode(TOvraConnection::kModeNetwork);
  conn.SetIpAddress("127.0.0.1");
  conn.SetIpPort(std::to_string(sim.Port()));
  conn.OpenLink();
  ASSERT_TRUE(conn.Distributor()->LockPassword("sim"));
  net.ConnectDevices();
  ASSERT_TRUE(net.HasLiveConnection());
  EXPECT_EQ(net.DeviceName(0), "OVRA-TH 000002");
  ASSERT_NE(net.DeviceInfo(0), nullptr);
  EXPECT_TRUE(net.DeviceInfo(0)->HasPasswords());
  EXPECT_TRUE(net.VerifyDevice());

  user.Passwords = {"sim"};
  EXPECT_EQ(net.LogonDevice(), TOvraLogonResult::LoggedOn);
  net.LogoffDevice();
  EXPECT_FALSE(net.LoggedOn());

  // The link is gone at the next logon: a link failure, not a wrong
  // password, and no permission to change the device.
  user.Passwords = {"sim"};
  conn.CloseLink();
  EXPECT_EQ(net.LogonDevice(), TOvraLogonResult::LinkFailed);
  EXPECT_FALSE(net.LoggedOn());
  EXPECT_TRUE(net.ErrorFlag());
  EXPECT_EQ(user.Errors.size(), 1u);
}

// The input values of the default monitoring unit behind the remote master:
// the constellation comes in one buffer, the values as the direct link
// reads them.
TEST(SensorNetSim, InputValuesThroughTheRemoteMasterMatchTheDirectLine) {
  test::TRemoteSim sim;
  TOvraV24Connector direct;
  direct.OpenPort(sim.DirectLine(), 115200);
  TOvraInputValues first('+');
  first.ReadInputValues(direct);
  direct.Close();

  TOvraConnection conn;
  conn.SetConnectionMode(TOvraConnection::kModeNetwork);
  conn.SetIpAddress("127.0.0.1");
  conn.SetIpPort(std::to_string(sim.Port()));
  conn.OpenLink();
  TOvraInputValues remote('+');
  ReadInputValuesRemote(*conn.Distributor(), remote);
  EXPECT_EQ(remote.Constellation().ToBuffer(), first.Constellation().ToBuffer());
  EXPECT_EQ(remote.SensorCount(), 3);
  EXPECT_EQ(remote.DigitalInputCount(), 10);
  ASSERT_EQ(remote.ValueCount(), first.ValueCount());
  // The next sample: every value has moved on from the first one's.
  EXPECT_NE(remote.NextValue(true), first.NextValue(true));
}

} // namespace
} // namespace plova
