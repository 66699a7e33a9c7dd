/*
 * Turns ROUTE options into a TRoute and then into an open connection. ParseRouteOption is called
 * from a caller's argument loop and takes one option at a time. CheckRoute then requires exactly
 * one of --port, --tcp, --modem or --tp-port. OpenRoute copies the route into the TOvraConnection
 * and opens the link only after every setting is made. ParseNumber and OptionValue are shared with
 * the other commands, so each rejected value surfaces as an EUsageError that names the option.
 */
#include "DeviceRoute.h"

#include "CliCommon.h"

#include "connection/Connection.h"
#include "ovra/link/TpMasterConnector.h"
#include "ovra/link/V24Connector.h"

#include <cstdlib>
#include <stdexcept>

namespace plova::cli {

const char* const kRouteUsage =
    "  ROUTE, direct:  --port PATH [--baud B] [--port-type serial|can|can-bracket|i2c|spi|hart]\n"
    "                  [--i2c-address N] [--can-bitrate IDX] [--address C]   (address default \"+\")\n"
    "  ROUTE, remote master unit:\n"
    "                  --tcp HOST:PORT\n"
    "                  --modem PATH --phone NUMBER [--baud B] [--pause-scale PERCENT]\n"
    "                  --tp-port PATH [--baud B]   (a line that carries the remote protocol)\n"
    "  The SIM PIN, when the modem's card needs one, comes from the environment\n"
    "  variable PLOVA_PIN (never from the command line).\n";

// Accepts a whole-string integer in [lo, hi] and otherwise throws a usage error that names the
// option and the text.
long ParseNumber(const std::string& opt, const std::string& text, long lo, long hi) {
  char* end = nullptr;
  // Base 0 also takes hex and octal, so "--baud 0x2580" gives 9600 and "010" gives 8. A value too
  // large for strtol comes back clamped and is then caught by the hi check.
  long v = std::strtol(text.c_str(), &end, 0);
  // The *end test rejects trailing text such as "9600x". The empty test is needed because strtol
  // on "" leaves end at a null character.
  if (text.empty() || *end || v < lo || v > hi) throw EUsageError("bad value for " + opt + ": " + text);
  return v;
}

namespace {

uint8_t ParsePortType(const std::string& name) {
  if (name == "serial") return TOvraV24Connector::kPortSerial;
  if (name == "can") return TOvraV24Connector::kPortCanLawicel;
  if (name == "can-bracket") return TOvraV24Connector::kPortCanSimulation;
  if (name == "i2c") return TOvraV24Connector::kPortI2C;
  if (name == "spi") return TOvraV24Connector::kPortSpi;
  if (name == "hart") return TOvraV24Connector::kPortHart;
  throw EUsageError("unknown port type \"" + name + "\"");
}

} // namespace

// On return, i points at the value, so the caller's own ++i steps past it. An option that is the
// last argument has no value and is a usage error.
const std::string& OptionValue(const std::vector<std::string>& args, size_t& i) {
  if (i + 1 >= args.size()) throw EUsageError(args[i] + " needs a value");
  return args[++i];
}

// Returns true and leaves i on the consumed value when args[i] is a route option. It returns false
// without moving i otherwise, so the caller can try its own options next. Repeating an option
// keeps the last value.
bool ParseRouteOption(const std::vector<std::string>& args, size_t& i, TRoute& route) {
  const std::string& a = args[i];
  if (a == "--port") route.Port = OptionValue(args, i);
  else if (a == "--tcp") route.Tcp = OptionValue(args, i);
  else if (a == "--modem") route.Modem = OptionValue(args, i);
  else if (a == "--phone") route.Phone = OptionValue(args, i);
  else if (a == "--tp-port") route.TpPort = OptionValue(args, i);
  else if (a == "--pause-scale") route.PauseScale = static_cast<int>(ParseNumber(a, OptionValue(args, i), 0, 100));
  else if (a == "--pin") throw EUsageError("the PIN is never an argument: set PLOVA_PIN");
  else if (a == "--baud") route.Baud = static_cast<int>(ParseNumber(a, OptionValue(args, i), 1, 10000000));
  else if (a == "--port-type") route.PortType = ParsePortType(OptionValue(args, i));
  else if (a == "--i2c-address") route.I2cAddress = static_cast<int>(ParseNumber(a, OptionValue(args, i), 0, 127));
  else if (a == "--can-bitrate") route.CanBitrate = static_cast<int>(ParseNumber(a, OptionValue(args, i), 0, 8));
  else if (a == "--address") {
    const std::string& v = OptionValue(args, i);
    // The bus address is a single byte, for example the default '+'. "--address ab" or an empty
    // value is rejected.
    if (v.size() != 1) throw EUsageError("--address takes one character");
    route.Address = v[0];
  } else {
    return false;
  }
  return true;
}

void CheckRoute(const TRoute& route) {
  // Each non-empty route string counts as 1 through the bool-to-int conversion. For example,
  // --port plus --tcp gives 2, which the next check rejects.
  int routes = !route.Port.empty() + !route.Tcp.empty() + !route.Modem.empty() + !route.TpPort.empty();
  if (routes == 0) throw EUsageError("a route is missing (--port, --tcp, --modem or --tp-port)");
  if (routes > 1) throw EUsageError("give one route only");
  if (!route.Modem.empty() && route.Phone.empty()) throw EUsageError("--modem needs --phone");
}

// Only meaningful after CheckRoute. A TRoute with no route set counts as direct.
bool IsRemote(const TRoute& r) { return !r.Tcp.empty() || !r.Modem.empty() || !r.TpPort.empty(); }

std::pair<std::string, int> SplitHostPort(const std::string& text) {
  // Splits at the last colon, so "host:502" gives ("host", 502). A text with no colon, or one that
  // starts with a colon and so has an empty host, is rejected.
  size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) throw EUsageError("--tcp takes HOST:PORT");
  // The port goes through ParseNumber, so "host:" (empty port) and "host:0" are both usage errors.
  return {text.substr(0, colon), static_cast<int>(ParseNumber("--tcp", text.substr(colon + 1), 1, 65535))};
}

