/*
 * Mirrors a device's information memory in a byte image and decodes descriptors and display lines
 * from it. A 16-byte header (classification bytes 0 to 3, part number at 4, serial number at 8,
 * prefix at 12) is followed by a 16-byte device block that smart and range devices use
 * differently. After it come either a smart device's 32-byte channel descriptors from 32, or a
 * range device's linearisation data at 32 and its 16-byte range descriptors from 48. ReadInfo
 * fills the image piece by piece over the direct line, and DecodeInfoBlock fills it from a master
 * unit's block. Both start cleared and build the lines only on success.
 */
#include "ovra/sensor/SensorInfo.h"

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Texts.h"
#include "ovra/link/V24Connector.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace plova {

namespace {

// Offsets in the information memory.
constexpr size_t kHeaderSize = 16;
constexpr size_t kDeviceBlock = 16;
constexpr size_t kPieceSize = 16;
// For a range device the piece at 32 holds the linearisation number and values.
constexpr size_t kChannelTable = 32;
constexpr size_t kRangeTable = 48;
// A block from the master unit: header, device block, the table, u16 length.
constexpr size_t kBlockFixedPart = kHeaderSize + kDeviceBlock + 2;

// The unsigned char cast keeps std::tolower defined for bytes above 127.
std::string LowerCase(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The item text of a feature list: the items between the commas.
std::vector<std::string> FeatureItems(const std::string& text) {
  // Empty items are kept: "a,,b" gives "a", "" and "b".
  std::vector<std::string> items;
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    items.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return items;
    start = comma + 1;
  }
}

double FixedToFloat(int32_t value, int decimals) {
  // The decimals are capped at kMaxOvraDecimals before the power is chosen.
  return static_cast<double>(value) / static_cast<double>(OvraPowerOfTen(std::min<int>(decimals, kMaxOvraDecimals)));
}

// The range ends of the channel and range lines ("%1.*f" in the texts) are
// shown with the decimal separator of the user's formats: the text gets
// "%s" for them. False when a translation spells them otherwise; it is
// then formatted as it stands, with '.'.
bool EndsAsText(std::string& text) {
  // Works on a copy: "%1.*f to %1.*f" becomes "%s to %s", while a text with one or three ends
  // stays as it was.
  std::string fmt = text;
  int ends = 0;
  for (size_t at = 0; (at = fmt.find("%1.*f", at)) != std::string::npos; ++ends) fmt.replace(at, 5, "%s");
  if (ends != 2) return false;
  text = fmt;
  return true;
}

} // namespace

// 32 bytes: low and high at 0 and 4, digit codes at 8 and 10, a 10-character name at 12, an
// 8-character unit at 22, decimals at 30 and the value size in bytes at 31.
TOvraChannelDescriptor TOvraChannelDescriptor::Decode(TPayloadView bytes, size_t offset) {
  TOvraChannelDescriptor d;
  d.Low = GetInteger(bytes, offset);
  d.High = GetInteger(bytes, offset + 4);
  d.DigitCode1 = GetSmallInt(bytes, offset + 8);
  d.DigitCode2 = GetSmallInt(bytes, offset + 10);
  d.Name = GetText(bytes, offset + 12, 10);
  d.Unit = GetText(bytes, offset + 22, 8);
  d.Decimals = GetByte(bytes, offset + 30);
  d.DataSize = GetByte(bytes, offset + 31);
  return d;
}

// 16 bytes: low and high at 0 and 4, a 7-character unit at 8, decimals at 15.
TOvraRangeDescriptor TOvraRangeDescriptor::Decode(TPayloadView bytes, size_t offset) {
  TOvraRangeDescriptor d;
  d.Low = GetInteger(bytes, offset);
  d.High = GetInteger(bytes, offset + 4);
  d.Unit = GetText(bytes, offset + 8, 7);
  d.Decimals = GetByte(bytes, offset + 15);
  return d;
}

