#include "SimDevice.h"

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
