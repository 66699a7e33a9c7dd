/*
 * Keeps the back/forward list in 40 fixed slots, where FPosition is the current view and FLast is
 * the newest view that can still be reached.
 */
#include "recording/History.h"

namespace plova {

std::string InsertChannelText(const std::string& viewText, const std::string& channelText) {
  std::string result = viewText;
  size_t at = result.find('@');
  std::string part = "#" + channelText;
  if (at == std::string::npos)
    result += part;
  else
    result.insert(at, part);
  return result;
}

void THistory::Add(const std::string& text) {
  if (FSuspended) return;
  // Adding the view already shown is ignored, so repeated identical views are not stacked.
  if (FHasEntries && text == FItems[static_cast<size_t>(FPosition)]) return;
  // After going back, the new text goes into the next slot and FLast moves down to it, which drops
  // the forward views.
  if (FPosition < FLast) {
    ++FPosition;
  } else if (FPosition == kSlots - 1) {
    for (int i = 1; i < kSlots; ++i) FItems[static_cast<size_t>(i - 1)] = std::move(FItems[static_cast<size_t>(i)]);
  } else if (FHasEntries) {
    ++FPosition;
  }
  FItems[static_cast<size_t>(FPosition)] = text;
  FLast = FPosition;
  FHasEntries = true;
}

const std::string& THistory::Back() {
  if (CanGoBack()) --FPosition;
  return FItems[static_cast<size_t>(FPosition)];
}

const std::string& THistory::Forward() {
  if (CanGoForward()) ++FPosition;
  return FItems[static_cast<size_t>(FPosition)];
}

void THistory::Clear() {
  FPosition = FLast = 0;
  FHasEntries = false;
  for (auto& s : FItems) s.clear();
}

void THistory::ExtendAll(const std::string& channelText) {
  if (!FHasEntries) return;
  for (int i = 0; i <= FLast; ++i)
    FItems[static_cast<size_t>(i)] = InsertChannelText(FItems[static_cast<size_t>(i)], channelText);
}

} // namespace plova