TOvraSensorInfo::TOvraSensorInfo(char busAddress, const TOvraDeviceTexts* texts)
    : FBusAddress(busAddress), FTexts(texts) {}

void TOvraSensorInfo::SetDetailLevel(int level) {
  // Lines already built keep the old level until RefreshInfoLines or the next fill.
  if (level != 0 && level != 1) throw EOvraError(Format("DetailLevel %d not supported.", {level}));
  FDetailLevel = level;
}

void TOvraSensorInfo::Clear() {
  // With FFilled false, RefreshInfoLines does nothing until the image is filled again.
  FImage.fill(0);
  FFeatureText.clear();
  FInfoLines.clear();
  FFilled = false;
}

void TOvraSensorInfo::Fail(const std::string& text) const { throw EOvraError(text); }

// --- header and device block ---------------------------------------------------

int32_t TOvraSensorInfo::PartNumber() const { return GetInteger(FImage, 4); }
int32_t TOvraSensorInfo::SerialNumber() const { return GetInteger(FImage, 8); }
std::string TOvraSensorInfo::SerialPrefix() const { return OvraTrim(GetText(FImage, 12, 4)); }

// Smart device block: function code at 16, feature bytes at 17 and 19, channel count at 18, and
// the active, minimum and maximum coding masks at 20, 24 and 28.
int TOvraSensorInfo::ChannelCount() const { return IsSmartDevice() ? FImage[18] : 1; }
uint8_t TOvraSensorInfo::FunctionCode() const { return FImage[16]; }
uint8_t TOvraSensorInfo::FeatureByteA() const { return FImage[17]; }
uint8_t TOvraSensorInfo::FeatureByteB() const { return FImage[19]; }
uint32_t TOvraSensorInfo::ChannelActiveMask() const { return GetLongWord(FImage, 20); }
uint32_t TOvraSensorInfo::MinCodingMask() const { return GetLongWord(FImage, 24); }
uint32_t TOvraSensorInfo::MaxCodingMask() const { return GetLongWord(FImage, 28); }

bool TOvraSensorInfo::IsChannelActive(int channel) const {
  return channel >= 0 && channel < kMaxChannels && IsBitSet(ChannelActiveMask(), channel);
}

TOvraChannelDescriptor TOvraSensorInfo::Channel(int channel) const {
  if (channel < 0 || channel >= kMaxChannels) Fail(Format("Channel %d out of range", {channel}));
  return TOvraChannelDescriptor::Decode(FImage, kChannelTable + TOvraChannelDescriptor::kSize * size_t(channel));
}

std::string TOvraSensorInfo::ChannelName(int channel) const {
  // With a channel text base, the name is the device text numbered base + channel; base 100 and
  // channel 2 give text 102. Id 0 means no name. A missing callback or a failed fetch shows a text
  // error for that id. Without a base, the descriptor's own name is trimmed and resolved.
  int base = ChannelTextBase();
  if (base != -1) {
    int id = base + channel;
    if (id == 0) return "";
    std::string name;
    if (FTexts && FTexts->DeviceText &&
        IgnoreFailure<EOvraError>("a text the device cannot give is shown as a text error",
                                  [&] { name = FTexts->DeviceText(id); }))
      return name;
    return Format("Text-Error: #%d could not be processed", {id});
  }
  return ResolveOvraDeviceText(FTexts, OvraTrim(Channel(channel).Name));
}

// Lists the ids ChannelName will ask for, so they can be fetched ahead. With a base these are base
// + i, skipping 0; without a base, the number in names such as "#12". A lone "#" or a non-numeric
// rest adds nothing.
std::vector<int> TOvraSensorInfo::ChannelTextReferences() const {
  std::vector<int> ids;
  if (!IsSmartDevice()) return ids;
  const int base = ChannelTextBase();
  for (int i = 0; i < ChannelCount(); ++i) {
    if (base != -1) {
      if (base + i != 0) ids.push_back(base + i);
      continue;
    }
    std::string name = OvraTrim(Channel(i).Name);
    if (name.size() > 1 && name[0] == '#') {
      try {
        ids.push_back(StrToIntEx(name.substr(1)));
      } catch (const EConvertError&) {
        // Shown as a text error; nothing to fetch.
      }
    }
  }
  return ids;
}

