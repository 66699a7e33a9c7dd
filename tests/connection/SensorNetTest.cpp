// The sensor bus over a scripted line of made-up devices: search, the
// pre-action check, verification and the logon rules.

#include "connection/SensorNet.h"

#include "base/Errors.h"
#include "base/Texts.h"
#include "connection/Connection.h"
#include "ovra/link/V24Connector.h"
#include "connection/FakeBus.h"
#include "ovra/sensor/SensorInfo.h"
#include "ovra/sensor/SensorState.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace plova {
namespace {

using test::TBytes;
using test::TFakeDevice;

// The user's side: answers and a record of what was shown.
struct TScriptedUser : TOvraSensorNetUser {
  // Each AskPassword call takes the front answer. A nullopt entry, or an empty queue, answers as a
  // cancelled question.
  std::vector<std::optional<std::string>> Passwords;  // answered in order
  std::vector<std::string> Prompts;
  std::vector<bool> YesNo;
  std::vector<std::string> Infos, Errors, AutoTexts;
  // -1 never closes the search. With N set, SearchStep returns false on its Nth call. For example,
  // 5 gives true for calls 1 to 4 and false on call 5.
  int CloseSearchAfterSteps = -1;
  int Steps = 0;
  bool SearchOpen = false;

  void SearchBegin(const std::string&) override { SearchOpen = true; }
  // Returning false tells the search that the user closed it.
  bool SearchStep(const std::string&, int, const std::string&) override {
    return CloseSearchAfterSteps < 0 || ++Steps < CloseSearchAfterSteps;
  }
  void SearchEnd() override { SearchOpen = false; }
  void Inform(const std::string& t, const std::string&) override { Infos.push_back(t); }
  void Error(const std::string& t, const std::string&) override { Errors.push_back(t); }
  // Answers are used up from the front, and an empty queue answers No.
  bool AskYesNo(const std::string&, const std::string&, bool) override {
    if (YesNo.empty()) return false;
    bool a = YesNo.front();
    YesNo.erase(YesNo.begin());
    return a;
  }
  // Every prompt is recorded, including those asked after the answers have run out, so tests can
  // count questions and inspect their wording.
  std::optional<std::string> AskPassword(const std::string&, const std::string& prompt) override {
    Prompts.push_back(prompt);
    if (Passwords.empty()) return std::nullopt;
    auto p = Passwords.front();
    Passwords.erase(Passwords.begin());
    return p;
  }
  void AutoConnectState(const std::string& t) override { AutoTexts.push_back(t); }
};

// TFakeBus supplies the simulated devices, the Dead and DieOnLogon switches and Answer. Every byte
// block written to the scripted port goes to Answer.
class SensorNetTest : public ::testing::Test, public test::TFakeBus {
protected:
  void SetUp() override {
    SelectLanguage("en");
    // The connection takes ownership of the port. The raw pointer stays usable only while Conn
    // lives.
    auto port = std::make_unique<test::TScriptedPort>();
    Port = port.get();
    Conn.Serial().SetPort(std::move(port));
    Conn.SetPortPath("/dev/ttyScripted");
    Port->Responder = [this](const TBytes& w) { return Answer(w); };
    Net.SetUser(&User);
    // A short per-byte wait keeps silent bus addresses from slowing the search.
    Net.SetSearchByteTimeout(5);
  }
  void OpenLine() {
    Conn.OpenPort();
    // Unanswered requests are part of several cases; keep their wait short.
    Conn.Serial().SetByteTimeout(30);
  }