// The serial, baud and address settings are applied for every route, not only the direct one.
void OpenRoute(TOvraConnection& connection, const TRoute& route) {
  TOvraV24Connector& serial = connection.Serial();
  serial.SetPortType(route.PortType);
  serial.SetI2CAddress(route.I2cAddress);
  serial.SetCanBitrateIndex(route.CanBitrate);
  connection.SetBaudrate(route.Baud);
  connection.SetBusAddress(route.Address);
  if (!route.Tcp.empty()) {
    auto [host, port] = SplitHostPort(route.Tcp);
    connection.SetConnectionMode(TOvraConnection::kModeNetwork);
    connection.SetIpAddress(host);
    connection.SetIpPort(std::to_string(port));
  } else if (!route.Modem.empty()) {
    connection.SetConnectionMode(TOvraConnection::kModeModem);
    connection.SetPortPath(route.Modem);
    connection.SetPhoneNumber(route.Phone);
    const char* pin = std::getenv("PLOVA_PIN");
    connection.SetPin(pin ? pin : "");
  } else if (!route.TpPort.empty()) {
    // A line that carries the remote protocol uses the modem mode with direct TP switched on, so
    // no dialling takes place.
    connection.SetConnectionMode(TOvraConnection::kModeModem);
    connection.SetDirectTp(true);
    connection.SetPortPath(route.TpPort);
  } else {
    connection.SetConnectionMode(TOvraConnection::kModeDirect);
    connection.SetPortPath(route.Port);
  }
  // Pauses are scaled only when the connection provides a master connector. PauseScale 50 passes
  // half of the default pauses to Scaled.
  if (TOvraTpMasterConnector* master = connection.Master())
    master->SetPauses(TOvraTpPauses{}.Scaled(route.PauseScale));
  // Last step, so that the link opens with the mode, path and bus settings already in place.
  connection.OpenLink();
}

} // namespace plova::cli
