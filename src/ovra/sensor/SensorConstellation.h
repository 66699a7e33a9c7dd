#pragma once
// The sensors a monitoring unit expects at its inputs: per entry its kind,
// name, designation and channel descriptors, and the number of digital
// inputs. The same description tells how the unit's input values (message
// 25) are laid out.
//
// Entries and channel descriptors are kept as the bytes the device sent, so
// that whatever the workstation does not interpret (entry words 2 and 3,
// bytes behind a text's 0 byte) travels back into a device or a file
// unchanged. Every reader builds the new constellation aside and takes it
// only once it is complete: a failed read leaves an empty constellation,
// never half of one.

#include "base/DataUtils.h"
#include "ovra/sensor/SensorInfo.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace plova {

class TOvraV24Connector;

// One sensor entry with its channels.
struct TOvraConstellationEntry {
  static constexpr size_t kSize = 38;
  // A device may leave out the designation and the words: the rest reads 0.
  static constexpr size_t kMinSize = 18;

  std::array<uint8_t, kSize> Bytes{};
  // The channel descriptors as sent, 32 bytes each.
  std::vector<std::array<uint8_t, TOvraChannelDescriptor::kSize>> Channels;

  uint8_t ChannelCount() const { return Bytes[0]; }
  uint8_t Kind() const { return Bytes[1]; }
  std::string Name() const;         // the 16-character field up to its 0 byte
  std::string Designation() const;  // the 8-character field up to its 0 byte
  uint32_t ChannelMask() const;     // bit j: channel j active
  uint32_t Word2() const;
  uint32_t Word3() const;
};

class TOvraSensorConstellation {
public:
  static constexpr uint8_t kMessageConstellation = 9;
  enum : uint8_t { kSourceStored = 0, kSourceWrite = 1, kSourceCreate = 2, kSourceCurrent = 3 };
  enum : uint8_t { kItemSensorCount = 0, kItemEntry = 1, kItemChannel = 2, kItemDigitalInputs = 3 };
  // The channel mask has 32 bits.
  static constexpr int kMaxChannels = 32;
  // An entry of this kind contributes one input value per channel.
  static constexpr uint8_t kKindMultiChannel = 2;

  // The object holds no link: the device is read over the line given.
  explicit TOvraSensorConstellation(char busAddress) : FBusAddress(busAddress) {}

  // --- device (direct line) ---------------------------------------------------
  // The constellation the device has stored (source 0) or the one it
  // detects at its inputs right now (source 3). A failure leaves the object
  // cleared and passes the error on.
  void ReadConstellation(TOvraV24Connector& link) { Read(link, kSourceStored); }
  void ReadCurrentConstellation(TOvraV24Connector& link) { Read(link, kSourceCurrent); }
  // True when the device reports at least one stored sensor; a failure of
  // the device or the link counts as false. The object is cleared afterwards.
  bool HasConstellation(TOvraV24Connector& link);

  // --- the distributor's form ---------------------------------------------------
  // u8 sensor count, per entry its 38 bytes and ChannelCount × 32 bytes,
  // u8 digital input count.
  std::vector<uint8_t> ToBuffer() const;
  // The same layout; a buffer that is cut short, longer than its contents
  // or names more than 32 channels for an entry raises and leaves the
  // object cleared.
  void FromBuffer(TPayloadView buffer);

  // --- the block of the constellation document ----------------------------------
  // "<CvSensorConstellationData>", the count line "ss:dd:cc", per entry its
  // line and one line per channel, each in lower-case hex with a sum
  // checksum, then "</CvSensorConstellationData>".
  std::vector<std::string> BlockLines() const;
  // Reads the block from a document's lines (the block may stand anywhere
  // among them). Errors name the 0-based line: "No configdata found", "no
  // colon on position %d in String", "Error in Line %d: Incorrect
  // Checksum", "Illegal SensorNumber in Line %d", "Illegal SubChannelNumber
  // in Line %d", "Error in Line %d: Line too short". A failure leaves the
  // object cleared; identity and remarks are kept on success.
  void ParseBlockLines(const std::vector<std::string>& lines);

  // Counts 0, no entries, no identity, no remarks.
  void Clear();

  // --- contents ------------------------------------------------------------------
  int SensorCount() const { return static_cast<int>(FEntries.size()); }
  int DigitalInputCount() const { return FDigitalInputCount; }
  const std::vector<TOvraConstellationEntry>& Entries() const { return FEntries; }
  // Per entry; an index outside the entries raises "Sensornumber out of range".
  const TOvraConstellationEntry& Entry(int sensor) const;
  int ChannelCount(int sensor) const { return Entry(sensor).ChannelCount(); }
  uint8_t SensorKind(int sensor) const { return Entry(sensor).Kind(); }
  std::string SensorName(int sensor) const { return Entry(sensor).Name(); }
  std::string Designation(int sensor) const { return Entry(sensor).Designation(); }
  uint32_t ChannelMask(int sensor) const { return Entry(sensor).ChannelMask(); }
  // Per channel; a channel index outside the entry's channels raises
  // "SubChannelnumber out of range".
  TOvraChannelDescriptor Channel(int sensor, int channel) const;
  bool IsChannelActive(int sensor, int channel) const;

  // The device the constellation came from, and the user's remarks (file form).
  const std::string& Identity() const { return FIdentity; }
  void SetIdentity(const std::string& identity) { FIdentity = identity; }
  const std::string& Remarks() const { return FRemarks; }
  void SetRemarks(const std::string& remarks) { FRemarks = remarks; }

private:
  void Read(TOvraV24Connector& link, uint8_t source);
  int ExchangeItem(TOvraV24Connector& link, uint8_t source, uint8_t item, uint8_t entry, uint8_t channel, int maxLength, uint8_t* answer);

  char FBusAddress;
  std::vector<TOvraConstellationEntry> FEntries;
  int FDigitalInputCount = 0;
  std::string FIdentity;
  std::string FRemarks;
};

} // namespace plova
