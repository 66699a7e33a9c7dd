/*
 * Keeps one kind of a device's file list and drives the device's file functions over a direct
 * line. ReadDirectory asks for the count (message 4) and then fetches count × 44 entry bytes
 * (message 5). DecodeDirectory and SetEntries fill the same list from answers obtained elsewhere,
 * and each replaces the entries and the file kind only after its checks pass. The file operations
 * address a file by the handle stored in an entry, so the list must be filled before they are
 * used.
 */
#include "ovra/sensor/SensorDirectory.h"

#include "base/DataUtils.h"
#include "base/Errors.h"
#include "base/Format.h"
#include "ovra/link/ServiceForms.h"
#include "ovra/link/V24Connector.h"
#include "ovra/sensor/SensorInfo.h"

#include <cstdio>

namespace plova {

namespace {

// Puts the connector back to its usual byte timeout however the request
// ends.
class TLongTimeout {
public:
  explicit TLongTimeout(TOvraV24Connector& c) : FConnector(c) {
    FConnector.SetByteTimeout(TOvraSensorDirectory::kLongByteTimeout);
  }
  ~TLongTimeout() { FConnector.ResetByteTimeout(); }
  TLongTimeout(const TLongTimeout&) = delete;
  TLongTimeout& operator=(const TLongTimeout&) = delete;

private:
  TOvraV24Connector& FConnector;
};

// Runs before any buffer of count × 44 bytes is allocated.
void CheckFileCount(int count) {
  if (count > TOvraSensorDirectory::kMaxFileCount)
    throw EOvraError(Format("Illegal FileCount %d received, >32000", {count}));
}

// Entry layout: u16 handle, u16 kind, a 32-byte name with its padding trimmed, u32 value at 36 and
// u32 date at 40. The view spans the whole buffer, so entry 2 starts at 88 in ReadDirectory's
// buffer but at 90 in DecodeDirectory's, where the count word comes first.
TOvraSensorFileEntry DecodeEntry(const uint8_t* bytes, size_t offset, size_t length) {
  TPayloadView view(bytes, length);
  TOvraSensorFileEntry e;
  e.FileNumber = GetWord(view, offset);
  e.FileKind = GetWord(view, offset + 2);
  e.Name = TrimPadding(GetText(view, offset + 4, 32));
  e.FileValue = GetLongWord(view, offset + 36);
  e.FileDate = GetLongWord(view, offset + 40);
  return e;
}

} // namespace

TOvraSensorDirectory::TOvraSensorDirectory(char busAddress, const TOvraSensorInfo* info) : FBusAddress(busAddress) {
  // Byte 16 of the info image replaces the packet size of 240 only for a class other than 0 and
  // only when that byte is non-zero.
  if (info && info->DeviceClass() != 0 && info->Image()[16] != 0) FPacketSize = info->Image()[16];
}

void TOvraSensorDirectory::ReadDirectory(TOvraV24Connector& link, uint16_t fileKind) {
  // The long timeout spans both the count request and the entry transfer.
  TLongTimeout longTimeout(link);
  uint8_t request[4];
  SetLongWord(fileKind, TPayloadBuffer(request, 4), 0);
  uint8_t answer[TOvraV24Connector::kMaxFrameData];
  int n = link.Exchange(FBusAddress, kMessageCount, sizeof answer, answer, 4, request);
  if (n < 2) throw EOvraLinkError(Format("Illegal Buffer Size %d", {n}));
  int count = GetWord(TPayloadView(answer, static_cast<size_t>(n)), 0);
  CheckFileCount(count);
  // For count 3 this is 132 bytes. Entries are built aside, so a failed transfer leaves the
  // previous list and kind in place. Count 0 skips the transfer and gives an empty list.
  std::vector<uint8_t> bytes(static_cast<size_t>(count) * TOvraSensorFileEntry::kSize);
  std::vector<TOvraSensorFileEntry> entries;
  if (count > 0) {
    int length = static_cast<int>(bytes.size());
    link.ReceiveMultipacketChecked(FBusAddress, kMessageEntries, 0, length, bytes.data(), length);
    for (int i = 0; i < count; ++i)
      entries.push_back(DecodeEntry(bytes.data(), size_t(i) * TOvraSensorFileEntry::kSize, bytes.size()));
  }
  FEntries = std::move(entries);
  FFileKind = fileKind;
}

void TOvraSensorDirectory::DecodeDirectory(TPayloadView view, uint16_t fileKind) {
  const int length = static_cast<int>(view.Size());
  if (length < 2) throw EOvraError(Format("Illegal Buffer Size %d", {length}));
  int count = GetWord(view, 0);
  CheckFileCount(count);
  // Count 2 needs 90 bytes; a longer buffer is accepted and its surplus ignored.
  size_t need = 2 + size_t(count) * TOvraSensorFileEntry::kSize;
  if (size_t(length) < need) throw EOvraError(Format("Illegal Buffer Size %d", {length}));
  std::vector<TOvraSensorFileEntry> entries;
  for (int i = 0; i < count; ++i)
    entries.push_back(DecodeEntry(view.Data(), 2 + size_t(i) * TOvraSensorFileEntry::kSize, size_t(length)));
  FEntries = std::move(entries);
  FFileKind = fileKind;
}

void TOvraSensorDirectory::SetEntries(const std::vector<TOvraDirectoryEntry>& entries, uint16_t fileKind) {
  // The count is checked before clearing, so an oversized list keeps the old entries.
  CheckFileCount(static_cast<int>(entries.size()));
  FEntries.clear();
  for (const TOvraDirectoryEntry& d : entries)
    FEntries.push_back({d.Number, d.Kind, TrimPadding(d.Name), d.Value, d.Date});
  FFileKind = fileKind;
}

const TOvraSensorFileEntry& TOvraSensorDirectory::Entry(int index) const {
  // The accessors and file operations that take an index pass through here, so a bad index throws
  // before anything is sent.
  if (index < 0 || index >= EntryCount()) throw EOvraError(Format("Index %d out of range", {index}));
  return FEntries[size_t(index)];
}

std::vector<std::string> TOvraSensorDirectory::ListEntries(const TFormatSettings& fs) const {
  std::vector<std::string> lines;
  for (const TOvraSensorFileEntry& e : FEntries) {
    char head[64];
    std::snprintf(head, sizeof head, "\t%10d\t", static_cast<int>(e.FileValue));
    std::string name = e.Name;
    // Names shorter than 32 characters are padded with spaces, and longer ones are kept whole. For
    // example "abc" with value 42 gives "abc", 29 spaces, a tab, 42 right-aligned in ten columns,
    // a tab and the date.
    if (name.size() < 32) name.resize(32, ' ');
    lines.push_back(name + head + OvraDateTimeToStr(e.FileDate, fs));
  }
  return lines;
}

bool TOvraSensorDirectory::FindEntry(const std::string& name, uint32_t fileValue) const {
  for (const TOvraSensorFileEntry& e : FEntries)
    if (e.Name == name && e.FileValue == fileValue) return true;
  return false;
}

void TOvraSensorDirectory::AddEntry(const std::string& name, uint32_t fileValue) {
  // Adds to the local list only: the handle and date stay 0, and the kind is the directory's.
  TOvraSensorFileEntry e;
  e.FileKind = FFileKind;
  e.Name = name;
  e.FileValue = fileValue;
  FEntries.push_back(e);
}

uint8_t TOvraSensorDirectory::StatusRequest(TOvraV24Connector& link, uint8_t number, const uint8_t* request,
                                            int length) {
  uint8_t answer[TOvraV24Connector::kMaxFrameData];
  int n = link.Exchange(FBusAddress, number, sizeof answer, answer, length, request);
  // The status is the first byte of the answer.
  if (n < 1) throw EOvraLinkError("No StatusCode received.");
  return answer[0];
}

uint8_t TOvraSensorDirectory::OpenFile(TOvraV24Connector& link, int index, uint16_t mode) {
  uint8_t request[4];
  // Request: u16 handle, then u16 mode.
  SetWord(FileNumber(index), TPayloadBuffer(request, 4), 0);
  SetWord(mode, TPayloadBuffer(request, 4), 2);
  TLongTimeout longTimeout(link);
  return StatusRequest(link, kMessageOpen, request, 4);
}

int TOvraSensorDirectory::ReadFileData(TOvraV24Connector& link, uint8_t* buffer, int length, int startOffset,
                                       bool asynchronous) {
  // Only the asynchronous transfer honours startOffset.
  if (asynchronous) {
    link.StartReceiveMultipacket(FBusAddress, kMessageData, startOffset, length, buffer);
    return -1;
  }
  return link.ReceiveMultipacket(FBusAddress, kMessageData, 0, length, buffer);
}

uint8_t TOvraSensorDirectory::CreateDeviceFile(TOvraV24Connector& link, const std::string& name, uint32_t fileValue,
                                               uint32_t size, uint32_t date) {
  // Zero-filled request: handle 0, file kind, 32-byte name, value and date as in the entry layout,
  // then the size at 44.
  uint8_t request[48] = {};
  TPayloadBuffer buf(request, sizeof request);
  SetWord(0, buf, 0);
  SetWord(FFileKind, buf, 2);
  SetText(name, buf, 4, 32);
  SetLongWord(fileValue, buf, 36);
  SetLongWord(date, buf, 40);
  SetLongWord(size, buf, 44);
  return StatusRequest(link, kMessageCreate, request, sizeof request);
}

int TOvraSensorDirectory::WriteFileData(TOvraV24Connector& link, const uint8_t* data, int length, bool asynchronous) {
  // Asynchronous writes use the packet size taken from the info image; synchronous ones use 240.
  if (asynchronous) {
    link.StartSendMultipacket(FBusAddress, kMessageWrite, FPacketSize, length, data);
    return -1;
  }
  return link.SendMultipacketChecked(FBusAddress, kMessageWrite, 240, length, data);
}

uint8_t TOvraSensorDirectory::DeleteDeviceFile(TOvraV24Connector& link, int index) {
  uint8_t request[2];
  // The local entry stays in the list until the directory is read again.
  SetWord(FileNumber(index), TPayloadBuffer(request, 2), 0);
  return StatusRequest(link, kMessageDelete, request, 2);
}

uint8_t TOvraSensorDirectory::DeleteAll(TOvraV24Connector& link) {
  return StatusRequest(link, kMessageDeleteAll, nullptr, 0);
}

} // namespace plova
