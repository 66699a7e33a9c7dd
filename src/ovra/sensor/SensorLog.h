#pragma once
// One recording downloaded from a device: its header (channel descriptors,
// record layout, free text), its raw record data and the per-channel arrays
// decoded from it. A transfer cut off by a lost link leaves its bytes in a
// recovery file, so the download can go on later from where it stopped
// instead of starting again on a slow line.
//
// The recording side turns a finished log into a recording through an
// adapter; this library never sees recording types.

#include "base/DataUtils.h"
#include "base/DateTime.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace plova {

class TOvraV24Connector;
class TOvraSensorDirectory;
struct TOvraChannelDescriptor;

// What the recovery file tells about the transfer it keeps.
struct TOvraRecoveryInfo {
  std::string SensorId;
  TDateTime WrittenAt = 0;
  std::string RecordingName;
  int Index = -1;
  int RecordingSize = 0;
  int ReceivedRecordingSize = 0;
  bool ReceiveForOpen = false;
  std::string FileName;
};

class TOvraSensorLog {
public:
  static constexpr int kHeaderImageSize = 3044;
  static constexpr int kFixedHeader = 20;
  static constexpr int kTextOffset = 1044;
  static constexpr int kMaxText = 2000;
  static constexpr int kMaxChannels = 32;
  static constexpr int kMaxRecords = 1000000;
  static constexpr const char* kRecoveryFileName = "interrupted_recording.tmp";

  // The log holds no link: the functions that read from the device take the
  // direct line they use.
  TOvraSensorLog() = default;
  TOvraSensorLog(const TOvraSensorLog&) = delete;
  TOvraSensorLog& operator=(const TOvraSensorLog&) = delete;

  // --- direct link -----------------------------------------------------------
  void ReadHeader(TOvraV24Connector& link, int index, TOvraSensorDirectory& directory);
  // With startOffset > 0 the bytes of the loaded recovery file fill the
  // buffer first. Synchronous: ends in TransferEnded before it returns.
  // Asynchronous: the connector's OnTransferDone and OnProgress are taken
  // over until the transfer ended.
  void ReadData(TOvraV24Connector& link, int index, TOvraSensorDirectory& directory, int startOffset,
                bool asynchronous);
  void Download(TOvraV24Connector& link, int index, TOvraSensorDirectory& directory, int startOffset,
                bool asynchronous);

  // --- distributor -------------------------------------------------------------
  void DecodeHeader(TPayloadView header, int index, const std::string& name, uint32_t value, uint32_t date);
  // The data the distributor received: the whole data, or, after a resumed
  // start, the part from the start offset on.
  void DecodeData(TPayloadView data, int startOffset = 0);

  // The end of a data transfer: r bytes received in all; result is the
  // connector's (−2 after an abort).
  void TransferEnded(int received, int result);

  // --- header --------------------------------------------------------------------
  const std::array<uint8_t, kHeaderImageSize>& HeaderImage() const { return FHeader; }
  int ChannelCount() const { return FHeader[0]; }
  int TimeStampMode() const { return FHeader[1]; }
  bool HasStates() const { return FHeader[2] != 0; }
  bool HasMinMax() const { return FHeader[3] != 0; }
  int RecordCount() const;
  int32_t HeaderWord(int offset) const;  // 8: sample-rate code, 12: state-code id, 16: further word
  TOvraChannelDescriptor Channel(int channel) const;
  std::string HeaderText() const;
  int HeaderTextLength() const { return FTextLength; }
  int RecordSize() const { return FRecordSize; }
  int TotalDataSize() const { return FTotalSize; }
  int ReceivedSize() const { return FReceived; }

  // --- entry -----------------------------------------------------------------------
  int Index() const { return FIndex; }
  const std::string& FileName() const { return FName; }
  uint32_t FileValue() const { return FValue; }
  uint32_t FileDate() const { return FDate; }

  // --- decoded data ------------------------------------------------------------------
  const std::vector<uint8_t>& Data() const { return FData; }
  const std::vector<int32_t>& Values(int channel) const { return FValues.at(size_t(channel)); }
  const std::vector<int32_t>& MinValues(int channel) const { return FMinValues.at(size_t(channel)); }
  const std::vector<int32_t>& MaxValues(int channel) const { return FMaxValues.at(size_t(channel)); }
  const std::vector<int32_t>& TimeStamps() const { return FTimeStamps; }
  const std::vector<uint16_t>& States() const { return FStates; }
  bool IsComplete() const { return FComplete; }

  std::function<void()> OnFinished;
  std::function<void(int received, int result)> OnInterrupted;
  std::function<void(int)> OnProgress;

  // --- recovery file ------------------------------------------------------------------
  static std::filesystem::path RecoveryPath();
  // Writes the header and the bytes received so far, safely. Raises
  // EFileError when the file cannot be written (no file is left then).
  void WriteRecovery(const std::string& deviceName, const std::string& recordingName, const std::string& targetFile,
                     bool receiveForOpen) const;
  static bool RecoveryExists();
  // Reads the recovery file; raises EFileError when it is missing or does
  // not have the recovery layout. Keeps its header and data for
  // SameRecording and a resumed ReadData.
  TOvraRecoveryInfo LoadRecovery();
  static void DeleteRecovery();
  // The header just read from the device describes the recording the loaded
  // recovery file keeps, and its bytes can continue it.
  bool SameRecording() const;

private:
  void CheckAndPrepare(TPayloadView header);
  void TakeEntry(int index, const TOvraSensorDirectory& directory);
  void DecodeRecords();
  void StartData(int startOffset);

  std::array<uint8_t, kHeaderImageSize> FHeader{};
  int FTextLength = 0;
  int FRecordSize = 0;
  int FTotalSize = 0;
  int FReceived = 0;
  bool FComplete = false;
  int FIndex = -1;
  std::string FName;
  uint32_t FValue = 0;
  uint32_t FDate = 0;
  std::vector<uint8_t> FData;
  std::vector<std::vector<int32_t>> FValues, FMinValues, FMaxValues;
  std::vector<int32_t> FTimeStamps;
  std::vector<uint16_t> FStates;

  bool FRecoveryLoaded = false;
  std::array<uint8_t, kHeaderImageSize> FRecoveryHeader{};
  std::vector<uint8_t> FRecoveryData;
  int FRecoveryReceived = 0;
};

// The record size a header image describes (the layout of one record).
int OvraRecordSize(const uint8_t* header, int channelCount);

} // namespace plova
