#pragma once
// What a device answers, message by message. Each message is one handler in
// one table, so a later message is one more row.

#include "SimDevice.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace plova::sim {

// Multi-packet answers carry at most this many bytes.
constexpr size_t PacketSize = 240;

struct TDeviceRequest {
  char Address = '+';
  uint8_t Number = 0;
  std::vector<uint8_t> Data;
  bool FramingMode = false;  // sent to "S" or "R" rather than a bus address
};

struct TMessage {
  // The answer data; nullopt leaves the request unanswered.
  std::function<std::optional<std::vector<uint8_t>>(TSimDevice&, const TDeviceRequest&)> Answer;
  bool MultiPacket = false;  // the request carries a u32 offset and returns a packet
};

// The handler of a message number, nullptr for a message devices do not know.
const TMessage* FindMessage(uint8_t number);

} // namespace plova::sim
