#include "SimDevice.h"

#include <algorithm>

namespace plova::sim {

namespace {

void PutU16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutText(std::vector<uint8_t>& b, const std::string& s, size_t width) {
  for (size_t i = 0; i < width; ++i) b.push_back(static_cast<uint8_t>(i < s.size() ? s[i] : ' '));
}

} // namespace

std::vector<uint8_t> TSimDevice::IdentityAnswer() const {
  std::vector<uint8_t> out;
  PutText(out, FDescription.Identity, 14);
  out.push_back('\r');
  out.push_back('\n');
  return out;
}

std::vector<uint8_t> TSimDevice::InfoImage() const {
  std::vector<uint8_t> b;
  b.push_back(FDescription.DeviceClass);
  b.push_back(FDescription.ClassT);
  b.push_back(FDescription.ClassV);
  b.push_back(FDescription.ClassE);
  PutU32(b, static_cast<uint32_t>(FDescription.PartNumber));
  PutU32(b, static_cast<uint32_t>(FDescription.SerialNumber));
  PutText(b, FDescription.SerialPrefix, 4);
  if (FDescription.DeviceClass != 2) {
    b.resize(48, 0);  // a range device without ranges
    return b;
  }
  uint32_t active = 0;
  for (size_t i = 0; i < FDescription.Channels.size(); ++i) active |= 1u << i;
  b.push_back(FDescription.FunctionCode);
  b.push_back(FDescription.FeatureA);
  b.push_back(static_cast<uint8_t>(FDescription.Channels.size()));
  b.push_back(FDescription.FeatureB);
  PutU32(b, active);
  PutU32(b, 0);
  PutU32(b, 0);
  for (const TChannelDescription& c : FDescription.Channels) {
    PutU32(b, static_cast<uint32_t>(c.Low));
    PutU32(b, static_cast<uint32_t>(c.High));
    PutU16(b, 0);
    PutU16(b, 0);
    PutText(b, c.Name, 10);
    PutText(b, c.Unit, 8);
    b.push_back(static_cast<uint8_t>(c.Decimals));
    b.push_back(static_cast<uint8_t>(c.DataSize));
  }
  return b;
}

std::vector<uint8_t> TSimDevice::Directory(uint16_t kind) const {
  std::vector<uint8_t> b;
  for (const TStoredFile& f : FDescription.Files) {
    if (f.Kind != kind) continue;
    PutU16(b, f.Number);
    PutU16(b, f.Kind);
    PutText(b, f.Name, 32);
    PutU32(b, f.Value);
    PutU32(b, f.Date);
  }
  return b;
}

bool TSimDevice::OpenFile(uint16_t number, uint16_t mode) {
  FOpen = nullptr;
  for (const TStoredFile& f : FDescription.Files) {
    if (f.Number != number) continue;
    FOpen = mode == 0 ? &f.Header : &f.Data;
    return true;
  }
  return false;
}

} // namespace plova::sim

namespace plova::sim {

namespace {

// The device's own text table: language string, status and a few labels.
const std::map<int, std::map<int, std::string>>& TextTable() {
  static const std::map<int, std::map<int, std::string>> table = {
      {1, {{0, "0;1;7:es:espanol"}, {1, "0;1;7:es:espanol"}, {7, "0;1;7:es:espanol"}}},
      {17, {{0, "Command executed"}, {1, "Befehl ausgef\xFChrt"}, {7, "Orden ejecutada"}}},
      {200, {{0, "Device ready"}, {1, "Ger\xE4t bereit"}, {7, "Equipo listo"}}},
      {201, {{0, "Temperature"}, {1, "Temperatur"}, {7, "Temperatura"}}},
      {202, {{0, "Firmware 1.4"}, {1, "Firmware 1.4"}, {7, "Firmware 1.4"}}},
  };
  return table;
}

std::string Word(const std::string& s, size_t index) {
  size_t pos = 0;
  for (size_t i = 0;; ++i) {
    while (pos < s.size() && s[pos] == ' ') ++pos;
    size_t end = s.find(' ', pos);
    if (end == std::string::npos) end = s.size();
    if (i == index) return s.substr(pos, end - pos);
    if (end >= s.size()) return "";
    pos = end;
  }
}

} // namespace

std::string TSimDevice::DeviceText(int id, int language) const {
  auto it = TextTable().find(id);
  if (it == TextTable().end()) return "";
  auto lang = it->second.find(language);
  return lang == it->second.end() ? it->second.at(0) : lang->second;
}

std::string TSimDevice::Console(const std::string& command) {
  const std::string verb = Word(command, 0);
  if (verb == "Logon") {
    FLoggedOn = Word(command, 1) == FPassword;
    return FLoggedOn ? "OK" : "ERROR";
  }
  if (verb == "Logoff") {
    FLoggedOn = false;
    return "OK";
  }
  if (verb == "NewPw") {
    if (Word(command, 1) != FPassword || Word(command, 2).empty()) return "ERROR";
    FPassword = Word(command, 2);
    return "OK";
  }
  if (verb == "Lock" || verb == "Free") {
    if (Word(command, 1) != FPassword) return "ERROR";
    FLocked = verb == "Lock";
    return "OK";
  }
  if (verb == "PwState") return FLocked ? "LOCK" : "FREE";
  if (verb == "Version") return "#202";
  if (verb == "Status") return "#200";
  return "ERROR";
}

uint16_t TSimDevice::SendTextMessage(const std::string& text) {
  // "S:destination:text"; anything else is not sent.
  if (text.size() < 4 || text[1] != ':' || text.find(':', 2) == std::string::npos) return 0;
  FTextMessages.push_back(text);
  return static_cast<uint16_t>(0x100 + FTextMessages.size());
}

uint8_t TSimDevice::TextMessageStatus(uint16_t handle) const {
  if (handle <= 0x100 || handle > 0x100 + FTextMessages.size()) return 0;
  return 2;  // delivered
}

std::vector<uint8_t> TSimDevice::ProgressAnswer() {
  std::vector<uint8_t> b;
  PutU16(b, FProgressDone);
  PutU16(b, 10);
  if (FProgressDone < 10) ++FProgressDone;
  return b;
}

bool TSimDevice::StopOperation(uint8_t mode) {
  if (mode != 1 && mode != 2) return false;
  FProgressDone = 0;
  return true;
}

bool TSimDevice::DeleteFile(uint16_t number) {
  auto& files = FDescription.Files;
  auto it = std::find_if(files.begin(), files.end(), [number](const TStoredFile& f) { return f.Number == number; });
  if (it == files.end()) return false;
  if (FOpen == &it->Header || FOpen == &it->Data) FOpen = nullptr;
  files.erase(it);
  return true;
}

} // namespace plova::sim
