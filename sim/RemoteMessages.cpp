#include "RemoteMessages.h"

#include "Bytes.h"
#include "MessageTable.h"
#include "RequestReader.h"

#include <chrono>
#include <string>

namespace plova::sim {

namespace {

using TBytes = std::vector<uint8_t>;

void PutCounted(TBytes& b, const std::string& s) {
  PutU16(b, static_cast<uint32_t>(s.size()));
  b.insert(b.end(), s.begin(), s.end());
}

// 0: identity, status class and code, status text, group mask, language list.
TBytes Identity(TSimDevice& d) {
  TBytes b = d.IdentityAnswer();
  PutU16(b, 0);
  PutU16(b, 0);
  PutCounted(b, "#200");
  PutU32(b, 0);
  PutCounted(b, d.DeviceText(1, 0));
  return b;
}

// 10: u16 count, u16 language, u16 identifiers → u16 count, then per text
// u16 identifier, u16 length and the text. Unknown identifiers are left out.
std::optional<TBytes> Texts(TSimDevice& d, const TBytes& r) {
  if (r.size() < 4) return std::nullopt;
  size_t count = U16At(r, 0);
  int language = U16At(r, 2);
  if (r.size() < 4 + 2 * count) return std::nullopt;
  TBytes body;
  uint32_t found = 0;
  for (size_t i = 0; i < count; ++i) {
    int id = U16At(r, 4 + 2 * i);
    std::string t = d.DeviceText(id, language);
    if (t.empty()) continue;
    PutU16(body, static_cast<uint32_t>(id));
    PutCounted(body, t);
    ++found;
  }
  TBytes b;
  PutU16(b, found);
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

std::optional<TBytes> Directory(TSimDevice& d, const TBytes& r) {
  if (r.size() != 4) return std::nullopt;
  TBytes entries = d.Directory(U16At(r, 0));
  TBytes b;
  PutU16(b, static_cast<uint32_t>(entries.size() / 44));
  b.insert(b.end(), entries.begin(), entries.end());
  return b;
}

// 6: u16 file number, u16 mode (0 header, 1 data): the whole object.
std::optional<TBytes> FileObject(TSimDevice& d, const TBytes& r) {
  if (r.size() != 4) return std::nullopt;
  if (!d.OpenFile(U16At(r, 0), U16At(r, 2)) || !d.OpenObject()) return TBytes{};
  TBytes object = *d.OpenObject();
  d.CloseFile();
  return object;
}

std::optional<TBytes> DeleteFiles(TSimDevice& d, const TBytes& r) {
  if (r.size() < 2 || r.size() != 2 + 2u * U16At(r, 0)) return std::nullopt;
  for (size_t i = 2; i < r.size(); i += 2) d.DeleteFile(U16At(r, i));
  return TBytes{0, 0};
}

// 9: u16 source (0 stored, 3 current) -> the whole constellation in one
// buffer: u8 sensor count, per entry its 38 bytes and its channels' 32
// bytes each, u8 digital input count. Other sources (writes, create) are
// taken with status word 0.
std::optional<TBytes> Constellation(TSimDevice& d, const TBytes& r) {
  if (r.size() < 2) return std::nullopt;
  const uint8_t source = static_cast<uint8_t>(U16At(r, 0));
  if (source != 0 && source != 3) return TBytes{0, 0};
  auto item = [&](uint8_t what, uint8_t entry, uint8_t channel) {
    return d.ConstellationAnswer({source, what, entry, channel}).value_or(TBytes{});
  };
  TBytes count = item(0, 0, 0);
  if (count.size() != 1) return std::nullopt;
  TBytes b{count[0]};
  for (uint8_t i = 0; i < count[0]; ++i) {
    TBytes entry = item(1, i, 0);
    entry.resize(38, 0);
    b.insert(b.end(), entry.begin(), entry.end());
    for (uint8_t j = 0; j < entry[0]; ++j) {
      TBytes channel = item(2, i, j);
      channel.resize(32, 0);
      b.insert(b.end(), channel.begin(), channel.end());
    }
  }
  TBytes inputs = item(3, 0, 0);
  b.push_back(inputs.empty() ? 0 : inputs[0]);
  return b;
}

// 256: a raw frame for the sensor line; its raw answer frame comes back.
std::optional<TBytes> RawFrame(TSimBus& bus, const TBytes& r) {
  TRequestReader reader;
  auto now = TRequestReader::TClock::now();
  for (uint8_t byte : r) {
    std::optional<TRequestFrame> frame = reader.Feed(byte, now);
    if (!frame) continue;
    TBusReply reply = bus.Handle(*frame, false);
    if (!reply.AnswerData) return TBytes{};
    return EncodeAnswer(reply.AnswerAddress, reply.AnswerNumber, *reply.AnswerData, false, reply.Defects);
  }
  return TBytes{};
}

// The direct messages a master passes on unchanged (with the device's data
// faults: a wrong-length answer reaches the workstation as the device gave it).
std::optional<TBytes> Direct(TSimBus& bus, TSimDevice& d, uint8_t number, const TBytes& r) {
  const TMessage* m = FindMessage(number);
  if (!m || m->MultiPacket) return std::nullopt;
  TDeviceRequest request;
  request.Number = number;
  request.Data = r;
  std::optional<TBytes> answer = m->Answer(d, request);
  if (answer) bus.ApplyDataFaults(number, false, *answer);
  return answer;
}

} // namespace

std::optional<TBytes> RemoteAnswer(TSimBus& bus, int number, const TBytes& r) {
  if (number == 256) return RawFrame(bus, r);
  if (number == 257) return TBytes{};
  TSimDevice* d = bus.MasterDevice();
  if (!d) return std::nullopt;
  switch (number) {
    case 0: return Identity(*d);
    case 2: return d->InfoBlock();
    case 4: return Directory(*d, r);
    case 6: return FileObject(*d, r);
    case 8: return DeleteFiles(*d, r);
    case 9: return Constellation(*d, r);
    case 10: return Texts(*d, r);
    case 25: return d->InputValuesObject(true);
    case 16: return TBytes{0, 0};  // no configuration groups
    case 19: {
      // The mode byte (and the device's bus address); answers mode and address.
      if (!r.empty()) d->SetPassThrough(r[0]);
      return TBytes{d->PassThrough(), static_cast<uint8_t>(d->BusAddress())};
    }
    case 21: return TBytes{0, 0};  // a configuration file taken
    case 29:
      d->DeleteAllRecordings();
      return TBytes{0, 0};
    default:
      if (number < 0 || number > 255) return std::nullopt;
      return Direct(bus, *d, static_cast<uint8_t>(number), r);
  }
}

} // namespace plova::sim
