/*
 * Builds the byte answers of one simulated device from its TDeviceDescription and keeps the few
 * values that change between requests. Most answers are serialized fresh from FDescription with
 * the Bytes.h helpers. ValuesAnswer reads and resets per-channel minimum and maximum copies that
 * the constructor seeds, and InputValuesObject caches one sample so that the packets of one read
 * share it. OpenFile leaves FOpen pointing into FDescription.Files; DeleteFile clears it when it
 * points at the erased file, and DeleteAllRecordings always clears it. The console keeps its
 * password and lock state across commands, and ProgressAnswer counts steps until StopOperation
 * sets them back to zero.
 */
#include "SimDevice.h"

#include "Bytes.h"

#include <algorithm>

namespace plova::sim {

std::vector<uint8_t> TSimDevice::IdentityAnswer() const {
  std::vector<uint8_t> out;
  // The identity takes a fixed 14-character field, so together with CR and LF the answer has the
  // 16 bytes the header announces.
  PutText(out, FDescription.Identity, 14);
  out.push_back('\r');
  out.push_back('\n');
  return out;
}

namespace {

// One channel descriptor: u32 Low and High, two u16 digit fields, 10- and 8-character texts and
// two single bytes, 32 bytes when each text fills exactly its width. InfoImage and constellation
// item 2 both use it.
void PutChannel(std::vector<uint8_t>& b, const TChannelDescription& c) {
  PutU32(b, static_cast<uint32_t>(c.Low));
  PutU32(b, static_cast<uint32_t>(c.High));
  PutU16(b, static_cast<uint16_t>(c.Digit1));
  PutU16(b, static_cast<uint16_t>(c.Digit2));
  PutText(b, c.Name, 10);
  PutText(b, c.Unit, 8);
  b.push_back(static_cast<uint8_t>(c.Decimals));
  b.push_back(static_cast<uint8_t>(c.DataSize));
}

// Writes the low size bytes of v, least significant first; for example v = 0x01020304 with size 2
// gives 04 03, and -1 with size 2 gives FF FF.
void PutValue(std::vector<uint8_t>& b, int32_t v, int size) {
  for (int i = 0; i < size; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

} // namespace

// Seeds one running minimum and maximum per channel, in channel order, from the described Min and
// Max, so that ValuesAnswer can index them by channel.
TSimDevice::TSimDevice(TDeviceDescription description) : FDescription(std::move(description)) {
  for (const TChannelDescription& c : FDescription.Channels) {
    FMin.push_back(c.Min);
    FMax.push_back(c.Max);
  }
}

// Every class starts with the same header: four class bytes, the part and serial numbers, and the
// 4-character serial prefix. What follows depends on DeviceClass.
std::vector<uint8_t> TSimDevice::InfoImage() const {
  const TDeviceDescription& d = FDescription;
  std::vector<uint8_t> b;
  b.push_back(d.DeviceClass);
  b.push_back(d.ClassT);
  b.push_back(d.ClassV);
  b.push_back(d.ClassE);
  PutU32(b, static_cast<uint32_t>(d.PartNumber));
  PutU32(b, static_cast<uint32_t>(d.SerialNumber));
  PutText(b, d.SerialPrefix, 4);
  // Class 1 adds calibration fields and the range count, then zero padding to offset 32, eight u16
  // linearisation values (missing ones become 0), and one 16-byte record per range.
  if (d.DeviceClass == 1) {
    PutU16(b, d.Calibration1);
    PutU16(b, d.Calibration2);
    PutU32(b, d.CalibrationDate);
    PutU32(b, d.RecalibrationDate);
    b.push_back(static_cast<uint8_t>(d.Ranges.size()));
    b.push_back(d.StandardRange);
    // The fields before this point fill 30 bytes when the prefix takes exactly 4, so this padding
    // puts the linearisation at the fixed offset 32.
    b.resize(32, 0);
    for (size_t i = 0; i < 8; ++i) PutU16(b, i < d.Linearisation.size() ? d.Linearisation[i] : 0);
    for (const TRangeDescription& r : d.Ranges) {
      PutU32(b, static_cast<uint32_t>(r.Low));
      PutU32(b, static_cast<uint32_t>(r.High));
      PutText(b, r.Unit, 7);
      b.push_back(static_cast<uint8_t>(r.Decimals));
    }
    return b;
  }
  // A class other than 1 and 2 gets only the header, padded to 32 bytes.
  if (d.DeviceClass != 2) {
    b.resize(32, 0);
    return b;
  }
  // Bit i of each mask marks channel i; for example, channels 0 and 2 active give active = 0b101 =
  // 5.
  uint32_t active = 0, withMin = 0, withMax = 0;
  for (size_t i = 0; i < d.Channels.size(); ++i) {
    if (d.Channels[i].Active) active |= 1u << i;
    if (d.Channels[i].HasMin) withMin |= 1u << i;
    if (d.Channels[i].HasMax) withMax |= 1u << i;
  }
  // For class 2 the header continues with four bytes that include the channel count, then the
  // three masks, then one 32-byte descriptor per channel.
  b.push_back(d.FunctionCode);
  b.push_back(d.FeatureA);
  b.push_back(static_cast<uint8_t>(d.Channels.size()));
  b.push_back(d.FeatureB);
  PutU32(b, active);
  PutU32(b, withMin);
  PutU32(b, withMax);
  for (const TChannelDescription& c : d.Channels) PutChannel(b, c);
  return b;
}

// The remote master's form: header, device block, the channel table (a range
// device: the block at 32 and its first range, 32 bytes), then the feature
// list as one u16-counted text.
std::vector<uint8_t> TSimDevice::InfoBlock() const {
  std::vector<uint8_t> image = InfoImage();
  // Cuts or zero-pads the image to 32 header bytes plus the table. For example, three channels
  // give 32 + 96 = 128 bytes, and a class-1 image is kept to 64 bytes.
  const size_t table = FDescription.DeviceClass == 2 ? 32 * FDescription.Channels.size() : 32;
  image.resize(32 + table, 0);
  std::string text;
  // Text is built only for a class-2 device with bit 0x10 of FeatureB set; otherwise the u16 count
  // is 0 and no text follows.
  if (FDescription.DeviceClass == 2 && (FDescription.FeatureB & 0x10)) {
    for (const std::string& line : FDescription.FeatureLines) {
      std::string l = line;
      // A trailing backslash carries on to the next line and becomes a comma, and the first line
      // without one ends the text. A line with a colon keeps only what follows a "cv" prefix, so
      // other prefixes add nothing. For example, "cv:abc\" becomes "abc,".
      bool more = !l.empty() && l.back() == '\\';
      if (more) l.back() = ',';
      size_t colon = l.find(':');
      if (colon != std::string::npos) l = l.substr(0, colon) == "cv" ? l.substr(colon + 1) : "";
      text += l;
      if (!more) break;
    }
  }
  PutU16(image, static_cast<uint32_t>(text.size()));
  image.insert(image.end(), text.begin(), text.end());
  return image;
}

// The class byte, u16 code, text with its terminating 0, and then the u32 mask; a 2-character text
// gives 1 + 2 + 3 + 4 = 10 bytes.
std::vector<uint8_t> TSimDevice::StateAnswer() const {
  std::vector<uint8_t> b{FDescription.StateClass};
  PutU16(b, static_cast<uint16_t>(FDescription.StateCode));
  b.insert(b.end(), FDescription.StateText.begin(), FDescription.StateText.end());
  b.push_back(0);
  PutU32(b, FDescription.StateMask);
  return b;
}

// Inactive channels are skipped entirely, so positions in the answer shift with the active set.
// Each value takes the channel's DataSize bytes.
std::vector<uint8_t> TSimDevice::ValuesAnswer(bool reset) {
  std::vector<uint8_t> b;
  for (size_t i = 0; i < FDescription.Channels.size(); ++i) {
    const TChannelDescription& c = FDescription.Channels[i];
    if (!c.Active) continue;
    PutValue(b, c.Value, c.DataSize);
    // The extremes come from FMin and FMax. Only the constructor and a reset here change those, so
    // they do not follow later changes of Value by themselves.
    if (c.HasMin) PutValue(b, FMin[i], c.DataSize);
    if (c.HasMax) PutValue(b, FMax[i], c.DataSize);
    // The reset comes after the values are written, so this answer still carries the old extremes.
    if (reset) FMin[i] = FMax[i] = c.Value;
  }
  return b;
}

// There are three outcomes: nullopt when bit 0x10 of FeatureB is clear, an empty vector for an
// index outside the list, and otherwise the line with a 0 byte appended. DeviceClass is not
// checked here.
std::optional<std::vector<uint8_t>> TSimDevice::FeatureLine(int n) const {
  if (!(FDescription.FeatureB & 0x10)) return std::nullopt;
  if (n < 0 || static_cast<size_t>(n) >= FDescription.FeatureLines.size()) return std::vector<uint8_t>{};
  const std::string& line = FDescription.FeatureLines[static_cast<size_t>(n)];
  std::vector<uint8_t> b(line.begin(), line.end());
  b.push_back(0);
  return b;
}

// The request bytes are source, item, entry and channel. A request shorter than 4 bytes, an
// unknown source or an unknown item gets nullopt.
std::optional<std::vector<uint8_t>> TSimDevice::ConstellationAnswer(const std::vector<uint8_t>& r) {
  if (r.size() < 4) return std::nullopt;
  const uint8_t source = r[0], item = r[1], entry = r[2], channel = r[3];
  if (source == 1 || source == 2) return std::vector<uint8_t>{0};  // writes and "create" are taken
  // Sources 0 and 3 both read the same FDescription.Constellation.
  if (source != 0 && source != 3) return std::nullopt;
  const auto& sensors = FDescription.Constellation;
  switch (item) {
    case 0: return std::vector<uint8_t>{static_cast<uint8_t>(sensors.size())};
    case 3: return std::vector<uint8_t>{FDescription.DigitalInputs};
    // The sensor header holds the channel count, the kind, 16- and 8-character texts, the
    // active-channel mask and two zero words.
    case 1: {
      if (entry >= sensors.size()) return std::nullopt;
      const TConstellationSensor& s = sensors[entry];
      uint32_t mask = 0;
      for (size_t i = 0; i < s.Channels.size(); ++i)
        if (s.Channels[i].Active) mask |= 1u << i;
      std::vector<uint8_t> b{static_cast<uint8_t>(s.Channels.size()), s.Kind};
      PutText(b, s.Name, 16);
      PutText(b, s.Designation, 8);
      PutU32(b, mask);
      PutU32(b, 0);
      PutU32(b, 0);
      return b;
    }
    case 2: {
      // Both indices are checked before reading, and either one out of range gives nullopt.
      if (entry >= sensors.size() || channel >= sensors[entry].Channels.size()) return std::nullopt;
      std::vector<uint8_t> b;
      PutChannel(b, sensors[entry].Channels[channel]);
      return b;
    }
    default: return std::nullopt;
  }
}

namespace {

// Sample k of a channel: from its value upwards in steps of a fiftieth of
// the range, wrapping at the upper end back to the lower one.
int32_t InputSample(const TChannelDescription& c, uint32_t k) {
  // Samples wrap over the m = span + 1 integers from Low to High. For example, with Low 0, High
  // 100 and Value 10, the step is 2, k = 3 gives 16, and k = 46 gives (10 + 92) % 101 = 1.
  const int64_t span = static_cast<int64_t>(c.High) - c.Low;
  // An empty or inverted range always yields the fixed Value.
  if (span <= 0) return c.Value;
  const int64_t step = std::max<int64_t>(1, span / 50);
  const int64_t m = span + 1;
  // The double modulo keeps from within 0..span even when Value lies below Low.
  const int64_t from = ((static_cast<int64_t>(c.Value) - c.Low) % m + m) % m;
  return static_cast<int32_t>(c.Low + (from + static_cast<int64_t>(k) * step) % m);
}

} // namespace

// The cached object is returned unless fresh is asked for or nothing has been built yet. Each
// rebuild uses FInputSamples and then increments it, so the first object built is sample 0.
const std::vector<uint8_t>& TSimDevice::InputValuesObject(bool fresh) {
  if (!fresh && !FInputValues.empty()) return FInputValues;
  const uint32_t k = FInputSamples++;
  std::vector<uint8_t>& b = FInputValues;
  b.clear();
  for (const TConstellationSensor& s : FDescription.Constellation) {
    if (s.Channels.empty()) continue;
    // A kind-2 sensor reports every channel, while other kinds report only their first channel; a
    // sensor without channels adds nothing.
    const size_t values = s.Kind == 2 ? s.Channels.size() : 1;
    for (size_t i = 0; i < values; ++i) PutU32(b, static_cast<uint32_t>(InputSample(s.Channels[i], k)));
  }
  // Input i is on in every other sample, the odd inputs first.
  const size_t inputs = FDescription.DigitalInputs;
  // There is always one word more than the number of full words: 32 inputs give two words, and 0
  // inputs still give one zero word.
  std::vector<uint32_t> words(inputs / 32 + 1, 0);
  // Sample 0 sets inputs 1, 3, 5 and so on, sample 1 sets inputs 0, 2, 4 and so on, and the
  // pattern alternates from there.
  for (size_t i = 0; i < inputs; ++i)
    if ((i + k) % 2 == 1) words[i / 32] |= 1u << (i % 32);
  for (uint32_t w : words) PutU32(b, w);
  return b;
}

// Entries of the matching kind come in stored order, each as u16 number, u16 kind, 32-character
// name, u32 value and u32 date (44 bytes). If nothing matches, the result is empty.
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

// Any earlier open is dropped first, so a failed open leaves nothing open. The first file with the
// number wins; mode 0 serves its header, and any other mode serves its data.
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
  // Built once on first use. The outer key is the text identifier and the inner key is the
  // language.
  static const std::map<int, std::map<int, std::string>> table = {
      {1, {{0, "0;1;7:es:espanol"}, {1, "0;1;7:es:espanol"}, {7, "0;1;7:es:espanol"}}},
      {17, {{0, "Command executed"}, {1, "Befehl ausgef\xFChrt"}, {7, "Orden ejecutada"}}},
      {200, {{0, "Device ready"}, {1, "Ger\xE4t bereit"}, {7, "Equipo listo"}}},
      {201, {{0, "Temperature"}, {1, "Temperatur"}, {7, "Temperatura"}}},
      {202, {{0, "Firmware 1.4"}, {1, "Firmware 1.4"}, {7, "Firmware 1.4"}}},
  };
  return table;
}

// Returns the word at index, separated by spaces, with runs of spaces skipped; it is empty when
// there are fewer words. For example, Word("NewPw  old new", 2) gives "new".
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

// An unknown identifier gives empty text. A known identifier in an unlisted language falls back to
// language 0, which every table entry has.
std::string TSimDevice::DeviceText(int id, int language) const {
  auto it = TextTable().find(id);
  if (it == TextTable().end()) return "";
  auto lang = it->second.find(language);
  return lang == it->second.end() ? it->second.at(0) : lang->second;
}

// Logon sets FLoggedOn from the password match, so a wrong password also logs off. NewPw, Lock and
// Free need the current password as their first argument, and NewPw refuses an empty new password.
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
  // These answers are "#" followed by an identifier that exists in TextTable, not the text itself.
  if (verb == "Version") return "#202";
  if (verb == "Status") return "#200";
  return "ERROR";
}

uint16_t TSimDevice::SendTextMessage(const std::string& text) {
  // "S:destination:text"; anything else is not sent.
  if (text.size() < 4 || text[1] != ':' || text.find(':', 2) == std::string::npos) return 0;
  // Handles start at 0x101 for the first accepted message and rise by one each time, so the third
  // gets 0x103; 0 means the message was refused.
  FTextMessages.push_back(text);
  return static_cast<uint16_t>(0x100 + FTextMessages.size());
}

// Every handle that SendTextMessage has handed out reports 2, and any other handle, including 0,
// reports 0.
uint8_t TSimDevice::TextMessageStatus(uint16_t handle) const {
  if (handle <= 0x100 || handle > 0x100 + FTextMessages.size()) return 0;
  return 2;  // delivered
}

// Reports the steps done and then the total of 10, and only then advances, so successive calls
// read 0, 1, …, 10 and then stay at 10.
std::vector<uint8_t> TSimDevice::ProgressAnswer() {
  std::vector<uint8_t> b;
  PutU16(b, FProgressDone);
  PutU16(b, 10);
  if (FProgressDone < 10) ++FProgressDone;
  return b;
}

// Only modes 1 and 2 are accepted, and either one restarts the progress at 0.
bool TSimDevice::StopOperation(uint8_t mode) {
  if (mode != 1 && mode != 2) return false;
  FProgressDone = 0;
  return true;
}

// Only the first file with the number is removed, and FOpen is cleared if it points into that
// file.
bool TSimDevice::DeleteFile(uint16_t number) {
  auto& files = FDescription.Files;
  auto it = std::find_if(files.begin(), files.end(), [number](const TStoredFile& f) { return f.Number == number; });
  if (it == files.end()) return false;
  if (FOpen == &it->Header || FOpen == &it->Data) FOpen = nullptr;
  files.erase(it);
  return true;
}

// Removes every file of kind 1. FOpen is cleared even when the open file is of another kind.
void TSimDevice::DeleteAllRecordings() {
  auto& files = FDescription.Files;
  FOpen = nullptr;
  files.erase(std::remove_if(files.begin(), files.end(), [](const TStoredFile& f) { return f.Kind == 1; }),
              files.end());
}

} // namespace plova::sim
