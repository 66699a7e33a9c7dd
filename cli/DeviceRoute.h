#pragma once
// The ROUTE options that plova-cli's device commands share: a direct serial
// line (possibly through an adapter), or a remote master unit over TCP, a
// modem or a line that carries the remote protocol. The command line is the
// whole configuration: no setting is read from or written to the
// configuration file, and the SIM PIN comes from PLOVA_PIN only.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace plova {
class TOvraConnection;
}

namespace plova::cli {

struct TRoute {
  std::string Tcp;    // HOST:PORT
  std::string Modem;  // serial port of the modem
  std::string Phone;
  std::string TpPort;
  int PauseScale = 100;
  std::string Port;
  int Baud = 9600;
  uint8_t PortType = 0;  // TOvraV24Connector::kPortSerial
  int I2cAddress = 0;
  int CanBitrate = 5;  // 250 kbit/s
  char Address = '+';
};

// The usage lines of the ROUTE options.
extern const char* const kRouteUsage;

long ParseNumber(const std::string& opt, const std::string& text, long lo, long hi);

// Takes the route option at args[i] and its value (i then points at the
// value); false when args[i] is no route option.
// The value after the option args[i] (i moves onto it); a missing one is a
// usage error.
const std::string& OptionValue(const std::vector<std::string>& args, size_t& i);

bool ParseRouteOption(const std::vector<std::string>& args, size_t& i, TRoute& route);
// Exactly one route must be given.
void CheckRoute(const TRoute& route);
bool IsRemote(const TRoute& route);
std::pair<std::string, int> SplitHostPort(const std::string& text);

// Configures the connection object for the route and opens the link.
void OpenRoute(TOvraConnection& connection, const TRoute& route);

} // namespace plova::cli
