/*
 * Holds a downloaded device log as public plain fields and answers the recording model's log
 * interface from them. The channel count is the size of Channels, while the record count is a
 * separate field that the arrays are not checked against. Ch and At turn any channel or record
 * index outside the vectors into a null channel or a zero value. So a log with fewer samples than
 * Records, or with no min/max or stamp arrays, reads as zeros. It never reads past the vectors.
 */
#pragma once
// A downloaded device log held as plain arrays, for the layer that sees both
// the device library and the recording model: it copies its decoded log in
// here and hands this to TRecording::FillFromDeviceLog. Accessors outside
// the arrays answer 0 instead of reading past them.

#include "recording/DeviceLogSource.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plova {

struct TDeviceLogChannel {
  std::string Name;
  std::string Unit;
  int Decimals = 0;
  // The default of 2 matches the width ChannelSampleWidth answers for an unknown channel.
  int SampleWidth = 2;
  int32_t LoRange = 0;
  int32_t HiRange = 0;
  std::vector<int32_t> Values;
  // With these empty, MinValue and MaxValue answer 0 for every record.
  std::vector<int32_t> MinValues;  // empty without min/max
  std::vector<int32_t> MaxValues;
};

class TDeviceLogArrays : public TDeviceLogSource {
public:
  int Number = 0;
  std::string Name;
  TDateTime Start = 0;
  int SampleRateCode = 0;
  // It is independent of the lengths of the Values, Stamps and StateWords vectors.
  int Records = 0;
  int PreTrigger = 0;
  bool MinMax = false;
  bool TimeStamps = false;
  bool SubTimes = false;
  bool States = false;
  int StateCode = 0;
  std::string Text;
  std::vector<TDeviceLogChannel> Channels;
  std::vector<uint32_t> Stamps;
  std::vector<uint16_t> StateWords;

  int RecordingNumber() const override { return Number; }
  std::string RecordingName() const override { return Name; }
  TDateTime StartTime() const override { return Start; }
  int SampleRate() const override { return SampleRateCode; }
  int ChannelCount() const override { return static_cast<int>(Channels.size()); }
  int RecordCount() const override { return Records; }
  int PreTriggerCount() const override { return PreTrigger; }
  bool HasMinMaxValues() const override { return MinMax; }
  bool HasTimeStamps() const override { return TimeStamps; }
  bool HasSubTimes() const override { return SubTimes; }
  bool HasStates() const override { return States; }
  int StateCodeId() const override { return StateCode; }
  std::string Comment() const override { return Text; }

  std::string ChannelName(int c) const override { return Ch(c) ? Ch(c)->Name : std::string(); }
  std::string ChannelUnit(int c) const override { return Ch(c) ? Ch(c)->Unit : std::string(); }
  int ChannelDecimals(int c) const override { return Ch(c) ? Ch(c)->Decimals : 0; }
  int ChannelSampleWidth(int c) const override { return Ch(c) ? Ch(c)->SampleWidth : 2; }
  int32_t ChannelLoRange(int c) const override { return Ch(c) ? Ch(c)->LoRange : 0; }
  int32_t ChannelHiRange(int c) const override { return Ch(c) ? Ch(c)->HiRange : 0; }

  uint32_t TimeStamp(int r) const override { return At(Stamps, r); }
  uint16_t State(int r) const override { return At(StateWords, r); }
  int32_t Value(int c, int r) const override { return Ch(c) ? At(Ch(c)->Values, r) : 0; }
  int32_t MinValue(int c, int r) const override { return Ch(c) ? At(Ch(c)->MinValues, r) : 0; }
  int32_t MaxValue(int c, int r) const override { return Ch(c) ? At(Ch(c)->MaxValues, r) : 0; }

private:
  // The index is checked against the vector, so negative or too large indexes give nullptr.
  const TDeviceLogChannel* Ch(int c) const {
    return c >= 0 && static_cast<size_t>(c) < Channels.size() ? &Channels[static_cast<size_t>(c)] : nullptr;
  }
  template <typename T>
  static T At(const std::vector<T>& v, int i) {
    // T{} is 0 for the integer types used here.
    return i >= 0 && static_cast<size_t>(i) < v.size() ? v[static_cast<size_t>(i)] : T{};
  }
};

} // namespace plova
