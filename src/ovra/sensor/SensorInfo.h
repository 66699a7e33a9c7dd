#pragma once
// A device's information memory: who it is (class, part and serial number),
// which services it offers (feature bytes and feature list) and how its
// channels or measuring ranges are scaled. Every later service takes channel
// counts, decimals, data sizes and feature flags from here.
//
// The image is filled either piece by piece over the direct link (ReadInfo)
// or from one block that the remote master unit sends for the device
// (DecodeInfoBlock). Both check every count and length before they copy, so
// a malformed answer ends in a clear error and an all-zero image, never in a
// read or write past a buffer.

#include "base/DataUtils.h"
#include "base/FormatSettings.h"
#include "ovra/sensor/DeviceTexts.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace plova {

class TOvraV24Connector;

// The 32-byte description of a measuring channel, shared by live values,
// recording download and constellations.
struct TOvraChannelDescriptor {
  static constexpr size_t kSize = 32;
  int32_t Low = 0;         // range ends as fixed values with Decimals
  int32_t High = 0;
  int16_t DigitCode1 = 0;  // raw values that map onto Low and High
  int16_t DigitCode2 = 0;
  std::string Name;        // the 10-character field up to its 0 byte
  std::string Unit;        // the 8-character field up to its 0 byte
  uint8_t Decimals = 0;
  uint8_t DataSize = 0;    // bytes of one value: 1, 2 or 4

  static TOvraChannelDescriptor Decode(TPayloadView bytes, size_t offset);
  // Raw values map linearly onto the range only when the two digit codes
  // differ; equal codes (0-0 included) leave the raw value as it is.
  bool HasDigitMapping() const { return DigitCode1 != DigitCode2; }
};

// The 16-byte description of a measuring range of a range device.
struct TOvraRangeDescriptor {
  static constexpr size_t kSize = 16;
  int32_t Low = 0;
  int32_t High = 0;
  std::string Unit;        // 7 characters up to the first 0 byte
  uint8_t Decimals = 0;

  static TOvraRangeDescriptor Decode(TPayloadView bytes, size_t offset);
};

class TOvraSensorInfo {
public:
  static constexpr size_t kImageSize = 1056;
  static constexpr int kMaxChannels = 32;
  static constexpr uint8_t kMessageInfo = 2;
  static constexpr uint8_t kMessageFeatures = 15;
  enum : uint8_t { kClassNone = 0, kClassRange = 1, kClassSmart = 2 };

  // texts may be nullptr for a device without its own table. The object
  // holds no link: the route that reaches the device fills it.
  TOvraSensorInfo(char busAddress, const TOvraDeviceTexts* texts);

  char BusAddress() const { return FBusAddress; }
  int DetailLevel() const { return FDetailLevel; }
  // 0 (what the information page shows normally) or 1 (everything, while
  // the traffic log is attached); raises "DetailLevel %d not supported.".
  void SetDetailLevel(int level);
  // Dates in the info lines follow these forms.
  void SetFormatSettings(const TFormatSettings& fs) { FFormat = fs; }

  // --- filling ---------------------------------------------------------
  // Reads the information memory over the direct line in 16-byte pieces
  // (message 2) and, when flagged, the feature list (message 15). Any
  // failure zeroes the image and passes the error on.
  void ReadInfo(TOvraV24Connector& link);
  // One information block as the remote master unit sends it: header,
  // device block, ChannelCount × 32 bytes, u16 length and the feature text.
  void DecodeInfoBlock(TPayloadView block);
  // Reads the header again over the direct line and compares it with the
  // stored one.
  bool IsSameDevice(TOvraV24Connector& link);
  // Empties image, feature text and lines.
  void Clear();

  // --- header ------------------------------------------------------------
  const std::array<uint8_t, kImageSize>& Image() const { return FImage; }
  uint8_t DeviceClass() const { return FImage[0]; }
  uint8_t Classification(int index) const { return FImage[static_cast<size_t>(index & 3)]; }
  int32_t PartNumber() const;
  int32_t SerialNumber() const;
  std::string SerialPrefix() const;  // trimmed
  bool IsSmartDevice() const { return DeviceClass() == kClassSmart; }

