/*
 * Decodes the live-values answer of message 3 against the channel table of the device information.
 * For each active channel, in order, it reads the value, then a minimum and a maximum where the
 * info's coding masks mark them, each 1, 2 or 4 bytes turned into physical units. ReadValues
 * fetches the answer over the direct line and DecodeValues takes one received elsewhere; both go
 * through Decode, which keeps a copy of the answer and the read position. An answer that is too
 * short or too long sets the mismatch flag and leaves no valid channel. Every per-channel accessor
 * first range-checks through Item.
 */
#include "ovra/sensor/SensorValues.h"

#include "base/Errors.h"
#include "base/Format.h"
#include "ovra/link/V24Connector.h"
#include "ovra/sensor/SensorInfo.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace plova {

namespace {

// One value, minimum or maximum of a channel in physical units. Returns
// false when the item does not fit the rest of the answer.
bool DecodeItem(TPayloadView answer, int& position, const TOvraChannelDescriptor& d, double& result) {
  const int size = d.DataSize;
  // A DataSize or decimals value the code cannot read raises an error, and the caller clears the
  // object.
  if (size != 1 && size != 2 && size != 4) throw EOvraError(Format("Unknown DataSize %d", {size}));
  if (d.Decimals > kMaxOvraDecimals) throw EOvraError(Format("decimals %d > 8", {int(d.Decimals)}));
  // An item past the end of the answer is a mismatch, not an error.
  if (static_cast<size_t>(position) + size_t(size) > answer.Size()) return false;
  // The read is signed and matches the item's width.
  double raw = size == 1 ? GetShortInt(answer, size_t(position))
               : size == 2 ? GetSmallInt(answer, size_t(position))
                           : GetInteger(answer, size_t(position));
  position += size;
  double x = raw;
  // Example: DigitCode1 0, DigitCode2 1000, Low 0, High 500 and raw 200 give 200·500/1000 = 100;
  // with 1 decimal the result is 10.0.
  if (d.HasDigitMapping()) {
    // Computed in floating point: the product of a raw 32-bit value and the
    // range span overflows any integer the device's ranges fit in.
    x = (raw - d.DigitCode1) * (double(d.High) - double(d.Low)) / (double(d.DigitCode2) - double(d.DigitCode1)) +
        double(d.Low);
  }
  result = x / static_cast<double>(OvraPowerOfTen(d.Decimals));
  return true;
}

} // namespace

void TOvraSensorValues::Clear() {
  FAnswer.fill(0);
  FAnswerLength = 0;
  FReadPosition = 0;
  FValidCount = 0;
  FItems.fill(TItem{});
}

bool TOvraSensorValues::ReadValues(TOvraV24Connector& link, uint8_t resetRequest) {
  uint8_t answer[kMaxAnswer];
  int n;
  try {
    // Only a device with a value selector gets the one-byte reset request as payload.
    const bool selector = FInfo.HasValueSelector();
    n = link.Exchange(FBusAddress, kMessageValues, kMaxAnswer, answer, selector ? 1 : 0,
                      selector ? &resetRequest : nullptr);
  } catch (...) {
    Clear();
    FLengthMismatch = false;
    throw;
  }
  return DecodeValues(TPayloadView(answer, size_t(n)));
}

bool TOvraSensorValues::DecodeValues(TPayloadView answer) {
  Clear();
  FLengthMismatch = false;
  // FAnswer holds 255 bytes, so the size is checked before Decode copies into it.
  if (answer.Size() > size_t(kMaxAnswer))
    throw EOvraError(Format("Answer of %d bytes exceeds 255", {answer.Size()}));
  try {
    Decode(answer);
  } catch (...) {
    Clear();
    throw;
  }
  return FLengthMismatch;
}

