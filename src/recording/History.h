#pragma once
// The back/forward list of views a user passed through in one recording.
// Holds at most 40 view-settings texts; adding after going back drops the
// forward views, as a browser does. Never saved.

#include <array>
#include <string>

namespace plova {

class THistory {
public:
  static constexpr int kSlots = 40;

  void Add(const std::string& text);
  bool CanGoBack() const { return FPosition > 0; }
  bool CanGoForward() const { return FPosition < FLast; }
  // With nothing to go to the current text is returned again.
  const std::string& Back();
  const std::string& Forward();
  void Clear();
  // Adds a new channel's settings to every stored view (before the remark
  // part that starts at the first "@").
  void ExtendAll(const std::string& channelText);

  int Position() const { return FPosition; }
  int Last() const { return FLast; }
  bool HasEntries() const { return FHasEntries; }
  const std::string& Item(int slot) const { return FItems[static_cast<size_t>(slot)]; }
  bool Suspended() const { return FSuspended; }
  void SetSuspended(bool b) { FSuspended = b; }

private:
  std::array<std::string, kSlots> FItems;
  int FPosition = 0;
  int FLast = 0;
  bool FHasEntries = false;
  bool FSuspended = false;
};

// Inserts "#" + channelText before the first "@" of viewText, or appends it.
std::string InsertChannelText(const std::string& viewText, const std::string& channelText);

} // namespace plova