  // Conn must be declared before Net, because Net is built with a reference to it.
  test::TScriptedPort* Port = nullptr;
  TOvraConnection Conn;
  TOvraSensorNet Net{Conn};
  TScriptedUser User;
};

// With the port open but no device, the test expects one empty device slot, so index 1 is already
// out of range.
TEST_F(SensorNetTest, NothingConnectedIsNoLiveConnectionEvenWithThePortOpen) {
  OpenLine();
  EXPECT_FALSE(Net.HasLiveConnection());
  EXPECT_EQ(Net.DevicesText(), "");
  EXPECT_EQ(Net.DeviceCount(), 1);
  EXPECT_THROW(Net.DeviceName(1), EOvraError);
}

// Identities come back padded to 14 characters: "DEV-B" plus 9 spaces. The device that sends no
// identity gets an empty name after "Address m: ".
TEST_F(SensorNetTest, SearchFindsTheDevicesOfABusAndConnectKeepsThem) {
  Devices['b'] = TFakeDevice(2);
  Devices['b'].Identity = "DEV-B";
  Devices['k'] = TFakeDevice(11);
  Devices['k'].Identity = "DEV-K";
  Devices['m'] = TFakeDevice(13);
  Devices['m'].AnswersIdentity = false;  // answers the header only
  Conn.SetBusAddress('#');
  OpenLine();
  ASSERT_EQ(Net.SearchBus(), TOvraSensorNet::kSearchFound);
  EXPECT_FALSE(Net.Searching());
  ASSERT_EQ(Net.DeviceCount(), 3);
  EXPECT_EQ(Net.DevicesText(), "3 Sensors");
  ASSERT_EQ(User.Infos.size(), 1u);
  EXPECT_EQ(User.Infos[0],
            "The following sensors were found:\r\nAddress b: DEV-B         \r\nAddress k: DEV-K         \r\nAddress m: ");
  Net.ConnectDevices();
  EXPECT_EQ(Net.DeviceCount(), 3);
  EXPECT_TRUE(Net.HasLiveConnection());
  // Devices are kept in bus address order: b, k, m, so index 1 is 'k'.
  EXPECT_EQ(Net.DeviceAddress(1), 'k');
  ASSERT_NE(Net.DeviceInfo(1), nullptr);
  EXPECT_EQ(Net.DeviceInfo(1)->SerialNumber(), 11);
  // Several devices are always logged on, without a question.
  EXPECT_EQ(Net.LogonDevice(), TOvraLogonResult::LoggedOn);
  EXPECT_TRUE(Net.LoggedOn());
  EXPECT_TRUE(User.Prompts.empty());
  // Clearing returns to the single empty slot, and the logon state is left as it was.
  Net.ClearDevices();
  EXPECT_EQ(Net.DeviceCount(), 1);
  EXPECT_FALSE(Net.HasLiveConnection());
  EXPECT_TRUE(Net.LoggedOn());  // only logon and logoff change it
}

// A search with no devices at all leaves zero slots, not the one empty slot of a cleared net.
TEST_F(SensorNetTest, SearchEndsEmptyOrCancelled) {
  OpenLine();
  EXPECT_EQ(Net.SearchBus(), TOvraSensorNet::kSearchNothing);
  EXPECT_EQ(Net.DeviceCount(), 0);
  ASSERT_EQ(User.Infos.size(), 1u);
  EXPECT_EQ(User.Infos[0], "No sensor was found.");

  Devices['a'] = TFakeDevice();
  Devices['c'] = TFakeDevice();
  Devices['x'] = TFakeDevice();
  User.CloseSearchAfterSteps = 5;  // closed while at 'e'
  // Cancelling keeps the devices found so far: 'a' and 'c' lie before the fifth step, and 'x' is
  // never reached.
  EXPECT_EQ(Net.SearchBus(), TOvraSensorNet::kSearchCancelled);
  EXPECT_EQ(Net.DeviceCount(), 2);
  EXPECT_FALSE(Net.Searching());
  EXPECT_FALSE(User.SearchOpen);
}

TEST_F(SensorNetTest, ConnectsTheDeviceAtTheConnectionsAddress) {
  Devices['+'] = TFakeDevice(7);
  OpenLine();
  Net.ConnectDevices();
  ASSERT_TRUE(Net.HasLiveConnection());
  EXPECT_EQ(Net.DevicesText(), "OVRA-TH 000001");
  EXPECT_EQ(Net.DeviceInfo(0)->SerialNumber(), 7);
  EXPECT_EQ(Net.DeviceState(0)->StatusText(), "ok");
  // The values object exists only between CreateDeviceValues and FreeDeviceValues for that index.
  Net.CreateDeviceValues(0);
  EXPECT_NE(Net.DeviceValues(0), nullptr);
  Net.FreeDeviceValues(0);
  EXPECT_EQ(Net.DeviceValues(0), nullptr);
}

// One logon scenario: the device's feature byte and lock state, the queued password answers, and
// whether the link dies during logon. The remaining fields are the expected result, logon state,
// prompt count, and whether the second prompt reports a wrong password.
struct TLogonCase {
  const char* Name;
  uint8_t FeatureA;  // bit 7: the device knows passwords
  bool Locked;
  std::vector<std::optional<std::string>> Passwords;
  bool DieOnLogon;
  TOvraLogonResult Result;
  bool LoggedOn;
  size_t Prompts;
  bool SecondPromptSaysWrong;
};

// Named in test listings by its case name, not by its bytes.
void PrintTo(const TLogonCase& c, std::ostream* os) { *os << c.Name; }

class SensorNetLogon : public SensorNetTest, public ::testing::WithParamInterface<TLogonCase> {};

// Also checks that every prompt names the device in quotes, and that only a lost link sets the
// error flag and shows exactly one error.
TEST_P(SensorNetLogon, LoggedOnOnlyWhenTheDeviceSaysSo) {
  const TLogonCase& c = GetParam();
  Devices['+'] = TFakeDevice(1, c.FeatureA);
  Devices['+'].Locked = c.Locked;
  DieOnLogon = c.DieOnLogon;
  User.Passwords = c.Passwords;
  OpenLine();
  Net.ConnectDevices();
  ASSERT_TRUE(Net.HasLiveConnection());
  EXPECT_EQ(Net.LogonDevice(), c.Result);
  EXPECT_EQ(Net.LoggedOn(), c.LoggedOn);
  EXPECT_EQ(User.Prompts.size(), c.Prompts);
  if (c.Prompts >= 2) {
    EXPECT_EQ(User.Prompts[1].find("incorrect") != std::string::npos, c.SecondPromptSaysWrong);
  }
  for (const std::string& p : User.Prompts) EXPECT_NE(p.find("\"OVRA-TH 000001\""), std::string::npos) << p;
  // A lost link is reported as such and raises the error flag.
  EXPECT_EQ(Net.ErrorFlag(), c.Result == TOvraLogonResult::LinkFailed);
  EXPECT_EQ(User.Errors.size(), c.Result == TOvraLogonResult::LinkFailed ? 1u : 0u);
}

// Without bit 7 in FeatureA, a locked device logs on with no question. In LinkLostDuringLogon, two
// passwords are queued but only one prompt appears, because the link dies at the first logon
// attempt. The final lambda names each instance after its Name field.
INSTANTIATE_TEST_SUITE_P(
    Cases, SensorNetLogon,
    ::testing::Values(
        TLogonCase{"NoPasswords", 0x00, true, {}, false, TOvraLogonResult::LoggedOn, true, 0, false},
        TLogonCase{"Free", 0x80, false, {}, false, TOvraLogonResult::LoggedOn, true, 0, false},
        TLogonCase{"RightPassword", 0x80, true, {"sim"}, false, TOvraLogonResult::LoggedOn, true, 1, false},
        TLogonCase{"WrongThenRight", 0x80, true, {"bad", "sim"}, false, TOvraLogonResult::LoggedOn, true, 2, true},
        TLogonCase{"WrongThenCancel", 0x80, true, {"bad", std::nullopt}, false, TOvraLogonResult::Cancelled, false,
                   2, true},
        TLogonCase{"LinkLostDuringLogon", 0x80, true, {"sim", "sim"}, true, TOvraLogonResult::LinkFailed, false, 1,
                   false}),
    [](const auto& info) { return std::string(info.param.Name); });

// The link is dead before the password question, so no prompt is shown and the net stays logged
// off.
TEST_F(SensorNetTest, LinkLostBeforeThePasswordQuestionLeavesLoggedOnClear) {
  Devices['+'] = TFakeDevice(1, 0x80);
  OpenLine();
  Net.ConnectDevices();
  Dead = true;
  EXPECT_EQ(Net.LogonDevice(), TOvraLogonResult::LinkFailed);
  EXPECT_FALSE(Net.LoggedOn());
  EXPECT_TRUE(User.Prompts.empty());
}

// Replacing the device at '+' with serial 99 simulates a swap on the same address. The check takes
// over the new device's data and shows one message.
TEST_F(SensorNetTest, CheckBeforeActionFollowsTheDeviceAndTheUser) {
  Devices['+'] = TFakeDevice(1);
  OpenLine();
  Net.ConnectDevices();
  ASSERT_TRUE(Net.HasLiveConnection());
  EXPECT_EQ(Net.CheckBeforeAction(), TOvraSensorNet::kContinue);

  // Another device on the line: taken over, the action does not run.
  Devices['+'] = TFakeDevice(99);
  Devices['+'].Identity = "OTHER";
  EXPECT_EQ(Net.CheckBeforeAction(), TOvraSensorNet::kDeviceChanged);
  EXPECT_EQ(Net.DeviceInfo(0)->SerialNumber(), 99);
  EXPECT_EQ(Net.DeviceName(0), "OTHER         ");
  ASSERT_EQ(User.Infos.size(), 1u);

  // A failed check, the user tries again (No) and the device answers.
  Dead = true;
  // The mutable flag makes only the first write go unanswered. Every later write revives the bus
  // and is answered normally, so the retry succeeds.
  Port->Responder = [this, first = true](const TBytes& w) mutable {
    if (first) {
      first = false;
      return TBytes{};
    }
    Dead = false;
    return Answer(w);
  };
  User.YesNo = {false};
  EXPECT_EQ(Net.CheckBeforeAction(), TOvraSensorNet::kContinue);
  EXPECT_TRUE(Conn.IsPortOpen());

  // Failed twice: forgotten, closed, reported.
  Port->Responder = [this](const TBytes& w) { return Answer(w); };
  Dead = true;
  User.YesNo = {false};
  EXPECT_EQ(Net.CheckBeforeAction(), TOvraSensorNet::kLinkFailed);
  EXPECT_FALSE(Conn.IsPortOpen());
  EXPECT_FALSE(Net.HasLiveConnection());
  EXPECT_EQ(User.Errors.size(), 1u);
}

// Choosing Yes closes the line and forgets the device without any error message.
TEST_F(SensorNetTest, CheckBeforeActionDisconnectsWhenTheUserSaysYes) {
  Devices['+'] = TFakeDevice(1);
  OpenLine();
  Net.ConnectDevices();
  Dead = true;
  User.YesNo = {true};
  EXPECT_EQ(Net.CheckBeforeAction(), TOvraSensorNet::kLinkFailed);
  EXPECT_FALSE(Conn.IsPortOpen());
  EXPECT_EQ(Net.DeviceName(0), "");
  EXPECT_TRUE(User.Errors.empty());
}

// Auto-connect must be on for VerifyDevice to try reconnecting when no link is open.
TEST_F(SensorNetTest, VerifyClosesALostLinkAndReconnectsOncePerRun) {
  Devices['+'] = TFakeDevice(1);
  Conn.SetAutoConnect(true);
  OpenLine();
  Net.ConnectDevices();
  ASSERT_TRUE(Net.VerifyDevice());
  Dead = true;
  EXPECT_FALSE(Net.VerifyDevice());
  EXPECT_FALSE(Conn.IsPortOpen());
  EXPECT_EQ(User.Errors.size(), 1u);

  // Not connected: the one automatic reconnection brings the device back.
  Dead = false;
  // The single automatic reconnection reports its progress through two auto-connect texts.
  EXPECT_TRUE(Net.VerifyDevice());
  EXPECT_TRUE(Net.ReconnectTried());
  EXPECT_EQ(User.AutoTexts.size(), 2u);

  Net.ForgetDevices(false);
  Conn.ClosePort();
  // Having already tried once, VerifyDevice does not reconnect again. No new auto-connect text
  // appears and the call fails.
  EXPECT_FALSE(Net.VerifyDevice());
  EXPECT_EQ(User.AutoTexts.size(), 2u);
}

} // namespace
} // namespace plova
