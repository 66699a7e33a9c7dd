#include "ovra/sensor/SensorConstellation.h"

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

int TOvraSensorConstellation::ExchangeItem(uint8_t source, uint8_t item, uint8_t entry, uint8_t channel,
                                           int maxLength, uint8_t* answer) {
  const uint8_t request[4] = {source, item, entry, channel};
  return FConnector->Exchange(FBusAddress, kMessageConstellation, maxLength, answer, 4, request);
}

void TOvraSensorConstellation::Read(uint8_t source) {
  if (!FConnector) throw EOvraError("TOvraSensorConstellation Error: FConnector = nil");
  std::vector<TOvraConstellationEntry> entries;
  int digitalInputs = 0;
  try {
    uint8_t answer[kMaxCountAnswer];
    int n = ExchangeItem(source, kItemSensorCount, 0, 0, kMaxCountAnswer, answer);
    if (n != 1) throw EOvraError(Format("Could not receive Portcount: Received Length %d", {n}));
    const int count = answer[0];
    for (int i = 0; i < count; ++i) {
      TOvraConstellationEntry e;
      const auto index = static_cast<uint8_t>(i);
      n = ExchangeItem(source, kItemEntry, index, 0, int(e.Bytes.size()), e.Bytes.data());
      if (n < int(TOvraConstellationEntry::kMinSize))
        throw EOvraError(Format("Could not receive SensorData from Sensor %d: %d", {i, n}));
      // The part a short answer left out reads 0, not what a buffer held before.
      std::fill(e.Bytes.begin() + n, e.Bytes.end(), uint8_t{0});
      if (e.ChannelCount() > kMaxChannels)
        throw EOvraError(Format("Sensor %d has %d channels, at most 32 are possible", {i, int(e.ChannelCount())}));
      e.Channels.resize(e.ChannelCount());
      for (int j = 0; j < e.ChannelCount(); ++j) {
        auto& c = e.Channels[size_t(j)];
        n = ExchangeItem(source, kItemChannel, index, static_cast<uint8_t>(j), int(c.size()), c.data());
        if (n < int(kChannelSize)) throw EOvraError(Format("Could not receive SensorData from Sensor %d: %d", {i, n}));
      }
      entries.push_back(std::move(e));
    }
    n = ExchangeItem(source, kItemDigitalInputs, 0, 0, kMaxCountAnswer, answer);
    if (n != 1) throw EOvraError(Format("Could not receive DigitalInputCount: Received Length %d", {n}));
    digitalInputs = answer[0];
  } catch (...) {
    Clear();
    throw;
  }
  Clear();
  FEntries = std::move(entries);
  FDigitalInputCount = digitalInputs;
}

bool TOvraSensorConstellation::HasConstellation() {
  bool has = false;
  try {
    if (FConnector) {
      uint8_t answer[kMaxCountAnswer];
      const int n = ExchangeItem(kSourceStored, kItemSensorCount, 0, 0, kMaxCountAnswer, answer);
      has = n == 1 && answer[0] > 0;
    }
  } catch (const std::exception&) {
    has = false;
  }
  Clear();
  return has;
}

std::vector<uint8_t> TOvraSensorConstellation::ToBuffer() const {
  std::vector<uint8_t> out;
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
    throw EOvraError(Format("TOvraSensorConstellation: %s (buffer of %d bytes)", {what, size}));
  };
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
    if ((size - at - 1) / kChannelSize < e.ChannelCount()) fail(Format("the channels of sensor %d are cut short", {i}));
    e.Channels.resize(e.ChannelCount());
    for (auto& c : e.Channels) {
      std::copy_n(data + at, c.size(), c.begin());
      at += c.size();
    }
    entries.push_back(std::move(e));
  }
  if (size - at != 1) fail(Format("%d bytes follow the sensors instead of the digital input count", {size - at}));
  Clear();
  FEntries = std::move(entries);
  FDigitalInputCount = data[at];
}

const TOvraConstellationEntry& TOvraSensorConstellation::Entry(int sensor) const {
  if (sensor < 0 || sensor >= SensorCount()) throw EOvraError("Sensornumber out of range");
  return FEntries[size_t(sensor)];
}

TOvraChannelDescriptor TOvraSensorConstellation::Channel(int sensor, int channel) const {
  const TOvraConstellationEntry& e = Entry(sensor);
  if (channel < 0 || channel >= int(e.Channels.size())) throw EOvraError("SubChannelnumber out of range");
  return TOvraChannelDescriptor::Decode(e.Channels[size_t(channel)], 0);
}

bool TOvraSensorConstellation::IsChannelActive(int sensor, int channel) const {
  const TOvraConstellationEntry& e = Entry(sensor);
  if (channel < 0 || channel >= int(e.Channels.size())) throw EOvraError("SubChannelnumber out of range");
  return IsBitSet(e.ChannelMask(), channel);
}

} // namespace plova
