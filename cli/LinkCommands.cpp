// "plova-cli link ROUTE exchange …": one request over the direct link, for
// scripts and end-to-end checks against a device or ovra-sim.
#include "CliCommon.h"

#include "base/Errors.h"
#include "ovra/link/V24Connector.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace plova::cli {

namespace {

const char* kUsage =
    "usage: plova-cli link ROUTE exchange --number N [--data HEX] [--max N]\n"
    "  ROUTE: --port PATH [--baud B] [--port-type serial|can|can-bracket|i2c|spi|hart]\n"
    "         [--i2c-address N] [--can-bitrate IDX] [--address C]   (address default \"+\")\n"
    "  sends one request frame and prints the answer data as lower-case hex digits\n"
    "  on one line (an empty line for an empty answer).\n";

long ParseNumber(const std::string& opt, const std::string& text, long lo, long hi) {
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 0);
  if (text.empty() || *end || v < lo || v > hi) throw EUsageError("bad value for " + opt + ": " + text);
  return v;
}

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

uint8_t ParsePortType(const std::string& name) {
  if (name == "serial") return TOvraV24Connector::kPortSerial;
  if (name == "can") return TOvraV24Connector::kPortCanLawicel;
  if (name == "can-bracket") return TOvraV24Connector::kPortCanSimulation;
  if (name == "i2c") return TOvraV24Connector::kPortI2C;
  if (name == "spi") return TOvraV24Connector::kPortSpi;
  if (name == "hart") return TOvraV24Connector::kPortHart;
  throw EUsageError("unknown port type \"" + name + "\"");
}

struct TRoute {
  std::string Port;
  int Baud = 9600;
  uint8_t PortType = TOvraV24Connector::kPortSerial;
  int I2cAddress = 0;
  int CanBitrate = 5;  // 250 kbit/s
  char Address = '+';
};

int RunLink(TCliContext&, std::vector<std::string>& args) {
  TRoute route;
  std::string action;
  int number = -1;
  int maxLength = TOvraV24Connector::kMaxFrameData;
  std::vector<uint8_t> data;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw EUsageError(a + " needs a value");
      return args[++i];
    };
    if (a == "--port") route.Port = value();
    else if (a == "--baud") route.Baud = static_cast<int>(ParseNumber(a, value(), 1, 10000000));
    else if (a == "--port-type") route.PortType = ParsePortType(value());
    else if (a == "--i2c-address") route.I2cAddress = static_cast<int>(ParseNumber(a, value(), 0, 127));
    else if (a == "--can-bitrate") route.CanBitrate = static_cast<int>(ParseNumber(a, value(), 0, 8));
    else if (a == "--address") {
      const std::string& v = value();
      if (v.size() != 1) throw EUsageError("--address takes one character");
      route.Address = v[0];
    } else if (a == "--number") number = static_cast<int>(ParseNumber(a, value(), 0, 255));
    else if (a == "--data") data = ParseHex(value());
    else if (a == "--max") maxLength = static_cast<int>(ParseNumber(a, value(), 0, TOvraV24Connector::kMaxFrameData));
    else if (a == "exchange" && action.empty()) action = a;
    else throw EUsageError("unexpected argument \"" + a + "\"");
  }
  if (route.Port.empty()) throw EUsageError("--port is missing");
  if (action != "exchange") throw EUsageError("expected the action \"exchange\"");
  if (number < 0) throw EUsageError("--number is missing");
  if (data.size() > static_cast<size_t>(TOvraV24Connector::kMaxFrameData))
    throw EUsageError("--data holds more than one frame can carry");

  TOvraV24Connector connector;
  connector.SetPortType(route.PortType);
  connector.SetI2CAddress(route.I2cAddress);
  connector.SetCanBitrateIndex(route.CanBitrate);
  connector.OpenPort(route.Port, route.Baud);
  std::vector<uint8_t> answer(static_cast<size_t>(TOvraV24Connector::kMaxFrameData) + 1);
  int n = connector.Exchange(route.Address, static_cast<uint8_t>(number), maxLength, answer.data(),
                             static_cast<int>(data.size()), data.data());
  connector.Close();
  std::string hex;
  char buf[3];
  for (int k = 0; k < n; ++k) {
    std::snprintf(buf, sizeof buf, "%02x", answer[static_cast<size_t>(k)]);
    hex += buf;
  }
  PrintLine(hex);
  return ExitOk;
}

} // namespace

void RegisterLinkCommands() {
  CommandGroups().push_back({"link", "talk to a device over the direct link", kUsage, RunLink});
}

} // namespace plova::cli
