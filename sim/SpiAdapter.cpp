#include "SpiAdapter.h"

namespace plova::sim {

void TSpiAdapter::Reset() {
  FCmd = 0;
  FArg.clear();
  FOut.clear();
}

void TSpiAdapter::FromDevice(const std::vector<uint8_t>& bytes) {
  FOut.insert(FOut.end(), bytes.begin(), bytes.end());
}

void TSpiAdapter::FromWire(const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    char c = static_cast<char>(bytes[i]);
    if (c == '\r' || c == '\n' || c == ' ') continue;
    if (FCmd) {
      FArg += c;
      if (FArg.size() == FArgLen) {
        char cmd = FCmd;
        FCmd = 0;
        Command(cmd, FArg);
      }
      continue;
    }
    size_t len = c == 'X' || c == 'W' ? 2 : c == 'G' || c == 'Y' ? 1 : c == 'J' ? 4 : 0;
    if (!len) continue;  // a command this emulation does not know
    FCmd = c;
    FArgLen = len;
    FArg.clear();
  }
}

void TSpiAdapter::Command(char cmd, const std::string& arg) {
  switch (cmd) {
  case 'X':
    FReset = arg == "5A";
    FBusSelected = false;
    return;
  case 'G':
    FBusSelected = FReset && arg == "A";
    return;
  case 'W': {
    int hi = HexValue(arg[0]), lo = HexValue(arg[1]);
    if (!FBusSelected || hi < 0 || lo < 0) return;
    // Full duplex: the byte going out is fixed before the device sees the
    // byte coming in.
    uint8_t back = 0xFF;
    if (!FOut.empty()) {
      back = FOut.front();
      FOut.pop_front();
    }
    ToWire(Hex(back, 2, true));
    ToDevice({static_cast<uint8_t>(hi * 16 + lo)});
    return;
  }
  default: return;  // Y and J: chip select and mode, nothing to emulate
  }
}

} // namespace plova::sim
