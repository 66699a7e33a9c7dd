/*
 * Emulates the adapter's side of an I2C bus by running each byte from the workstation through the
 * character state machine in Char. The machine handles a bus select, then start and stop markers
 * that frame an address byte followed by either write data or a read count. A finished write goes
 * to the device through EndWrite, and device bytes wait in FOut until a read drains them. Reset
 * drops the parse state and both buffers but keeps the bus selection.
 */
#include "I2cAdapter.h"

namespace plova::sim {

void TI2cAdapter::Reset() {
  FState = TState::Idle;
  FDigits.clear();
  FWrite.clear();
  FOut.clear();
}

void TI2cAdapter::FromDevice(const std::vector<uint8_t>& bytes) {
  FOut.insert(FOut.end(), bytes.begin(), bytes.end());
}

void TI2cAdapter::FromWire(const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) Char(static_cast<char>(bytes[i]));
}

void TI2cAdapter::EndWrite() {
  // A new request replaces whatever the device had left to say.
  FOut.clear();
  // Swapping leaves FWrite empty for the next write, and ToDevice sends nothing for an empty
  // write.
  std::vector<uint8_t> data;
  data.swap(FWrite);
  ToDevice(data);
}

void TI2cAdapter::Char(char c) {
  if (c == '\r' || c == '\n' || c == ' ') return;
  if (c == 'S' || c == 'P') {
    // A start or a stop both close an open write, so a repeated start right after the data still
    // delivers it.
    if (FState == TState::WriteData) EndWrite();
    FState = c == 'S' && FBusSelected ? TState::Address : TState::Idle;
    FDigits.clear();
    return;
  }
  switch (FState) {
  case TState::Idle:
    if (c == 'G') FState = TState::BusSelect;
    return;
  case TState::BusSelect:
    FBusSelected = c == '3';
    FState = TState::Idle;
    return;
  case TState::Skip:
    return;
  default: break;
  }
  // A non-hex character outside the markers spoils the command, and Skip ignores everything until
  // the next S or P.
  if (HexValue(c) < 0) {
    FState = TState::Skip;
    return;
  }
  FDigits += c;
  if (FDigits.size() < 2) return;
  int value = HexValue(FDigits[0]) * 16 + HexValue(FDigits[1]);
  FDigits.clear();
  switch (FState) {
  case TState::Address:
    // With address7 0x50 the write address is 0xA0: "A0" starts a write, "A1" a read, and any
    // other pair is ignored.
    FState = value == FWriteAddress       ? TState::WriteData
             : value == FWriteAddress + 1 ? TState::ReadCount
                                          : TState::Skip;
    return;
  case TState::WriteData:
    FWrite.push_back(static_cast<uint8_t>(value));
    return;
  case TState::ReadCount: {
    std::string reply;
    for (int i = 0; i < value; ++i) {
      // Once FOut runs dry, the rest of the read is filled with 0xFF.
      uint8_t b = 0xFF;
      if (!FOut.empty()) {
        b = FOut.front();
        FOut.pop_front();
      }
      reply += Hex(b, 2, true);
    }
    ToWire(reply + "\r");
    FState = TState::Skip;
    return;
  }
  default: return;
  }
}

} // namespace plova::sim
