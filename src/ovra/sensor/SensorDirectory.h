#pragma once
// The files a smart device keeps: recordings (kind 1) and configuration
// files (kind 2). The directory lists the files of one kind and opens, reads,
// writes and deletes them by their entry index, over the direct link. Over
// the remote master unit the distributor fetches the same answers and
// DecodeDirectory / SetEntries fill this object alike, so the pages and the
// command line work with one kind of directory whatever the route.

#include "base/DataUtils.h"
#include "base/FormatSettings.h"

#include <cstdint>
#include <string>
#include <vector>

namespace plova {

class TOvraV24Connector;
class TOvraSensorInfo;
struct TOvraDirectoryEntry;

struct TOvraSensorFileEntry {
  static constexpr size_t kSize = 44;
  uint16_t FileNumber = 0;  // the device's handle of the file
  uint16_t FileKind = 0;
  std::string Name;
  uint32_t FileValue = 0;   // recording or configuration number
  uint32_t FileDate = 0;    // device date-time
};

class TOvraSensorDirectory {
public:
  enum : uint16_t { kKindRecording = 1, kKindConfiguration = 2 };
  enum : uint8_t { kMessageCount = 4, kMessageEntries = 5, kMessageOpen = 6, kMessageData = 7,
                   kMessageDelete = 8, kMessageCreate = 20, kMessageWrite = 21, kMessageDeleteAll = 29 };
  static constexpr int kMaxFileCount = 32000;
  // Opening and listing may make a device search its flash: far longer than
  // an ordinary answer.
  static constexpr int kLongByteTimeout = 10000;

  // info may be nullptr (packet size 240). The object holds no link: the
  // functions that talk to the device take the direct line they use.
  TOvraSensorDirectory(char busAddress, const TOvraSensorInfo* info);

  char BusAddress() const { return FBusAddress; }
  int PacketSize() const { return FPacketSize; }

  void ReadDirectory(TOvraV24Connector& link, uint16_t fileKind);
  // The distributor's answer: u16 count, then the entries.
  void DecodeDirectory(TPayloadView answer, uint16_t fileKind);
  // Entries the distributor already decoded.
  void SetEntries(const std::vector<TOvraDirectoryEntry>& entries, uint16_t fileKind);

  int EntryCount() const { return static_cast<int>(FEntries.size()); }
  uint16_t FileKind() const { return FFileKind; }
  const TOvraSensorFileEntry& Entry(int index) const;
  uint16_t FileNumber(int index) const { return Entry(index).FileNumber; }
  std::string EntryName(int index) const { return Entry(index).Name; }
  uint32_t FileValue(int index) const { return Entry(index).FileValue; }
  uint32_t FileDate(int index) const { return Entry(index).FileDate; }
  // One line per entry, in entry order: name, file value and date.
  std::vector<std::string> ListEntries(const TFormatSettings& fs) const;
  bool FindEntry(const std::string& name, uint32_t fileValue) const;
  void AddEntry(const std::string& name, uint32_t fileValue);

  // --- the device's files over the direct line -------------------------------
  // mode 0 opens the header, 1 the data; answers the device's status byte.
  uint8_t OpenFile(TOvraV24Connector& link, int index, uint16_t mode);
  // Synchronous: the whole object from offset 0, answering the bytes
  // received (a cut transfer answers fewer; the connector keeps the reason).
  // Asynchronous: starts the connector's worker from startOffset and answers
  // −1; the buffer must live until the connector's OnTransferDone.
  int ReadFileData(TOvraV24Connector& link, uint8_t* buffer, int length, int startOffset, bool asynchronous);
  uint8_t CreateDeviceFile(TOvraV24Connector& link, const std::string& name, uint32_t fileValue, uint32_t size, uint32_t date);
  int WriteFileData(TOvraV24Connector& link, const uint8_t* data, int length, bool asynchronous);
  uint8_t DeleteDeviceFile(TOvraV24Connector& link, int index);
  uint8_t DeleteAll(TOvraV24Connector& link);

private:
  uint8_t StatusRequest(TOvraV24Connector& link, uint8_t number, const uint8_t* request, int length);

  char FBusAddress;
  int FPacketSize = 240;
  uint16_t FFileKind = 0;
  std::vector<TOvraSensorFileEntry> FEntries;
};

} // namespace plova
