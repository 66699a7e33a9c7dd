#pragma once
// The device status (message 1): a status class, a status code shown in the
// bit groups the device declares, and a status text that may be a device
// text reference. Parts a short answer leaves out stay 0 or empty.

#include "base/DataUtils.h"
#include "ovra/sensor/DeviceTexts.h"

#include <cstdint>
#include <string>

namespace plova {

class TOvraV24Connector;

class TOvraSensorState {
public:
  static constexpr uint8_t kMessageState = 1;
  static constexpr int kMaxAnswer = 255;

  // texts nullptr for a device without its own text table. The object holds
  // no link: the route that reaches the device fills it.
  TOvraSensorState(char busAddress, const TOvraDeviceTexts* texts) : FBusAddress(busAddress), FTexts(texts) {}

  // Message 1 over the direct line.
  void ReadState(TOvraV24Connector& link);
  // An answer of message 1 received by other means.
  void DecodeState(TPayloadView answer);
  // The fields as the remote master reports them with the identity.
  void SetState(uint8_t statusClass, int16_t statusCode, uint32_t groupMask, const std::string& statusText);
  void Clear();

  uint8_t StatusClass() const { return FStatusClass; }
  int16_t StatusCode() const { return FStatusCode; }
  uint32_t GroupMask() const { return FGroupMask; }
  // Resolved through the device's texts.
  const std::string& StatusText() const { return FStatusText; }

  // The language text of the class; classes above 5 as their number.
  std::string StatusClassText() const;
  // The code in the device's bit groups.
  std::string StatusCodeText() const;

private:
  std::string Resolve(const std::string& text) const;

  char FBusAddress;
  const TOvraDeviceTexts* FTexts;
  uint8_t FStatusClass = 0;
  int16_t FStatusCode = 0;
  uint32_t FGroupMask = 0;
  std::string FStatusText;
};

} // namespace plova
