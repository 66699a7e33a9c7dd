#pragma once
// The values of the sensors attached to a monitoring unit and the unit's
// digital inputs (message 25): a row of little-endian 32-bit values, the
// sensor values first and the digital-input words last.
//
// How many values each sensor contributes and how many digital inputs there
// are comes from the unit's sensor constellation, which this object reads
// (over the direct link) or takes from the remote master's buffer before
// each answer: the layout is always the one the unit has right now.

#include "base/DataUtils.h"
#include "base/FormatSettings.h"
#include "ovra/sensor/SensorConstellation.h"

#include <cstdint>
#include <string>
#include <vector>

namespace plova {

class TOvraV24Connector;

// What the constellation says about the answer's shape.
struct TOvraInputLayout {
  // Per constellation entry: the values it contributes (0 for an entry
  // without channels, its channel count for a multi-channel entry, else 1).
  std::vector<int> ValuesPerSensor;
  int DigitalInputCount = 0;

  static TOvraInputLayout Of(const TOvraSensorConstellation& constellation);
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

  // The object holds no link: the route that reaches the device fills it.
  explicit TOvraInputValues(char busAddress) : FBusAddress(busAddress), FConstellation(busAddress) {}

  // Values and ranges are shown with these forms.
  void SetFormatSettings(const TFormatSettings& fs) { FFormat = fs; }

  // Over the direct line: the constellation the unit detects now, then
  // message 25, split by it. Any failure leaves the object empty.
  void ReadInputValues(TOvraV24Connector& link);
  // The remote master's constellation buffer (TOvraSensorConstellation's
  // ToBuffer form); a malformed one leaves the object empty and raises.
  void DecodeConstellation(TPayloadView buffer);
  // An answer of message 25 received by other means, split by the
  // constellation the object holds.
  void DecodeInputValues(TPayloadView answer);
  // Values only; the constellation stays.
  void Clear();

  const TOvraSensorConstellation& Constellation() const { return FConstellation; }
  const TOvraInputLayout& Layout() const { return FLayout; }

  // The next sensor value; restart first goes back to the first one. Values
  // the answer did not bring read as kNoValue.
  int32_t NextValue(bool restart = false);
  int ValueCount() const { return static_cast<int>(FValues.size()); }
  int SensorCount() const { return FConstellation.SensorCount(); }
  int DigitalInputCount() const { return FConstellation.DigitalInputCount(); }
  // Input k (from 0) as 0 or 1; inputs outside the count read 0.
  int DigitalInput(int k) const;

  // --- from the constellation (indices as its accessors check them) ----------
  int ChannelCount(int sensor) const { return FConstellation.ChannelCount(sensor); }
  uint8_t SensorKind(int sensor) const { return FConstellation.SensorKind(sensor); }
  // The entry's name and a channel's name, trimmed.
  std::string SensorText(int sensor) const;
  std::string ChannelText(int sensor, int channel) const;
  std::string UnitText(int sensor, int channel) const;
  int Decimals(int sensor, int channel) const { return FConstellation.Channel(sensor, channel).Decimals; }
  // The values an entry contributes to the answer.
  int ValueCountOf(int sensor) const;

  // The lines of the input-value page. Sensor line: the name, or "(inaktiv)"
  // for an entry without channels; a multi-channel entry adds its
  // designation in brackets, an entry with one channel its range
  // "(low bis high unit)". Channel line: the name, "(inaktiv)" when the
  // channel is off in the entry's mask, and its range.
  std::string SensorLineText(int sensor) const;
  std::string ChannelLineText(int sensor, int channel) const;
  // A value in the channel's decimals, general notation; "---" for no value.
  std::string ValueText(int sensor, int channel, int32_t value) const;

private:
  std::string RangeText(int sensor, int channel) const;

  char FBusAddress;
  TOvraSensorConstellation FConstellation;
  TFormatSettings FFormat;
  TOvraInputLayout FLayout;
  std::vector<int32_t> FValues;
  std::vector<uint32_t> FDigitalWords;
  size_t FCursor = 0;
};

} // namespace plova
