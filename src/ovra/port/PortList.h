#pragma once
// The serial ports the user may choose: the ttys the kernel lists with a
// device behind them, plus paths the user named (pseudo-terminals and odd
// devices never appear in sysfs).

#include <filesystem>
#include <string>
#include <vector>

namespace plova {

struct TOvraPortInfo {
  std::string Path;   // "/dev/ttyUSB0"
  std::string Name;   // "ttyUSB0"
  bool Usb = false;   // behind a USB adapter (else on-board or named by the user)
  bool Extra = false; // from the ExtraPorts setting or PLOVA_EXTRA_PORTS
};

class TOvraPortList {
public:
  // The ttys of sysClassTty that have a device link (legacy 8250 slots with
  // no UART behind them left out), then the colon-separated paths of the
  // setting value and of the PLOVA_EXTRA_PORTS environment variable, each
  // path once.
  static std::vector<TOvraPortInfo> Scan(const std::string& extraPortsSetting,
                                         const std::filesystem::path& sysClassTty = "/sys/class/tty");
};

} // namespace plova
