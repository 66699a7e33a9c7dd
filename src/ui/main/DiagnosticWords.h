#pragma once
// The service key words typed into the main window. Each word keeps a
// position counter; a key that does not match the character at the counter
// resets it to 0 and is not taken as a new first character. A recognised
// word keeps its counter at its length (so the next key always resets it),
// except the traffic-log word, which starts over at once and can be typed
// again and again.

#include <array>
#include <string_view>
#include <vector>

namespace plova {

enum class TDiagnosticWord {
  StoreWatch = 0,
  LinkReset,
  PaneCapture,
  DropProgram,
  ProtocolTest,
  TrafficLog,
  RawNetworkMode,
  PlainListing,
};

class TDiagnosticWords {
public:
  static constexpr int kCount = 8;
  static std::string_view Word(TDiagnosticWord w);

  // Feeds one key (its code as an upper-case character); answers the words
  // recognised by it.
  std::vector<TDiagnosticWord> Feed(char key);

private:
  std::array<size_t, kCount> FCounters{};
};

} // namespace plova
