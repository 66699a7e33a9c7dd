/*
 * Fetches one recording of a device's directory, checks its header, lays out the buffers and turns
 * the raw records into per-channel value series, with a recovery file so a broken transfer can be
 * resumed. The header arrives by ReadHeader over the direct link or by DecodeHeader from a block,
 * and both go through CheckAndPrepare, which sizes FData and the value vectors. The data then
 * arrives by ReadData or DecodeData; both start at StartData and end in TransferEnded, which
 * decodes the records and calls OnFinished, or calls OnInterrupted. WriteRecovery stores the
 * received part; LoadRecovery must run before StartData accepts a nonzero start offset, and
 * SameRecording compares the stored header with the current one.
 */
#include "ovra/sensor/SensorLog.h"

#include "base/DataUtils.h"
#include "base/Errors.h"
#include "base/Format.h"
#include "base/SafeFile.h"
#include "base/UserPaths.h"
#include "base/XmlStream.h"
#include "ovra/link/V24Connector.h"
#include "ovra/sensor/SensorDirectory.h"
#include "ovra/sensor/SensorInfo.h"

#include <algorithm>
#include <cstring>

namespace plova {

namespace {

// LoadRecovery looks for the closing tag of this root element to find where the binary part of the
// recovery file begins.
constexpr char kRecoveryRoot[] = "CorvaneRecoveryRecording";
// This byte separates the XML part, the header image and the received data in the recovery file.
constexpr char kMarker = 26;

// Each channel descriptor is 32 bytes long and follows the fixed header, and its byte 31 holds the
// data size; channel 2, for example, reads kFixedHeader + 64 + 31.
int DataSizeOf(const uint8_t* header, int channel) {
  return header[TOvraSensorLog::kFixedHeader + 32 * channel + 31];
}

// Reads a little-endian value and sign-extends it: the bytes FE FF with size 2 give -2, and FF 7F
// give 32767.
int32_t ReadSigned(const uint8_t* p, int size) {
  switch (size) {
  case 1: return static_cast<int8_t>(p[0]);
  case 2: return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
  case 4: return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
  default: throw EOvraError(Format("Invalid Datasize %d", {size}));
  }
}

} // namespace

// A record holds a 4-byte time stamp when header byte 1 is set, a 2-byte state when byte 2 is set,
// then each channel's value, which is tripled (value, min, max) when byte 3 is set. For example,
// bytes 1 and 3 set and channels of sizes 2 and 4 give 4 + (2 + 4) × 3 = 22.
int OvraRecordSize(const uint8_t* header, int channelCount) {
  int size = (header[1] != 0 ? 4 : 0) + (header[2] != 0 ? 2 : 0);
  int factor = header[3] != 0 ? 3 : 1;
  for (int i = 0; i < channelCount; ++i) size += DataSizeOf(header, i) * factor;
  return size;
}

// The record count is the integer at offset 4 of the stored header image.
int TOvraSensorLog::RecordCount() const { return GetInteger(TPayloadView(FHeader.data(), FHeader.size()), 4); }

int32_t TOvraSensorLog::HeaderWord(int offset) const {
  return GetInteger(TPayloadView(FHeader.data(), FHeader.size()), size_t(offset));
}

// The index is checked against the channel count of the stored header, not against kMaxChannels.
TOvraChannelDescriptor TOvraSensorLog::Channel(int channel) const {
  if (channel < 0 || channel >= ChannelCount()) throw EOvraError(Format("Index %d out of range", {channel}));
  return TOvraChannelDescriptor::Decode(TPayloadView(FHeader.data(), FHeader.size()), size_t(kFixedHeader + 32 * channel));
}

// The free text sits at kTextOffset, apart from the descriptors; FTextLength says how much of it
// arrived.
std::string TOvraSensorLog::HeaderText() const {
  return std::string(reinterpret_cast<const char*>(FHeader.data()) + kTextOffset, size_t(FTextLength));
}

void TOvraSensorLog::CheckAndPrepare(TPayloadView header) {
  // Only what arrived, and at most one header image of it.
  const int c = static_cast<int>(std::min(header.Size(), size_t(kHeaderImageSize)));
  const uint8_t* raw = header.Data();
  // Checking the fixed header first makes reading byte 0 and the count at offset 4 stay inside
  // what arrived.
  if (c < kFixedHeader)
    throw EOvraError(Format("Illegal Headersize %d Received: Expected size %d ", {c, kHeaderImageSize}));
  int n = raw[0];
  if (n == 0 || n > kMaxChannels) throw EOvraError("Illegal Channelcount, 0 or >32");
  // All n descriptors must have arrived; with n = 3 that is kFixedHeader + 96 bytes.
  if (c < n * 32 + kFixedHeader) throw EOvraError("Illegal Headersize Received");
  TPayloadView view(raw, size_t(c));
  int32_t records = GetInteger(view, 4);
  // Rejecting zero records keeps FTotalSize positive whenever the record size is positive.
  if (records <= 0 || records > kMaxRecords) throw EOvraError("Illegal Record, 0 or >1 Mio");
  for (int i = 0; i < n; ++i) {
    TOvraChannelDescriptor d = TOvraChannelDescriptor::Decode(view, size_t(kFixedHeader + 32 * i));
    if (d.High < d.Low) throw EOvraError(Format("Sensor %d: LoRange greater HiRange", {i}));
    if (d.Decimals > 8) throw EOvraError(Format("Sensor %d: Illegal Decimals %d", {i, int(d.Decimals)}));
    // Sizes 0, 1, 2 and 4 pass here, but DecodeRecords later accepts only 1, 2 and 4.
    if (d.DataSize > 4 || d.DataSize == 3) throw EOvraError(Format("Sensor %d: Illegal Datasize %d", {i, int(d.DataSize)}));
  }
  // Everything checked: only now does the log change.
  std::array<uint8_t, kHeaderImageSize> image{};
  // Descriptors keep their place at the start of the image, while the trailing text moves to
  // kTextOffset, cut to kMaxText.
  int fixed = n * 32 + kFixedHeader;
  std::memcpy(image.data(), raw, size_t(fixed));
  int text = std::min(c - fixed, kMaxText);
  std::memcpy(image.data() + kTextOffset, raw + fixed, size_t(text));
  FHeader = image;
  FTextLength = text;
  // The record size comes from the new header, so it matches the flags and sizes just checked.
  FRecordSize = OvraRecordSize(FHeader.data(), n);
  FTotalSize = FRecordSize * records;
  FReceived = 0;
  FComplete = false;
  // The data buffer starts zeroed; min/max series, time stamps and states get storage only when
  // the header's flags ask for them.
  FData.assign(size_t(FTotalSize), 0);
  FValues.assign(size_t(n), std::vector<int32_t>(size_t(records)));
  FMinValues.assign(HasMinMax() ? size_t(n) : 0, std::vector<int32_t>(size_t(records)));
  FMaxValues.assign(HasMinMax() ? size_t(n) : 0, std::vector<int32_t>(size_t(records)));
  FTimeStamps.assign(TimeStampMode() != 0 ? size_t(records) : 0, 0);
  FStates.assign(HasStates() ? size_t(records) : 0, 0);
}

void TOvraSensorLog::TakeEntry(int index, const TOvraSensorDirectory& directory) {
  FIndex = index;
  FName = directory.EntryName(index);
  FValue = directory.FileValue(index);
  FDate = directory.FileDate(index);
}

void TOvraSensorLog::ReadHeader(TOvraV24Connector& link, int index, TOvraSensorDirectory& directory) {
  // Mode 0 opens the file's header; any nonzero status stops the read before the link is used
  // further.
  uint8_t status = directory.OpenFile(link, index, 0);
  if (status != 0) throw EOvraError(Format("Error %5d: file doesn't exist in directory", {int(status)}));
  std::vector<uint8_t> raw(kHeaderImageSize);
  int n = link.ReceiveMultipacketChecked(directory.BusAddress(), TOvraSensorDirectory::kMessageData, 0,
                                        kHeaderImageSize, raw.data());
  // A negative count becomes an empty view, which CheckAndPrepare rejects as an illegal header
  // size.
  CheckAndPrepare(TPayloadView(raw.data(), size_t(std::max(n, 0))));
  TakeEntry(index, directory);
}

void TOvraSensorLog::StartData(int startOffset) {
  // A resumed transfer takes its first startOffset bytes from the loaded recovery data, so that
  // data must cover at least that many bytes.
  if (startOffset < 0 || startOffset > FTotalSize) throw EOvraError(Format("Illegal start offset %d", {startOffset}));
  if (startOffset > 0) {
    if (!FRecoveryLoaded || startOffset > int(FRecoveryData.size()))
      throw EOvraError("No interrupted transfer to continue");
    std::memcpy(FData.data(), FRecoveryData.data(), size_t(startOffset));
  }
  FReceived = startOffset;
}

void TOvraSensorLog::ReadData(TOvraV24Connector& link, int index, TOvraSensorDirectory& directory, int startOffset,
                              bool asynchronous) {
  // Mode 1 opens the data part; the header must already be prepared, because FTotalSize and FData
  // come from it.
  uint8_t status = directory.OpenFile(link, index, 1);
  if (status != 0) throw EOvraError(Format("Error %5d: LoadRecordingData", {int(status)}));
  TakeEntry(index, directory);
  StartData(startOffset);
  if (asynchronous) {
    link.OnProgress = [this](int permille) {
      if (OnProgress) OnProgress(permille);
    };
    // The handler runs when the transfer ends; a negative result makes it ask the connector how
    // many bytes arrived.
    link.OnTransferDone = [this, &link](int result) {
      // Dropping the handlers frees this very closure: nothing of it is
      // used after that.
      TOvraSensorLog* self = this;
      // this and the link are copied to locals first, because clearing the handlers destroys the
      // closure that holds them.
      TOvraV24Connector* connector = &link;
      int received = result >= 0 ? result : connector->TransferDone();
      connector->OnTransferDone = nullptr;
      connector->OnProgress = nullptr;
      self->TransferEnded(received, result);
    };
    try {
      directory.ReadFileData(link, FData.data(), FTotalSize, startOffset, true);
    } catch (...) {
      link.OnTransferDone = nullptr;
      link.OnProgress = nullptr;
      throw;
    }
    return;
  }
  // The synchronous path restores the caller's progress handler on success and on failure alike.
  auto oldProgress = link.OnProgress;
  link.OnProgress = [this](int permille) {
    if (OnProgress) OnProgress(permille);
  };
  int received;
  try {
    received = link.ReceiveMultipacket(directory.BusAddress(), TOvraSensorDirectory::kMessageData, startOffset,
                                       FTotalSize, FData.data());
  } catch (...) {
    link.OnProgress = oldProgress;
    throw;
  }
  link.OnProgress = oldProgress;
  // An abort passes -2, so TransferEnded reports an interruption even when every byte arrived.
  TransferEnded(received, link.AbortRequested() ? -2 : received);
}

void TOvraSensorLog::Download(TOvraV24Connector& link, int index, TOvraSensorDirectory& directory, int startOffset,
                              bool asynchronous) {
  // The header comes first because ReadData writes into the buffer that CheckAndPrepare sizes.
  ReadHeader(link, index, directory);
  ReadData(link, index, directory, startOffset, asynchronous);
}

void TOvraSensorLog::DecodeHeader(TPayloadView header, int index, const std::string& name, uint32_t value,
                                  uint32_t date) {
  // The same checks as over the direct link apply; only the entry fields come from the caller
  // instead of the directory.
  CheckAndPrepare(header);
  FIndex = index;
  FName = name;
  FValue = value;
  FDate = date;
}

void TOvraSensorLog::DecodeData(TPayloadView data, int startOffset) {
  StartData(startOffset);
  const int room = FTotalSize - startOffset;
  // Only the room left is copied: with a total of 100, offset 40 and 80 bytes given, 60 are copied
  // and TransferEnded(100, 100) completes the log.
  const int n = static_cast<int>(std::min<size_t>(data.Size(), size_t(std::max(room, 0))));
  if (n > 0) std::memcpy(FData.data() + startOffset, data.Data(), size_t(n));
  TransferEnded(startOffset + n, startOffset + n);
}

void TOvraSensorLog::DecodeRecords() {
  const int n = ChannelCount();
  const int records = RecordCount();
  const bool minMax = HasMinMax();
  // All sizes are checked before any record is read, so a bad size fails with nothing decoded.
  for (int i = 0; i < n; ++i) {
    int size = DataSizeOf(FHeader.data(), i);
    if (size != 1 && size != 2 && size != 4) throw EOvraError(Format("Invalid Datasize %d", {size}));
  }
  for (int r = 0; r < records; ++r) {
    // Record r starts at r × FRecordSize, whatever fields the records hold.
    const uint8_t* p = FData.data() + size_t(r) * size_t(FRecordSize);
    if (TimeStampMode() != 0) {
      FTimeStamps[size_t(r)] = ReadSigned(p, 4);
      p += 4;
    }
    if (HasStates()) {
      FStates[size_t(r)] = static_cast<uint16_t>(p[0] | p[1] << 8);
      p += 2;
    }
    for (int i = 0; i < n; ++i) {
      int size = DataSizeOf(FHeader.data(), i);
      FValues[size_t(i)][size_t(r)] = ReadSigned(p, size);
      p += size;
      if (minMax) {
        FMinValues[size_t(i)][size_t(r)] = ReadSigned(p, size);
        p += size;
        FMaxValues[size_t(i)][size_t(r)] = ReadSigned(p, size);
        p += size;
      }
    }
  }
}

void TOvraSensorLog::TransferEnded(int received, int result) {
  // FReceived is kept within 0 … FTotalSize, even when a transfer reports more or a negative
  // count.
  FReceived = std::clamp(received, 0, FTotalSize);
  // Records are decoded only for a full, non-aborted, non-empty transfer; anything else goes to
  // OnInterrupted with the clamped byte count and the raw result.
  if (received == FTotalSize && result != -2 && FTotalSize > 0) {
    DecodeRecords();
    FComplete = true;
    if (OnFinished) OnFinished();
    return;
  }
  FComplete = false;
  if (OnInterrupted) OnInterrupted(FReceived, result);
}

// ---------------------------------------------------------------------------
// Recovery file
// ---------------------------------------------------------------------------

std::filesystem::path TOvraSensorLog::RecoveryPath() { return StateFolder() / kRecoveryFileName; }

bool TOvraSensorLog::RecoveryExists() {
  // With the error_code forms, a missing file or folder gives false or does nothing instead of
  // raising.
  std::error_code ec;
  return std::filesystem::is_regular_file(RecoveryPath(), ec);
}

void TOvraSensorLog::DeleteRecovery() {
  std::error_code ec;
  std::filesystem::remove(RecoveryPath(), ec);
}

void TOvraSensorLog::WriteRecovery(const std::string& deviceName, const std::string& recordingName,
                                   const std::string& targetFile, bool receiveForOpen) const {
  TXmlWriter xml;
  xml.WriteHeader();
  xml.OpenElement(kRecoveryRoot);
  xml.OpenElement("Informations");
  xml.TextElementString("SensorId", deviceName);
  xml.TextElement("Uhrzeit", XmlDateTimeToStr(NowLocal()));
  xml.TextElementString("RecordingName", recordingName);
  xml.TextElementInt("Index", FIndex);
  xml.TextElementInt("RecordingSize", FTotalSize);
  xml.TextElementInt("ReceivedRecordingSize", FReceived);
  xml.TextElement("ReceiveForOpen", XmlBoolToStr(receiveForOpen));
  xml.TextElementString("FileName", targetFile);
  xml.CloseElement("Informations");
  xml.CloseElement(kRecoveryRoot);
  // File layout: XML, marker, the whole header image, marker, then exactly FReceived data bytes.
  std::string bytes = xml.Buffer();
  bytes += kMarker;
  bytes.append(reinterpret_cast<const char*>(FHeader.data()), FHeader.size());
  bytes += kMarker;
  bytes.append(reinterpret_cast<const char*>(FData.data()), size_t(FReceived));
  std::filesystem::path path = RecoveryPath();
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  SafeWriteFile(path, bytes, 0600);
}

TOvraRecoveryInfo TOvraSensorLog::LoadRecovery() {
  std::string bytes = ReadWholeFile(RecoveryPath());
  const std::string close = std::string("</") + kRecoveryRoot + ">";
  size_t end = bytes.find(close);
  if (end == std::string::npos) throw EFileError("The recovery file is damaged");
  // The first marker after the closing tag starts the header image, and a second marker must
  // follow it directly.
  size_t mark = bytes.find(kMarker, end + close.size());
  if (mark == std::string::npos || bytes.size() < mark + 2 + kHeaderImageSize ||
      bytes[mark + 1 + kHeaderImageSize] != kMarker)
    throw EFileError("The recovery file is damaged");

  TOvraRecoveryInfo info;
  TXmlReader xml;
  // Only the XML part is parsed; tags that are missing leave their default in info.
  xml.LoadFromString(bytes.substr(0, end + close.size()));
  try {
    xml.FindTag("Informations");
    xml.MarkLevel();
    while (xml.NextInLevel()) {
      const std::string& tag = xml.TagName();
      std::string text = xml.GetText("");
      if (tag == "SensorId") info.SensorId = text;
      else if (tag == "Uhrzeit") info.WrittenAt = XmlStrToDateTime(text, 0);
      else if (tag == "RecordingName") info.RecordingName = text;
      else if (tag == "Index") info.Index = std::atoi(text.c_str());
      else if (tag == "RecordingSize") info.RecordingSize = std::atoi(text.c_str());
      else if (tag == "ReceivedRecordingSize") info.ReceivedRecordingSize = std::atoi(text.c_str());
      else if (tag == "ReceiveForOpen") info.ReceiveForOpen = XmlStrToBool(text, false);
      else if (tag == "FileName") info.FileName = text;
    }
  } catch (const EOvraError& e) {
    // Parser errors become file errors, so the caller sees one kind of error for a damaged file.
    throw EFileError(std::string("The recovery file is damaged: ") + e.what());
  }
  // The recovery header is kept apart from FHeader; the current header changes only through
  // CheckAndPrepare.
  std::memcpy(FRecoveryHeader.data(), bytes.data() + mark + 1, kHeaderImageSize);
  // Everything after the second marker is taken as received data, whatever ReceivedRecordingSize
  // says.
  FRecoveryData.assign(bytes.begin() + std::ptrdiff_t(mark + 2 + kHeaderImageSize), bytes.end());
  FRecoveryReceived = info.ReceivedRecordingSize;
  FRecoveryLoaded = true;
  return info;
}

bool TOvraSensorLog::SameRecording() const {
  if (!FRecoveryLoaded) return false;
  const uint8_t* a = FHeader.data();
  const uint8_t* b = FRecoveryHeader.data();
  // Bytes 0–3 (channel count and the three layout flags) must match; bytes 8–19 are compared as
  // well.
  for (int i = 0; i < 4; ++i)
    if (a[i] != b[i]) return false;
  if (std::memcmp(a + 8, b + 8, 12) != 0) return false;
  int stored = GetInteger(TPayloadView(b, kHeaderImageSize), 4);
  // The record count at offset 4 may have grown since the recovery file was written, but it must
  // not have shrunk.
  if (RecordCount() < stored) return false;
  int channels = std::min<int>(b[0], kMaxChannels);
  if (OvraRecordSize(b, channels) != FRecordSize) return false;
  // The stored byte count must fit both the current total and the data actually read from the
  // file.
  return FRecoveryReceived >= 0 && FRecoveryReceived <= FTotalSize &&
         FRecoveryReceived <= int(FRecoveryData.size());
}

} // namespace plova