// Range device block: calibration words at 16 and 18, calibration and recalibration dates at 20
// and 24, range count at 28 and standard range at 29. The linearisation number sits at 32 and its
// seven values at 34 to 46.
uint16_t TOvraSensorInfo::CalibrationData(int index) const { return GetWord(FImage, index == 0 ? 16 : 18); }
uint32_t TOvraSensorInfo::CalibrationDate() const { return GetLongWord(FImage, 20); }
uint32_t TOvraSensorInfo::RecalibrationDate() const { return GetLongWord(FImage, 24); }
int TOvraSensorInfo::RangeCount() const { return FImage[28]; }
uint8_t TOvraSensorInfo::StandardRange() const { return FImage[29]; }
uint16_t TOvraSensorInfo::LinearisationNumber() const { return GetWord(FImage, 32); }
uint16_t TOvraSensorInfo::LinearisationValue(int index) const {
  if (index < 0 || index >= 7) Fail(Format("Linearisation value %d out of range", {index}));
  return GetWord(FImage, 34 + 2 * size_t(index));
}

TOvraRangeDescriptor TOvraSensorInfo::Range(int range) const {
  // Range 2 lies at 48 + 2 × 16 = 80.
  if (range < 0 || range >= kMaxChannels) Fail(Format("Range %d out of range", {range}));
  return TOvraRangeDescriptor::Decode(FImage, kRangeTable + TOvraRangeDescriptor::kSize * size_t(range));
}

// --- features --------------------------------------------------------------------

bool TOvraSensorInfo::CanUpdateFirmware() const {
  // Tokens are sought anywhere in the joined text, not as whole items.
  return HasFeatureText() && FFeatureText.find("fwu") != std::string::npos;
}
bool TOvraSensorInfo::CanRunPrograms() const {
  return HasFeatureText() && FFeatureText.find("cmp") != std::string::npos;
}
// These two look at the text whatever the feature byte says: without the
// flag the text is empty anyway.
bool TOvraSensorInfo::CanDeleteAll() const { return FFeatureText.find("delall") != std::string::npos; }
bool TOvraSensorInfo::CanSetTime() const { return FFeatureText.find("time") != std::string::npos; }

int TOvraSensorInfo::ChannelTextBase() const {
  // Each item containing "ctb" with exactly one '=' sets the base from the number after it, or -1
  // if that is not a number; a later such item overrides an earlier one. "fwu,ctb=200" gives 200,
  // and "ctb" alone gives -1.
  if (!HasFeatureText() || FFeatureText.find("ctb") == std::string::npos) return -1;
  int base = -1;
  for (const auto& item : FeatureItems(FFeatureText))
    if (item.find("ctb") != std::string::npos && GetFieldCount("=", item) == 2)
      base = StrToIntExDef(GetField("=", item, 1), -1);
  return base;
}

// --- reading over the direct link ------------------------------------------------

void TOvraSensorInfo::ReadPiece(TOvraV24Connector& link, uint16_t start) {
  // Request: u16 start and length 16. The start is also the offset in the image where the answer
  // is copied.
  uint8_t request[3];
  SetWord(start, request, 0);
  request[2] = kPieceSize;
  uint8_t answer[kPieceSize] = {};
  int n = link.Exchange(FBusAddress, kMessageInfo, kPieceSize, answer, 3, request);
  // A short piece would leave a stale or zero part in the middle of the
  // image that reads as valid data; the device has answered wrongly.
  if (n != static_cast<int>(kPieceSize))
    Fail(Format("Info piece at %d answered %d of 16 bytes", {int(start), n}));
  std::memcpy(FImage.data() + start, answer, kPieceSize);
}

