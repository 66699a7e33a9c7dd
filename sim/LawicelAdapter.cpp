/*
 * Emulates a LAWICEL adapter's ASCII command interface. FromWire gathers characters into FLine
 * until CR, and Command answers each line with CR on success or BEL on refusal. Sent frames are
 * checked by ParseFrame and handed to HostFrame of the CAN base. FormatFrame renders frames for
 * the workstation as standard-ID "t" lines.
 */
#include "LawicelAdapter.h"

namespace plova::sim {

namespace {
constexpr char Bel = 0x07;
}

void TLawicelAdapter::Reset() {
  TCanAdapter::Reset();
  FLine.clear();
}

void TLawicelAdapter::FromWire(const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    char c = static_cast<char>(bytes[i]);
    if (c == '\r') {
      std::string cmd;
      cmd.swap(FLine);
      Command(cmd);
    } else if (c != '\n' && FLine.size() < 64) {
      FLine += c;
    }
  }
}

void TLawicelAdapter::Command(const std::string& cmd) {
  if (cmd.empty()) return;  // a bare CR only clears the adapter's input
  switch (cmd[0]) {
  case 'C':
    FOpen = false;
    ToWire("\r");
    return;
  case 'O':
    if (FOpen) break;
    FOpen = true;
    ToWire("\r");
    return;
  case 'S':
    // A rate digit from 0 to 8 is accepted only while the channel is closed, and the rate is not
    // stored.
    if (FOpen || cmd.size() != 2 || cmd[1] < '0' || cmd[1] > '8') break;
    ToWire("\r");
    return;
  case 't':
  case 'T': {
    uint32_t id = 0;
    std::vector<uint8_t> data;
    if (!FOpen || !ParseFrame(cmd, id, data)) break;
    // The acknowledgment is written before HostFrame runs, so any bytes HostFrame writes to the
    // wire follow it.
    ToWire(cmd[0] == 't' ? "z\r" : "Z\r");
    HostFrame(id, data);
    return;
  }
  default: break;
  }
  ToWire(std::string(1, Bel));
}

bool TLawicelAdapter::ParseFrame(const std::string& cmd, uint32_t& id,
                                 std::vector<uint8_t>& data) const {
  size_t idDigits = cmd[0] == 't' ? 3 : 8;
  // For example, in "t1232AABB" the 3 ID digits give 0x123 and the length is 2, so exactly 4 hex
  // digits must follow, making 9 characters in all.
  if (cmd.size() < 1 + idDigits + 1) return false;
  id = 0;
  for (size_t i = 1; i <= idDigits; ++i) {
    int h = HexValue(cmd[i]);
    if (h < 0) return false;
    id = (id << 4) | static_cast<uint32_t>(h);
  }
  int len = cmd[1 + idDigits] - '0';
  if (len < 0 || len > 8) return false;
  size_t pos = 2 + idDigits;
  if (cmd.size() != pos + 2 * static_cast<size_t>(len)) return false;
  data.clear();
  for (int i = 0; i < len; ++i, pos += 2) {
    int hi = HexValue(cmd[pos]), lo = HexValue(cmd[pos + 1]);
    if (hi < 0 || lo < 0) return false;
    data.push_back(static_cast<uint8_t>(hi * 16 + lo));
  }
  return true;
}

std::string TLawicelAdapter::FormatFrame(uint32_t id, const std::vector<uint8_t>& data) const {
  std::string s = "t" + Hex(id, 3, true) + std::to_string(data.size());
  // Data digits are lower case, while the ID above is upper case.
  for (uint8_t b : data) s += Hex(b, 2, false);
  return s + "\r";
}

} // namespace plova::sim
