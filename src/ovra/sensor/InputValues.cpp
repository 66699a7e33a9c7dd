#include "ovra/sensor/InputValues.h"

#include "base/Errors.h"
#include "base/Format.h"
#include "ovra/link/V24Connector.h"

namespace plova {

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

void TOvraInputValues::ReadInputValues() {
  if (!FConnector) throw EOvraError("TOvraInputValues Error: FConnector = nil");
  std::vector<uint8_t> answer(kMaxAnswer);
  int n;
  try {
    n = FConnector->ReceiveMultipacketChecked(FBusAddress, kMessageInputValues, 0, kMaxAnswer, answer.data());
  } catch (...) {
    Clear();
    throw;
  }
  DecodeInputValues(TPayloadView(answer.data(), size_t(n)));
}

void TOvraInputValues::DecodeInputValues(TPayloadView answer) {
  Clear();
  const size_t size = answer.Size();
  if (size % 4 != 0)
    throw EOvraError(Format("TOvraInputValues: Answer of %d bytes is no row of 32-bit values", {size}));
  const size_t words = size / 4;
  const size_t digitalWords = size_t(FLayout.DigitalWordCount());
  if (words < digitalWords)
    throw EOvraError(Format("TOvraInputValues: Answer of %d bytes lacks the %d digital-input words",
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
  if (FCursor >= FValues.size()) {
    ++FCursor;
    return kNoValue;
  }
  return FValues[FCursor++];
}

int TOvraInputValues::DigitalInput(int k) const {
  if (k < 0 || k >= FLayout.DigitalInputCount) return 0;
  const size_t word = size_t(k / 32);
  if (word >= FDigitalWords.size()) return 0;
  return IsBitSet(FDigitalWords[word], k % 32) ? 1 : 0;
}

} // namespace plova