void TOvraSensorInfo::ReadFeatureText(TOvraV24Connector& link) {
  FFeatureText.clear();
  // Reads at most 100 lines, asked for by number; an empty answer ends the list. A trailing
  // backslash continues the text and becomes the comma between items, so "cv:fwu\" then "ctb=200"
  // gives "fwu,ctb=200". A line for another owner adds nothing, so the text no longer ends in a
  // backslash and reading stops there.
  for (int line = 0; line < 100; ++line) {
    uint8_t request = static_cast<uint8_t>(line);
    uint8_t answer[255];
    int n = link.Exchange(FBusAddress, kMessageFeatures, sizeof answer, answer, 1, &request);
    if (n <= 0) return;
    std::string text = LowerCase(GetText(TPayloadView(answer, size_t(n)), 0, size_t(n)));
    // Lines of the form "owner:item" belong to the owner named; only the
    // workstation's own ("cv") are meant for us.
    if (text.find(':') != std::string::npos) text = GetField(":", text, 0) == "cv" ? GetField(":", text, 1) : "";
    FFeatureText += text;
    if (FFeatureText.empty() || FFeatureText.back() != '\\') return;
    FFeatureText.back() = ',';
  }
}

void TOvraSensorInfo::ReadAll(TOvraV24Connector& link) {
  // Piece 0 brings the class that decides which pieces follow; class none stops after the header.
  // Counts are checked against the 32-entry tables before any table piece is read.
  ReadPiece(link, 0);
  switch (DeviceClass()) {
  case kClassNone:
    break;
  case kClassRange:
    ReadPiece(link, kDeviceBlock);
    if (RangeCount() > kMaxChannels) throw EOvraError(Format("RangeCount %d > 32 ", {RangeCount()}));
    ReadPiece(link, kChannelTable);
    for (int i = 0; i < RangeCount(); ++i)
      ReadPiece(link, static_cast<uint16_t>(kRangeTable + TOvraRangeDescriptor::kSize * size_t(i)));
    break;
  case kClassSmart:
    ReadPiece(link, kDeviceBlock);
    if (ChannelCount() > kMaxChannels) throw EOvraError(Format("ChannelCount %d > 32", {ChannelCount()}));
    for (int i = 0; i < ChannelCount(); ++i) {
      // Each 32-byte descriptor takes two pieces.
      size_t start = kChannelTable + TOvraChannelDescriptor::kSize * size_t(i);
      ReadPiece(link, static_cast<uint16_t>(start));
      ReadPiece(link, static_cast<uint16_t>(start + kPieceSize));
    }
    if (HasFeatureText()) ReadFeatureText(link);
    break;
  default:
    throw EOvraError(Format("Unkown Device Class %d", {int(DeviceClass())}));
  }
  // Runs only after every piece has been read.
  if (HasTextTable() && FTexts && FTexts->ReloadLanguages) FTexts->ReloadLanguages();
}

void TOvraSensorInfo::ReadInfo(TOvraV24Connector& link) {
  // Cleared before reading and again on failure, so a partial image never remains.
  Clear();
  try {
    ReadAll(link);
  } catch (...) {
    Clear();
    throw;
  }
  FillInfoLines();
}

bool TOvraSensorInfo::IsSameDevice(TOvraV24Connector& link) {
  uint8_t request[2];
  SetWord(0, request, 0);
  FCompareHeader.fill(0);
  // The header goes to a separate, pre-zeroed buffer. A short answer counts as another device, and
  // the image is left unchanged.
  int n = link.Exchange(FBusAddress, kMessageInfo, kHeaderSize, FCompareHeader.data(), 2, request);
  return n == static_cast<int>(kHeaderSize) && std::equal(FCompareHeader.begin(), FCompareHeader.end(), FImage.begin());
}

