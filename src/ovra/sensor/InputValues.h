#pragma once
// The values of the sensors attached to a monitoring unit and the unit's
// digital inputs (message 25): a row of little-endian 32-bit values, the
// sensor values first and the digital-input words last.
//
// How many values each sensor contributes and how many digital inputs there
// are comes from the unit's sensor constellation; this object takes that
// layout as a plain description, so that whoever reads the constellation
// (direct link, remote master, a file) can hand it over.

#include "base/DataUtils.h"

#include <cstdint>
#include <vector>

namespace plova {

class TOvraV24Connector;

// What the constellation says about the answer's shape.
struct TOvraInputLayout {
  // Per constellation entry: the values it contributes (0 for an entry
  // without channels, its channel count for a multi-channel entry, else 1).
  std::vector<int> ValuesPerSensor;
  int DigitalInputCount = 0;

  int ValueCount() const;
  // (digital input count div 32) + 1.
  int DigitalWordCount() const { return DigitalInputCount / 32 + 1; }
};

class TOvraInputValues {
public:
  static constexpr uint8_t kMessageInputValues = 25;
  static constexpr int kMaxAnswer = 2400;
  // The recording's marker for a sample that has no value.
  static constexpr int32_t kNoValue = INT32_MIN;

  TOvraInputValues(char busAddress, TOvraV24Connector* connector) : FBusAddress(busAddress), FConnector(connector) {}

  void SetLayout(const TOvraInputLayout& layout) { FLayout = layout; }
  const TOvraInputLayout& Layout() const { return FLayout; }

  // Message 25 over the direct link, split by the current layout.
  void ReadInputValues();
  // An answer received by other means (the remote master's message 25).
  void DecodeInputValues(TPayloadView answer);
  void Clear();

  // The next sensor value; restart first goes back to the first one. Values
  // the answer did not bring read as kNoValue.
  int32_t NextValue(bool restart = false);
  int ValueCount() const { return static_cast<int>(FValues.size()); }
  int SensorCount() const { return static_cast<int>(FLayout.ValuesPerSensor.size()); }
  int DigitalInputCount() const { return FLayout.DigitalInputCount; }
  // Input k (from 0) as 0 or 1; inputs outside the count read 0.
  int DigitalInput(int k) const;

private:
  char FBusAddress;
  TOvraV24Connector* FConnector;
  TOvraInputLayout FLayout;
  std::vector<int32_t> FValues;
  std::vector<uint32_t> FDigitalWords;
  size_t FCursor = 0;
};

} // namespace plova
