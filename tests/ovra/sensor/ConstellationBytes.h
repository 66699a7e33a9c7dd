#pragma once
// Sensor constellations written byte by byte in the distributor's form:
// u8 sensor count, per entry 38 bytes and its 32-byte channels, u8 digital
// input count.

#include "base/DataUtils.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plova::test {

struct TConstellationChannel {
  int32_t Low = 0;
  int32_t High = 1000;
  std::string Name = "Ch";
  std::string Unit = "mV";
  uint8_t Decimals = 0;
  uint8_t DataSize = 4;
};

struct TConstellationSensorBytes {
  uint8_t Kind = 1;
  std::string Name = "Sensor";
  std::string Designation = "";
  // Bit j: channel j on; by default every channel is.
  uint32_t Mask = 0xFFFFFFFF;
  std::vector<TConstellationChannel> Channels;
  uint32_t Word2 = 0, Word3 = 0;
};

inline std::vector<uint8_t> ChannelBytes(const TConstellationChannel& c) {
  std::vector<uint8_t> b(32, 0);
  SetInteger(c.Low, b, 0);
  SetInteger(c.High, b, 4);
  SetText(c.Name, b, 12, 10);
  SetText(c.Unit, b, 22, 8);
  b[30] = c.Decimals;
  b[31] = c.DataSize;
  return b;
}

inline std::vector<uint8_t> EntryBytes(const TConstellationSensorBytes& s) {
  std::vector<uint8_t> b(38, 0);
  b[0] = static_cast<uint8_t>(s.Channels.size());
  b[1] = s.Kind;
  SetText(s.Name, b, 2, 16);
  SetText(s.Designation, b, 18, 8);
  const uint32_t all = s.Channels.size() >= 32 ? 0xFFFFFFFFu : (1u << s.Channels.size()) - 1;
  SetLongWord(s.Mask & all, b, 26);
  SetLongWord(s.Word2, b, 30);
  SetLongWord(s.Word3, b, 34);
  return b;
}

inline std::vector<uint8_t> ConstellationBuffer(const std::vector<TConstellationSensorBytes>& sensors,
                                                uint8_t digitalInputs) {
  std::vector<uint8_t> b{static_cast<uint8_t>(sensors.size())};
  for (const auto& s : sensors) {
    auto e = EntryBytes(s);
    b.insert(b.end(), e.begin(), e.end());
    for (const auto& c : s.Channels) {
      auto cb = ChannelBytes(c);
      b.insert(b.end(), cb.begin(), cb.end());
    }
  }
  b.push_back(digitalInputs);
  return b;
}

// An entry of the kind and channel count, with default channels.
inline TConstellationSensorBytes SensorOf(uint8_t kind, size_t channels, const std::string& name = "Sensor") {
  TConstellationSensorBytes s;
  s.Kind = kind;
  s.Name = name;
  s.Channels.resize(channels);
  return s;
}

// A device's answers to message 9 reads (u8 source, u8 item, u8 entry, u8
// channel) from a description; an entry or channel it lacks is answered
// empty.
inline std::function<std::vector<uint8_t>(const std::vector<uint8_t>&)> ConstellationHandler(
    std::vector<TConstellationSensorBytes> sensors, uint8_t digitalInputs) {
  return [sensors = std::move(sensors), digitalInputs](const std::vector<uint8_t>& r) -> std::vector<uint8_t> {
    if (r.size() != 4) return {};
    switch (r[1]) {
      case 0: return {static_cast<uint8_t>(sensors.size())};
      case 3: return {digitalInputs};
      case 1: return r[2] < sensors.size() ? EntryBytes(sensors[r[2]]) : std::vector<uint8_t>{};
      case 2:
        if (r[2] >= sensors.size() || r[3] >= sensors[r[2]].Channels.size()) return {};
        return ChannelBytes(sensors[r[2]].Channels[r[3]]);
      default: return {};
    }
  };
}

} // namespace plova::test