// --- the block of the master unit ---------------------------------------------

void TOvraSensorInfo::DecodeInfoBlock(TPayloadView block) {
  Clear();
  const size_t size = block.Size();
  if (size < kHeaderSize + kDeviceBlock) Fail("Invalid DataSize");
  const uint8_t deviceClass = GetByte(block, 0);
  if (deviceClass != kClassRange && deviceClass != kClassSmart)
    Fail(Format("Unkown Device Class %d", {int(deviceClass)}));
  // Layout: header, device block, table (channels × 32 bytes, one descriptor's worth for a range
  // device), u16 text length, then the text. A smart device with 4 channels has its length word at
  // 160 and its text from 162; with 10 text bytes the block must be exactly 172 bytes. Every check
  // precedes the copy, so a failure leaves the object cleared.
  const int channels = deviceClass == kClassSmart ? GetByte(block, 18) : 1;
  if (channels > kMaxChannels) Fail(Format("ChannelCount %d > 32", {channels}));
  const size_t table = TOvraChannelDescriptor::kSize * size_t(channels);
  // Everything is measured before anything is copied: the table and the
  // counted feature text must lie inside the block.
  std::string featureText;
  if (deviceClass == kClassSmart) {
    if (size < kBlockFixedPart + table) Fail("Invalid DataSize");
    const size_t length = GetWord(block, kHeaderSize + kDeviceBlock + table);
    if (size != kBlockFixedPart + table + length) Fail("Invalid DataSize");
    featureText = GetText(block, kBlockFixedPart + table, length);
  } else {
    // A range device has no feature list; a length that is there must fit.
    if (size < kHeaderSize + kDeviceBlock + table) Fail("Invalid DataSize");
    // For a range device the length word is optional, its text is not taken, and the block may run
    // longer than its contents.
    if (size >= kBlockFixedPart + table) {
      const size_t length = GetWord(block, kHeaderSize + kDeviceBlock + table);
      if (size < kBlockFixedPart + table + length) Fail("Invalid DataSize");
    }
  }
  std::memcpy(FImage.data(), block.Data(), kHeaderSize + kDeviceBlock + table);
  FFeatureText = LowerCase(featureText);
  FillInfoLines();
}

// --- info lines -------------------------------------------------------------------

void TOvraSensorInfo::AddChannelLines() {
  // Per channel: decimals are capped, and the size in bits is bytes × 8, so 2 gives 16. Digit
  // codes are appended when either is non-zero, and a note is added when the channel's active-mask
  // bit is clear. With both ends made "%s" they follow the user's formats; otherwise each end
  // takes a precision and a double.
  const uint32_t active = ChannelActiveMask();
  for (int i = 0; i < ChannelCount(); ++i) {
    TOvraChannelDescriptor d = Channel(i);
    int dec = std::min<int>(d.Decimals, kMaxOvraDecimals);
    std::string fmt = GetLibText(lib::InfoChannel);
    std::string line =
        EndsAsText(fmt)
            ? Format(fmt, {i, ChannelName(i), ConvertOvraFixValueToStr(dec, true, d.Low, FFormat),
                           ConvertOvraFixValueToStr(dec, true, d.High, FFormat), d.Unit, int(d.DataSize) * 8})
            : Format(fmt, {i, ChannelName(i), dec, FixedToFloat(d.Low, dec), dec, FixedToFloat(d.High, dec), d.Unit,
                           int(d.DataSize) * 8});
    if (d.DigitCode1 != 0 || d.DigitCode2 != 0)
      line += Format(GetLibText(lib::InfoDigitCode), {int(d.DigitCode1), int(d.DigitCode2)});
    if (!IsBitSet(active, i)) line += GetLibText(lib::InfoNotActive);
    FInfoLines.push_back(line);
  }
}