void TOvraSensorValues::Decode(TPayloadView answer) {
  std::memcpy(FAnswer.data(), answer.Data(), answer.Size());
  FAnswerLength = static_cast<int>(answer.Size());
  // A device that is not smart decodes no channels, so only an empty answer passes it without a
  // mismatch.
  const int channels = FInfo.IsSmartDevice() ? FInfo.ChannelCount() : 0;
  const uint32_t minMask = FInfo.MinCodingMask(), maxMask = FInfo.MaxCodingMask();
  bool complete = true;
  // Inactive channels take no bytes and keep zero items. The loop stops at the first item that
  // does not fit.
  for (int i = 0; i < channels && complete; ++i) {
    if (!FInfo.IsChannelActive(i)) continue;
    TOvraChannelDescriptor d = FInfo.Channel(i);
    TItem& item = FItems[size_t(i)];
    complete = DecodeItem(answer, FReadPosition, d, item.Value);
    if (complete && IsBitSet(minMask, i)) complete = DecodeItem(answer, FReadPosition, d, item.Min);
    if (complete && IsBitSet(maxMask, i)) complete = DecodeItem(answer, FReadPosition, d, item.Max);
  }
  // Leftover bytes also count as a mismatch. The answer must end exactly after the last item.
  if (!complete || FReadPosition != FAnswerLength) {
    FLengthMismatch = true;
    FItems.fill(TItem{});
    FValidCount = 0;
  } else {
    // The valid count is the whole channel count, and inactive channels are included in it.
    FValidCount = channels;
  }
}

const TOvraSensorValues::TItem& TOvraSensorValues::Item(int channel) const {
  if (channel < 0 || channel >= FValidCount)
    throw EOvraError(Format("Channel %d outside 0 .. %d", {channel, FValidCount - 1}));
  return FItems[size_t(channel)];
}

bool TOvraSensorValues::HasMin(int channel) const {
  // Item is called only for its range check, which raises for a channel outside the valid count.
  Item(channel);
  return FInfo.IsChannelActive(channel) && IsBitSet(FInfo.MinCodingMask(), channel);
}

bool TOvraSensorValues::HasMax(int channel) const {
  Item(channel);
  return FInfo.IsChannelActive(channel) && IsBitSet(FInfo.MaxCodingMask(), channel);
}

bool TOvraSensorValues::AnyMin() const {
  for (int i = 0; i < FValidCount; ++i)
    if (HasMin(i)) return true;
  return false;
}

bool TOvraSensorValues::AnyMax() const {
  for (int i = 0; i < FValidCount; ++i)
    if (HasMax(i)) return true;
  return false;
}

std::string TOvraSensorValues::Text(int channel, double value, bool present) const {
  if (!present || !FInfo.IsChannelActive(channel)) return "---";
  const int decimals = Decimals(channel);
  char buf[64];
  // Twelve significant digits at most; beyond them the exponent form keeps
  // the text short instead of printing digits the double does not hold.
  if (std::fabs(value) >= 1e12) std::snprintf(buf, sizeof buf, "%.11E", value);
  else std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  std::string s = buf;
  // The exponent form also holds a '.', so it gets the separator too.
  for (char& c : s)
    if (c == '.') c = FFormat.DecimalSeparator;
  return s;
}

std::string TOvraSensorValues::ValueText(int channel) const { return Text(channel, Value(channel), true); }
std::string TOvraSensorValues::MinText(int channel) const { return Text(channel, MinValue(channel), HasMin(channel)); }
std::string TOvraSensorValues::MaxText(int channel) const { return Text(channel, MaxValue(channel), HasMax(channel)); }

std::string TOvraSensorValues::ChannelNameRaw(int channel) const {
  Item(channel);
  return FInfo.IsChannelActive(channel) ? FInfo.Channel(channel).Name : std::string();
}

std::string TOvraSensorValues::UnitText(int channel) const {
  Item(channel);
  return FInfo.IsChannelActive(channel) ? FInfo.Channel(channel).Unit : std::string();
}

int TOvraSensorValues::Decimals(int channel) const {
  Item(channel);
  // Unlike the name and unit, the decimals are read even for an inactive channel.
  return FInfo.Channel(channel).Decimals;
}

} // namespace plova
