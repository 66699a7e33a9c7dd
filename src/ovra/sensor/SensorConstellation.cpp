/*
 * Keeps a unit's sensor constellation as raw entry bytes and raw channel descriptors. It converts
 * between three forms: the item exchanges of the constellation message (Read), a byte buffer
 * (ToBuffer, FromBuffer), and a block of hex text lines with checksums (BlockLines,
 * ParseBlockLines). Each of the three readers builds its entries in locals and commits them only
 * after the whole input is accepted. A failure clears the object and rethrows. Entry, Channel and
 * IsChannelActive check their indices and decode fields from the stored bytes on each call.
 */
#include "ovra/sensor/SensorConstellation.h"

#include "base/DataUtils.h"
#include "base/Errors.h"
#include "base/Format.h"
#include "ovra/link/V24Connector.h"

#include <algorithm>

namespace plova {

namespace {

constexpr size_t kChannelSize = TOvraChannelDescriptor::kSize;
// A count answer is one byte; room for more shows what a device sent instead.
constexpr int kMaxCountAnswer = 255;

} // namespace

// Entry bytes: bytes 0 and 1 come before the text, the name starts at 2 (16 bytes), the
// designation at 18 (8 bytes), and three little-endian words sit at 26, 30 and 34.
std::string TOvraConstellationEntry::Name() const { return GetText(Bytes, 2, 16); }
std::string TOvraConstellationEntry::Designation() const { return GetText(Bytes, 18, 8); }
uint32_t TOvraConstellationEntry::ChannelMask() const { return GetLongWord(Bytes, 26); }
uint32_t TOvraConstellationEntry::Word2() const { return GetLongWord(Bytes, 30); }
uint32_t TOvraConstellationEntry::Word3() const { return GetLongWord(Bytes, 34); }

void TOvraSensorConstellation::Clear() {
  FEntries.clear();
  FDigitalInputCount = 0;
  FIdentity.clear();
  FRemarks.clear();
}

int TOvraSensorConstellation::ExchangeItem(TOvraV24Connector& link, uint8_t source, uint8_t item, uint8_t entry,
                                           uint8_t channel,
                                           int maxLength, uint8_t* answer) {
  // The request is always these four bytes; count items pass 0 for both entry and channel.
  const uint8_t request[4] = {source, item, entry, channel};
  return link.Exchange(FBusAddress, kMessageConstellation, maxLength, answer, 4, request);
}

void TOvraSensorConstellation::Read(TOvraV24Connector& link, uint8_t source) {
  std::vector<TOvraConstellationEntry> entries;
  int digitalInputs = 0;
  try {
    uint8_t answer[kMaxCountAnswer];
    int n = ExchangeItem(link, source, kItemSensorCount, 0, 0, kMaxCountAnswer, answer);
    if (n != 1) throw EOvraError(Format("Could not receive Portcount: Received Length %d", {n}));
    const int count = answer[0];
    for (int i = 0; i < count; ++i) {
      TOvraConstellationEntry e;
      // count comes from one byte, so every index fits into uint8_t.
      const auto index = static_cast<uint8_t>(i);
      n = ExchangeItem(link, source, kItemEntry, index, 0, int(e.Bytes.size()), e.Bytes.data());
      if (n < int(TOvraConstellationEntry::kMinSize))
        throw EOvraError(Format("Could not receive SensorData from Sensor %d: %d", {i, n}));
      // The part a short answer left out reads 0, not what a buffer held before.
      std::fill(e.Bytes.begin() + n, e.Bytes.end(), uint8_t{0});
      // Checked before the channels are resized and fetched, so a bad count cannot make the loop
      // request more than kMaxChannels descriptors.
      if (e.ChannelCount() > kMaxChannels)
        throw EOvraError(Format("Sensor %d has %d channels, at most 32 are possible", {i, int(e.ChannelCount())}));
      e.Channels.resize(e.ChannelCount());
      for (int j = 0; j < e.ChannelCount(); ++j) {
        auto& c = e.Channels[size_t(j)];
        n = ExchangeItem(link, source, kItemChannel, index, static_cast<uint8_t>(j), int(c.size()), c.data());
        if (n < int(kChannelSize)) throw EOvraError(Format("Could not receive SensorData from Sensor %d: %d", {i, n}));
      }
      entries.push_back(std::move(e));
    }
    n = ExchangeItem(link, source, kItemDigitalInputs, 0, 0, kMaxCountAnswer, answer);
    if (n != 1) throw EOvraError(Format("Could not receive DigitalInputCount: Received Length %d", {n}));
    digitalInputs = answer[0];
  } catch (...) {
    Clear();
    throw;
  }
  // Only now, with every item received, does the object give up its previous constellation.
  Clear();
  FEntries = std::move(entries);
  FDigitalInputCount = digitalInputs;
}

bool TOvraSensorConstellation::HasConstellation(TOvraV24Connector& link) {
  bool has = false;
  IgnoreFailure<EOvraError>("a device that cannot tell keeps no constellation", [&] {
    uint8_t answer[kMaxCountAnswer];
    const int n = ExchangeItem(link, kSourceStored, kItemSensorCount, 0, 0, kMaxCountAnswer, answer);
    // has stays false when the exchange fails or the answer is not a single non-zero count.
    has = n == 1 && answer[0] > 0;
  });
  // The probe leaves the object empty either way, so a constellation read earlier is gone after
  // this call.
  Clear();
  return has;
}

std::vector<uint8_t> TOvraSensorConstellation::ToBuffer() const {
  std::vector<uint8_t> out;
  // Both counts are cut to one byte. The layout is the count byte, then each entry's bytes
  // followed by its channels, then the digital input count. Example: no entries and 5 inputs give
  // the two bytes 0 and 5.
  out.push_back(static_cast<uint8_t>(FEntries.size()));
  for (const TOvraConstellationEntry& e : FEntries) {
    out.insert(out.end(), e.Bytes.begin(), e.Bytes.end());
    for (const auto& c : e.Channels) out.insert(out.end(), c.begin(), c.end());
  }
  out.push_back(static_cast<uint8_t>(FDigitalInputCount));
  return out;
}

void TOvraSensorConstellation::FromBuffer(TPayloadView buffer) {
  const size_t size = buffer.Size();
  auto fail = [this, size](const std::string& what) {
    Clear();
    throw EOvraError(Format("%s (buffer of %d bytes)", {what, size}));
  };
  // The smallest valid buffer is 2 bytes: a zero count and the digital input count.
  if (size < 2) fail("no sensor count and digital input count");
  const uint8_t* data = buffer.Data();
  const int count = data[0];
  size_t at = 1;
  std::vector<TOvraConstellationEntry> entries;
  entries.reserve(size_t(count));
  for (int i = 0; i < count; ++i) {
    // Each entry must leave room for the digital input count at the end.
    if (size - at < TOvraConstellationEntry::kSize + 1) fail(Format("sensor %d is cut short", {i}));
    TOvraConstellationEntry e;
    std::copy_n(data + at, e.Bytes.size(), e.Bytes.begin());
    at += e.Bytes.size();
    if (e.ChannelCount() > kMaxChannels) fail(Format("sensor %d has %d channels", {i, int(e.ChannelCount())}));
    // Subtracting 1 keeps the last byte for the digital input count; the check above guarantees
    // size - at ≥ 1 at this point.
    if ((size - at - 1) / kChannelSize < e.ChannelCount()) fail(Format("the channels of sensor %d are cut short", {i}));
    e.Channels.resize(e.ChannelCount());
    for (auto& c : e.Channels) {
      std::copy_n(data + at, c.size(), c.begin());
      at += c.size();
    }
    entries.push_back(std::move(e));
  }
  // Trailing bytes are refused just like missing ones: exactly one byte must remain.
  if (size - at != 1) fail(Format("%d bytes follow the sensors instead of the digital input count", {size - at}));
  Clear();
  FEntries = std::move(entries);
  FDigitalInputCount = data[at];
}

// ---------------------------------------------------------------------------
// Block lines
// ---------------------------------------------------------------------------

namespace {

constexpr const char* kBlockStart = "<CvSensorConstellationData>";
constexpr const char* kBlockEnd = "</CvSensorConstellationData>";
// Characters of the lines and where their colons stand (from 0).
constexpr size_t kCountLine = 8, kEntryLine = 83, kChannelLine = 73;
constexpr size_t kEntryChecksumColon = 80, kChannelChecksumColon = 70;

std::string Hex(uint32_t value, int digits) {
  static const char kDigits[] = "0123456789abcdef";
  std::string s(size_t(digits), '0');
  // Writes from the last digit backwards and keeps only the low digits: Hex(0x1A, 2) gives "1a",
  // and Hex(300, 2) gives "2c".
  for (int i = digits - 1; i >= 0; --i, value >>= 4) s[size_t(i)] = kDigits[value & 0xF];
  return s;
}

std::string HexBytes(const uint8_t* bytes, size_t count) {
  std::string s;
  for (size_t i = 0; i < count; ++i) s += Hex(bytes[i], 2);
  return s;
}

uint32_t Sum(const uint8_t* bytes, size_t count) {
  uint32_t sum = 0;
  for (size_t i = 0; i < count; ++i) sum += bytes[i];
  return sum;
}

// Lowest and highest byte of the little-endian u32 at offset.
uint32_t EndBytes(const uint8_t* bytes, size_t offset) { return uint32_t(bytes[offset]) + bytes[offset + 3]; }

// The entry's checksum: index, count, kind, the 24 text bytes, and the end
// bytes of each of the three words.
uint8_t EntrySum(int index, const std::array<uint8_t, TOvraConstellationEntry::kSize>& b) {
  // The sum is collected in a uint32_t, and the cast keeps its low byte, which is what a line's
  // two checksum digits hold.
  uint32_t sum = uint32_t(index) + b[0] + b[1] + Sum(b.data() + 2, 24);
  for (size_t w = 0; w < 3; ++w) sum += EndBytes(b.data(), 26 + 4 * w);
  return static_cast<uint8_t>(sum);
}

// The channel's checksum: indices, the end bytes of both range ends, both
// bytes of both digit codes, the 18 text bytes, decimals and data size.
uint8_t ChannelSum(int index, int channel, const std::array<uint8_t, kChannelSize>& b) {
  uint32_t sum = uint32_t(index) + uint32_t(channel) + EndBytes(b.data(), 0) + EndBytes(b.data(), 4);
  // The 4 bytes at 8 cover both 16-bit digit codes; the 18 text bytes run from 12 to 29, and bytes
  // 30 and 31 follow them.
  sum += Sum(b.data() + 8, 4) + Sum(b.data() + 12, 18) + b[30] + b[31];
  return static_cast<uint8_t>(sum);
}

// One line of the block with its checks; line is its 0-based number.
class TBlockLine {
public:
  TBlockLine(const std::vector<std::string>& lines, size_t line, size_t length, std::initializer_list<size_t> colons)
      : FText(line < lines.size() ? Trim(lines[line]) : std::string()), FLine(int(line)) {
    // A line past the end of lines reads as empty text, so a block cut short fails with "Line too
    // short" rather than an index error.
    if (FText.size() < length) throw EOvraError(Format("Error in Line %d: Line too short", {FLine}));
    // Colon positions count in the trimmed text, and the line number in messages is the 0-based
    // index into lines.
    for (size_t at : colons)
      if (FText[at] != ':') throw EOvraError(Format("no colon on position %d in String", {at}));
  }
  int Line() const { return FLine; }
  uint8_t Byte(size_t at) const { return GetHexByte(FText, at); }
  uint16_t Word(size_t at) const { return GetHexWord(FText, at); }
  uint32_t LongWord(size_t at) const { return GetHexLongWord(FText, at); }
  void Bytes(size_t at, uint8_t* out, size_t count) const {
    for (size_t i = 0; i < count; ++i) out[i] = Byte(at + 2 * i);
  }
  void CheckSum(size_t at, uint8_t expected) const {
    if (Byte(at) != expected) throw EOvraError(Format("Error in Line %d: Incorrect Checksum", {FLine}));
  }

private:
  std::string FText;
  int FLine;
};

} // namespace

std::vector<std::string> TOvraSensorConstellation::BlockLines() const {
  std::vector<std::string> lines{kBlockStart};
  const auto sensors = static_cast<uint8_t>(FEntries.size());
  const auto inputs = static_cast<uint8_t>(FDigitalInputCount);
  // Example: 3 sensors and 10 inputs give "03:0a:0d", 8 characters with colons at 2 and 5 and the
  // byte sum at 6.
  lines.push_back(Hex(sensors, 2) + ":" + Hex(inputs, 2) + ":" + Hex(uint8_t(sensors + inputs), 2));
  for (size_t i = 0; i < FEntries.size(); ++i) {
    const TOvraConstellationEntry& e = FEntries[i];
    const auto& b = e.Bytes;
    // An entry line holds the index and bytes 0 and 1 with colons, 48 hex digits of text and 24
    // digits for the three words, then ":" at 80 and the checksum: 83 characters in all.
    std::string line = Hex(uint32_t(i), 2) + ":" + Hex(b[0], 2) + ":" + Hex(b[1], 2) + HexBytes(b.data() + 2, 24);
    // Words are written as the values read little-endian, so ParseBlockLines has to store them
    // back with SetLongWord rather than as bytes in digit order.
    for (size_t w = 0; w < 3; ++w) line += Hex(GetLongWord(b, 26 + 4 * w), 8);
    lines.push_back(line + ":" + Hex(EntrySum(int(i), b), 2));
    for (size_t j = 0; j < e.Channels.size(); ++j) {
      const auto& c = e.Channels[j];
      // A channel line holds two indices, two 8-digit range ends, two 4-digit codes and 40 digits
      // for the last 20 bytes, then ":" at 70 and the checksum: 73 characters.
      std::string cl = Hex(uint32_t(i), 2) + ":" + Hex(uint32_t(j), 2) + ":" + Hex(GetLongWord(c, 0), 8) +
                       Hex(GetLongWord(c, 4), 8) + Hex(GetWord(c, 8), 4) + Hex(GetWord(c, 10), 4) +
                       HexBytes(c.data() + 12, 20);
      lines.push_back(cl + ":" + Hex(ChannelSum(int(i), int(j), c), 2));
    }
  }
  lines.push_back(kBlockEnd);
  return lines;
}

void TOvraSensorConstellation::ParseBlockLines(const std::vector<std::string>& lines) {
  std::vector<TOvraConstellationEntry> entries;
  int digitalInputs = 0;
  try {
    size_t at = 0;
    while (at < lines.size() && Trim(lines[at]) != kBlockStart) ++at;
    if (at == lines.size()) throw EOvraError("No configdata found");
    const TBlockLine counts(lines, ++at, kCountLine, {2, 5});
    const uint8_t sensors = counts.Byte(0);
    digitalInputs = counts.Byte(3);
    // The counts line's checksum is the byte sum of both counts, cut to one byte.
    counts.CheckSum(6, static_cast<uint8_t>(sensors + digitalInputs));
    for (int i = 0; i < sensors; ++i) {
      const TBlockLine el(lines, ++at, kEntryLine, {2, 5, kEntryChecksumColon});
      // Entries must come in the order 0, 1, …; a gap or a repeated number fails here.
      if (el.Byte(0) != i) throw EOvraError(Format("Illegal SensorNumber in Line %d", {el.Line()}));
      TOvraConstellationEntry e;
      e.Bytes[0] = el.Byte(3);
      e.Bytes[1] = el.Byte(6);
      el.Bytes(8, e.Bytes.data() + 2, 24);
      for (size_t w = 0; w < 3; ++w) SetLongWord(el.LongWord(56 + 8 * w), e.Bytes, 26 + 4 * w);
      // The checksum is computed over the decoded bytes, in the same way BlockLines computed it
      // when writing.
      el.CheckSum(kEntryChecksumColon + 1, EntrySum(i, e.Bytes));
      if (e.ChannelCount() > kMaxChannels)
        throw EOvraError(Format("Sensor %d has %d channels, at most 32 are possible", {i, int(e.ChannelCount())}));
      e.Channels.resize(e.ChannelCount());
      for (int j = 0; j < e.ChannelCount(); ++j) {
        const TBlockLine cl(lines, ++at, kChannelLine, {2, 5, kChannelChecksumColon});
        if (cl.Byte(0) != i) throw EOvraError(Format("Illegal SensorNumber in Line %d", {cl.Line()}));
        if (cl.Byte(3) != j) throw EOvraError(Format("Illegal SubChannelNumber in Line %d", {cl.Line()}));
        auto& c = e.Channels[size_t(j)];
        SetLongWord(cl.LongWord(6), c, 0);
        SetLongWord(cl.LongWord(14), c, 4);
        SetWord(cl.Word(22), c, 8);
        SetWord(cl.Word(26), c, 10);
        cl.Bytes(30, c.data() + 12, 20);
        cl.CheckSum(kChannelChecksumColon + 1, ChannelSum(i, j, c));
      }
      entries.push_back(std::move(e));
    }
  } catch (...) {
    Clear();
    throw;
  }
  FEntries = std::move(entries);
  FDigitalInputCount = digitalInputs;
}

const TOvraConstellationEntry& TOvraSensorConstellation::Entry(int sensor) const {
  if (sensor < 0 || sensor >= SensorCount()) throw EOvraError("Sensornumber out of range");
  return FEntries[size_t(sensor)];
}

TOvraChannelDescriptor TOvraSensorConstellation::Channel(int sensor, int channel) const {
  const TOvraConstellationEntry& e = Entry(sensor);
  if (channel < 0 || channel >= int(e.Channels.size())) throw EOvraError("SubChannelnumber out of range");
  // Decoded anew from the stored bytes on each call and returned by value.
  return TOvraChannelDescriptor::Decode(e.Channels[size_t(channel)], 0);
}

bool TOvraSensorConstellation::IsChannelActive(int sensor, int channel) const {
  const TOvraConstellationEntry& e = Entry(sensor);
  if (channel < 0 || channel >= int(e.Channels.size())) throw EOvraError("SubChannelnumber out of range");
  // Tests bit channel of the entry's mask; the range check above keeps channel below the entry's
  // channel count.
  return IsBitSet(e.ChannelMask(), channel);
}

} // namespace plova
