// Device answers the workstation decodes after a remote master unit or a
// file handed them over: the sensor constellation (one buffer, and the
// block lines of its document), the input values split by it, the file
// directory, and a recording header with its data. The first byte picks
// the decoder, the rest is the answer. Any input must end decoded or in an
// error, never in a crash or a read past the answer; a constellation that
// decodes must come back from its encoder byte for byte.
#include "base/Errors.h"
#include "ovra/sensor/InputValues.h"
#include "ovra/sensor/SensorConstellation.h"
#include "ovra/sensor/SensorDirectory.h"
#include "ovra/sensor/SensorLog.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace plova;

void Constellation(const uint8_t* data, size_t size) {
  TOvraSensorConstellation c('+');
  try {
    c.FromBuffer(TPayloadView(data, size));
  } catch (const EOvraError&) {
    if (c.SensorCount() != 0) std::abort();  // a failure leaves it cleared
    return;
  }
  const std::vector<uint8_t> again = c.ToBuffer();
  if (again != std::vector<uint8_t>(data, data + size)) std::abort();
  TOvraSensorConstellation lines('+');
  lines.ParseBlockLines(c.BlockLines());
  if (lines.ToBuffer() != again) std::abort();
}

void BlockLines(const uint8_t* data, size_t size) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n')
      lines.emplace_back();
    else
      lines.back() += static_cast<char>(data[i]);
  }
  TOvraSensorConstellation c('+');
  try {
    c.ParseBlockLines(lines);
  } catch (const EOvraError&) {
  }
}

void InputValues(const uint8_t* data, size_t size) {
  // The split needs a constellation: the first part of the answer is one.
  if (size < 2) return;
  const size_t cut = std::min<size_t>(data[0] * 8u, size - 1);
  TOvraInputValues in('+');
  try {
    in.DecodeConstellation(TPayloadView(data + 1, cut));
    in.DecodeInputValues(TPayloadView(data + 1 + cut, size - 1 - cut));
    for (int i = 0; i < in.ValueCount() + 2; ++i) in.NextValue(i == 0);
    for (int k = 0; k < in.DigitalInputCount() + 40; ++k) in.DigitalInput(k);
  } catch (const EOvraError&) {
  }
}

void Directory(const uint8_t* data, size_t size) {
  TOvraSensorDirectory d('+', nullptr);
  try {
    d.DecodeDirectory(TPayloadView(data, size), TOvraSensorDirectory::kKindRecording);
    for (int i = 0; i < d.EntryCount(); ++i) d.EntryName(i);
  } catch (const EOvraError&) {
  }
}

void Recording(const uint8_t* data, size_t size) {
  // A header of up to the first 3044 bytes, the rest its data.
  if (size < 2) return;
  const size_t header = std::min<size_t>((data[0] << 4) + 20, size - 1);
  TOvraSensorLog log;
  try {
    log.DecodeHeader(TPayloadView(data + 1, header), 0, "fuzz", 1, 0);
    log.DecodeData(TPayloadView(data + 1 + header, size - 1 - header));
  } catch (const EOvraError&) {
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t* answer = data + 1;
  const size_t n = size - 1;
  switch (data[0] % 5) {
    case 0: Constellation(answer, n); break;
    case 1: BlockLines(answer, n); break;
    case 2: InputValues(answer, n); break;
    case 3: Directory(answer, n); break;
    default: Recording(answer, n); break;
  }
  return 0;
}
