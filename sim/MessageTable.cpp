#include "MessageTable.h"

#include "Bytes.h"

#include <map>
#include <string>

namespace plova::sim {

namespace {

using TAnswerData = std::optional<std::vector<uint8_t>>;

// One packet of an object: the bytes from the requested offset on, at most
// one packet's worth; empty once the offset reaches the end.
TAnswerData Packet(const std::vector<uint8_t>& object, const TDeviceRequest& r) {
  if (r.Data.size() != 4) return std::nullopt;
  uint64_t offset = U32At(r.Data, 0);
  if (offset >= object.size()) return std::vector<uint8_t>{};
  size_t n = std::min(PacketSize, object.size() - static_cast<size_t>(offset));
  auto from = object.begin() + static_cast<std::ptrdiff_t>(offset);
  return std::vector<uint8_t>(from, from + static_cast<std::ptrdiff_t>(n));
}

// 0: the identity exists only when the device is addressed by its bus
// address; "i" as request data asks for the same answer.
TAnswerData Identity(TSimDevice& d, const TDeviceRequest& r) {
  if (r.FramingMode) return std::nullopt;
  if (!r.Data.empty() && !(r.Data.size() == 1 && r.Data[0] == 'i')) return std::nullopt;
  return d.IdentityAnswer();
}

// 2: a piece of the information memory: u16 start, optional u8 count.
TAnswerData Information(TSimDevice& d, const TDeviceRequest& r) {
  if (r.Data.size() != 2 && r.Data.size() != 3) return std::nullopt;
  size_t start = U16At(r.Data, 0);
  size_t count = r.Data.size() == 3 ? std::min<size_t>(r.Data[2], 16) : 16;
  std::vector<uint8_t> image = d.InfoImage();
  image.resize(std::max<size_t>(image.size(), 1056), 0);
  if (start >= image.size()) return std::vector<uint8_t>{};
  count = std::min(count, image.size() - start);
  return std::vector<uint8_t>(image.begin() + static_cast<std::ptrdiff_t>(start),
                              image.begin() + static_cast<std::ptrdiff_t>(start + count));
}

// 1: the device state.
TAnswerData State(TSimDevice& d, const TDeviceRequest& r) {
  if (!r.Data.empty()) return std::nullopt;
  return d.StateAnswer();
}

// 3: the live values; a one-byte selector 1 resets minimum and maximum.
TAnswerData Values(TSimDevice& d, const TDeviceRequest& r) {
  if (r.Data.size() > 1) return std::nullopt;
  return d.ValuesAnswer(r.Data.size() == 1 && r.Data[0] == 1);
}

// 8: u16 file number: deletes that file; status 0, or 1 for an unknown file.
TAnswerData DeleteFile(TSimDevice& d, const TDeviceRequest& r) {
  if (r.Data.size() != 2) return std::nullopt;
  return std::vector<uint8_t>{static_cast<uint8_t>(d.DeleteFile(U16At(r.Data, 0)) ? 0 : 1)};
}

// 29: deletes every recording (configuration files stay); status 0.
TAnswerData DeleteAllRecordings(TSimDevice& d, const TDeviceRequest& r) {
  if (!r.Data.empty()) return std::nullopt;
  d.DeleteAllRecordings();
  return std::vector<uint8_t>{0};
}

// 9: the sensor constellation.
TAnswerData Constellation(TSimDevice& d, const TDeviceRequest& r) { return d.ConstellationAnswer(r.Data); }

// 25: the input values of a monitoring unit (multi-packet); a read from
// offset 0 takes a new sample.
TAnswerData InputValues(TSimDevice& d, const TDeviceRequest& r) {
  if (r.Data.size() != 4) return std::nullopt;
  return Packet(d.InputValuesObject(U32At(r.Data, 0) == 0), r);
}

// 15: one line of the feature list.
TAnswerData FeatureLine(TSimDevice& d, const TDeviceRequest& r) {
  if (r.Data.size() != 1) return std::nullopt;
  return d.FeatureLine(r.Data[0]);
}

// 4: the number of files of a kind; it also selects what message 5 lists.
TAnswerData DirectorySize(TSimDevice& d, const TDeviceRequest& r) {
  if (r.Data.size() != 4) return std::nullopt;
  auto kind = static_cast<uint16_t>(U32At(r.Data, 0));
  d.SetListedKind(kind);
  size_t count = d.Directory(kind).size() / 44;
  return std::vector<uint8_t>{static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8)};
}

TAnswerData DirectoryEntries(TSimDevice& d, const TDeviceRequest& r) {
  return Packet(d.Directory(d.ListedKind()), r);
}

// 6: open a file, u16 number and u16 mode (0 header, 1 data); status 0 or 1.
TAnswerData OpenFile(TSimDevice& d, const TDeviceRequest& r) {
  if (r.Data.size() != 4) return std::nullopt;
  bool ok = d.OpenFile(U16At(r.Data, 0), U16At(r.Data, 2));
  return std::vector<uint8_t>{static_cast<uint8_t>(ok ? 0 : 1)};
}

// 7: the opened file; nothing open reads as an empty object.
TAnswerData FileData(TSimDevice& d, const TDeviceRequest& r) {
  static const std::vector<uint8_t> none;
  return Packet(d.OpenObject() ? *d.OpenObject() : none, r);
}

// 10: one text, u16 identifier and u8 language; the text with a closing 0.
TAnswerData Text(TSimDevice& d, const TDeviceRequest& r) {
  if (r.Data.size() != 3) return std::nullopt;
  std::string t = d.DeviceText(U16At(r.Data, 0), r.Data[2]);
  std::vector<uint8_t> out(t.begin(), t.end());
  out.push_back(0);
  return out;
}

// 17: the console.
TAnswerData ConsoleCommand(TSimDevice& d, const TDeviceRequest& r) {
  std::string answer = d.Console(std::string(r.Data.begin(), r.Data.end()));
  return std::vector<uint8_t>(answer.begin(), answer.end());
}

// 18: the bus address, set by one byte "a" … "z".
TAnswerData BusAddress(TSimDevice& d, const TDeviceRequest& r) {
  if (r.Data.size() == 1 && r.Data[0] >= 'a' && r.Data[0] <= 'z') d.SetBusAddress(static_cast<char>(r.Data[0]));
  else if (!r.Data.empty()) return std::nullopt;
  return std::vector<uint8_t>{static_cast<uint8_t>(d.BusAddress() == '+' ? 'a' : d.BusAddress())};
}

// 19: the pass-through mode.
TAnswerData PassThrough(TSimDevice& d, const TDeviceRequest& r) {
  if (!r.Data.empty()) d.SetPassThrough(r.Data[0]);
  return std::vector<uint8_t>{d.PassThrough()};
}

TAnswerData SendTextMessage(TSimDevice& d, const TDeviceRequest& r) {
  uint16_t h = d.SendTextMessage(std::string(r.Data.begin(), r.Data.end()));
  return std::vector<uint8_t>{static_cast<uint8_t>(h), static_cast<uint8_t>(h >> 8)};
}

TAnswerData TextMessageStatus(TSimDevice& d, const TDeviceRequest& r) {
  if (r.Data.size() != 2) return std::nullopt;
  return std::vector<uint8_t>{d.TextMessageStatus(U16At(r.Data, 0))};
}

// 27: the clock, u32 seconds and u16 extra.
TAnswerData DateTime(TSimDevice& d, const TDeviceRequest& r) {
  if (r.Data.size() == 6) d.SetClock(U32At(r.Data, 0), U16At(r.Data, 4));
  else if (!r.Data.empty()) return std::nullopt;
  std::vector<uint8_t> out;
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(d.Clock() >> (8 * i)));
  out.push_back(static_cast<uint8_t>(d.ClockExtra()));
  out.push_back(static_cast<uint8_t>(d.ClockExtra() >> 8));
  return out;
}

