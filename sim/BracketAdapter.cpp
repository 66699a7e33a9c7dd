/*
 * Turns the bracket-text CAN protocol into frames for the shared CAN logic, and formats the
 * device's frames back in that syntax. FromWire gathers the text between "[" and "]", dropping
 * blanks and keeping at most 64 characters. Frame checks that text field by field and returns
 * silently on any mismatch before it passes id and data to HostFrame.
 */
#include "BracketAdapter.h"

namespace plova::sim {

void TBracketAdapter::Reset() {
  TCanAdapter::Reset();
  FText.clear();
  FInFrame = false;
}

void TBracketAdapter::FromWire(const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    char c = static_cast<char>(bytes[i]);
    // A "[" restarts collection even in the middle of a frame, so a frame cut off this way is
    // discarded.
    if (c == '[') {
      FInFrame = true;
      FText.clear();
    } else if (c == ']' && FInFrame) {
      FInFrame = false;
      Frame(FText);
    } else if (FInFrame && c != ' ' && FText.size() < 64) {
      FText += c;
    }
  }
}

void TBracketAdapter::Frame(const std::string& t) {
  if (t.size() < 4 || (t[0] != 'S' && t[0] != 'E') || t[2] != ':') return;
  int len = t[1] - '0';
  if (len < 0 || len > 8) return;
  size_t idDigits = t[0] == 'S' ? 4 : 8;
  size_t pos = 3;
  if (t.size() < pos + idDigits) return;
  uint32_t id = 0;
  for (size_t i = 0; i < idDigits; ++i) {
    int h = HexValue(t[pos + i]);
    if (h < 0) return;
    id = (id << 4) | static_cast<uint32_t>(h);
  }
  pos += idDigits;
  std::vector<uint8_t> data;
  if (len > 0) {
    // Example: in "S2:0000:AB12", pos is 7 after the id, so the text must be 7+1+2*2=12 characters
    // long with ':' at index 7.
    if (t.size() != pos + 1 + 2 * static_cast<size_t>(len) || t[pos] != ':') return;
    for (int i = 0; i < len; ++i) {
      int hi = HexValue(t[pos + 1 + 2 * static_cast<size_t>(i)]);
      int lo = HexValue(t[pos + 2 + 2 * static_cast<size_t>(i)]);
      if (hi < 0 || lo < 0) return;
      data.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
  } else if (t.size() != pos) {
    return;
  }
  HostFrame(id, data);
}

std::string TBracketAdapter::FormatFrame(uint32_t id, const std::vector<uint8_t>& data) const {
  // Frames always go out in the "S" form with the length in decimal, whichever form the
  // workstation used.
  std::string s = "[S" + std::to_string(data.size()) + ":" + Hex(id, 4, false);
  if (!data.empty()) {
    s += ":";
    for (uint8_t b : data) s += Hex(b, 2, false);
  }
  return s + "]";
}

} // namespace plova::sim
