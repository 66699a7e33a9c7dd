#pragma once
// The live measured values of a smart device (message 3), decoded with the
// channel descriptors of its information: per active channel the current
// value and, when the value coding words say so, the minimum and maximum
// the device has collected since its last reset.
//
// An answer whose length does not fit the channel table is no error but a
// sign that the device's information has changed: decoding stops at the end
// of the answer, the length-mismatch flag is set and the caller reloads the
// information.

#include "base/DataUtils.h"
#include "base/FormatSettings.h"

#include <array>
#include <cstdint>
#include <string>

namespace plova {

class TOvraSensorInfo;
class TOvraV24Connector;

class TOvraSensorValues {
public:
  static constexpr uint8_t kMessageValues = 3;
  static constexpr int kMaxAnswer = 255;

  // The object holds no link: the route that reaches the device fills it.
  TOvraSensorValues(char busAddress, const TOvraSensorInfo& info) : FBusAddress(busAddress), FInfo(info) {}

  // Values are shown with the decimal separator of fs.
  void SetFormatSettings(const TFormatSettings& fs) { FFormat = fs; }

  // One request over the direct line; resetRequest 1 tells a device with a
  // value selector to reset minimum and maximum after reporting them.
  // Answers the length mismatch flag.
  bool ReadValues(TOvraV24Connector& link, uint8_t resetRequest = 0);
  // An answer of message 3 received by other means (at most 255 bytes).
  bool DecodeValues(TPayloadView answer);
  void Clear();

  bool LengthMismatch() const { return FLengthMismatch; }
  // ChannelCount of the info after a good decode, 0 otherwise.
  int ValidChannelCount() const { return FValidCount; }
  int ReadPosition() const { return FReadPosition; }

  // Channel 0 … ValidChannelCount − 1; other indexes raise.
  double Value(int channel) const { return Item(channel).Value; }
  double MinValue(int channel) const { return Item(channel).Min; }
  double MaxValue(int channel) const { return Item(channel).Max; }
  bool HasMin(int channel) const;
  bool HasMax(int channel) const;
  bool AnyMin() const;
  bool AnyMax() const;
  // Fixed notation with the channel's decimals; "---" for an inactive
  // channel or an item the device does not deliver.
  std::string ValueText(int channel) const;
  std::string MinText(int channel) const;
  std::string MaxText(int channel) const;
  // Empty for an inactive channel.
  std::string ChannelNameRaw(int channel) const;
  std::string UnitText(int channel) const;
  int Decimals(int channel) const;

private:
  struct TItem {
    double Value = 0, Min = 0, Max = 0;
  };
  const TItem& Item(int channel) const;
  void Decode(TPayloadView answer);
  std::string Text(int channel, double value, bool present) const;

  char FBusAddress;
  const TOvraSensorInfo& FInfo;
  TFormatSettings FFormat;
  std::array<uint8_t, kMaxAnswer> FAnswer{};
  int FAnswerLength = 0;
  int FReadPosition = 0;
  int FValidCount = 0;
  bool FLengthMismatch = false;
  std::array<TItem, 32> FItems{};
};

} // namespace plova
