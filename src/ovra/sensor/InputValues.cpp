/*
 * Holds the latest answer of message 25 together with the constellation that gives it its shape.
 * The constellation arrives first, either through ReadInputValues over the direct link or through
 * DecodeConstellation from a buffer, and each arrival rebuilds FLayout. DecodeInputValues then
 * cuts the answer into sensor values and digital words according to that layout. NextValue walks
 * the values with a cursor, and the text methods read names, units and ranges from the
 * constellation.
 */
#include "ovra/sensor/InputValues.h"

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Texts.h"
#include "ovra/link/V24Connector.h"
#include "ovra/sensor/DeviceTexts.h"

namespace plova {

TOvraInputLayout TOvraInputLayout::Of(const TOvraSensorConstellation& constellation) {
  TOvraInputLayout layout;
  for (const TOvraConstellationEntry& e : constellation.Entries()) {
    const int channels = e.ChannelCount();
    // Example: an entry with 3 channels gives 3 when multi-channel and 1 otherwise; an entry
    // without channels gives 0 whatever its kind.
    layout.ValuesPerSensor.push_back(channels == 0 ? 0
                                     : e.Kind() == TOvraSensorConstellation::kKindMultiChannel ? channels
                                                                                               : 1);
  }
  layout.DigitalInputCount = constellation.DigitalInputCount();
  return layout;
}

int TOvraInputLayout::ValueCount() const {
  int n = 0;
  for (int v : ValuesPerSensor) n += v > 0 ? v : 0;
  return n;
}

void TOvraInputValues::Clear() {
  FValues.clear();
  FDigitalWords.clear();
  FCursor = 0;
}

void TOvraInputValues::ReadInputValues(TOvraV24Connector& link) {
  std::vector<uint8_t> answer(kMaxAnswer);
  int n;
  // Clearing first drops the old values, so they are never mixed with an answer from another read.
  Clear();
  try {
    FConstellation.ReadCurrentConstellation(link);
    FLayout = TOvraInputLayout::Of(FConstellation);
    n = link.ReceiveMultipacketChecked(FBusAddress, kMessageInputValues, 0, kMaxAnswer, answer.data());
  } catch (...) {
    // The layout follows whatever constellation the failed read left behind, so Layout() never
    // describes an earlier one.
    FLayout = TOvraInputLayout::Of(FConstellation);
    Clear();
    throw;
  }
  DecodeInputValues(TPayloadView(answer.data(), size_t(n)));
}

void TOvraInputValues::DecodeConstellation(TPayloadView buffer) {
  Clear();
  try {
    FConstellation.FromBuffer(buffer);
  } catch (...) {
    FLayout = TOvraInputLayout::Of(FConstellation);
    throw;
  }
  FLayout = TOvraInputLayout::Of(FConstellation);
}

void TOvraInputValues::DecodeInputValues(TPayloadView answer) {
  Clear();
  const size_t size = answer.Size();
  // Example: 40 digital inputs need 40 / 32 + 1 = 2 words; a 24-byte answer holds 6 words, of
  // which the first 4 are sensor values.
  if (size % 4 != 0)
    throw EOvraError(Format("Answer of %d bytes is no row of 32-bit values", {size}));
  const size_t words = size / 4;
  const size_t digitalWords = size_t(FLayout.DigitalWordCount());
  if (words < digitalWords)
    throw EOvraError(Format("Answer of %d bytes lacks the %d digital-input words",
                            {size, digitalWords}));
  // The digital words are always the last ones; a short answer loses sensor
  // values, which then read as no value.
  const size_t values = words - digitalWords;
  FValues.reserve(values);
  for (size_t i = 0; i < values; ++i) FValues.push_back(GetInteger(answer, 4 * i));
  for (size_t i = values; i < words; ++i) FDigitalWords.push_back(GetLongWord(answer, 4 * i));
}

int32_t TOvraInputValues::NextValue(bool restart) {
  if (restart) FCursor = 0;
  // Past the end the cursor keeps counting, and each call answers kNoValue until a restart.
  if (FCursor >= FValues.size()) {
    ++FCursor;
    return kNoValue;
  }
  return FValues[FCursor++];
}

int TOvraInputValues::DigitalInput(int k) const {
  if (k < 0 || k >= FLayout.DigitalInputCount) return 0;
  // Example: input 37 is bit 5 of word 1; a word the answer did not bring reads 0.
  const size_t word = size_t(k / 32);
  if (word >= FDigitalWords.size()) return 0;
  return IsBitSet(FDigitalWords[word], k % 32) ? 1 : 0;
}

std::string TOvraInputValues::SensorText(int sensor) const { return OvraTrim(FConstellation.SensorName(sensor)); }

std::string TOvraInputValues::ChannelText(int sensor, int channel) const {
  return OvraTrim(FConstellation.Channel(sensor, channel).Name);
}

std::string TOvraInputValues::UnitText(int sensor, int channel) const {
  return OvraTrim(FConstellation.Channel(sensor, channel).Unit);
}

int TOvraInputValues::ValueCountOf(int sensor) const {
  // Called only for its range check: an invalid sensor throws before ValuesPerSensor is indexed.
  FConstellation.Entry(sensor);  // the index check
  return FLayout.ValuesPerSensor[size_t(sensor)];
}

std::string TOvraInputValues::RangeText(int sensor, int channel) const {
  const TOvraChannelDescriptor c = FConstellation.Channel(sensor, channel);
  return " (" + ConvertOvraFixValueToStr(c.Decimals, false, c.Low, FFormat) + GetLibText(lib::RangeTo) +
         ConvertOvraFixValueToStr(c.Decimals, false, c.High, FFormat) + " " + OvraTrim(c.Unit) + ")";
}

std::string TOvraInputValues::SensorLineText(int sensor) const {
  const int channels = ChannelCount(sensor);
  // An entry without channels shows only the inactive text, not its name.
  if (channels == 0) return GetLibText(lib::Inactive);
  std::string text = SensorText(sensor);
  if (SensorKind(sensor) == TOvraSensorConstellation::kKindMultiChannel)
    text += " (" + OvraTrim(FConstellation.Designation(sensor)) + ")";
  // A single-channel entry shows its range on the sensor line; with several channels each channel
  // line carries its own range.
  if (channels == 1) text += RangeText(sensor, 0);
  return text;
}

std::string TOvraInputValues::ChannelLineText(int sensor, int channel) const {
  std::string text = ChannelText(sensor, channel);
  if (!FConstellation.IsChannelActive(sensor, channel)) text += " " + GetLibText(lib::Inactive);
  return text + RangeText(sensor, channel);
}

std::string TOvraInputValues::ValueText(int sensor, int channel, int32_t value) const {
  // Checked first, so the marker is never formatted as a number.
  if (value == kNoValue) return "---";
  return ConvertOvraFixValueToStr(Decimals(sensor, channel), false, value, FFormat);
}

} // namespace plova
