#pragma once
// The rules of the manual message window, without the window: the message
// number and the data lines a service engineer types to send one frame by
// hand. Each data line holds a value, optionally followed by ":" and its size
// in bytes (1, 2 or 4; 1 when left out), appended little-endian.
//
// Bad entries raise EOvraError with the window's own German texts, which
// name the offending line, so the engineer sees at once what to correct.

#include <cstdint>
#include <string>
#include <vector>

namespace plova {

class TOvraV24MessageEntry {
public:
  // More than this many data bytes are refused (the frame would still carry
  // a few more, but the window has always stopped here).
  static constexpr int kMaxData = 250;

  // The message number in any integer notation ("17", "$11", "0x11", "11h");
  // "Die Nachrichtennummer ist ungültig." outside 0 … 255.
  static uint8_t ParseNumber(const std::string& text);
  // The request data of the lines (blank lines are skipped).
  static std::vector<uint8_t> ParseData(const std::vector<std::string>& lines);
  // The addresses offered: "+", "-" and "a" … "z".
  static std::vector<char> Addresses();
};

} // namespace plova