void TOvraSensorInfo::AddRangeLines(bool withCalibrationData) {
  // At level 1 this adds the calibration words, the linearisation line (only for a non-zero
  // number, with its seven values space-separated), the range count and the standard range. The
  // recalibration date shows only when it is later than the calibration date.
  if (withCalibrationData) {
    FInfoLines.push_back(
        Format(GetLibText(lib::InfoCalibrationData), {int(CalibrationData(0)), int(CalibrationData(1))}));
    if (LinearisationNumber() != 0) {
      std::string line = Format(GetLibText(lib::InfoLinearisation), {int(LinearisationNumber())});
      for (int i = 0; i < 7; ++i) line += " " + std::to_string(LinearisationValue(i));
      FInfoLines.push_back(line);
    }
  }
  FInfoLines.push_back(GetLibText(lib::InfoCalibratedOn) + OvraDateTimeToStr(CalibrationDate(), FFormat));
  if (RecalibrationDate() > CalibrationDate())
    FInfoLines.push_back(GetLibText(lib::InfoRecalibration) + OvraDateTimeToStr(RecalibrationDate(), FFormat));
  if (withCalibrationData) {
    FInfoLines.push_back(GetLibText(lib::InfoRangeCount) + std::to_string(RangeCount()));
    FInfoLines.push_back(GetLibText(lib::InfoStandardRange) + std::to_string(StandardRange()));
  }
  FInfoLines.push_back(" = ");
  // Capped at 32 whatever the range count byte holds, so Range cannot throw here.
  for (int i = 0; i < std::min(RangeCount(), kMaxChannels); ++i) {
    TOvraRangeDescriptor r = Range(i);
    int dec = std::min<int>(r.Decimals, kMaxOvraDecimals);
    std::string fmt = GetLibText(lib::InfoRange);
    FInfoLines.push_back(EndsAsText(fmt) ? Format(fmt, {i, ConvertOvraFixValueToStr(dec, true, r.Low, FFormat),
                                                        ConvertOvraFixValueToStr(dec, true, r.High, FFormat), r.Unit})
                                         : Format(fmt, {i, dec, FixedToFloat(r.Low, dec), dec,
                                                        FixedToFloat(r.High, dec), r.Unit}));
  }
}

void TOvraSensorInfo::RefreshInfoLines() {
  if (FFilled) FillInfoLines();
}

void TOvraSensorInfo::FillInfoLines() {
  // Part number and serial number (with its prefix when set) come first, the classification bytes
  // only at level 1, then a " = " line and the class's lines. A smart device's counts and masks
  // appear only at level 1. Any class other than smart or range gets the header lines alone.
  FFilled = true;
  FInfoLines.clear();
  FInfoLines.push_back(Format(GetLibText(lib::InfoPartNumber), {PartNumber()}));
  std::string prefix = SerialPrefix();
  FInfoLines.push_back(prefix.empty() ? Format(GetLibText(lib::InfoSerial), {SerialNumber()})
                                      : Format(GetLibText(lib::InfoSerialWithPrefix), {prefix, SerialNumber()}));
  const bool full = FDetailLevel == 1;
  if (full)
    FInfoLines.push_back(Format(GetLibText(lib::InfoClassification),
                                {int(FImage[0]), int(FImage[1]), int(FImage[2]), int(FImage[3])}));
  FInfoLines.push_back(" = ");
  if (IsSmartDevice()) {
    if (full) {
      FInfoLines.push_back(Format(GetLibText(lib::InfoChannelCount), {ChannelCount()}));
      FInfoLines.push_back(
          Format(GetLibText(lib::InfoFunctionCoding), {int(FunctionCode()), int(FeatureByteA()), int(FeatureByteB())}));
      FInfoLines.push_back(
          Format(GetLibText(lib::InfoValueCoding), {ChannelActiveMask(), MinCodingMask(), MaxCodingMask()}));
      FInfoLines.push_back("=");
    }
    AddChannelLines();
  } else if (DeviceClass() == kClassRange) {
    AddRangeLines(full);
  }
}

} // namespace plova
