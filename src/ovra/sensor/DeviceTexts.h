#pragma once
// What the sensor services need of a device's own text table: a text by its
// number, and a reload of the device's language list after a new read of
// its information. The services take this small form rather than the text
// handler itself, so the same decoders serve the direct route (handler over
// the serial connector), the remote route (texts fetched in batches) and
// tests (plain functions).

#include <functional>
#include <string>
#include <string_view>

namespace plova {

struct TOvraDeviceTexts {
  // Device text by number in the current language; may raise.
  std::function<std::string(int id)> DeviceText;
  // Reloads the device's language list (devices with their own text table).
  std::function<void()> ReloadLanguages;
};

// A device text that may be a reference: "#" and a number (any integer form
// of StrToIntEx) becomes that device text; other text comes back trimmed.
// A reference that cannot be resolved, or that meets no text table, gives
// "Text-Error: <text> could not be processed".
std::string ResolveOvraDeviceText(const TOvraDeviceTexts* texts, const std::string& text);

// Without the control characters and blanks at both ends, as device texts
// are compared and shown.
std::string OvraTrim(std::string_view text);

} // namespace plova
