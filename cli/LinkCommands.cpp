// "plova-cli link ROUTE ACTION …": one request over the direct link or
// through a remote master unit (TCP, modem, or a line that carries TP), for
// scripts and end-to-end checks against a device or ovra-sim.
#include "CliCommon.h"
#include "DeviceRoute.h"

#include "base/Errors.h"
#include "ovra/link/TextHandler.h"
#include "ovra/link/TpDistributor.h"
#include "ovra/link/TpMasterConnector.h"
#include "ovra/link/V24Connector.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace plova::cli {

namespace {

// RegisterLinkCommands places kRouteUsage between these lines and kUsageTail.
const char* kUsage =
    "usage: plova-cli link ROUTE exchange --number N [--data HEX] [--max N]\n"
    "       plova-cli link ROUTE identify\n"
    "       plova-cli link ROUTE text --id N [--lang ISO]\n";
const char* kUsageTail =
    "  exchange: one request (direct: one frame, numbers 0-255; remote: one message,\n"
    "  numbers 0-257) and the answer data as lower-case hex digits on one line (an\n"
    "  empty line for an empty answer).\n"
    "  identify: the device's identity. text: device text N in language ISO\n"
    "  (default en, else the device's first).\n";

// Spaces and colons are dropped first, so "0a ff" and "0a:ff" both give {0x0a, 0xff}. An odd digit
// count is refused.
std::vector<uint8_t> ParseHex(const std::string& text) {
  std::vector<uint8_t> out;
  std::string digits;
  for (char c : text)
    if (c != ' ' && c != ':') digits += c;
  if (digits.size() % 2) throw EUsageError("--data needs pairs of hexadecimal digits");
  for (size_t i = 0; i < digits.size(); i += 2)
    out.push_back(static_cast<uint8_t>(ParseNumber("--data", "0x" + digits.substr(i, 2), 0, 255)));
  return out;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
  std::string hex;
  // Two hex digits plus the terminating null.
  char buf[3];
  for (uint8_t b : bytes) {
    std::snprintf(buf, sizeof buf, "%02x", b);
    hex += buf;
  }
  return hex;
}

// A value of -1 marks Number, MaxLength and TextId as not given. RunLink checks Number and TextId,
// and the Run functions pick a default when MaxLength is unset.
struct TAction {
  std::string Name;
  int Number = -1;
  int MaxLength = -1;
  std::vector<uint8_t> Data;
  int TextId = -1;
  std::string Language = "en";
};

// Talks to the device straight over the serial-type connector, using the port type, I²C address
// and CAN bitrate from the route.
int RunDirect(const TRoute& route, const TAction& action) {
  TOvraV24Connector connector;
  connector.SetPortType(route.PortType);
  connector.SetI2CAddress(route.I2cAddress);
  connector.SetCanBitrateIndex(route.CanBitrate);
  connector.OpenPort(route.Port, route.Baud);
  if (action.Name == "exchange") {
    // Message numbers 256 and 257 pass RunLink's 0–257 range but cannot be sent in a single direct
    // frame.
    if (action.Number > 255) throw EUsageError("--number above 255 exists on remote routes only");
    if (action.Data.size() > static_cast<size_t>(TOvraV24Connector::kMaxFrameData))
      throw EUsageError("--data holds more than one frame can carry");
    int maxLength = action.MaxLength < 0 ? TOvraV24Connector::kMaxFrameData : action.MaxLength;
    if (maxLength > TOvraV24Connector::kMaxFrameData) throw EUsageError("--max is at most 253 on the direct route");
    // The buffer is one byte larger than the largest frame data.
    std::vector<uint8_t> answer(static_cast<size_t>(TOvraV24Connector::kMaxFrameData) + 1);
    int n = connector.Exchange(route.Address, static_cast<uint8_t>(action.Number), maxLength, answer.data(),
                               static_cast<int>(action.Data.size()), action.Data.data());
    // A negative result from Exchange shrinks the answer to nothing, so the output is an empty
    // line.
    answer.resize(static_cast<size_t>(std::max(n, 0)));
    PrintLine(Hex(answer));
  } else if (action.Name == "identify") {
    std::string id = connector.ReceiveSensorId(route.Address, false);
    if (id.empty()) throw EOvraLinkError("No identity received");
    PrintLine(id);
  } else {
    TOvraTextHandler texts(connector, route.Address);
    // The device's language list has to be loaded before DeviceText can return anything. An empty
    // list means the device did not answer and is treated as an error.
    texts.LoadLanguages(action.Language, "", true);
    if (texts.Languages().empty()) throw EOvraLinkError("The device sent no language list");
    PrintLine(texts.DeviceText(action.TextId));
  }
  connector.Close();
  return ExitOk;
}

int RunRemote(const TRoute& route, const TAction& action) {
  TOvraV24Connector serial;
  // The TP master drives the serial connector for the modem and TP-line routes. A TCP route
  // connects without opening it.
  TOvraTpMasterConnector tp(&serial);
  // Pauses are set before any connection attempt, so that dialling and connecting already use the
  // scaled values.
  tp.SetPauses(TOvraTpPauses{}.Scaled(route.PauseScale));
  if (!route.Tcp.empty()) {
    auto [host, port] = SplitHostPort(route.Tcp);
    tp.ConnectTcp(host, port);
  } else if (!route.Modem.empty()) {
    const char* pin = std::getenv("PLOVA_PIN");
    serial.OpenPort(route.Modem, route.Baud);
    tp.Dial(route.Phone, pin ? pin : "");
  } else {
    serial.OpenPort(route.TpPort, route.Baud);
    tp.ConnectDirect();
  }
  // Created only after the connection exists, because it sends its requests through tp.
  TOvraTpDistributor distributor(tp);
  if (action.Name == "exchange") {
    std::vector<uint8_t> answer;
    // Without --max, the answer room is the distributor's kAnswerRoom.
    tp.Request(action.Number, action.Data, action.MaxLength < 0 ? TOvraTpDistributor::kAnswerRoom : action.MaxLength,
               answer);
    PrintLine(Hex(answer));
  } else if (action.Name == "identify") {
    TOvraIdentityInfo id = distributor.ReadIdentity();
    if (id.Identity.empty()) throw EOvraLinkError("No identity received");
    PrintLine(id.Identity);
  } else {
    // The text handler is given the address '+' rather than route.Address. ReadIdentity fills its
    // language list.
    TOvraTextHandler texts('+');
    TOvraIdentityInfo id = distributor.ReadIdentity(&texts, action.Language);
    if (texts.Languages().empty()) throw EOvraLinkError("The device sent no language list");
    // The text id has to be registered before FetchTexts, which fetches only the registered texts.
    distributor.AddTextReference(action.TextId);
    distributor.FetchTexts(texts);
    // A text the device does not have prints an empty line instead of raising an error.
    PrintLine(texts.HasText(texts.LanguageId(), action.TextId) ? texts.DeviceText(action.TextId) : "");
  }
  // Only the modem route hangs up before disconnecting.
  if (!route.Modem.empty()) tp.HangUp(3000);
  tp.Disconnect();
  return ExitOk;
}

int RunLink(TCliContext&, std::vector<std::string>& args) {
  TRoute route;
  TAction action;
  // Starts at 0 because args holds only what follows "link". Route options and action options may
  // be mixed in any order.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (ParseRouteOption(args, i, route)) continue;
    if (a == "--number") action.Number = static_cast<int>(ParseNumber(a, OptionValue(args, i), 0, 257));
    else if (a == "--data") action.Data = ParseHex(OptionValue(args, i));
    else if (a == "--max") action.MaxLength = static_cast<int>(ParseNumber(a, OptionValue(args, i), 0, 64 * 1024 * 1024));
    else if (a == "--id") action.TextId = static_cast<int>(ParseNumber(a, OptionValue(args, i), 0, 65535));
    else if (a == "--lang") action.Language = OptionValue(args, i);
    else if ((a == "exchange" || a == "identify" || a == "text") && action.Name.empty()) action.Name = a;
    else throw EUsageError("unexpected argument \"" + a + "\"");
  }
  CheckRoute(route);
  // These checks run after the whole line is read, so a missing option is reported even when it
  // would have come later.
  if (action.Name.empty()) throw EUsageError("expected the action \"exchange\", \"identify\" or \"text\"");
  if (action.Name == "exchange" && action.Number < 0) throw EUsageError("--number is missing");
  if (action.Name == "text" && action.TextId < 0) throw EUsageError("--id is missing");
  return IsRemote(route) ? RunRemote(route, action) : RunDirect(route, action);
}

} // namespace

void RegisterLinkCommands() {
  // The group's usage text is these lines with the shared ROUTE lines between them.
  CommandGroups().push_back({"link", "talk to a device over the direct link",
                            std::string(kUsage) + kRouteUsage + kUsageTail, RunLink});
}

} // namespace plova::cli
