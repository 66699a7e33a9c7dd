// The modem dialogue over a scripted line: PIN and registration states,
// each dial result, echoes, blank lines and stale answers, the checks of
// number and PIN before dialling, the PIN kept out of the log, and a
// carrier lost in the middle of a packet.
#include "../ScriptedPort.h"
#include "FakeMaster.h"

#include "base/Errors.h"
#include "ovra/link/TpMasterConnector.h"
#include "ovra/link/V24Connector.h"
#include "ovra/link/V24Log.h"

#include <gtest/gtest.h>

namespace plova::test {
namespace {

// A modem that answers each write according to these settings and records each command without its
// carriage return.
struct TModemScript {
  bool Echo = true;
  bool Gsm = true;
  bool ExtraOk = false;            // a second "OK" after every answer (stale input for the next command)
  std::string PinState = "READY";  // "+CPIN: " + this
  std::string GoodPin = "8642";
  std::string Registration = "0,1";
  std::string DialResult = "CONNECT 9600";
  std::vector<std::string> Commands;
  std::string PacketAnswer;        // sent for every packet in data mode
  bool DataMode = false;

  // In data mode every write gets PacketAnswer until a write starts with "+++". That write is then
  // handled as a command with "+++" removed, so "+++ATH0\r" is logged as "ATH0".
  TBytes Respond(const TBytes& w) {
    std::string s(w.begin(), w.end());
    if (DataMode) {
      if (s.rfind("+++", 0) == 0) DataMode = false;
      else return Bytes(PacketAnswer);
    }
    std::string cmd = s.substr(0, s.find('\r'));
    if (cmd.rfind("+++", 0) == 0) cmd = cmd.substr(3);
    Commands.push_back(cmd);
    std::string out = Echo ? s : "";
    // Each result is framed as "\r\n<text>\r\n" after the echo, so "OK" arrives as "\r\nOK\r\n".
    auto result = [&](const std::string& r) { out += "\r\n" + r + "\r\n"; };
    if (cmd == "AT" || cmd == "ATH0" || cmd.empty()) result("OK");
    else if (cmd == "AT+CGMI") Gsm ? (result("OVRA MODEM"), result("OK")) : result("ERROR");
    else if (cmd == "AT+CPIN?") result("+CPIN: " + PinState), result("OK");
    else if (cmd.rfind("AT+CPIN=", 0) == 0) {
      // The right PIN turns the state to READY, which is why the first test sees AT+CPIN? twice
      // with different answers.
      if (cmd == "AT+CPIN=\"" + GoodPin + "\"") PinState = "READY", result("OK");
      else result("+CME ERROR: 16");
    } else if (cmd == "AT+CREG?") result("+CREG: " + Registration), result("OK");
    else if (cmd.rfind("ATD", 0) == 0) {
      result(DialResult);
      // Only results starting with CONNECT switch to data mode. Every other dial result stays in
      // command mode.
      DataMode = DialResult.rfind("CONNECT", 0) == 0;
    } else result("ERROR");
    // The extra OK follows every answer, leaving stale input ahead of the next command.
    if (ExtraOk) result("OK");
    return Bytes(out);
  }
  static TBytes Bytes(const std::string& s) { return TBytes(s.begin(), s.end()); }
};

struct TModemLine {
  // Serial is declared before Tp, so it exists when its address is handed over. Port stays a raw
  // pointer into the port that Serial then owns.
  TModemLine() : Tp(&Serial) {
    auto port = std::make_unique<TScriptedPort>();
    Port = port.get();
    // The responder captures `this`, so a TModemLine must stay where it was built.
    Port->Responder = [this](const TBytes& w) { return Script.Respond(w); };
    Serial.SetPort(std::move(port));
    Port->Open("modem", 0, 0);
    // Zero pauses and a 300 ms receive timeout keep each dialogue fast.
    Tp.SetPauses({0, 0, 0, 0});
    Tp.SetReceiveTimeout(300);
    Tp.AttachLog(&Log);
  }
  // Turns success or the error text into a string, so every test compares strings.
  std::string Dial(const std::string& phone, const std::string& pin) {
    try {
      Tp.Dial(phone, pin);
      return "connected";
    } catch (const EOvraLinkError& e) {
      return e.what();
    }
  }
  TModemScript Script;
  TOvraV24Connector Serial;
  TScriptedPort* Port = nullptr;
  TOvraV24Log Log;
  TOvraTpMasterConnector Tp;
};

TEST(TpModem, ConnectsWithPinAndRegistrationThenTransfersAndHangsUp) {
  TModemLine m;
  m.Script.PinState = "SIM PIN";
  m.Script.Registration = "0,5";  // roaming counts as registered
  m.Script.PacketAnswer = PacketText("m5t2c2v1", "ok");
  EXPECT_EQ(m.Dial("0301234", "8642"), "connected");
  EXPECT_TRUE(m.Tp.IsConnected());
  // The PIN is sent only because the state is "SIM PIN", and registration is asked after the PIN
  // state reads READY again.
  EXPECT_EQ(m.Script.Commands, (std::vector<std::string>{"AT", "AT+CGMI", "AT+CPIN?", "AT+CPIN=\"8642\"", "AT+CPIN?",
                                                         "AT+CREG?", "ATD 0301234"}));
  std::vector<uint8_t> out;
  EXPECT_EQ(m.Tp.Request(5, {1, 2}, 10, out), 2);
  // The hang-up leaves data mode through "+++", then sends ATH0.
  m.Tp.HangUp(300);
  EXPECT_FALSE(m.Tp.IsConnected());
  EXPECT_EQ(m.Script.Commands.back(), "ATH0");
  std::string all;
  for (const std::string& l : m.Log.Lines()) all += l + "\n";
  // The PIN appears in the log only masked as "****".
  EXPECT_EQ(all.find("8642"), std::string::npos) << all;
  EXPECT_NE(all.find("AT+CPIN=\"****\""), std::string::npos) << all;
}

TEST(TpModem, LandlineModemWithEchoOffAndStaleAnswersSkipsThePin) {
  TModemLine m;
  m.Script.Gsm = false;
  m.Script.Echo = false;
  m.Script.ExtraOk = true;  // without a purge the stale "OK" would pass for a GSM modem's answer
  EXPECT_EQ(m.Dial("030", ""), "connected");
  // Since AT+CGMI answers ERROR, the PIN and registration queries are skipped.
  EXPECT_EQ(m.Script.Commands, (std::vector<std::string>{"AT", "AT+CGMI", "ATD 030"}));
}

TEST(TpModem, EachFailureShowsItsText) {
  struct TCase {
    const char* Name;
    std::function<void(TModemScript&)> Set;
    std::string Pin;
    std::string Error;
  };
  const TCase cases[] = {
      {"busy", [](TModemScript& s) { s.DialResult = "BUSY"; }, "", "Unable to connect. Line is Busy."},
      {"no_carrier", [](TModemScript& s) { s.DialResult = "NO CARRIER"; }, "", "Unable to connect. Modem reported no Carrier."},
      {"no_dialtone", [](TModemScript& s) { s.DialResult = "no dialtone"; }, "", "Unable to connect. Modem reported no dialtone."},
      {"no_answer", [](TModemScript& s) { s.DialResult = "NO ANSWER"; }, "", "Unable to connect. Modem reported no answer."},
      {"error", [](TModemScript& s) { s.DialResult = "ERROR"; }, "", "Unable to connect. Modem reported error."},
      {"other", [](TModemScript& s) { s.DialResult = "RING\r\n\r\nRING"; }, "", "Connection Error."},
      {"no_pin", [](TModemScript& s) { s.PinState = "SIM PIN"; }, "", "No PIN Please enter the PIN for the current SIM-Card."},
      {"wrong_pin", [](TModemScript& s) { s.PinState = "SIM PIN"; }, "9999",
       "Incorrect PIN. Please enter the correct PIN for the current SIM-Card."},
      {"not_registered", [](TModemScript& s) { s.Registration = "0,2"; }, "", "GsmModem is not registered to network"},
  };
  // Each case gets a fresh line, so no modem state carries over between cases.
  for (const TCase& c : cases) {
    TModemLine m;
    c.Set(m.Script);
    EXPECT_EQ(m.Dial("123", c.Pin), c.Error) << c.Name;
    EXPECT_FALSE(m.Tp.IsConnected()) << c.Name;
  }
}

TEST(TpModem, NumberAndPinAreCheckedBeforeAnythingIsSent) {
  const std::pair<std::string, std::string> bad[] = {
      {"123;ATH", ""}, {"12\r3", ""}, {"", ""}, {"123", "123"}, {"123", "123456789"}, {"123", "12a4"}};
  for (const auto& [phone, pin] : bad) {
    TModemLine m;
    EXPECT_NE(m.Dial(phone, pin), "connected") << phone << "/" << pin;
    // The checks run before any byte reaches the port.
    EXPECT_TRUE(m.Port->Written().empty()) << phone << "/" << pin;
  }
}

TEST(TpModem, CarrierLostInThePacketEndsTheRequest) {
  TModemLine m;
  // The modem's NO CARRIER cuts into a packet, and its text ends up in the error message.
  m.Script.PacketAnswer = "[m5t2c\r\nNO CARRIER\r\n";
  ASSERT_EQ(m.Dial("123", ""), "connected");
  std::vector<uint8_t> out;
  try {
    m.Tp.Request(5, {}, 10, out);
    ADD_FAILURE();
  } catch (const EOvraLinkError& e) {
    EXPECT_STREQ(e.what(), "Connection closed by device. NO CARRIER");
  }
  EXPECT_FALSE(m.Tp.IsConnected());
  // Between packets the same words end it as well.
  TModemLine between;
  // NO CARRIER arriving with no packet started ends the request and the connection too.
  between.Script.PacketAnswer = "\r\nNO CARRIER\r\n";
  ASSERT_EQ(between.Dial("123", ""), "connected");
  EXPECT_THROW(between.Tp.Request(5, {}, 10, out), EOvraLinkError);
  EXPECT_FALSE(between.Tp.IsConnected());
}

} // namespace
} // namespace plova::test
