#pragma once
// What a remote master unit answers for its device: the aggregated forms of
// the messages (16-bit counts and identifiers, many items per answer), the
// raw frame pass-through (256) and raw bytes to the sensor line (257).

#include "SimBus.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace plova::sim {

// nullopt: the master does not know the message (answered with the error flag).
std::optional<std::vector<uint8_t>> RemoteAnswer(TSimBus& bus, int number, const std::vector<uint8_t>& request);

} // namespace plova::sim