  // --- smart device --------------------------------------------------------
  // The channel count of a smart device, 1 for any other class.
  int ChannelCount() const;
  uint8_t FunctionCode() const;
  uint8_t FeatureByteA() const;
  uint8_t FeatureByteB() const;
  uint32_t ChannelActiveMask() const;
  uint32_t MinCodingMask() const;   // value coding word 2
  uint32_t MaxCodingMask() const;   // value coding word 3
  bool IsChannelActive(int channel) const;
  // Channel 0 … 31; raises for an index outside the image's table.
  TOvraChannelDescriptor Channel(int channel) const;
  // The shown name: by the feature list's text base, else the name field
  // with a text reference resolved through the device's texts.
  std::string ChannelName(int channel) const;

  // The device texts the channel names refer to (by the text base or by
  // "#" references in the name fields), for a remote master that fetches
  // texts in batches before the names are shown.
  std::vector<int> ChannelTextReferences() const;

  // --- range device ----------------------------------------------------------
  uint16_t CalibrationData(int index) const;
  uint32_t CalibrationDate() const;
  uint32_t RecalibrationDate() const;
  int RangeCount() const;
  uint8_t StandardRange() const;
  uint16_t LinearisationNumber() const;
  uint16_t LinearisationValue(int index) const;
  TOvraRangeDescriptor Range(int range) const;

  // --- features ------------------------------------------------------------
  bool HasTextTable() const { return SmartBit(FeatureByteA(), 0); }
  bool HasDialogs() const { return SmartBit(FeatureByteA(), 1); }
  bool HasValueSelector() const { return SmartBit(FeatureByteA(), 2); }
  bool HasRecordings() const { return SmartBit(FeatureByteA(), 3); }
  bool HasConfigSets() const { return SmartBit(FeatureByteA(), 6) && SmartBit(FeatureByteA(), 0); }
  bool HasPasswords() const { return SmartBit(FeatureByteA(), 7); }
  bool HasPassThrough() const { return SmartBit(FeatureByteB(), 0); }
  bool HasConfigFiles() const { return SmartBit(FeatureByteB(), 1); }
  bool HasConstellation() const { return SmartBit(FeatureByteB(), 2); }
  bool HasTextMessages() const { return SmartBit(FeatureByteB(), 3); }
  bool HasFeatureText() const { return SmartBit(FeatureByteB(), 4); }
  bool HasInputValues() const { return SmartBit(FeatureByteB(), 5); }

  const std::string& FeatureText() const { return FFeatureText; }
  bool CanUpdateFirmware() const;
  bool CanRunPrograms() const;
  bool CanDeleteAll() const;
  bool CanSetTime() const;
  // −1 when the feature list names no channel text base.
  int ChannelTextBase() const;

  // --- display ---------------------------------------------------------------
  // name=value lines in the current language, for the current detail level.
  const std::vector<std::string>& InfoLines() const { return FInfoLines; }
  // Renders the lines again from the image: after the device texts of the
  // channel names arrived, or after a change of language.
  void RefreshInfoLines();

private:
  bool SmartBit(uint8_t byte, int bit) const { return IsSmartDevice() && ((byte >> bit) & 1); }
  void ReadPiece(TOvraV24Connector& link, uint16_t start);
  void ReadFeatureText(TOvraV24Connector& link);
  void ReadAll(TOvraV24Connector& link);
  void FillInfoLines();
  void AddChannelLines();
  void AddRangeLines(bool withCalibrationData);
  [[noreturn]] void Fail(const std::string& text) const;

  char FBusAddress;
  const TOvraDeviceTexts* FTexts;
  int FDetailLevel = 1;
  TFormatSettings FFormat;
  std::array<uint8_t, kImageSize> FImage{};
  std::array<uint8_t, 16> FCompareHeader{};
  std::string FFeatureText;
  std::vector<std::string> FInfoLines;
  // A read succeeded since the last Clear: the image holds a device.
  bool FFilled = false;
};

} // namespace plova