// 28: progress of the running operation, or stop it.
TAnswerData Progress(TSimDevice& d, const TDeviceRequest& r) {
  if (r.Data.empty()) return d.ProgressAnswer();
  return std::vector<uint8_t>{static_cast<uint8_t>(d.StopOperation(r.Data[0]) ? 0 : 1)};
}

const std::map<uint8_t, TMessage>& Table() {
  static const std::map<uint8_t, TMessage> table = {
      {0, {Identity, false}},
      {1, {State, false}},
      {2, {Information, false}},
      {3, {Values, false}},
      {4, {DirectorySize, false}},
      {5, {DirectoryEntries, true}},
      {6, {OpenFile, false}},
      {7, {FileData, true}},
      {8, {DeleteFile, false}},
      {9, {Constellation, false}},
      {10, {Text, false}},
      {15, {FeatureLine, false}},
      {17, {ConsoleCommand, false}},
      {18, {BusAddress, false}},
      {19, {PassThrough, false}},
      {23, {SendTextMessage, false}},
      {24, {TextMessageStatus, false}},
      {25, {InputValues, true}},
      {27, {DateTime, false}},
      {28, {Progress, false}},
      {29, {DeleteAllRecordings, false}},
  };
  return table;
}

} // namespace

const TMessage* FindMessage(uint8_t number) {
  auto it = Table().find(number);
  return it == Table().end() ? nullptr : &it->second;
}

} // namespace plova::sim
