#pragma once
// The device search over the serial ports: every listed port is opened at
// the rates its kind allows and asked for the identity of a device alone on
// the line ("+"); a port stops at its first answer. The interface dialog
// offers what was found in the search result list, and choosing one sets
// the connection's port, baud rate and bus address.

#include "ovra/port/PortList.h"

#include <functional>
#include <string>
#include <vector>

namespace plova {

struct TOvraFoundDevice {
  std::string Path;      // "/dev/ttyUSB0"
  std::string Name;      // "ttyUSB0"
  int Baudrate = 9600;
  std::string Identity;  // the 14 identity characters
  std::string Line;      // the result line in the current language
};

class TOvraPortSearch {
public:
  static constexpr int kFastRate = 460800;
  static constexpr int kStandardRate = 9600;

  // An on-board port (a plain RS232 line) cannot run 460800 baud; USB
  // adapters and ports the user named are tried fast first.
  static std::vector<int> RatesFor(const TOvraPortInfo& port);
  // "OVRA-TH 000815 at ttyUSB0 with 9600 baud" in the current language.
  static std::string ResultLine(const std::string& identity, const std::string& portName, int baudrate);

  std::vector<TOvraFoundDevice> Run(const std::vector<TOvraPortInfo>& ports);

  // Wait for the identity's first byte at each try.
  int ByteTimeout = 1000;
  // Progress text ("Searching the interfaces: port …, baud rate …").
  std::function<void(const std::string&)> OnProgress;
  // Asked before each try; true ends the search with what was found.
  std::function<bool()> Aborted;
};

} // namespace plova
