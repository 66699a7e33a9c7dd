/*
 * Fills the device status from a message 1 answer, read over the direct line or handed in, or from
 * fields reported elsewhere. Every path starts from Clear, so parts a short answer lacks stay 0 or
 * empty, and any failure clears all fields again before the exception goes on. Status text always
 * passes through Resolve.
 */
#include "ovra/sensor/SensorState.h"

#include "base/Errors.h"
#include "base/Texts.h"
#include "ovra/link/V24Connector.h"

#include <cstring>

namespace plova {

void TOvraSensorState::Clear() {
  FStatusClass = 0;
  FStatusCode = 0;
  FGroupMask = 0;
  FStatusText.clear();
}

void TOvraSensorState::ReadState(TOvraV24Connector& link) {
  uint8_t answer[kMaxAnswer];
  int n;
  try {
    // A failed exchange leaves the fields cleared rather than holding the last answer.
    n = link.Exchange(FBusAddress, kMessageState, kMaxAnswer, answer, 0, nullptr);
  } catch (...) {
    Clear();
    throw;
  }
  DecodeState(TPayloadView(answer, size_t(n)));
}

void TOvraSensorState::DecodeState(TPayloadView answer) {
  Clear();
  const size_t n = answer.Size();
  try {
    if (n >= 1) FStatusClass = GetByte(answer, 0);
    // The code needs both of its bytes; a single one is a cut-off code and
    // stays 0 like an absent one.
    if (n >= 3) FStatusCode = GetSmallInt(answer, 1);
    if (n >= 4) {
      // Layout: byte 0 class, bytes 1–2 code, then text up to a 0 byte, then a four-byte mask.
      // With n = 10 and text "ab\0", length is 2, 7 ≥ 7 holds, and the mask is read at offset 6.
      const uint8_t* text = answer.Data() + 3;
      const void* zero = std::memchr(text, 0, n - 3);
      // Without a 0 byte the text runs to the end of the answer and no mask is read.
      const size_t length = zero ? size_t(static_cast<const uint8_t*>(zero) - text) : n - 3;
      std::string raw(reinterpret_cast<const char*>(text), length);
      // The mask follows the text's 0 byte, and only when all four bytes came.
      if (zero && n - 3 >= length + 5) FGroupMask = GetLongWord(answer, 3 + length + 1);
      FStatusText = Resolve(raw);
    }
  } catch (...) {
    Clear();
    throw;
  }
}

void TOvraSensorState::SetState(uint8_t statusClass, int16_t statusCode, uint32_t groupMask,
                                const std::string& statusText) {
  Clear();
  FStatusClass = statusClass;
  FStatusCode = statusCode;
  FGroupMask = groupMask;
  FStatusText = Resolve(statusText);
}

std::string TOvraSensorState::Resolve(const std::string& text) const {
  std::string t = OvraTrim(text);
  // Only a trimmed text that starts with '#' needs the device text handler.
  if (!t.empty() && t[0] == '#' && (!FTexts || !FTexts->DeviceText))
    throw EOvraError("Text Id gefunden. Es existiert aber kein Texthandler.");
  return ResolveOvraDeviceText(FTexts, t);
}

std::string TOvraSensorState::StatusClassText() const {
  // Classes 0 to 4 take consecutive text ids from StatusClassFirst.
  if (FStatusClass <= 4) return GetText(txt::StatusClassFirst + FStatusClass);
  if (FStatusClass == 5) return GetText(txt::StatusBootloader);
  return std::to_string(FStatusClass);
}

std::string TOvraSensorState::StatusCodeText() const {
  // The cast keeps the bit pattern of a negative code.
  return BitGroupsToStr(static_cast<uint16_t>(FStatusCode), FGroupMask);
}

} // namespace plova
