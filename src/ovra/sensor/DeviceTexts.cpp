/*
 * Resolves device texts that are references of the form "#" and a number through a caller-supplied
 * lookup, and trims plain texts.
 */
#include "ovra/sensor/DeviceTexts.h"

#include "base/DataUtils.h"
#include "base/Errors.h"

namespace plova {

std::string OvraTrim(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
  return std::string(text.substr(b, e - b));
}

std::string ResolveOvraDeviceText(const TOvraDeviceTexts* texts, const std::string& text) {
  std::string t = OvraTrim(text);
  // "#12" calls DeviceText(12); a text without a leading '#' comes back only trimmed.
  if (t.empty() || t[0] != '#') return t;
  try {
    if (!texts || !texts->DeviceText) throw EConvertError("no text table");
    return texts->DeviceText(StrToIntEx(t.substr(1)));
  } catch (const std::exception&) {
    // The message quotes the untrimmed input, and any failed lookup or number parse ends here.
    return "Text-Error: " + text + " could not be processed";
  }
}

} // namespace plova
