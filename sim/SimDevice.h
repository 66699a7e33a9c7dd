#pragma once
// One simulated device: its description and the little state its messages
// keep between requests (the listed file kind, the opened file).

#include "Scenario.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace plova::sim {

class TSimDevice {
public:
  explicit TSimDevice(TDeviceDescription description);

  const TDeviceDescription& Description() const { return FDescription; }
  char Address() const { return FDescription.Address; }
  void SetIdentity(const std::string& identity) { FDescription.Identity = identity; }
  bool SetChannelActive(size_t channel, bool active) {
    if (channel >= FDescription.Channels.size()) return false;
    FDescription.Channels[channel].Active = active;
    return true;
  }

  // The 16 identity bytes: the identity blank-padded to 14 characters, CR, LF.
  std::vector<uint8_t> IdentityAnswer() const;
  // The information memory (header, device block, channel descriptors).
  std::vector<uint8_t> InfoImage() const;
  // The information block a remote master unit sends for the device.
  std::vector<uint8_t> InfoBlock() const;
  // Message 1: class, code, the text with its 0 byte, the group mask.
  std::vector<uint8_t> StateAnswer() const;
  // Message 3: per active channel its value, then minimum and maximum when
  // flagged; reset starts minimum and maximum afresh after reporting them.
  std::vector<uint8_t> ValuesAnswer(bool reset);
  // Message 15: feature-list line n with its 0 byte, empty past the end;
  // nothing from a device without a feature list.
  std::optional<std::vector<uint8_t>> FeatureLine(int n) const;
  // Message 9: reads of the constellation (stored or detected alike);
  // writes and "create" are answered with status 0 and change nothing.
  std::optional<std::vector<uint8_t>> ConstellationAnswer(const std::vector<uint8_t>& request);
  // Message 25: the input-values object, per constellation entry with
  // channels its values (one per channel for kind 2, else one) as i32, then
  // (digital inputs / 32 + 1) words of input bits. fresh takes the next
  // sample (a read from offset 0); the packets of one read share a sample.
  const std::vector<uint8_t>& InputValuesObject(bool fresh);
  // The directory entries of one file kind, 44 bytes each.
  std::vector<uint8_t> Directory(uint16_t kind) const;

  // The object multi-packet reads are served from.
  uint16_t ListedKind() const { return FListedKind; }
  void SetListedKind(uint16_t kind) { FListedKind = kind; }
  // Opens a file for reading; false when the device has no such file.
  bool OpenFile(uint16_t number, uint16_t mode);
  void CloseFile() { FOpen = nullptr; }
  const std::vector<uint8_t>* OpenObject() const { return FOpen; }

  // --- device texts and the small services ---------------------------------
  // Text by identifier in a device language (0 en, 1 de, 7 es); text 1 is
  // the language string. Empty when the device has no such text.
  std::string DeviceText(int id, int language) const;
  // The console (message 17): password commands, "PwState", "Version".
  std::string Console(const std::string& command);
  char BusAddress() const { return FDescription.Address; }
  void SetBusAddress(char address) { FDescription.Address = address; }
  uint8_t PassThrough() const { return FPassThrough; }
  void SetPassThrough(uint8_t mode) { FPassThrough = mode; }
  uint16_t SendTextMessage(const std::string& text);
  uint8_t TextMessageStatus(uint16_t handle) const;
  uint32_t Clock() const { return FClock; }
  uint16_t ClockExtra() const { return FClockExtra; }
  void SetClock(uint32_t time, uint16_t extra) { FClock = time, FClockExtra = extra; }
  // Message 28: a pretend operation of 10 steps that advances with each look.
  std::vector<uint8_t> ProgressAnswer();
  bool StopOperation(uint8_t mode);
  bool DeleteFile(uint16_t number);
  void DeleteAllRecordings();

private:
  TDeviceDescription FDescription;
  std::string FPassword = "sim";
  bool FLocked = false;
  bool FLoggedOn = false;
  uint8_t FPassThrough = 0;
  uint32_t FClock = 800000000;
  uint16_t FClockExtra = 0;
  uint16_t FProgressDone = 0;
  std::vector<std::string> FTextMessages;
  uint16_t FListedKind = 1;
  const std::vector<uint8_t>* FOpen = nullptr;
  std::vector<int32_t> FMin, FMax;
  std::vector<uint8_t> FInputValues;
  uint32_t FInputSamples = 0;
};

} // namespace plova::sim
