#pragma once
// What a downloaded device log offers to the recording model. The device
// library never sees recording headers; the layer that owns both (the device
// window) adapts its decoded log to this interface and hands it to
// TRecording::FillFromDeviceLog.

#include "base/DateTime.h"

#include <cstdint>
#include <string>

namespace plova {

class TDeviceLogSource {
public:
  virtual ~TDeviceLogSource() = default;

  virtual int RecordingNumber() const = 0;
  virtual std::string RecordingName() const = 0;
  virtual TDateTime StartTime() const = 0;
  virtual int SampleRate() const = 0;
  // Channels as the device delivers them; with sub-times channel 0 holds
  // the sub-second parts of the time stamps.
  virtual int ChannelCount() const = 0;
  virtual int RecordCount() const = 0;
  virtual int PreTriggerCount() const = 0;
  virtual bool HasMinMaxValues() const = 0;
  virtual bool HasTimeStamps() const = 0;
  virtual bool HasSubTimes() const = 0;
  virtual bool HasStates() const = 0;
  virtual int StateCodeId() const = 0;
  virtual std::string Comment() const = 0;

  virtual std::string ChannelName(int channel) const = 0;
  virtual std::string ChannelUnit(int channel) const = 0;
  virtual int ChannelDecimals(int channel) const = 0;
  virtual int ChannelSampleWidth(int channel) const = 0;  // bytes: 1, 2 or 4
  virtual int32_t ChannelLoRange(int channel) const = 0;
  virtual int32_t ChannelHiRange(int channel) const = 0;

  virtual uint32_t TimeStamp(int record) const = 0;
  virtual uint16_t State(int record) const = 0;
  virtual int32_t Value(int channel, int record) const = 0;
  virtual int32_t MinValue(int channel, int record) const = 0;
  virtual int32_t MaxValue(int channel, int record) const = 0;
};

} // namespace plova
